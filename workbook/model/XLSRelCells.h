#pragma once
// A rectangular range of cells bound to one sheet, with a current cell:
// charts read their series values and labels through it, pivot tables their
// source and their report, and the API addresses ranges with it. The class
// knows the bounds, the reference text and the current position; all that
// touches real cells is left to the API's sheet-bound subclass (made through
// the class factory), whose abstract operations take absolute positions.
//
// Ranges handed out by the workbook's ranges (TWorkbookRanges,
// workbook/model/WorkbookRanges.h) live in its list, which owns them unless
// a holder took one over (a chart's data reference owns its range); a range
// that is freed by any other road first leaves that list, so the list never
// holds a freed range and never frees one twice.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSCellTypes.h"
#include "workbook/model/XLSCellValue.h"

namespace xls {

// The queued values of a formatting command; the API's formatting command
// owns the list, a range only carries it for its implementing class.
class TXLSCmdFormatValues;

// The kinds of a pivot cache's shared-item values; the order is also the
// order in which kinds sort.
enum TXLSSharedItemsValueType : uint8_t { xsivtBoolean, xsivtDate, xsivtError, xsivtBlank, xsivtNumeric, xsivtString };

// One value of a pivot cache's shared items. The pivot model implements it;
// ranges only pass such values through.
class TXLSSharedItemsValue {
public:
  virtual ~TXLSSharedItemsValue() = default;
  virtual TXLSSharedItemsValueType Type_() const = 0;
  // Each reader answers the value of its own kind.
  virtual bool AsBoolean() const = 0;
  virtual double AsDate() const = 0;
  virtual TXc12CellError AsError() const = 0;
  virtual double AsNumeric() const = 0;
  virtual std::u16string AsString() const = 0;
};

class TXLSRelCellsList;
// The API's worksheet, to which the implementing class binds its ranges.
// The model only passes it on and compares it; it never looks inside.
class TXLSWorksheet;

class TXLSRelCells {
public:
  // Bounds 0, 0, 0, 0.
  TXLSRelCells();
  // One cell.
  TXLSRelCells(int32_t ACol, int32_t ARow);
  TXLSRelCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  TXLSRelCells(const TXLSRelCells&) = delete;
  TXLSRelCells& operator=(const TXLSRelCells&) = delete;
  // Leaves the list that holds the range, if any.
  virtual ~TXLSRelCells();

