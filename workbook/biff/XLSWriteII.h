#pragma once
// The BIFF8 writer: one .xls workbook from the kept record storages of its
// TBIFF5 and the data model of its manager.
//
// The writer walks each storage (the globals, then every sheet) and writes
// every record the reader kept raw exactly as it came, the default records
// with their stored bytes or, where the model holds their content, made
// from the model, and the groups of records the model holds (fonts,
// formats, cell formats, styles, palette, sheet directory, names and
// external references, shared strings; per sheet the page setup groups,
// column widths, rows and cells, pane, selections, merged cells,
// conditional formats, hyperlinks, validations, protection options) made
// anew where the storage has a placeholder or a default record for them.
// Records are put in the order the format's grammar asks for: a record
// kept raw never moves relative to another one, the records made from the
// model take their place among them. A workbook read from a BIFF8 file
// keeps the file's order instead: default records and the groups made from
// the model go back where the file had them among the records kept raw
// (the reader notes where), so that a file whose order strays from the
// grammar comes back in its own order; what the file did not have goes
// where the format puts it.
//
// A workbook read from a BIFF8 file keeps its numbering: file cell format
// i is model format i + 1 (model format 0 is written as 15, the default
// cell format), file font i is model font i + 1, model font 5 is the
// placeholder of the font index the format never uses, shared strings keep
// their slots. Parts nobody changed since the read are written with the
// file's own bytes (TBIFFOriginals). A workbook made in memory, or read
// from a BIFF5 or older file, is written as a complete BIFF8 workbook made
// from the model: 15 style formats, the default cell format as 15, the
// model's formats from 16 on.
//
// The whole stream is built in memory; the record stream then writes it
// with the file's other streams and storages, encrypted when the workbook
// has a password, and saves atomically, so a failure at any point leaves
// the target file as it was. Saving changes nothing in the model.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbook/biff/BIFFOriginals.h"
#include "workbook/biff/BIFFRecordBuffer.h"
#include "workbook/biff/ModelRulesToBIFF.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/XLSSheetDirectory.h"
#include "workbook/biff/XLSWriteSteps.h"

namespace xls {

class TBIFF5;
class TStream;
class TXc12DataSST;
class TXc12DataWorksheet;
class TXc12Manager;
class TXc12XF;
class TXLSCellMMU;
class TSheetChart;
struct TRecFILEPASS;
struct TXc12Color;

// The model fonts of AXLS's workbook in the order the writer writes their
// FONT records: a workbook read from a BIFF8 file keeps the file's
// numbering (model font i + 1 is file font i, the placeholder of index 4
// left out), any other starts with model font 0.
std::vector<int32_t> WrittenFontOrder(const TBIFF5& AXLS);
// The file's index of the font written at APosition of that order: the
// format never uses index 4.
constexpr uint16_t WrittenFontNumber(size_t APosition) {
  return static_cast<uint16_t>(APosition < 4 ? APosition : std::min<size_t>(APosition + 1, 0xFFFF));
}

// The EXTSST index of the shared strings: every BucketSize-th string's
// stream position and its offset in the record that holds it.
class THelperWriteExtSST {
public:
  // Sets the bucket size for ACount strings: ACount div 1027 + 1, at least
  // 8, so that the index never has more than 1,027 entries.
  void SetStringCount(int32_t ACount);
  int32_t BucketSize() const { return FBucketSize; }
  void Add(uint32_t AStreamPos, uint16_t ARecPos) { FEntries.push_back({AStreamPos, ARecPos}); }
  void Clear() { FEntries.clear(); }
  void Write(TBIFFRecordBuffer& AStream) const;

private:
  struct TEntry {
    uint32_t StreamPos;
    uint16_t RecPos;
  };
  int32_t FBucketSize = 8;
  std::vector<TEntry> FEntries;
};

// The SST record (with its CONTINUE records) and the EXTSST index.
class THelperWriteSST {
public:
  // AFontIndex maps model font indexes to file font indexes (for runs).
  THelperWriteSST(const TXc12DataSST& ASST, const std::vector<uint16_t>& AFontIndex)
      : FSST(ASST), FFontIndex(AFontIndex) {}
  // Every slot, freed ones as empty strings, so that indexes stay valid.
  // AStream must hold the whole workbook stream written so far (positions
  // in the index are stream positions).
  void Write(TBIFFRecordBuffer& AStream);

private:
  const TXc12DataSST& FSST;
  const std::vector<uint16_t>& FFontIndex;
  THelperWriteExtSST FExtSST;
};

class TXLSWriteII {
public:
  explicit TXLSWriteII(TBIFF5* AXLS);
  ~TXLSWriteII();
  TXLSWriteII(const TXLSWriteII&) = delete;
  TXLSWriteII& operator=(const TXLSWriteII&) = delete;

