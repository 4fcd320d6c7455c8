#pragma once
// The .xlsx writer: one in-memory workbook (a TXc12Manager) written as an
// Office Open XML package. Every SpreadsheetML part goes through one
// SpreadsheetML document that the writer owns for its whole life: the part's
// root is filled from the data model, saved into the part and cleared again.
// What can be large (rows, cells, columns, shared strings, comments, defined
// names, merged cells, hyperlinks) is never built as a tree: the document
// asks the writer for one item at a time while it streams the part.
//
// Numbers are written in the shortest text that reads back to the same
// double and formulas in their file form; nothing changes the separators of
// the process or of the workbook while a package is written. A save changes
// the data model only where a part cannot be written otherwise: comments
// get the author ids of the part, a comment without a note shape gets the
// default one, and the VML tree of a sheet with comments is made from the
// default VML text when the sheet has none.
//
// The parts a reader kept unread (drawings, charts, pictures, pivot tables
// and caches, the macro project, ...) are written back below the part they
// belong to, with the relationship ids and content types they were read
// with; a part that several parts relate to is stored once. So are the
// sheets of kinds the model does not hold, each in its place in the sheet
// list, and a sheet's VML drawing goes back as it was read while the part
// made of the model is the one made right after reading.
//
// The writing is split by subject over XLSWriteXLSX*.cpp: the package
// (XLSWriteXLSX.cpp), styles, cells, shared strings and rich text, the
// workbook part, the worksheet settings and the sheet objects.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "platform/Stream.h"
#include "workbook/model/Xc12FileData.h"

namespace xls {

class TOPCItem;
class TXc12Manager;
class TXc12DataWorksheet;
class TXc12DataSST;
class TXLSSavedFileData;
class TXLSSavedFileDataList;
class TXLSFormulaHandler;
class TXc12Font;
class TXc12Fill;
class TXc12Border;
class TXc12BorderPr;
class TXc12CellAlignment;
class TXc12XF;
class TXc12XFs;
class TXc12DXF;
class TXc12AutoFilter;
class TXc12SortState;
class TXc12PageSetup;
class TXc12PageMargins;
class TXc12PrintOptions;
class TXc12HeaderFooter;
class TXc12PageBreaks;
class TXc12Pane;
class TXc12Selection;
class TXc12Cfvo;
class TXc12Table;
class TXc12Comment;
class TXc12Comments;
class TBaseCellAreas;
class TStringXpgList;
struct TXc12Color;
struct TXc12FontRun;

class TXLSWriteXLSX {
public:
  // The warning of cells set in a sheet whose kept part is written back
  // instead (a macro sheet, a dialog sheet): they are not written.
  static constexpr int32_t kWarnKeptSheetCells = 2008;

  // Neither is owned; AFormulas may be nullptr when the workbook holds no
  // compiled formula (a compiled formula then raises on writing).
  TXLSWriteXLSX(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas);
  ~TXLSWriteXLSX();
  TXLSWriteXLSX(const TXLSWriteXLSX&) = delete;
  TXLSWriteXLSX& operator=(const TXLSWriteXLSX&) = delete;

  // Writes the whole package into AStream from its current position.
  // Failures propagate; the stream's content is then undefined, and the
  // workbook can be written again.
  void SaveToStream(TStream& AStream);

  TXc12Manager* Manager() const { return FManager; }
  TXLSFormulaHandler* Formulas() const { return FFormulas; }
  xlsx::TXPGDocXLSX& XML() const { return *FXML; }

  // ---- Element converters shared by the parts (styles, runs, DXFs,
  // conditional formats, tab colours).
  // An unassigned colour writes nothing; an automatic one only with
  // AWriteAuto.
  static void WriteColor(const TXc12Color& AColor, xlsx::TCT_Color& AElement, bool AWriteAuto = true);
  static void WriteStyleFont(const TXc12Font& AFont, xlsx::TCT_Font& AElement);
  static void WriteRunFont(const TXc12Font& AFont, xlsx::TCT_RPrElt& AElement);
  static void WriteFill(const TXc12Fill& AFill, xlsx::TCT_Fill& AElement);
  static void WriteBorder(const TXc12Border& ABorder, xlsx::TCT_Border& AElement);
  static void WriteAlignment(const TXc12CellAlignment& AAlignment, xlsx::TCT_CellAlignment& AElement);
  // A text with font runs as rich text: no runs give the plain text; runs
  // give one r per run (text before the first run is not written; callers
  // put a run at 0 in front).
  static void WriteRichText(const std::u16string& AText, const std::vector<TXc12FontRun>& ARuns,
                            xlsx::TCT_Rst& AElement);
  // Areas as the blank-separated list of an sqref.
  static void WriteSqref(const TBaseCellAreas& AAreas, TStringXpgList& AList);
  // The VML drawing part of a sheet as the writer makes it: the sheet's
  // tree with the note shapes of its comments as they stand. Like a save, it
  // gives a sheet without a tree the default one and a comment without a
  // note shape the default shape.
  static std::string MakeVmlDrawing(TXc12DataWorksheet& ASheet);

private:
  friend class TXLSWriteSheetData;