  // ---- What the implementing class supplies (absolute positions) ------------------------
  // A new, empty range of the same class on the same sheet.
  virtual std::unique_ptr<TXLSRelCells> CreateNew() const = 0;
  virtual bool GetAsBoolean(int32_t ACol, int32_t ARow) const = 0;
  virtual double GetAsFloat(int32_t ACol, int32_t ARow) const = 0;
  virtual std::u16string GetAsString(int32_t ACol, int32_t ARow) const = 0;
  virtual TXc12CellError GetAsError(int32_t ACol, int32_t ARow) const = 0;
  // The cell's value in one read (empty where there is no cell); valid
  // until the sheet's cells change.
  virtual TXLSCellValue GetValue(int32_t ACol, int32_t ARow) const = 0;
  virtual bool GetAsBlank(int32_t ACol, int32_t ARow) const = 0;
  virtual bool GetAsEmpty(int32_t ACol, int32_t ARow) const = 0;
  // The cell's text as the sheet shows it.
  virtual std::u16string GetAsFmtString(int32_t ACol, int32_t ARow) const = 0;
  virtual TXLSCellType GetCellType(int32_t ACol, int32_t ARow) const = 0;
  virtual bool GetIsDateTime(int32_t ACol, int32_t ARow) const = 0;
  virtual void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) = 0;
  virtual void SetAsFloat(int32_t ACol, int32_t ARow, double AValue) = 0;
  virtual void SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue) = 0;
  virtual void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) = 0;
  virtual void SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) = 0;
  virtual void SetAsSharedItem(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) = 0;
  virtual void ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) = 0;
  virtual void AutoWidthCol(int32_t ACol) = 0;
  virtual std::u16string SheetName() const = 0;
  virtual int32_t SheetIndex() const = 0;
  virtual void BeginCommand() = 0;
  virtual void ApplyCommand() = 0;
  virtual void ApplyCommand(int32_t ACol, int32_t ARow) = 0;
  virtual void ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) = 0;

  // ---- The sheet the range is bound to ---------------------------------------------------
  // What the workbook's ranges (TWorkbookRanges) ask of a range they bind,
  // move with their sheet's edits and let go when the sheet goes. A class
  // whose ranges bind to no API sheet keeps these: its ranges count as
  // bound to none, and the workbook's ranges leave them as they are.
  // The sheet, or nullptr while the range is bound to none.
  virtual TXLSWorksheet* Sheet() const { return nullptr; }
  // Binds the range to AArea of ASheet (not null); false, the range
  // unchanged, when the class binds to no such sheet.
  virtual bool BindSheet(TXLSWorksheet* ASheet, const TXLSCellArea& AArea) {
    (void)ASheet;
    (void)AArea;
    return false;
  }
  // Bound to no sheet any more, AText ("#REF!") its reference text.
  virtual void LoseSheet(std::u16string AText) { SetRawRef(std::move(AText)); }
  // The range is the place its holder stands on (a pivot table's report)
  // rather than cells the holder refers to: it moves with the lines and
  // cells of its sheet, but never to another sheet, where the holder does
  // not go.
  bool StaysOnSheet() const { return FStaysOnSheet; }
  void SetStaysOnSheet(bool AValue) { FStaysOnSheet = AValue; }

  // ---- Range and position ----------------------------------------------------------------
  int32_t Col1() const { return FCol1; }
  int32_t Row1() const { return FRow1; }
  int32_t Col2() const { return FCol2; }
  int32_t Row2() const { return FRow2; }
  void SetCol1(int32_t AValue) { FCol1 = AValue; }
  void SetRow1(int32_t AValue) { FRow1 = AValue; }
  void SetCol2(int32_t AValue) { FCol2 = AValue; }
  void SetRow2(int32_t AValue) { FRow2 = AValue; }
  void SetArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  int32_t CurrCol() const { return FCurrCol; }
  int32_t CurrRow() const { return FCurrRow; }
  // The implementing class grows the range to every cell it writes.
  bool AutoExtend() const { return FAutoExtend; }
  void SetAutoExtend(bool AValue) { FAutoExtend = AValue; }
  bool Expand() const { return FExpand; }
  void SetExpand(bool AValue) { FExpand = AValue; }
  TXLSCmdFormatValues* Command() const { return FCommand; }
  void SetCommand(TXLSCmdFormatValues* AValue) { FCommand = AValue; }

  // Col2 - Col1 + 1; setting keeps Col1 and moves Col2.
  int32_t Cols() const { return FCol2 - FCol1 + 1; }
  void SetCols(int32_t AValue) { FCol2 = FCol1 + AValue - 1; }
  int32_t ColCount() const { return Cols(); }
  void SetColCount(int32_t AValue) { SetCols(AValue); }
  int32_t Rows() const { return FRow2 - FRow1 + 1; }
  void SetRows(int32_t AValue) { FRow2 = FRow1 + AValue - 1; }
  int32_t RowCount() const { return Rows(); }
  void SetRowCount(int32_t AValue) { SetRows(AValue); }
  void IncCols(int32_t ABy) { FCol2 += ABy; }
  void IncRows(int32_t ABy) { FRow2 += ABy; }
  // Widens the bounds to include the cell.
  void IncludeCell(int32_t ACol, int32_t ARow);
  // The cell lies inside the range, bounds included.
  bool Hit(int32_t ACol, int32_t ARow) const;
  // More than one cell.
  bool IsArea() const { return FCol1 != FCol2 || FRow1 != FRow2; }
  // The reference text is a list in parentheses: "(A1,C3)".
  bool IsList() const;
  // The bounds are in order and inside the sheet.
  bool Valid() const;
  // The current cell := (Col1 + ACol, Row1 + ARow); a negative offset gives
  // the first column or row.
  void SettCurrent(int32_t ACol, int32_t ARow);
  // New ranges of the same class (owned by the caller): the range's columns
  // on row ARow, or its rows on column ACol (absolute positions).
  std::unique_ptr<TXLSRelCells> CloneRow(int32_t ARow) const;
  std::unique_ptr<TXLSRelCells> CloneCol(int32_t ACol) const;

  // ---- Reference texts -------------------------------------------------------------------
  // The text as it was given; setting it does not move the bounds.
  const std::u16string& RawRef() const { return FRawRef; }
  void SetRawRef(std::u16string AValue) { FRawRef = std::move(AValue); }
  // 'Sheet'!C2:E9 (relative; one cell as 'Sheet'!C2).
  std::u16string Ref() const;
  // The raw text of a list; otherwise 'Sheet'!$C$2:$E$9.
  std::u16string RefAbs() const;
  // C2:E9 without the sheet.
  std::u16string ShortRef() const;
  // 'Sheet'!$C$2:$E$2: the first row of the range, absolute.
  std::u16string RefTopRow() const;
  // The writers of Ref, RefAbs and ShortRef: an area reference (with or
  // without a sheet) sets the bounds; other text changes nothing and
  // answers false.
  bool SetRef(std::u16string_view AValue);
  bool SetRefAbs(std::u16string_view AValue) { return SetRef(AValue); }
  bool SetShortRef(std::u16string_view AValue) { return SetRef(AValue); }
  // The implementing class's sheet name as a reference writes it: any
  // enclosing apostrophes removed, then enclosed in apostrophes with inner
  // ones doubled ('Sales', 'O''Brien').
  std::u16string SheetPart() const;

  // ---- The text as read --------------------------------------------------------------------
  // A reference read from a file is written back as it was read while no
  // edit touched it, and, once one did, in the form spreadsheet programs
  // write: the sheet's name quoted only when it needs quotes, the "$" marks
  // of the text read kept.
  // Takes RawRef as the text of the range as it stands now (its sheet's
  // name and its bounds), with the "$" marks and the form (one cell, an
  // area, whole columns or rows) of its area; the workbook's ranges call it
  // when they bind a range to the sheet and area its text names.
  void KeepReadText();
  // The text kept still names the range: its sheet has the name it had and
  // the range the bounds it had.
  bool ReadTextHolds() const;
  // The area as a reference writes it: "B2", "B2:C9", "$A:$B" or "$1:$3",
  // with the marks and the form of the text read; without one, every bound
  // absolute (AAbsolute) or relative, one cell as "B2".
  std::u16string WrittenArea(bool AAbsolute) const;
  // The text a holder writes: RawRef for a list, for a range bound to no
  // sheet and while ReadTextHolds; otherwise the sheet's name (quoted only
  // when it needs it), "!" and WrittenArea.
  std::u16string WrittenRef(bool AAbsolute) const;

  // ---- A cell as a pivot cache's item ------------------------------------------------------
  // The kind of shared item the cell gives a pivot cache's field, with the
  // cell's value in AValue: the one rule of a cache's items and of a
  // report's labels. A number is a date when the cell's format shows one;
  // every error is an item of its own; every text, an empty one too, is a
  // text item; a blank cell and no cell give the blank item.
  TXLSSharedItemsValueType GetSharedItemType(int32_t ACol, int32_t ARow, TXLSCellValue& AValue) const;
  // The same item as a new value, owned by the caller; nullptr when there
  // is no cell.
  std::unique_ptr<TXLSSharedItemsValue> GetAsSharedItem(int32_t ACol, int32_t ARow) const;

  // ---- Values at offsets from (Col1, Row1) and at the current cell ----------------------------
  bool GetAsBooleanRel(int32_t ACol, int32_t ARow) const { return GetAsBoolean(FCol1 + ACol, FRow1 + ARow); }
  double GetAsFloatRel(int32_t ACol, int32_t ARow) const { return GetAsFloat(FCol1 + ACol, FRow1 + ARow); }
  std::u16string GetAsStringRel(int32_t ACol, int32_t ARow) const { return GetAsString(FCol1 + ACol, FRow1 + ARow); }
  TXc12CellError GetAsErrorRel(int32_t ACol, int32_t ARow) const { return GetAsError(FCol1 + ACol, FRow1 + ARow); }
  std::unique_ptr<TXLSSharedItemsValue> GetAsSharedItemRel(int32_t ACol, int32_t ARow) const {
    return GetAsSharedItem(FCol1 + ACol, FRow1 + ARow);
  }
  TXLSCellType GetCellTypeRel(int32_t ACol, int32_t ARow) const { return GetCellType(FCol1 + ACol, FRow1 + ARow); }
  void SetAsBooleanRel(int32_t ACol, int32_t ARow, bool AValue) { SetAsBoolean(FCol1 + ACol, FRow1 + ARow, AValue); }
  void SetAsFloatRel(int32_t ACol, int32_t ARow, double AValue) { SetAsFloat(FCol1 + ACol, FRow1 + ARow, AValue); }
  // An offset of -1 stands for the first and -2 for the last column or row.
  void SetAsStringRel(int32_t ACol, int32_t ARow, const std::u16string& AValue);
  void SetAsErrorRel(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
    SetAsError(FCol1 + ACol, FRow1 + ARow, AValue);
  }
  void SetAsSharedItemRel(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) {
    SetAsSharedItem(FCol1 + ACol, FRow1 + ARow, AValue);
  }
  bool AsBooleanCurr() const { return GetAsBoolean(FCurrCol, FCurrRow); }
  void SetAsBooleanCurr(bool AValue) { SetAsBoolean(FCurrCol, FCurrRow, AValue); }
  double AsFloatCurr() const { return GetAsFloat(FCurrCol, FCurrRow); }
  void SetAsFloatCurr(double AValue) { SetAsFloat(FCurrCol, FCurrRow, AValue); }
  std::u16string AsStringCurr() const { return GetAsString(FCurrCol, FCurrRow); }
  void SetAsStringCurr(const std::u16string& AValue) { SetAsString(FCurrCol, FCurrRow, AValue); }
  TXc12CellError AsErrorCurr() const { return GetAsError(FCurrCol, FCurrRow); }
  void SetAsErrorCurr(TXc12CellError AValue) { SetAsError(FCurrCol, FCurrRow, AValue); }

  // The cell holds the same kind and value as the shared item: blank and
  // blank, equal Booleans, equal errors, equal texts (case included), a
  // number equal to a numeric or a date value. An empty cell equals nothing.
  bool Equal(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) const;
  bool EqualRel(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) const {
    return Equal(FCol1 + ACol, FRow1 + ARow, AValue);
  }
  // The numbers (single precision) or formatted texts along the first row
  // when the range has fewer rows than columns, else down the first column;
  // at most AMaxSize of them. Answers the array's length.
  int32_t GetFloatArray(std::vector<float>& AArray, int32_t AMaxSize) const;
  int32_t GetStrArray(std::vector<std::u16string>& AArray, int32_t AMaxSize) const;
  // The formatted texts of all cells, row by row, each followed by a blank,
  // the whole trimmed.
  std::u16string AsText() const;

  // ---- Commands --------------------------------------------------------------------------
  // Offsets; -1 stands for the first and -2 for the last column or row.
  void ApplyCommandRel(int32_t ACol, int32_t ARow);
  void ApplyCommandRel(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // Clears every cell of the range.
  void ClearAll() { ClearAll(FCol1, FRow1, FCol2, FRow2); }
  // Fits every column of the range, left to right.
  void AutoWidthCols();

protected:
  int32_t FCol1 = 0;
  int32_t FRow1 = 0;
  int32_t FCol2 = 0;
  int32_t FRow2 = 0;
  int32_t FCurrCol = 0;
  int32_t FCurrRow = 0;
  bool FAutoExtend = false;
  bool FExpand = true;
  bool FStaysOnSheet = false;
  TXLSCmdFormatValues* FCommand = nullptr;

private:
  friend class TXLSRelCellsList;
  int32_t MapColOffset(int32_t ACol) const;
  int32_t MapRowOffset(int32_t ARow) const;

  std::u16string FRawRef;
  // What KeepReadText took: the sheet's name and the bounds RawRef named,
  // and the form of its area.
  struct TReadText {
    std::u16string Sheet;
    int32_t Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0;
    bool Abs[4] = {false, false, false, false};  // column 1, row 1, column 2, row 2
    bool Area = false;                           // "B2:B2" rather than "B2"
    bool WholeColumns = false;                   // "$A:$B"
    bool WholeRows = false;                      // "$1:$3"
  };
  std::unique_ptr<TReadText> FReadText;
  TXLSRelCellsList* FList = nullptr;  // the list that holds the range, if any
  int32_t FListIndex = -1;            // where in FList
  bool FHeld = false;                 // listed, but owned by a holder
};

