#pragma once
// The API object of one sheet: typed reading and writing of cells by
// zero-based column and row, or by an A1 reference text (the ...Ref
// forms), over the sheet's data-model object and its cell store; the format
// a newly written cell takes; the used area; the sheet's name and its plain
// properties.
//
// Reading never fails on a missing cell or a cell of another kind: the
// getters answer 0, false or empty text, except AsBoolean, AsError and
// AsFormula, which raise "Cell is missing/is of wrong type", and
// GetFormulaType, which raises "Cell is not formula". A reference text that
// does not parse reads as a missing cell; writing through one records
// warning 3004 and writes nothing.
//
// A value written into a cell that already carries a format (other than the
// default format 0) keeps that format, whatever the cell held before; a new
// cell takes the workbook's DefaultFormat when one is set, else the column's
// format, else the row's, else format 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "workbook/model/SheetEdit.h"
#include "workbook/api/XLSVariant.h"
#include "workbook/model/IndexObjectList.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSCellTypes.h"
#include "workbook/model/XLSCellValue.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

class TStream;
class TXLSCellMMU;
struct TXLSCellItem;
class TXc12DataWorksheet;
class TXc12Manager;
class TXc12SheetView;
class TXLSCellFormulas;
class TXLSClassFactory;
class TXLSWorkbook;
class TXLSRelCellsImpl;
class TXLSMergedCells;
class TXLSHyperlinks;
class TXLSDataValidations;
class TXLSConditionalFormats;
class TXLSAutofilter;
class TXLSComments;
class TXLSDrawing;
class TXLSPivotTables;

// Bits of the sheet options: grid lines, row and column headers, formulas
// shown, zero values shown.
constexpr int32_t xsoGridLines = 1;
constexpr int32_t xsoRowColHeaders = 2;
constexpr int32_t xsoShowFormulas = 4;
constexpr int32_t xsoShowZeros = 8;
// Bits of the workspace options.
constexpr int32_t xwoAutoBreaks = 1;
constexpr int32_t xwoApplyStyles = 2;
constexpr int32_t xwoRowSumsBelow = 4;
constexpr int32_t xwoColSumsRight = 8;
constexpr int32_t xwoFitToPage = 16;
constexpr int32_t xwoOutlineSymbols = 32;

// The texts of cell error values, in the order of TXc12CellError, and the
// text after them for anything else.
std::u16string CellErrorText(TXc12CellError AError);

class TXLSWorksheet : public TIndexObject {
public:
  // The sheet object of ASheet in the workbook AOwner. The sheet's cell
  // store decodes its compiled formulas through the workbook's formula
  // service from now on.
  TXLSWorksheet(TXLSClassFactory* AClassFactory, TXLSWorkbook* AOwner, TXc12Manager* AManager,
                TXc12DataWorksheet* ASheet);
  ~TXLSWorksheet() override;
  TXLSWorksheet(const TXLSWorksheet&) = delete;
  TXLSWorksheet& operator=(const TXLSWorksheet&) = delete;

  // The data sheet for TXc12DataWorksheet, else nullptr.
  void* RequestObject(std::type_index AClass) override;

  TXLSWorkbook* Owner() const { return FOwner; }
  TXc12Manager* Manager() const { return FManager; }
  // The sheet's data-model object; its cell store is the model's
  // (TXc12DataWorksheet::Cells).
  TXc12DataWorksheet* Xc12Sheet() const { return FXc12Sheet; }
  // The data sheet's collections, as the API classes the class factory made.
  TXLSMergedCells& MergedCells() const;
  TXLSHyperlinks& Hyperlinks() const;
  TXLSDataValidations& Validations() const;
  TXLSConditionalFormats& ConditionalFormats() const;
  TXLSAutofilter& Autofilter() const;
  // The cell comments, over the data sheet's comment list.
  TXLSComments& Comments() const { return *FComments; }
  // The sheet's drawing (its pictures) over the data sheet's drawing
  // document, with the sheet's columns and rows; made at the first call, its
  // picture list from the drawing part's anchors. A drawing document of
  // another kind than the DrawingML one raises EXLSException.
  TXLSDrawing& Drawing();
  // The drawing, when one was made; nullptr otherwise.
  TXLSDrawing* DrawingIfMade() const { return FDrawing.get(); }
  // The sheet's pivot reports (workbook/pivot/XLSPivotTables.h), made at
  // the first call, with a formatter of the sheet's cells through the
  // workbook's formatting command.
  TXLSPivotTables& PivotTables();