  // The package.
  void WriteAppProperties();
  void WriteWorksheet(TXc12DataWorksheet& ASheet);
  void WriteChartsheet(TXc12DataWorksheet& ASheet);
  // A sheet of a kind the model does not hold, its kept part with the parts
  // below it: the relationship id of the part.
  std::u16string WriteKeptSheet(TXc12DataWorksheet& ASheet);
  // The kept parts of the sheet, its VML, printer settings: the ids that
  // the sheet element names them with.
  void WriteSheetParts(TXc12DataWorksheet& ASheet, std::u16string& ADrawingId, std::u16string& AVmlId,
                       std::u16string& APrinterSettingsId);
  bool SheetHasRelationship(const std::u16string& AId) const;
  // Kept parts below AOwner, with the parts kept below them. A part that
  // several parts relate to (a pivot cache of the workbook and of its pivot
  // tables, an image of two drawings) is stored once; the later sources
  // only get their relationship to it.
  void WriteKeptList(TXLSSavedFileDataList& AList, TOPCItem* AOwner);
  // The kept pivot cache definitions of the workbook (written before the
  // workbook part, which names them), or after it the other kept workbook
  // parts, the default theme unless one is kept, and the kept parts of the
  // package root.
  void WriteKeptWorkbookParts(bool APivotCaches);
  void WriteKeptPart(TXLSSavedFileData& APart, TOPCItem* AOwner);
  // A kept part whose type came from a default of its extension needs that
  // default in the package written too.
  void AddKeptDefaultType(const std::u16string& AName);
  // The pivot caches of the workbook element: the kept pivot tables name
  // their cache by id and relate to its definition part, the kept
  // definitions hang from the workbook.
  void WritePivotCaches(xlsx::TCT_Workbook& AElement);

  // Styles.
  void WriteStyles();
  void WriteXFList(const TXc12XFs& AXFs, xlsx::TCT_XfXpgList& AList, bool ACellXfs);
  int32_t DxfNumFmtId(const std::u16string& AFormatCode, int32_t& ANextId) const;

  // Shared strings.
  void WriteSharedStrings();
  void WriteStringItem(xlsx::TCT_Rst& AItem, bool& AWriteElement);

  // The workbook part and what hangs from it.
  void WriteWorkbook();
  void WriteDefinedName(xlsx::TCT_DefinedName& AName, bool& AWriteElement);
  std::u16string WriteExternalLink(int32_t ANumber);

  // Worksheet settings.
  void WriteSheetSettings(TXc12DataWorksheet& ASheet, xlsx::TCT_Worksheet& AElement);
  // The relationship id of the sheet's background picture as it was read,
  // when it still names an image of the sheet; empty otherwise (the other
  // kept images are previews of OLE objects and controls).
  std::u16string BackgroundId(const TXc12DataWorksheet& ASheet) const;
  void WriteSheetViews(TXc12DataWorksheet& ASheet, xlsx::TCT_SheetViews& AElement);
  void WriteCustomSheetViews(TXc12DataWorksheet& ASheet, xlsx::TCT_CustomSheetViews& AElement);
  void WriteConditionalFormatting(TXc12DataWorksheet& ASheet, xlsx::TCT_Worksheet& AElement);
  void WriteAutoFilter(const TXc12AutoFilter& AFilter, xlsx::TCT_AutoFilter& AElement);
  static void WritePane(const TXc12Pane& APane, xlsx::TCT_Pane& AElement);
  static void WriteSelection(const TXc12Selection& ASelection, xlsx::TCT_Selection& AElement);
  static void WriteSortState(const TXc12SortState& AState, xlsx::TCT_SortState& AElement);
  static void WriteCfvo(const TXc12Cfvo& ACfvo, xlsx::TCT_Cfvo& AElement);
  static void WritePageSetup(const TXc12PageSetup& ASetup, xlsx::TCT_PageSetup& AElement);
  static void WritePageMargins(const TXc12PageMargins& AMargins, xlsx::TCT_PageMargins& AElement);
  static void WritePrintOptions(const TXc12PrintOptions& AOptions, xlsx::TCT_PrintOptions& AElement);
  static void WriteHeaderFooter(const TXc12HeaderFooter& AHeaderFooter, xlsx::TCT_HeaderFooter& AElement);
  static void WritePageBreaks(const TXc12PageBreaks& ABreaks, xlsx::TCT_PageBreak& AElement);

