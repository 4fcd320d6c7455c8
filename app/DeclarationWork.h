#pragma once
// The work behind the wizard's pages: reading the three workbooks and
// matching them by code, writing the declarations on Finish and exporting
// the unmatched lines. It knows nothing of widgets; what it shows goes out
// through TDeclarationEvents.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/CodeRules.h"
#include "app/KelmTables.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {

// The count boxes of the reading page.
enum TCountBox : uint8_t { cbTitresNorvane, cbSupportsNorvane, cbTitresKELM, cbSupportsKELM };
// Its two check boxes.
enum TReadCheck : uint8_t { rcTitresNorvane, rcSupportsNorvane };

// What the work shows. A reading may run on a thread of its own: then the
// events are called on that thread, and passing them on to the window is
// the receiver's business.
struct TDeclarationEvents {
  std::function<void(const std::u16string&)> Message;   // a modal message box
  std::function<void(const std::u16string&)> MemoLine;  // one more memo line
  std::function<void(int32_t)> ProgressMax;
  std::function<void(int32_t)> Progress;  // position, at most once per step of the bar
  std::function<void(TCountBox, int32_t)> Count;
  std::function<void(TReadCheck)> Check;
  // Asked at every row of a reading: true stops it with an exception.
  std::function<bool()> Cancelled;
};

// Entries of the products declaration's column table.
enum TSupportsColumn : int32_t { scRef, scCode, scQte, scTitre, scNbTitres, scType, scCount };

class TDeclarationWork {
 public:
  TDeclarationWork(TKelmTables& ATables, TDeclarationEvents AEvents);
  ~TDeclarationWork();

  // Reads the export and both declarations and matches them by code; the
  // quantities found go into the declarations in memory. The three
  // workbooks are opened before any row is matched, so one progress covers
  // the rows of all three; a workbook that cannot be read raises and
  // nothing is matched.
  void ReadAndMatch(const std::u16string& ANorvaneFile, const std::u16string& ASupportsFile,
                    const std::u16string& ATitresFile);
  // Writes the hand-matched quantities (and, with AFixIsrc, the distributor's
  // ISRC in red), calculates both declarations (their stored totals follow
  // the new quantities) and saves them. A declaration line receives
  // the sum of every sale matched to it by this reading, automatically or by
  // hand. Raises, before writing anything, when a declaration was not read
  // completely by the last reading or when its file cannot be written.
  void WriteDeclarations(bool AFixIsrc);
  // Writes the unmatched lines to "Erreurs.xlsx" in AProgramFolder and
  // answers the file name.
  std::u16string ExportErrors(const std::u16string& AProgramFolder);

  int32_t SupportsColumn(TSupportsColumn AEntry) const { return FSupportsCols[AEntry]; }
  bool SupportsReadComplete() const { return FSupportsComplete; }
  bool TitresReadComplete() const { return FTitresComplete; }
  // Why the last reading stopped (meaningful while a declaration is not
  // read completely).
  const std::u16string& ReadFailure() const { return FReadFailure; }

  TXLSSpreadsheet& Export() { return *FXls; }
  TXLSSpreadsheet& Supports() { return *FXlsS; }
  TXLSSpreadsheet& Titres() { return *FXlsT; }
  TXLSSpreadsheet& Errors() { return *FXerr; }

 private:
  void ReadExport();
  void ReadExportRows(TXLSWorksheet& ASheet, TMemTable& ATable, int32_t AQteCol, const std::u16string& ALinePrefix);
  void ReadSupports();
  void ReadTitres();
  // The reading's one progress, a bar of KProgressBarSteps: the reading of
  // the three workbooks takes the first KProgressReadSteps (each its share
  // by file size, moved by the engine's read progress), the rows matched
  // the rest. It only moves forward.
  void StartProgress(const std::array<const std::u16string*, 3>& AFiles);
  // Reading workbook AIndex (0..2), its fraction AFraction read.
  void ReadProgress(int32_t AIndex, double AFraction);
  // The rows matched from here on: ARows in all.
  void StartRowProgress(int64_t ARows);
  void ProgressTo(int64_t APos);
  void ProgressStep() { ProgressTo(FProgressPos + 1); }
  void FinishProgress();
  void ShowProgress(int32_t AStep);
  void ReadWorkbook(int32_t AIndex, TXLSSpreadsheet& AXls, const std::u16string& AFile);

  TKelmTables& FTables;
  TDeclarationEvents FEvents;
  std::unique_ptr<TXLSSpreadsheet> FXls, FXlsS, FXlsT, FXerr;
  std::array<int32_t, scCount> FSupportsCols{};
  std::array<std::unique_ptr<THeaderPattern>, scCount> FSupportsPatterns;
  THeaderPattern FQuantityPattern;
  THeaderPattern FTitresQtePattern;
  bool FSupportsComplete = false;
  bool FTitresComplete = false;
  std::u16string FReadFailure;  // why the last reading stopped
  // Quantity the automatic matching of the last reading wrote, per
  // declaration row (zero-based).
  std::map<int32_t, int32_t> FSupportsAuto, FTitresAuto;
  // The bar's step where each workbook's reading starts (and the last's ends).
  std::array<int32_t, 4> FReadSteps{};
  int32_t FReading = -1;  // the workbook being read, -1 outside the reading
  int64_t FProgressTotal = 0;  // rows to match
  int64_t FProgressPos = 0;    // rows matched
  int32_t FProgressShown = 0;  // the bar's position
};

}  // namespace xls
