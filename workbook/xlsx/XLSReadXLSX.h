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
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Stream.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSFormulaHelper.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

class TXc12Manager;
class TXc12DataWorksheet;
class TXc12Font;
class TXc12Fill;
class TXc12Border;
class TXc12CellAlignment;
class TXc12Comment;
class TXc12AutoFilter;
class TXc12SortState;
class TXc12ConditionalFormatting;
class TXc12CfvoList;
class TXc12PageSetup;
class TXc12PageMargins;
class TXc12PrintOptions;
class TXc12HeaderFooter;
class TXc12PageBreaks;
class TXc12SheetView;
class TXc12Pane;
class TXc12Selection;
class TXc12SheetViews;
class TXc12CustomSheetViews;
class TXc12SmartTags;
class TXLSFormulaHandler;
class TXLSSavedFileData;
class TOPCItem;
class TXpgPErrors;
class TXPGBase;
class TXPGDocBase;
struct TXc12PhoneticRun;

namespace xlsx {
class TCT_Color;
class TCT_Font;
class TCT_Fill;
class TCT_Border;
class TCT_CellAlignment;
class TCT_RPrElt;
class TCT_Rst;
class TCT_Cell;
class TCT_CellFormula;
class TCT_Row;
class TCT_Col;
class TCT_Worksheet;
class TCT_AutoFilter;
class TCT_SortState;
class TCT_ConditionalFormatting;
class TCT_Cfvo;
class TCT_PageSetup;
class TCT_PageMargins;
class TCT_PrintOptions;
class TCT_HeaderFooter;
class TCT_PageBreak;
class TCT_SheetViews;
class TCT_Pane;
class TCT_Selection;
class TCT_CustomSheetViews;
class TCT_SmartTags;
class TCT_Table;
class TCT_Comment;
class TCT_LegacyDrawing;
}  // namespace xlsx

// One shared-formula master of the sheet being read: the master cell, the
// area its formula applies to and its byte code.
class TXLSSharedFormula {
public:
  int32_t FCol = 0;
  int32_t FRow = 0;
  TXLSCellArea FApplyArea;
  std::vector<TXLSPtgs> FPtgs;

  int32_t PtgsSize() const { return static_cast<int32_t>(FPtgs.size()); }
  // A copy of the byte code for a child to adjust.
  std::vector<TXLSPtgs> CopyPtgs() const { return FPtgs; }
};

// The masters of one sheet by their shared-formula index si. A hash map, not
// a list grown up to si: a file's si is any 32-bit number.
class TXLSSharedFormulaList {
public:
  // A new master at si (replacing one read before with that si).
  void Insert(uint32_t ASi, int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs, int32_t APtgsSize,
              const TXLSCellArea& AApplyArea);
  // The master of si, or nullptr.
  TXLSSharedFormula* Items(uint32_t ASi) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Clear() { FItems.clear(); }

private:
  std::unordered_map<uint32_t, std::unique_ptr<TXLSSharedFormula>> FItems;
};

// The array-formula and data-table areas of the sheet being read, for
// telling the cells inside them (children, which carry only their cached
// value) from other cells. Only the areas that reach the row being read are
// searched: rows come in ascending order, so an area whose last row lies
// behind is dropped. The areas kept never overlap, so those that span one
// row are ordered by column and found by binary search.
class TXLSArrayFormulaAreas {
public:
  // Kind 1 an array formula, 0 a data table.
  struct TItem {
    TXLSCellArea Area;
    int32_t MasterCol;
    int32_t MasterRow;
    int32_t Kind;
  };

  // False (nothing added) when the area overlaps one kept already.
  bool Add(const TXLSCellArea& AArea, int32_t AMasterCol, int32_t AMasterRow, int32_t AKind);
  // The area holding the cell, or nullptr.
  const TItem* Find(int32_t ACol, int32_t ARow);
  bool Empty() const { return FItems.empty(); }
  void Clear();

private:
  void DropBefore(int32_t ARow);

  std::vector<TItem> FItems;  // ordered by Col1; rows overlap, columns do not
  int32_t FMinRow2 = INT32_MAX;
};

// The values of a row element, whichever way it was read.
struct TXLSXRowValues {
  uint32_t R = 0;  // 1-based; 0 when the element has none
  uint32_t S = 0;
  bool CustomFormat = false;
  bool HasHt = false;
  double Ht = 0;
  bool Hidden = false;
  bool CustomHeight = false;
  bool Collapsed = false;
  bool ThickTop = false;
  bool ThickBot = false;
  bool Ph = false;
  int32_t OutlineLevel = 0;
};

// A value cell read straight from the part's bytes: reference, style, type
// (a TST_CellType) and value text, each as written and needing no decoding.
struct TXLSXRawCell {
  std::string_view Ref;
  uint32_t S = 0;
  int32_t Type = 0;
  std::string_view V;
};

class TXLSXSheetDataReader;

