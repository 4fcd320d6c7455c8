#pragma once
// The reader of Office Open XML workbook packages (.xlsx, .xlsm): it loads a
// package into an in-memory workbook (TXc12Manager) part by part, through
// the package's relationships, each part through a fresh SpreadsheetML
// document that lives only while the part is converted. Rows, cells,
// columns, shared strings, comments, defined names, merged cells and
// hyperlinks stream through read events one element at a time, so a sheet
// of any size passes through the object model without being held in it.
//
// Order: the package (content types, core properties, theme colours), the
// styles, the shared strings, the connections, the workbook part (names,
// views, calculation settings, external links, the sheet list), then each
// sheet (cells, settings, tables, VML, comments), then every part no step
// consumed is kept for writing back. A sheet of a kind the model does not
// hold (a macro sheet, a dialog sheet) keeps its place and name in the
// sheet list, and its part with the parts below it is kept whole.
//
// The used area of a sheet is what its cells cover, whatever the part
// records (files with too small a recorded area exist).
//
// Recoveries (each reported as a warning of the error manager, never
// silent): an error text no reader knows ("#SPILL!") reads as #VALUE!; a
// cell or row without "r" takes the next position; a style index beyond
// the cell formats takes format 0; a shared-string index beyond the table
// leaves a formatted blank; a shared-formula child without its master and
// a formula that does not compile keep their cached value (the latter also
// its text); "t=d" cells become date serial numbers in the workbook's date
// system; a comment naming an author the part does not list keeps
// its text without author; a hyperlink whose relationship is missing keeps
// its location; a VML drawing that is no well-formed XML is read the lenient
// way, or kept unread when even that fails, and one that cannot be opened
// is left out; a sheet entry that names no part a sheet can be kept from
// (a part read as something else, an external or a missing one) is left
// out. Faults that leave no sensible reading (no workbook part, a
// malformed or truncated part, a damaged archive) end the load with an
// exception; the cells read so far stay in the workbook.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/xlsx/XLSReadXLSXCells.h"
#include "workbook/xlsx/XLSReadXLSXContext.h"
#include "workbook/xlsx/XLSReadXLSXObjects.h"
#include "workbook/xlsx/XLSReadXLSXPivot.h"
#include "workbook/xlsx/XLSReadXLSXSettings.h"
#include "workbook/xlsx/XLSReadXLSXStrings.h"
#include "workbook/xlsx/XLSReadXLSXStyles.h"
#include "workbook/xlsx/XLSReadXLSXWorkbook.h"

namespace xls {

class TXc12Manager;
class TXc12DataWorksheet;
class TXLSFormulaHandler;
class TXLSSavedFileData;
class TOPCItem;

// The facade of the reader: it runs the part readers in package order. The
// warning numbers of the reader's recoveries are in XLSWarnings.def.
class TXLSReadXLSX {
public:
  // AFormulas may be nullptr (only sheet names are read, or formulas are
  // kept as text).
  TXLSReadXLSX(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas);
  ~TXLSReadXLSX();
  TXLSReadXLSX(const TXLSReadXLSX&) = delete;
  TXLSReadXLSX& operator=(const TXLSReadXLSX&) = delete;

  // Loads the package held in AZIPStream (which must outlive the call) into
  // the manager, which the caller cleared. Without AReadSheets the sheets
  // are not read and their parts are not kept; the workbook-level data is.
  // With the manager's OnProgress assigned, a load that reads the sheets
  // reports xptReadFile progress: begun at the start, moving as the rows
  // of the worksheets are read (each worksheet an equal share, the part's
  // bytes read so far its fraction), never back, ended after the last
  // part.
  void LoadFromStream(TStream& AZIPStream, bool AReadSheets);
  // Adds the names of the workbook's sheets (chart sheets included), in
  // workbook order; the workbook data keeps what the workbook part holds.
  void LoadSheetNamesFromStream(TStream& AZIPStream, std::vector<std::u16string>& AList);

  // Read the macro project part into VBA (it is then not kept).
  bool ExtractVBA() const { return FExtractVBA; }
  void SetExtractVBA(bool AValue) { FExtractVBA = AValue; }
  // The macro project after a load with ExtractVBA, or nullptr; owned here.
  TStream* VBA() const { return FVBA.get(); }
  // Rows of plain values are read straight from the part's bytes (the
  // default); false reads every row through the model, the same cells
  // either way.
  bool RawRows() const { return FRawRows; }
  void SetRawRows(bool AValue) { FRawRows = AValue; }
  // Cell and row elements read by the last load.
  int64_t TotCells() const { return FContext.TotCells; }
  int64_t TotRows() const { return FContext.TotRows; }
  // Of those rows, the ones read straight from the bytes.
  int64_t RawRowsTaken() const { return FRawRowsTaken; }

private:
  void ReadSheets();
  void SkipUnreadSheets();
  void ReadWorksheet(TXc12DataWorksheet& ASheet);
  // Progress at AShare (0..1) of the worksheet being read, when it is
  // further than the last report.
  void ReportSheetProgress(double AShare);
  // The part a sheet entry names when it is of a kind the model does not
  // hold (neither worksheet nor chart sheet); nullptr otherwise.
  TOPCItem* UnmodelledSheetPart(const std::u16string& ARId) const;
  // Such a part with every part below it and their relationships, all
  // checked out; nullptr (with a warning) when its bytes cannot be read.
  std::unique_ptr<TXLSSavedFileData> KeepSheetPart(TOPCItem& APart);

  TXc12Manager* FManager;
  TXLSXReadContext FContext;
  TXLSXReadStyles FStyles;
  TXLSXReadStrings FStrings;
  TXLSXReadWorkbook FWorkbook;
  TXLSXReadCells FCells;
  TXLSXReadSheetSettings FSettings;
  TXLSXReadObjects FObjects;
  TXLSXReadPivots FPivots;
  bool FExtractVBA = false;
  bool FRawRows = true;
  std::unique_ptr<TStream> FVBA;
  int64_t FRawRowsTaken = 0;
  // Progress: the worksheets to read, the one being read (0-based), and
  // the last step reported.
  int32_t FProgressSheets = 0;
  int32_t FProgressSheet = 0;
  int32_t FProgressStep = 0;
};

}  // namespace xls