  // ---- Reading -------------------------------------------------------------------------------
  TXLSCellType CellType(int32_t ACol, int32_t ARow) const;
  // The cell's value in one lookup; valid until the sheet's cells change.
  TXLSCellValue Value(int32_t ACol, int32_t ARow) const;
  // A blank cell (a cell with a format and no value).
  bool AsBlank(int32_t ACol, int32_t ARow) const;
  // No cell at all.
  bool AsEmpty(int32_t ACol, int32_t ARow) const;
  // A Boolean cell, a Boolean formula's cached value, or a text cell that
  // reads "TRUE" or "FALSE" in any case.
  bool AsBoolean(int32_t ACol, int32_t ARow) const;
  bool AsBoolFormulaValue(int32_t ACol, int32_t ARow) const { return AsBoolean(ACol, ARow); }
  TXc12CellError AsError(int32_t ACol, int32_t ARow) const;
  // A number or a number formula's cached value; a text (or a text
  // formula's cached text) that reads as a number with the settings'
  // decimal separator; 0 otherwise.
  double AsFloat(int32_t ACol, int32_t ARow) const;
  double AsNumFormulaValue(int32_t ACol, int32_t ARow) const { return AsFloat(ACol, ARow); }
  double AsDateTime(int32_t ACol, int32_t ARow) const { return AsFloat(ACol, ARow); }
  // AsFloat rounded to the nearest integer, halves to the even one; values
  // beyond the 32-bit range give its limits, not-a-number 0.
  int32_t AsInteger(int32_t ACol, int32_t ARow) const;
  // The value as text: numbers in the general form with 15 significant
  // digits and the settings' decimal separator (never the cell's number
  // format), Booleans as the settings' TRUE and FALSE texts, errors by
  // name; a formula cell its cached value, or its formula text when the
  // workbook shows formulas.
  std::u16string AsString(int32_t ACol, int32_t ARow) const;
  std::u16string AsStrFormulaValue(int32_t ACol, int32_t ARow) const { return AsString(ACol, ARow); }
  // The value formatted as the cell's number format shows it: the platform
  // date (14), time (20) and date-time (22) forms, the general form, or the
  // number-format mask; a text through the format's text section. AColor,
  // when given, receives the colour ($RRGGBB) of the section used, else
  // 0xFF000000 (no colour). A format code of more than 255 characters raises.
  std::u16string AsFmtString(int32_t ACol, int32_t ARow, uint32_t* AColor = nullptr) const;
  // The formula text (no leading "="); a reference into an external
  // workbook carries the workbook's file name in brackets.
  std::u16string AsFormula(int32_t ACol, int32_t ARow) const;
  // A Boolean, an error's text, a text or a number; the integer 0 for an
  // empty or absent cell.
  TXLSVariant AsVariant(int32_t ACol, int32_t ARow) const;
  // The address of the hyperlink anchored at the cell, else empty.
  std::u16string AsHyperlink(int32_t ACol, int32_t ARow) const;
  // "{" and each cell's AsString in double quotes, columns separated by the
  // manager's column separator and rows by its row separator, "}"; no
  // further cell is added once the text is longer than AMaxLength.
  std::u16string GetAsArray(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t AMaxLength) const;
  // The kind of a formula cell; xcftNormal (0) for no cell; "Cell is not
  // formula" for another cell.
  TXLSCellFormulaType GetFormulaType(int32_t ACol, int32_t ARow) const;
  // The cell's number format shows a date or a time; false for no cell and
  // for a blank.
  bool GetIsDateTime(int32_t ACol, int32_t ARow) const;

  TXLSCellType CellTypeRef(std::u16string_view ARef) const;
  bool AsBlankRef(std::u16string_view ARef) const;
  bool AsEmptyRef(std::u16string_view ARef) const;
  bool AsBooleanRef(std::u16string_view ARef) const;
  TXc12CellError AsErrorRef(std::u16string_view ARef) const;
  double AsFloatRef(std::u16string_view ARef) const;
  double AsDateTimeRef(std::u16string_view ARef) const { return AsFloatRef(ARef); }
  int32_t AsIntegerRef(std::u16string_view ARef) const;
  std::u16string AsStringRef(std::u16string_view ARef) const;
  std::u16string AsFmtStringRef(std::u16string_view ARef) const;
  std::u16string AsFormulaRef(std::u16string_view ARef) const;
  TXLSVariant AsVariantRef(std::u16string_view ARef) const;
  std::u16string AsHyperlinkRef(std::u16string_view ARef) const;