// A list of ranges that owns them, but for those a holder took over
// (HandOver), which it only lists. A range freed by anyone else removes
// itself. The order of the list is no order of the ranges: a range that
// leaves it takes the last one's place, so that a workbook of many charts
// adds and frees each of its ranges at once.
class TXLSRelCellsList {
public:
  TXLSRelCellsList() = default;
  TXLSRelCellsList(const TXLSRelCellsList&) = delete;
  TXLSRelCellsList& operator=(const TXLSRelCellsList&) = delete;
  ~TXLSRelCellsList();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TXLSRelCells* Items(int32_t AIndex) const;
  TXLSRelCells* operator[](int32_t AIndex) const { return Items(AIndex); }
  // Takes the range over (nullptr raises EListError); a range that belongs
  // to another list is taken out of it first.
  TXLSRelCells* Add(std::unique_ptr<TXLSRelCells> AItem);
  int32_t IndexOf(const TXLSRelCells* AItem) const;
  // Frees the range when it is in the list (one a holder owns only leaves
  // the list).
  void Delete(TXLSRelCells* AItem);
  // Hands the range back to the caller, who then owns it; nullptr when it
  // is not in the list, or a holder owns it (it then only leaves the list).
  std::unique_ptr<TXLSRelCells> Extract(TXLSRelCells* AItem);
  // The caller owns the range from now on, and the range stays in the
  // list until it is freed: whoever walks the list still finds it, and the
  // list no longer frees it. nullptr when it is not in the list or was
  // handed over before.
  std::unique_ptr<TXLSRelCells> HandOver(TXLSRelCells* AItem);
  // Frees every range it owns and lets go of the others.
  void Clear();

private:
  friend class TXLSRelCells;
  // Called by a range that is being freed elsewhere.
  void Forget(TXLSRelCells* AItem);
  // Takes a listed range out, the last one moving to its place.
  void Remove(TXLSRelCells* AItem);

  std::vector<TXLSRelCells*> FItems;  // owned
};

}  // namespace xls