  // Writes the workbook to AStream (nullptr: to the file named by the
  // workbook object), with the other streams and storages of the file read,
  // encrypted when the workbook has a password. Exceptions propagate; the
  // target is written only when everything succeeded.
  void WriteToStream(TStream* AStream);
  // The "Workbook" stream, plain; with AFilePass the FILEPASS record
  // follows the globals' BOF (the caller encrypts).
  std::string MakeWorkbookStream(const TRecFILEPASS* AFilePass);
  // Right after a read: remembers what the writer makes of the model, so
  // that a save writes unchanged parts with the file's bytes.
  void MakeSnapshot();

  const TBoundsheetList& BoundsheetList() const { return FBoundsheetList; }

  // A record to walk and whether it is a default record or placeholder
  // (else it was kept raw).
  struct TRecRef {
    const TRecordData* Rec;
    bool Default;
  };

private:
  struct TSheetContext;
  using TStep = TXLSWriteStep;

  // ---- Set-up ----
  void BuildDirectory();
  // A workbook read from a file before BIFF8 keeps its charts as records of
  // that version, which a BIFF8 file cannot carry: they are left out, with
  // a warning for every chart sheet and every sheet with charts.
  void WarnChartsDropped() const;
  void MakeStyleMaps();
  uint16_t FileXF(int32_t AModelXF) const;
  uint16_t FileFont(int32_t AModelFont) const;
  // The owner identity of a chart sheet in the originals.
  static int32_t ChartOwner(int32_t AChartIndex) { return 1000000 + AChartIndex; }
  // The records to walk: the storage's own list, or, for a storage that
  // never received a file's records, a copy of its template.
  std::vector<TRecRef> GlobalsRecords(std::vector<std::unique_ptr<TRecordData>>& AOwned);
  // PROTECT of a protected sheet; nothing otherwise.
  static TBIFFRecordBuffer MakeSheetProtect(const TXc12DataWorksheet& AWs);
  std::vector<TRecRef> SheetRecords(TSheet& ASheet, std::vector<std::unique_ptr<TRecordData>>& AOwned);

  // ---- The walks ----
  // ADrawingAnew: the drawing group is written anew in place of its kept
  // records (likewise a sheet's drawing in SheetSteps).
  std::vector<TStep> GlobalsSteps(const std::vector<TRecRef>& ARecs, bool ADrawingAnew = false);
  // AOwner: the sheet's identity in the originals.
  std::vector<TStep> SheetSteps(const std::vector<TRecRef>& ARecs, int32_t AOwner, bool ADrawingAnew = false);
  // A file read: the records in the file's order. What the storage keeps
  // raw stays where it is; default records and the groups made from the
  // model go where the file had them (before the record kept after them);
  // what the file did not have goes where the storage holds it.
  void FileOrder(std::vector<TStep>& ASteps, const std::vector<TRecRef>& ARecs, int32_t AOwner) const;
  void WriteGlobals(TBIFFRecordBuffer& AOut, const TRecFILEPASS* AFilePass);
  void WriteSheet(int32_t AIndex, TBIFFRecordBuffer& AOut);
  void WriteChartSheet(TSheetChart& AChart, TBIFFRecordBuffer& AOut);
  void WriteSheetStep(TSheetContext& ACtx, const TStep& AStep, TBIFFRecordBuffer& AOut);

  // A part made from the model, or the file's bytes when it is unchanged.
  void EmitPart(TBIFFRecordBuffer& AOut, int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem,
                const TBIFFRecordBuffer& AMade);
  // A default record: nothing when AMade is empty, the stored record when
  // AMade is what was made right after the read (nothing when the file read
  // did not have it), else AMade.
  void EmitDefault(TBIFFRecordBuffer& AOut, int32_t AOwner, const TRecordData& AStored, const TBIFFRecordBuffer& AMade);
  static void PutStored(TBIFFRecordBuffer& AOut, const TRecordData& ARec);
  // Where the blocks of a run of records start, each at a record of id
  // AFirstId (what comes before the first such record is block 0), and,
  // last, the run's end.
  static std::vector<size_t> BlockStarts(std::span<const uint8_t> ARecords, uint16_t AFirstId);
  // A default record the model does not hold that the file read did not
  // have either, still as it was right after the read: it is left out.
  bool NotInFile(int32_t AOwner, const TRecordData& ARec) const;