  // ---- Writing -------------------------------------------------------------------------------
  void SetAsBlank(int32_t ACol, int32_t ARow);
  void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue);
  void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue);
  void SetAsFloat(int32_t ACol, int32_t ARow, double AValue);
  void SetAsInteger(int32_t ACol, int32_t ARow, int32_t AValue) { SetAsFloat(ACol, ARow, AValue); }
  void SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue);
  // A number with a date format: date and time (22) when the value has an
  // integral part and a fraction, date (14) without a fraction, time (20)
  // without an integral part. A cell whose format shows another number
  // format gets a format that differs from its own in the number format
  // only. With a workbook DefaultFormat the number is written as SetAsFloat
  // writes it: no date format is chosen.
  void SetAsDateTime(int32_t ACol, int32_t ARow, double AValue);
  // Compiles the text (a leading "=" is allowed) and stores the formula; a
  // text that does not compile is reported through the error manager and
  // nothing is stored.
  void SetAsFormula(int32_t ACol, int32_t ARow, const std::u16string& AFormula);
  // The cached result of an existing formula cell; nothing when there is
  // no cell; "Cell is not formula" for another cell.
  void SetAsNumFormulaValue(int32_t ACol, int32_t ARow, double AValue);
  void SetAsStrFormulaValue(int32_t ACol, int32_t ARow, const std::u16string& AValue);
  void SetAsBoolFormulaValue(int32_t ACol, int32_t ARow, bool AValue);
  // The hyperlink at the cell (found or added) gets the address; one that
  // starts with "www" (any case) gets "http://" in front.
  void SetAsHyperlink(int32_t ACol, int32_t ARow, const std::u16string& AAddress);
  // By the value's kind: an array is written downward (one dimension) or
  // over columns and rows (two dimensions; more record warning 3005);
  // numbers through SetAsFloat, dates through SetAsDateTime, Booleans
  // through SetAsBoolean, unsigned and 64-bit integers as numbers of their
  // exact value, texts through SetAsString. An empty value writes nothing.
  void SetAsVariant(int32_t ACol, int32_t ARow, const TXLSVariant& AValue);

  void SetAsBlankRef(std::u16string_view ARef);
  void SetAsBooleanRef(std::u16string_view ARef, bool AValue);
  void SetAsErrorRef(std::u16string_view ARef, TXc12CellError AValue);
  void SetAsFloatRef(std::u16string_view ARef, double AValue);
  void SetAsIntegerRef(std::u16string_view ARef, int32_t AValue);
  void SetAsStringRef(std::u16string_view ARef, const std::u16string& AValue);
  void SetAsDateTimeRef(std::u16string_view ARef, double AValue);
  void SetAsFormulaRef(std::u16string_view ARef, const std::u16string& AFormula);
  void SetAsHyperlinkRef(std::u16string_view ARef, const std::u16string& AAddress);
  void SetAsVariantRef(std::u16string_view ARef, const TXLSVariant& AValue);

  // The format index a value written at the cell would take when the cell
  // has no format of its own: the column's format, else the row's, else 0.
  int32_t InheritedFormat(int32_t ACol, int32_t ARow) const;
  // The cell's format index: its own, else the inherited one.
  int32_t CellFormatIndex(int32_t ACol, int32_t ARow) const;

  // ---- Used area -----------------------------------------------------------------------------
  // The recorded used area (the file's dimension or the last one computed)
  // widened to every cell the store holds, so that no cell lies outside it:
  // a loop from FirstRow to LastRow sees every row that holds a cell. -1 in
  // every bound for a sheet that never held a cell.
  int32_t FirstCol() const;
  int32_t FirstRow() const;
  int32_t LastCol() const;
  int32_t LastRow() const;
  // Recomputes the used area from the cell store and records it (0 in every
  // bound when every cell was removed).
  void CalcDimensions();
  // Recomputes it from the cells that hold a value (blanks left out).
  void CalcDimensionsEx();
  // Recomputes the used area; true when the sheet holds no cell.
  bool IsEmpty();

  // ---- Block operations ----------------------------------------------------------------------
  // Areas are given by their first and last column and row (inclusive, in
  // either order); a bound outside the sheet (columns 0..16383, rows
  // 0..1048575) raises EXLSException before anything changes. Every
  // operation costs the cells and objects that exist, never the size of
  // the area.
  //
  // The cells of the area go to the same offsets from (ADestCol, ADestRow).
  // The source is read whole before anything is written, so the areas may
  // overlap. With ccoCopyValues each cell that exists is copied whole (an
  // absent one leaves the destination cell as it is): ccoCopyClearFormulas
  // keeps only a formula's value, otherwise a formula's relative
  // references move by the distance (ccoLockStartRow keeps their rows).
  // Cells that would land off the sheet are skipped. Validations
  // (ccoCopyValidations), merged areas (ccoCopyMerged; one the area cuts
  // records the warning kWarnMergedCellPart and stays), conditional
  // formats (ccoCopyCondFmt) and always the hyperlinks of the area are
  // copied and replace those of the destination. An array formula the area cuts raises "Can not change
  // part of an array" and nothing changes.
  void CopyCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow,
                 TCopyCellsOptions AOptions);
  // The same, the cells moved (the source emptied); a moved formula keeps its
  // references unless ccoAdjustCells or ccoLockStartRow is set. The drawing
  // objects anchored in the area move with ccoCopyShapes, the notes with
  // ccoCopyValues or ccoCopyNotes (one replaces the note of the cell it
  // lands on; a copy leaves the notes where they are). A destination
  // that would reach past the sheet raises and nothing changes.
  void MoveCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow,
                 TCopyCellsOptions AOptions);
  // Whole columns or rows with their cells (CopyLineCells) and their column
  // records or row headers; nothing when the destination is the source.
  void CopyColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol);
  void MoveColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol);
  void CopyRows(int32_t ARow1, int32_t ARow2, int32_t ADestRow);
  void MoveRows(int32_t ARow1, int32_t ARow2, int32_t ADestRow);
  // The cells of the area are deleted (xdoCellValues and xdoFormats),
  // cleared keeping their formats (xdoCellValues alone) or left alone;
  // xdoCellValues also removes the merged areas and hyperlinks inside the
  // area, xdoComments its notes, xdoDataValidations and
  // xdoConditionalFormats the area from those lists, xdoDrawing the drawing
  // objects inside it.
  void DeleteCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, TXLSDeleteOptions AOptions);
  void ClearCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void ClearCell(int32_t ACol, int32_t ARow);
  // Everything of the columns or rows (DeleteAll) and their column records
  // or row headers.
  void ClearColumns(int32_t ACol1, int32_t ACol2);
  void ClearRows(int32_t ARow1, int32_t ARow2);
  // Removes the columns or rows; what lies after them moves back, and every
  // area-bound object, the formulas of every sheet and the defined names
  // follow. Nothing when the last is before the first.
  void DeleteColumns(int32_t ACol1, int32_t ACol2);
  void DeleteRows(int32_t ARow1, int32_t ARow2);
  // ACount empty columns or rows at ACol or ARow (nothing for a count of 0
  // or less); the rest moves on, objects, formulas and names follow. The new
  // cells take the formats of the column or row before them. A count that
  // would push a cell off the sheet raises and nothing changes.
  void InsertColumns(int32_t ACol, int32_t ACount);
  void InsertRows(int32_t ARow, int32_t ACount);
  // Deletes every cell and the sheet's merged areas, validations,
  // hyperlinks, conditional formats, autofilter, notes, row headers and
  // column records.
  void ClearData();
  // Element i of the array to (ACol + i, ARow) for the row forms, to (ACol,
  // ARow + i) for the column forms; an array that would reach past the
  // sheet raises and nothing is written.
  void InsertRowValues(int32_t ACol, int32_t ARow, const std::vector<TXLSVariant>& AValues);
  void InsertColValues(int32_t ACol, int32_t ARow, const std::vector<TXLSVariant>& AValues);
  void InsertStringRowValues(int32_t ACol, int32_t ARow, const std::vector<std::u16string>& AValues);
  void InsertStringColValues(int32_t ACol, int32_t ARow, const std::vector<std::u16string>& AValues);
  void InsertFloatRowValues(int32_t ACol, int32_t ARow, const std::vector<double>& AValues);
  void InsertFloatColValues(int32_t ACol, int32_t ARow, const std::vector<double>& AValues);
  // Every cell of the area (A1 text) gets a whole number drawn uniformly
  // from 0 to ABound - 1. Text that is no area, a bound below 1 or an area
  // of more than FillRandomMaxCells cells raises.
  static constexpr int64_t FillRandomMaxCells = 16 * 1024 * 1024;
  void FillRandom(std::u16string_view AArea, int32_t ABound);

  // ---- Formulas ------------------------------------------------------------------------------
  // Compiles every formula cell still held as text.
  void CompileFormulas();
  // Compiles one formula cell when it is still text.
  void CompileFormula(int32_t ACol, int32_t ARow);
  // The evaluated value of a formula cell as text, the cached value left
  // as it is (the workbook's formulas are compiled first when they are
  // not); empty for a cell that holds no formula. A cell inside an array
  // formula or a data table gives the value of its first cell.
  std::u16string CalculateAsString(int32_t ACol, int32_t ARow);
  TXLSVariant Calculate(int32_t ACol, int32_t ARow) { return TXLSVariant::String(CalculateAsString(ACol, ARow)); }
  TXLSVariant CalculateEx(int32_t ACol, int32_t ARow, int32_t /*AOptions*/) { return Calculate(ACol, ARow); }
  // Calculates the whole workbook.
  void CalculateSheet();
  // Kept for callers that mark a sheet calculated; it does nothing.
  void Calculated(bool /*AValue*/) {}

  // ---- Sort, search and layout --------------------------------------------------------------
  // Sorts the rows of the area by its first column, ties broken by the
  // area's following columns from left to right. Kinds order number, text,
  // Boolean, error, blank, no cell (formulas by their cached result);
  // numbers by value (not-a-number after every number), texts by code unit
  // when case-sensitive, else with their letters upper-cased, false before
  // true; errors, blanks and missing cells tie. Descending reverses the
  // whole order. Only the rows from the first to the last one with a key
  // cell move, and rows that tie keep their order. Cells move whole with
  // their formats; formulas move unchanged; row heights and other row
  // properties stay with their rows. Bounds are put in order; an area not
  // wholly in the sheet raises "Sort area is outside the sheet" and changes
  // nothing.
  void Sort(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, bool AAscending, bool ACaseSensitive);
  // Sorts the one selected area of the sheet view; with none or several,
  // warning 6004 "Sort" and nothing changes.
  void Sort(bool AAscending, bool ACaseSensitive);

  // A search starts at A1 after BeginFindText. FindText looks at each
  // stored cell's AsString row by row, left to right, within the used area;
  // a second call resumes in the cell of the last hit one character after
  // its start (so "ab" in "abab" hits at 1 and at 3). Case-insensitive
  // compares the texts upper-cased. False after the last cell; an empty
  // text raises "The text to find is empty".
  void BeginFindText();
  bool FindText(const std::u16string& AText, bool ACaseInsensitive);
  // The cell, the 1-based position of the last hit and the cell's whole
  // text; "There is no text found" without a current hit.
  void GetFindData(int32_t& ACol, int32_t& ARow, int32_t& APos, std::u16string& AText) const;

  // Merges the area (bounds put in order) with the merged areas it
  // touches. In the merged area the first cell holding a value, row by row,
  // is kept and moved to the top-left cell; the other cells lose their
  // values and keep their formats. False, changing nothing, for a single
  // cell or an area not wholly in the sheet.
  bool MergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // Every selected area of more than one cell.
  void MergeCells();
  // Removes the merged areas lying wholly inside the area / inside each
  // selected area of more than one cell.
  void UnMergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void UnMergeCells();
  // One outline level more on each row (column) of the range, whose
  // collapsed and hidden flags become ACollapsed. A line already at level 7
  // raises "Row grouping level more than 7." ("Column grouping level more
  // than 7.") before anything changes; a bound outside the sheet raises
  // "Invalid row" ("Invalid columns").
  void GroupRows(int32_t AFirst, int32_t ALast, bool ACollapsed);
  void GroupColumns(int32_t AFirst, int32_t ALast, bool ACollapsed);
  // One outline level less on each line of the range: false, changing
  // nothing, when a line has no record of its own, the levels differ or
  // they are 0.
  bool UngroupRows(int32_t AFirst, int32_t ALast);
  bool UngroupColumns(int32_t AFirst, int32_t ALast);
  // Frozen panes: AColumns columns and ARows rows stay in view ("Invalid
  // pane" for a count outside the sheet). Split panes at AWidth and AHeight
  // points (stored in twips; negative or not finite: "Invalid pane").
  void FreezePanes(int32_t AColumns, int32_t ARows);
  void SplitPanes(double AWidth, double AHeight);
  // Both clear the pane.
  void UnfreezePanes();
  void UnsplitPanes();
  // Hides the rows under the autofilter's header row that a filter column
  // rejects: a row is shown only when every tested cell passes. Booleans,
  // texts (AsString) and numbers are tested; other cells, and columns whose
  // filter holds neither a value list nor a custom value, pass.
  void ApplyAutofilter();
  // A hyperlink cell: the address (SetAsHyperlink), the text as the cell's
  // value, blue single-underlined font; the tool tip in the second form.
  void MakeHyperlink(int32_t ACol, int32_t ARow, const std::u16string& AAddress, const std::u16string& AText);
  void MakeHyperlink(int32_t ACol, int32_t ARow, const std::u16string& AAddress, const std::u16string& AText,
                     const std::u16string& AToolTip);
  // The width and height in pixels of a two-cell drawing object (picture,
  // shape, text box, chart) through the column widths and row heights of
  // the sheet whose drawing holds it (TXLSDrwTwoPosShape::PixelSize): the
  // first column from the start offset on, the columns between, the last
  // column up to the end offset; a shape inside one cell is as wide as its
  // offsets are apart. Rows alike. An object without a two-cell anchor
  // (word art) or with a corner off the sheet raises EXLSException.
  void GetShapePixelSize(const class TXLSDrwTwoPosShape& AShape, int32_t& AWidth, int32_t& AHeight) const;

  // ---- Rich text -----------------------------------------------------------------------------
  // A cell whose shared string carries font runs is a formatted text cell;
  // each run's font applies from its character on, the cell format's font
  // before the first run.
  //
  // The cell's text cut into pieces with their fonts: a formatted text
  // cell by its runs, any other cell's formatted text (AsFmtString) whole,
  // both with the cell format's font as the first font. False, with no
  // object, for a missing cell or when building the text fails.
  bool MakeFormattedText(int32_t ACol, int32_t ARow, std::unique_ptr<class TXLSFormattedText>& AText) const;
  // The formatted text as HTML spans (class "FontN": font N - 1 of the
  // style sheet); empty for a missing cell.
  std::u16string AsHTML(int32_t ACol, int32_t ARow) const;
  std::u16string GetAsHTML(int32_t ACol, int32_t ARow) const { return AsHTML(ACol, ARow); }
  std::u16string AsHTMLRef(std::u16string_view ARef) const;
  // The formatted text as a small RTF document (8-bit text, code page
  // 1252); empty for a missing cell.
  std::string AsRichText(int32_t ACol, int32_t ARow) const;
  std::string GetAsRichText(int32_t ACol, int32_t ARow) const { return AsRichText(ACol, ARow); }
  std::string AsRichTextRef(std::u16string_view ARef) const;
  // Stores the text with its runs as a formatted shared string. A new cell
  // takes the inherited format (the column's, else the row's, else 0; never
  // the workbook's default format); a cell with a format of its own keeps
  // it. Runs whose font is not of this style sheet are the caller's fault.
  void RichTextCell(int32_t ACol, int32_t ARow, const std::u16string& AText, const TXc12DynFontRunArray& AFontRuns);
  // The same with the cell format AStyle: a plain shared string when there
  // are no runs. A position outside the sheet raises before the string
  // enters the table; a failed store leaves no entry (nor font uses) behind.
  void RichTextCellFormatted(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AText,
                             const TXc12DynFontRunArray& AFontRuns);
  // Always empty: a cell is not turned back into tags.
  std::u16string AsSimpleTags(int32_t /*ACol*/, int32_t /*ARow*/) const { return {}; }
  std::u16string AsSimpleTagsRef(std::u16string_view /*ARef*/) const { return {}; }
  // The text of simple tags (see TXLSFontRunBuilder) stored as RichTextCell
  // does. A malformed tag is error 6005; when the error manager raises, the
  // cell is left as it was.
  void SetAsSimpleTags(int32_t ACol, int32_t ARow, const std::u16string& AValue);
  void SetAsSimpleTagsRef(std::u16string_view ARef, const std::u16string& AValue);
  // Empties the control and, for an existing cell, inserts its formatted
  // text piece by piece, each piece selected and given its font and colour;
  // nothing stays selected.
  void CopyToRichEdit(int32_t ACol, int32_t ARow, class TRichEditControl& AControl) const;

  // ---- Name and properties -------------------------------------------------------------------
  const std::u16string& Name() const;
  // Cut to 31 characters. A name another sheet already has records warning
  // 3003 and changes nothing; an empty name, or one with any of : \ / ? * [ ]
  // or an apostrophe at either end, is error 4011 "Invalid sheet name".
  void SetName(const std::u16string& AValue);
  // Whether a protected sheet keeps the cell from being edited.
  bool IsCellLocked(int32_t ACol, int32_t ARow) const;

  // Default column width (characters) and row height (twips: 300 when the
  // sheet gives none), rounded.
  int32_t DefaultColWidth() const;
  void SetDefaultColWidth(int32_t AValue);
  int32_t DefaultRowHeight() const;
  void SetDefaultRowHeight(int32_t AValue);
  // The top-left cell of the sheet view.
  int32_t LeftCol() const;
  void SetLeftCol(int32_t AValue);
  int32_t TopRow() const;
  void SetTopRow(int32_t AValue);
  // xso... bits.
  int32_t Options() const;
  void SetOptions(int32_t AValue);
  // xwo... bits.
  int32_t WorkspaceOptions() const;
  void SetWorkspaceOptions(int32_t AValue);
  bool RecalcFormulas() const;
  void SetRecalcFormulas(bool AValue);
  // $RRGGBB; an automatic colour reads as 0xFFFFFFFF.
  uint32_t TabColor() const;
  void SetTabColor(uint32_t AValue);
  bool TabSelected() const;
  void SetTabSelected(bool AValue);
  TXc12Visibility Visibility() const;
  void SetVisibility(TXc12Visibility AValue);
  int32_t Zoom() const;
  void SetZoom(int32_t AValue);
  int32_t ZoomPreview() const;
  void SetZoomPreview(int32_t AValue);
  // Replaces the ignored errors by one entry over the whole sheet that
  // ignores numbers stored as text (or removes them all with false).
  void SetIgnoreErrorNumbersAsText(bool AValue);
  // The number of decimals of AsFmtString's fixed form; -1: general form.
  int32_t DefDecimals() const { return FDefDecimals; }
  void SetDefDecimals(int32_t AValue) { FDefDecimals = AValue; }
  // A handler a grid that shows the sheet may install to hear that a cell
  // must be drawn again. It is only kept: nothing in the engine raises it,
  // neither writing cells nor formatting, loading or any other operation.
  using TXLSCellInvalidateEvent = std::function<void(TXLSWorksheet* ASheet, int32_t ACol, int32_t ARow)>;
  const TXLSCellInvalidateEvent& XSSCellInvalidateEvent() const { return FXSSCellInvalidateEvent; }
  void SetXSSCellInvalidateEvent(TXLSCellInvalidateEvent AValue) { FXSSCellInvalidateEvent = std::move(AValue); }

  // ---- Text measuring ------------------------------------------------------------------------
  // Sizes rows and columns to their text, measured on a canvas of the
  // selected backend (CreateTextCanvas) made for each operation.
  //
  // The row's height from its tallest cell: a cell with wrapped text has a
  // line for each line break (CR, LF or CR LF) and one more, other cells
  // one line, each line its font's height + 2 pixels; vertical text (rotation
  // 90, 180 or 255) is as tall as its formatted text is wide, + twice the
  // font's internal leading. The height in twips, clamped to
  // [AMinHeight, AMaxHeight] and MaxHeight, is set unless the row's stored
  // height already equals the measured one; true when it was set. A row
  // without cells answers false. "Invalid row" outside the sheet.
  bool AutoHeightRow(int32_t ARow, int32_t AMinHeight, int32_t AMaxHeight);
  // Each row of the range (bounds in either order); true when some height
  // was set.
  bool AutoHeightRows(int32_t ARow1, int32_t ARow2, int32_t AMinHeight, int32_t AMaxHeight);
  // The widest formatted text of the column's cells outside merged areas
  // (wrapped text laid out in the column's pixel width; vertical text by its
  // height), + the average character width + 5 pixels, + indent times the
  // average character width, + one more average width for right-aligned
  // cells. The greatest, clamped to [AMinWidth, AMaxWidth], becomes the
  // column's pixel width; the unclamped greatest is answered, 0 (the width
  // unchanged) when no cell has text. "Invalid columns" outside the sheet.
  int32_t AutoWidthCol(int32_t ACol, int32_t AMinWidth, int32_t AMaxWidth);
  void AutoWidthCols(int32_t ACol1, int32_t ACol2, int32_t AMinWidth, int32_t AMaxWidth);
  // Sizes the column (to the text's width + twice the internal leading, +
  // once more for right-aligned cells, in widths of the font's "0") and/or
  // the row (the font's height + 1) to one cell; an absent or blank cell
  // changes nothing.
  void AutoSizeCell(int32_t ACol, int32_t ARow, bool ASizeColumn, bool ASizeRow);