  // Sheet objects.
  void WriteMergedCell(TXPGBase* AElement, bool& AWriteElement);
  void WriteHyperlink(TXPGBase* AElement, bool& AWriteElement);
  std::u16string WriteVmlDrawing(TXc12DataWorksheet& ASheet);
  void WriteTable(TXc12Table& ATable, xlsx::TCT_TableParts& AParts);
  void WriteChartsheetElement(TXc12DataWorksheet& ASheet, xlsx::TCT_Chartsheet& AElement);

  TXc12Manager* FManager;
  TXLSFormulaHandler* FFormulas;
  TXc12DataWorksheet* FCurrSheet = nullptr;
  TOPCItem* FOPCSheet = nullptr;
  int32_t FCurrCount = 0;
  int32_t FCurrIndex = 0;
  int32_t FCurrMergeCell = 0;
  int32_t FCurrHyperlink = 0;
  std::unique_ptr<xlsx::TXPGDocXLSX> FXML;
  // The relationship id of each sheet part written, in sheet order.
  std::vector<std::u16string> FSheetIds;
  // The read relationship ids whose kept parts were written (once each).
  std::unordered_set<std::u16string> FWrittenSheetIds;
  // Kept parts of the current sheet that its element names.
  std::u16string FKeptVmlId;
  std::u16string FKeptPictureId;
  // Kept pivot tables written: their cache id and the name of the cache
  // definition part they relate to; kept cache definitions below the
  // workbook: part name and relationship id.
  std::vector<std::pair<int32_t, std::u16string>> FKeptPivotTables;
  std::vector<std::pair<std::u16string, std::u16string>> FKeptPivotCaches;
  // The names of the kept parts stored by this save.
  std::unordered_set<std::u16string> FKeptNames;
};

// The streaming of one worksheet's rows, cells, columns and comments; made
// per sheet by the worksheet writer and owning nothing.
class TXLSWriteSheetData {
public:
  TXLSWriteSheetData(TXLSWriteXLSX* AOwner, xlsx::TCT_Comments* AComments, xlsx::TCT_SheetData* ASheetData,
                     TXc12DataWorksheet* ASheet);

  // Hooks the row, cell and column events (and starts the cell store's row
  // walk); the column event only when the sheet has column records.
  void Initiate();
  // Unhooks what Initiate hooked.
  void Finish();
  // Writes the sheet's comments part below AOPCSheet.
  void WriteComments(xlsx::TXPGDocXLSX& AXML, TOPCItem* AOPCSheet);

private:
  void WriteRow(xlsx::TCT_Row& ARow, bool& AWriteElement);
  void WriteCell(xlsx::TCT_Cell& ACell, bool& AWriteElement);
  void WriteCellFormula(xlsx::TCT_Cell& ACell);
  void WriteColumn(xlsx::TCT_Col& ACol, bool& AWriteElement);
  void WriteRowDirect(xlsx::TCT_Row& ARow, bool& AWriteElement);
  void WriteCellDirect(xlsx::TCT_Cell& ACell, bool& AWriteElement);
  void WriteComment(xlsx::TCT_Comment& AComment, bool& AWriteElement);

  TXLSWriteXLSX* FOwner;
  TXc12Manager* FManager;
  TXc12DataWorksheet* FCurrSheet;
  xlsx::TCT_SheetData* FSheetData;
  xlsx::TCT_Comments* FComments;
  int32_t FCurrCol = 0;
  int32_t FCurrIndex = 0;
  bool FDirect = false;
};

}  // namespace xls