  // ---- Globals made from the model ----
  // std::nullopt: the record is written as stored.
  std::optional<TBIFFRecordBuffer> MakeGlobalDefault(const TRecordData& AStored);
  TBIFFRecordBuffer MakeFont(int32_t AModelFont) const;
  TBIFFRecordBuffer MakeFormat(int32_t AIndex) const;
  TBIFFRecordBuffer MakeXF(int32_t AModelXF) const;
  void MakeStyleXF(TBIFFRecordBuffer& AOut) const;
  TBIFFRecordBuffer MakePalette() const;
  bool PaletteWanted() const;
  TBIFFRecordBuffer MakeName(int32_t AIndex);
  TBIFFRecordBuffer MakeExtRefs();
  TBIFFRecordBuffer MakeBoundsheet(const TBoundsheetData& AEntry) const;
  int32_t BoundsheetOwner(const TBoundsheetData& AEntry) const;
  void WriteFormatting(TBIFFRecordBuffer& AOut, TBIFFOriginalPart APart);
  void WriteStyles(TBIFFRecordBuffer& AOut);
  std::vector<int32_t> FormatOrder() const;

  // ---- Sheets made from the model ----
  std::optional<TBIFFRecordBuffer> MakeSheetDefault(TSheetContext& ACtx, const TRecordData& AStored);
  TBIFFRecordBuffer MakePageBreaks(TXc12DataWorksheet& AWs) const;
  TBIFFRecordBuffer MakeHeaderFooter(TXc12DataWorksheet& AWs) const;
  TBIFFRecordBuffer MakeMargins(TXc12DataWorksheet& AWs) const;
  TBIFFRecordBuffer MakeColInfo(TXc12DataWorksheet& AWs) const;
  TBIFFRecordBuffer MakeAutofilter(TSheet& ASheet) const;
  TBIFFRecordBuffer MakePane(TXc12DataWorksheet& AWs) const;
  TBIFFRecordBuffer MakeSelection(TXc12DataWorksheet& AWs) const;
  TBIFFRecordBuffer MakeMergedCells(TXc12DataWorksheet& AWs) const;
  TBIFFRecordBuffer MakeCondFmt(TSheet& ASheet) const;
  TBIFFRecordBuffer MakeHyperlinks(TXc12DataWorksheet& AWs) const;
  TBIFFRecordBuffer MakeValidations(TSheet& ASheet) const;
  // CONDFMT and CF records of the model's conditional formats (those the
  // API added), to follow the BIFF side's.
  TBIFFRecordBuffer MakeModelCondFmt(TXc12DataWorksheet& AWs, TSheet& ASheet) const;
  TBIFFRecordBuffer MakeProtectionFeature(TXc12DataWorksheet& AWs, bool AHadOne) const;
  TBIFFRecordBuffer MakeSheetPart(TSheetContext& ACtx, TBIFFOriginalPart APart);
  // The converter of the model's conditional formats and validations.
  TModelRulesToBIFF ModelRules() const;

  // ---- Cells ----
  // Rows and cells of the sheet; ADimension gets the used range of the
  // cells written (first row, last row + 1, first column, last column + 1).
  void WriteCells(TXc12DataWorksheet& AWs, int32_t ASheetIndex, TBIFFRecordBuffer& AOut, uint32_t ADimension[4]);
  void WriteFormula(TXLSCellMMU& ACells, int32_t ASheetIndex, int32_t ACol, int32_t ARow, uint16_t AXF,
                    TBIFFRecordBuffer& AOut);
  // BIFF8 tokens of a formula given as text or as the formula engine's code.
  std::vector<uint8_t> EncodeFormulaText(const std::u16string& AText, uint8_t AReturnClass, int32_t& ATokenSize,
                                         const std::u16string& AWhere);
  uint16_t RowHeight(TXc12DataWorksheet& AWs) const;

  uint16_t ColorIndex(const TXc12Color& AColor, uint16_t AAutomatic) const;

  TBIFF5* FXLS;
  TXc12Manager* FManager;
  TBIFFOriginals& FOriginals;
  TBoundsheetList FBoundsheetList;
  bool FFileLayout = false;        // numbering of a BIFF8 file read
  bool FUseOriginals = false;      // parts unchanged since the read keep their bytes
  std::vector<int32_t> FFontOrder; // model fonts in the order written
  std::vector<uint16_t> FFontIndex;
  std::vector<uint16_t> FXFIndex;  // model cell format -> file index
  bool FAppendDefaultXF = false;   // model format 0 goes after the others
  bool FTabIdWritten = false;
  bool FSnapshot = false;          // making the snapshot: nothing is encoded anew
  bool FGroupAnew = false;         // the drawing group is written anew
  std::string FGroupBytes;
};

}  // namespace xls