class TXLSReadXLSX {
public:
  // Warning numbers of the reader's recoveries (their texts say what was
  // done); 2001 is the model's unknown elements and attributes.
  static constexpr int32_t kWarnXMLRead = 2001;
  static constexpr int32_t kWarnCellValue = 2002;
  static constexpr int32_t kWarnCellPosition = 2003;
  static constexpr int32_t kWarnStyleIndex = 2004;
  static constexpr int32_t kWarnStringIndex = 2005;
  static constexpr int32_t kWarnFormula = 2006;
  static constexpr int32_t kWarnPart = 2007;

  // AFormulas may be nullptr (only sheet names are read, or formulas are
  // kept as text).
  TXLSReadXLSX(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas);
  ~TXLSReadXLSX();
  TXLSReadXLSX(const TXLSReadXLSX&) = delete;
  TXLSReadXLSX& operator=(const TXLSReadXLSX&) = delete;

  // Loads the package held in AZIPStream (which must outlive the call) into
  // the manager, which the caller cleared. Without AReadSheets the sheets
  // are not read and their parts are not kept; the workbook-level data is.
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
  int64_t TotCells() const { return FTotCells; }
  int64_t TotRows() const { return FTotRows; }
  // Of those rows, the ones read straight from the bytes.
  int64_t RawRowsTaken() const { return FRawRowsTaken; }

private:
  // ---- Package and sheets (XLSReadXLSX.cpp)
  void HookErrors(TXPGDocBase& ADoc);
  void Warn(int32_t ACode, const std::u16string& AText);
  void ReadSheets();
  void SkipUnreadSheets();
  void ReadWorksheet(TXc12DataWorksheet& ASheet);
  // The part a sheet entry names when it is of a kind the model does not
  // hold (neither worksheet nor chart sheet); nullptr otherwise.
  TOPCItem* UnmodelledSheetPart(const std::u16string& ARId) const;
  // Such a part with every part below it and their relationships, all
  // checked out; nullptr (with a warning) when its bytes cannot be read.
  std::unique_ptr<TXLSSavedFileData> KeepSheetPart(TOPCItem& APart);
  // The bytes of a part, checked out; nullptr with a warning when they
  // cannot be read.
  std::unique_ptr<TStream> ReadKeptPart(TOPCItem& AItem);

  // ---- Styles (XLSReadXLSXStyles.cpp)
  void ReadStyles();
  TXc12Color ReadColor(const xlsx::TCT_Color& AColor) const;
  void ReadStyleFont(const xlsx::TCT_Font& ASource, TXc12Font& AFont) const;
  void ReadFill(const xlsx::TCT_Fill& ASource, TXc12Fill& AFill) const;
  void ReadBorder(const xlsx::TCT_Border& ASource, TXc12Border& ABorder) const;
  void ReadAlignment(const xlsx::TCT_CellAlignment& ASource, TXc12CellAlignment& AAlignment) const;
  // A cell format index of the file that names a format; 0 (with a
  // warning) otherwise.
  int32_t CheckXF(uint32_t AIndex, std::u16string_view AWhere);
  bool XFExists(uint32_t AIndex) const;
  // A differential format by position, nullptr for a negative or unknown one.
  class TXc12DXF* DXFAt(int64_t AIndex);

  // ---- Shared strings and rich text (XLSReadXLSXStrings.cpp)
  void ReadSharedStrings();
  void ReadStringItem(const xlsx::TCT_Rst& ASi);
  // Text and font runs of rich text; APlainRunAtZero gives a text without
  // runs one run at index 0 with the default font (comments).
  void ReadRichText(const xlsx::TCT_Rst& ARst, std::u16string& AText, TXc12DynFontRunArray& ARuns,
                    bool APlainRunAtZero);
  // The font of the style sheet equal to the run's properties, added when
  // there is none (its uses are counted by whoever stores the run).
  TXc12Font* ReadRunFont(const xlsx::TCT_RPrElt& ARPr);
  // The plain text of rich text: t, or the runs' texts joined.
  static std::u16string RichPlainText(const xlsx::TCT_Rst& ARst);

  // ---- Cells, rows and columns (XLSReadXLSXCells.cpp)
  void BeginSheetCells();
  bool CellPosition(const xlsx::TCT_Cell& ACell, int32_t& ACol, int32_t& ARow);
  bool CellPosition(std::u16string_view ARef, int32_t& ACol, int32_t& ARow);
  // The same for a reference read straight from the part's bytes (no
  // longer than the raw reader lets through).
  bool CellPosition(std::string_view ARef, int32_t& ACol, int32_t& ARow);
  // The cell format index s of a cell, checked.
  int32_t CellStyle(uint32_t AS, int32_t ACol, int32_t ARow);
  void ReadCell(const xlsx::TCT_Cell& ACell);
  void ReadCellDirect(const xlsx::TCT_Cell& ACell);
  void ReadRow(const xlsx::TCT_Row& ARow);
  void StoreRow(const TXLSXRowValues& ARow);
  // A row read straight from the bytes, its cells first; false (nothing
  // stored) when it must go through the model instead.
  bool TakeRawRow(const TXLSXRowValues& ARow, const std::vector<TXLSXRawCell>& ACells);
  void ReadColumn(const xlsx::TCT_Col& ACol);
  void StoreFormulaCell(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle);
  void StoreArrayChild(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle,
                       const TXLSArrayFormulaAreas::TItem& AArea);
  // The cached value of a formula cell into the formula buffer.
  void TakeFormulaValue(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow);
  void StoreValueCell(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle);
  // A cell of type AType (a TST_CellType) with value text AV, no inline text.
  void StoreValue(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t AType, std::u16string_view AV);
  TXc12CellError ReadErrorValue(std::u16string_view AText, int32_t ACol, int32_t ARow);
  // ISO 8601 text of a "d" cell as a serial number of the workbook's date
  // system; false when it is no date.
  bool ReadDateValue(std::u16string_view AText, double& AValue) const;
  // Compiles formula text of the current sheet; false (text kept) when it
  // does not compile or there is no formula service.
  bool EncodeFormula(const std::u16string& AText, int32_t ACol, int32_t ARow, std::vector<TXLSPtgs>& APtgs);