private:
  // The height in pixels of a cell whose text carries font runs, laid out
  // in the column's pixel width by the rich-text painter; -1 when the
  // painter gives none (the cell is then measured as plain text).
  int32_t RichCellHeight(int32_t ACol, int32_t AStyle, const std::u16string& AText,
                         const TXc12DynFontRunArray& ARuns, class TTextCanvas& ACanvas);
  // The row and column measures on a canvas the caller made (one for a
  // whole range).
  bool AutoHeightRowOn(class TTextCanvas& ACanvas, int32_t ARow, int32_t AMinHeight, int32_t AMaxHeight);
  int32_t AutoWidthColOn(class TTextCanvas& ACanvas, int32_t ACol, int32_t AMinWidth, int32_t AMaxWidth);

public:
  // ---- Clearing and copying a whole sheet ------------------------------------------------------
  // Empties the sheet: its cells (their formats and texts released), column
  // and row lists, sheet views (pane, selections), print settings, protection,
  // merged cells, hyperlinks, validations, conditional formats, autofilter,
  // comments and drawing, and the print-area, print-title and filter names
  // local to it; the used area becomes the one cell A1. The name, the sheet
  // id and the visibility stay.
  void Clear();
  void ClearWorksheet() { Clear(); }
  // Makes this sheet a copy of ASource, a sheet of this workbook or of
  // another one: this sheet is cleared, then takes the source's cells in
  // store order with their row heights and options, its column list, merged
  // cells, hyperlinks, comments, validations, conditional formats and
  // autofilter. Across workbooks nothing of the source workbook is shared:
  // cell, row and column formats, differential formats and fonts are found
  // or added in this workbook's style sheet, texts in its shared strings;
  // the source workbook's defined names are added where this workbook has
  // no name of that text and scope (its own names stay); formulas are taken
  // as their text with their cached results and compiled here, a text that
  // does not compile here (a sheet it names missing) staying text with
  // warning 4000. Assigning a sheet to itself does nothing.
  void Assign(TXLSWorksheet& ASource);

  // ---- Rich text as RTF documents -------------------------------------------------------------
  // The cell's text (AsString) with its font runs as one RTF paragraph; an
  // absent cell writes nothing.
  void RichTextSaveToStream(int32_t ACol, int32_t ARow, TStream& AStream);
  void RichTextSaveToFile(int32_t ACol, int32_t ARow, const std::u16string& AFileName);
  // Reads an RTF document and stores its plain text at the cell as a
  // formatted string with the font runs of its first paragraph; the cell
  // keeps a format of its own, else takes the one its position inherits.
  // More than 32,766 characters raise "Rich text string to long." and leave
  // the cell as it was. AAllText changes nothing.
  void RichTextLoadFromStream(int32_t ACol, int32_t ARow, TStream& AStream, bool AAllText);
  void RichTextLoadFromFile(int32_t ACol, int32_t ARow, const std::u16string& AFileName, bool AAllText);
  // RTF given as 8-bit text, loaded as RichTextLoadFromStream does.
  void SetAsRichText(int32_t ACol, int32_t ARow, const std::string& ARTF);
  void SetAsRichTextRef(std::u16string_view ARef, const std::string& ARTF);
  // Clears the cell's value and lays an RTF document into the sheet from
  // the cell on: each body paragraph one cell down the column (onto a cell
  // that holds a value as one more line of it), each table row one row of
  // cells, the columns widened to the table's cell widths.
  void ImportRichText(int32_t ACol, int32_t ARow, TStream& AStream);
  void ImportRichText(int32_t ACol, int32_t ARow, const std::u16string& AFileName);

  // ---- Iteration over the stored cells, row by row ---------------------------------------------
  void BeginIterate();
  bool IterateNext();
  void IteratePos(int32_t& ACol, int32_t& ARow) const;

  // A new range bound to this sheet: one cell (0, 0), one given cell, or
  // the area of an absolute reference text (a text that does not parse
  // leaves the one cell (0, 0)).
  std::unique_ptr<TXLSRelCellsImpl> CreateRelativeCells() const;
  std::unique_ptr<TXLSRelCellsImpl> CreateRelativeCells(int32_t ACol, int32_t ARow) const;
  std::unique_ptr<TXLSRelCellsImpl> CreateRelativeCells(std::u16string_view ARef) const;

  // Renumbering by the sheet list.
  void SetIndex(int32_t AIndex) { FIndex = AIndex; }