  // ---- Workbook part and external links (XLSReadXLSXWorkbook.cpp)
  void ReadWorkbook();
  void ReadExternalLink(const std::u16string& AId);

  // ---- Worksheet settings (XLSReadXLSXSettings.cpp)
  void ReadSheetSettings(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  void ReadSheetViews(const xlsx::TCT_SheetViews& AViews, TXc12SheetViews& ATarget);
  void ReadPane(const xlsx::TCT_Pane& APane, TXc12Pane& ATarget);
  void ReadSelection(const xlsx::TCT_Selection& ASelection, TXc12Selection& ATarget);
  void ReadCustomSheetViews(const xlsx::TCT_CustomSheetViews& AViews, TXc12CustomSheetViews& ATarget);
  void ReadAutoFilter(const xlsx::TCT_AutoFilter& AFilter, TXc12AutoFilter& ATarget);
  void ReadSortState(const xlsx::TCT_SortState& ASort, TXc12SortState& ATarget);
  void ReadConditionalFormatting(const xlsx::TCT_ConditionalFormatting& ACF, TXc12DataWorksheet& ASheet);
  void ReadPageSetup(const xlsx::TCT_PageSetup& ASetup, TXc12PageSetup& ATarget, bool APrinterSettings);
  void ReadPageMargins(const xlsx::TCT_PageMargins& AMargins, TXc12PageMargins& ATarget);
  void ReadPrintOptions(const xlsx::TCT_PrintOptions& AOptions, TXc12PrintOptions& ATarget);
  void ReadHeaderFooter(const xlsx::TCT_HeaderFooter& AHF, TXc12HeaderFooter& ATarget);
  void ReadPageBreaks(const xlsx::TCT_PageBreak& ABreaks, TXc12PageBreaks& ATarget);
  void ReadSmartTags(const xlsx::TCT_SmartTags& ATags, TXc12SmartTags& ATarget);
  void ReadProtectedRanges(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  void ReadScenarios(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  // Custom properties, cell watches, ignored errors, smart tags and web
  // publish items.
  void ReadSheetObjectSettings(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);

  // ---- Sheet objects and parts (XLSReadXLSXObjects.cpp)
  void ReadMergedCell(const TXPGBase& AMergeCell);
  void ReadHyperlink(const TXPGBase& AHyperlink);
  // The background picture's relationship, the OLE objects and the
  // controls, plain and in alternate content.
  void ReadSheetObjects(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  void ReadTables(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  void ReadVmlDrawing(const xlsx::TCT_LegacyDrawing& ALegacy, TXc12DataWorksheet& ASheet);
  void ReadComments(TXc12DataWorksheet& ASheet);
  void ReadComment(const xlsx::TCT_Comment& AComment, TXc12DataWorksheet& ASheet);
  void TakeCommentShapes(TXc12DataWorksheet& ASheet);
  // The VML part the writer makes of the sheet as read, so that it can
  // tell whether anything of it changed.
  void NoteVmlDrawingMade(TXc12DataWorksheet& ASheet);
  void ReadChartsheet(TXc12DataWorksheet& ASheet);

  friend class TXLSXSheetDataReader;

  TXc12Manager* FManager;
  TXLSFormulaHandler* FFormulas;
  TXLSSharedFormulaList FSharedFormulas;
  TXLSArrayFormulaAreas FArrayFormulas;
  TXc12DataWorksheet* FCurrSheet = nullptr;
  bool FNonStandard = false;
  bool FExtractVBA = false;
  bool FRawRows = true;
  std::unique_ptr<TStream> FVBA;
  int64_t FTotCells = 0;
  int64_t FTotRows = 0;
  int64_t FRawRowsTaken = 0;
  // The position of the last cell and row read (for elements without "r").
  int32_t FLastCol = -1;
  int32_t FLastRow = -1;
  int32_t FRowOfCells = -1;
  // The row element whose cells are being read (its attributes are known
  // before its cells).
  const xlsx::TCT_Row* FRowElement = nullptr;
  bool FDate1904 = false;
  // Warnings of one kind per sheet are counted; only the first few are
  // reported one by one, so a damaged sheet cannot flood the error list.
  std::unordered_map<int32_t, int32_t> FWarnCounts;
};

}  // namespace xls