private:
  friend class TXLSWorkbook;

  // Parses a reference; false (with warning 3004 when AWarn) when it does not.
  bool RefToCell(std::u16string_view ARef, int32_t& ACol, int32_t& ARow, bool AWarn) const;
  TXLSCellItem Find(int32_t ACol, int32_t ARow) const;
  // The format for a value written at the cell.
  int32_t NewCellFormat(int32_t ACol, int32_t ARow) const;
  // The format a cell written through a typed setter takes when it has
  // none of its own: the workbook's default format, else NewCellFormat.
  int32_t WrittenCellFormat(int32_t ACol, int32_t ARow) const;
  // The formula cell's text as held or decoded.
  std::u16string FormulaText(const TXLSCellItem& ACell) const;
  std::u16string NumberText(double AValue) const;
  TXc12SheetView* View() const;
  void StoreVariant(int32_t ACol, int32_t ARow, const TXLSVariant& AValue);
  // Copies from a sheet of another workbook. AXFMap maps the source's
  // cell formats to this workbook's (-1: not looked up yet).
  int32_t ForeignXF(const TXLSWorksheet& ASource, int32_t AIndex, std::vector<int32_t>& AXFMap) const;
  // The cells of the source area recreated here moved by the distance, each
  // copied cell's row taking the source row's format; formulas are stored as
  // text and compiled once all are in place. Cells moved off the sheet are
  // dropped.
  void CopyForeignCells(TXLSWorksheet& ASource, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                        int32_t ADeltaCol, int32_t ADeltaRow, std::vector<int32_t>& AXFMap);
  // Heights, options and formats of the source's row headers up to ALastRow.
  void CopyForeignRowHeaders(TXLSWorksheet& ASource, int32_t ALastRow, std::vector<int32_t>& AXFMap);
  // This column list replaced by the source's, formats found or added here.
  void CopyForeignColumns(const TXLSWorksheet& ASource, std::vector<int32_t>& AXFMap);
  // The differential formats of the conditional formats and colour filters
  // found or added in this style sheet.
  void RehomeDXFs();
  // The source workbook's names that this workbook lacks, by text and scope.
  void MergeForeignNames(const TXLSWorksheet& ASource);
  // The used area of the store's cells, worked out again only after the
  // store changed its layout; false when it holds no cell.
  bool StoreExtent(TXLSCellArea& AArea) const;
  TXLSCellArea UsedArea() const;
  // Raises when a line change or a block edit would cut an array formula.
  void BlockCheckArrays(bool ARows, int32_t AAt, int32_t ADelta) const;
  void BlockCheckArrays(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  // Tells the objects an edit of this sheet concerns (TSheetEdit), once
  // the cells have changed: for a line edit those of every sheet, then the
  // workbook's; otherwise this sheet's. Fills in the edit's sheet, error
  // manager and formula engine.
  void TellObjects(TSheetEdit AEdit);
  // The copy or move of the cells of an area within the sheet.
  void BlockTransfer(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow,
                     TCopyCellsOptions AOptions, bool AMove);

  TXLSClassFactory* FClassFactory;
  TXLSWorkbook* FOwner;
  TXc12Manager* FManager;
  TXc12DataWorksheet* FXc12Sheet;
  TXLSCellMMU* FCells;
  std::unique_ptr<TXc12SheetView> FOwnedSheetView;
  std::unique_ptr<TXLSComments> FComments;
  std::unique_ptr<TXLSCellFormulas> FCellFormulas;
  std::unique_ptr<TXLSDrawing> FDrawing;
  std::unique_ptr<TXLSPivotTables> FPivotTables;
  int32_t FDefDecimals = -1;
  TXLSCellInvalidateEvent FXSSCellInvalidateEvent;
  uint32_t FTabColor = 0xF0000000;
  mutable uint32_t FExtentGeneration = 0;
  mutable bool FExtentValid = false;
  mutable bool FExtentEmpty = true;
  mutable TXLSCellArea FExtent;
  // Search state: the 1-based position of the last hit in its cell (-1:
  // none) and the cell the search is at.
  int32_t FCurrFindPos = -1;
  int32_t FCurrFindCol = 0;
  int32_t FCurrFindRow = 0;
  // The selected areas of the sheet view (the active pane's selection);
  // nullptr when the view holds none.
  const class TCellAreas* SelectedAreas() const;
  // The sheet's first view, added to the data sheet when it has none, so
  // that a pane set here is written.
  TXc12SheetView* StoredView();

  // ---- Columns, rows and cell formats --------------------------------------------------------------
public:
  // The column list of the sheet: widths, formats, hiding and outline
  // levels (created on first use).
  class TXLSColumns& Columns();
  // The row list: heights, hiding, outline groups and row formats.
  class TXLSRows& Rows();
  // The shared accessor positioned on a stored cell; nullptr for a missing
  // one. Use it at once.
  class TXLSCell* Cell(int32_t ACol, int32_t ARow);
  // A read-only view of the cell's format (the default format for a
  // missing cell).
  class TXLSFormattedCell& CellFormat(int32_t ACol, int32_t ARow);
  // The pane of the first sheet view and the sheet's protection, as views
  // over the sheet's data made at each call.
  class TXLSPane Pane();
  class TXLSSheetProtection Protection();
  // The sheet's one range object (made at the first call), positioned on
  // the bounds or on A1 text as TXLSRange::GetItems and GetItemsRef do.
  class TXLSRange& Range();
  class TXLSRange& Range(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  class TXLSRange& Range(std::u16string_view ARef);
  // How the sheet prints: page setup, margins, header and footer, page
  // breaks, print area and titles (made at the first call).
  class TXLSPrintSettings& PrintSettings();

private:
  std::unique_ptr<class TXLSColumns, void (*)(class TXLSColumns*)> FColumns{nullptr, nullptr};
  std::unique_ptr<class TXLSRows, void (*)(class TXLSRows*)> FRows{nullptr, nullptr};
  std::unique_ptr<class TXLSCell, void (*)(class TXLSCell*)> FCell{nullptr, nullptr};
  std::unique_ptr<class TXLSFormattedCell, void (*)(class TXLSFormattedCell*)> FCellFormat{nullptr, nullptr};
  std::unique_ptr<class TXLSRange, void (*)(class TXLSRange*)> FRange{nullptr, nullptr};
  std::unique_ptr<class TXLSPrintSettings, void (*)(class TXLSPrintSettings*)> FPrintSettings{nullptr, nullptr};
};

}  // namespace xls
