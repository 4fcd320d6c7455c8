#pragma once
// The cell store of one sheet: every value, blank and formula of the sheet
// and every row's header (height, options, outline level, row format) lives
// here, in the packed row vectors of XLSMMU.h. Each cell is an item whose
// XLate code gives its kind and the shortest byte layout of its value:
// numbers take 1, 2, 4 or 8 bytes; texts live in the shared-string table and
// cells hold their index; formats live in the style sheet and cells hold the
// XF index. The store keeps both tables' use counts exact: every item holds
// one use of its XF (XF 0 included), every row header one use of its Style
// and every string item one use of its shared string.
//
// Coordinates: columns 0..16383, rows 0..1048575; block = row shr 8, vector
// = row and 0xFF, item position = column.
//
// A lookup answers a TXLSCellItem, whose address is valid until the next
// change of the store's layout (an allocation, free, insert or move; writing
// a value of the same code and size in place keeps it valid). Debug builds
// check this through the item's Generation.

#include <cassert>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/EnumSet.h"
#include "platform/FormatSettings.h"
#include "platform/LittleEndian.h"
#include "platform/StringList.h"
#include "workbook/model/XLSCellItem.h"
#include "workbook/model/XLSCellMMUDebug.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSCellTypes.h"
#include "workbook/model/XLSCellValue.h"
#include "workbook/model/XLSFormulaHelper.h"
#include "workbook/model/XLSMMU.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

class TXc12DataSST;
class TXc12DataStyleSheet;

enum TXLSRowOption : uint8_t { xroHidden, xroCustomHeight, xroCollapsed, xroThickTop, xroThickBottom, xroPhonetic };
using TXLSRowOptions = TEnumSet<TXLSRowOption>;

// The 6-byte items header in front of every row's cells, read and written
// in place through FindRow: Options (byte, TXLSRowOptions bits), Style
// (16-bit XF index of the row), OutlineLevel (byte), Height (16-bit, 300 for
// a new row). Unaligned, so the fields are reached through accessors only.
class TXLSMMURowHeader {
public:
  static TXLSMMURowHeader Make(uint8_t AOptions, uint16_t AStyle, uint8_t AOutlineLevel, uint16_t AHeight) {
    TXLSMMURowHeader h;
    h.SetOptions(AOptions);
    h.SetStyle(AStyle);
    h.SetOutlineLevel(AOutlineLevel);
    h.SetHeight(AHeight);
    return h;
  }

  uint8_t Options() const { return FBytes[0]; }
  void SetOptions(uint8_t AValue) { FBytes[0] = AValue; }
  TXLSRowOptions RowOptions() const { return TXLSRowOptions::FromBits(FBytes[0]); }
  void SetRowOptions(TXLSRowOptions AValue) { FBytes[0] = static_cast<uint8_t>(AValue.Bits()); }
  uint16_t Style() const { return Get16(1); }
  void SetStyle(uint16_t AValue) { Put16(1, AValue); }
  uint8_t OutlineLevel() const { return FBytes[3]; }
  void SetOutlineLevel(uint8_t AValue) { FBytes[3] = AValue; }
  uint16_t Height() const { return Get16(4); }
  void SetHeight(uint16_t AValue) { Put16(4, AValue); }
  bool operator==(const TXLSMMURowHeader&) const = default;

private:
  uint16_t Get16(size_t AOffs) const { return LoadLE16(FBytes + AOffs); }
  void Put16(size_t AOffs, uint16_t AValue) { StoreLE16(FBytes + AOffs, AValue); }

  uint8_t FBytes[6] = {};
};
static_assert(sizeof(TXLSMMURowHeader) == 6 && alignof(TXLSMMURowHeader) == 1);

// Iteration state.
struct TXLSCellMMUIterate {
  int32_t Col = -1;
  int32_t Row = -1;
  int32_t LastRow = -1;
  TXLSMMURowHeader* RowHeader = nullptr;
  TXLSCellItem Cell;
};

class TXLSCellMMU {
public:
  // ADebugList receives the diagnostic listings (may be nullptr). ASST and
  // AStyles are the workbook's tables (not owned; both required).
  TXLSCellMMU(int32_t ASheetIndex, TStringList* ADebugList, TXc12DataSST* ASST, TXc12DataStyleSheet* AStyles);
  ~TXLSCellMMU();
  TXLSCellMMU(const TXLSCellMMU&) = delete;
  TXLSCellMMU& operator=(const TXLSCellMMU&) = delete;

  // Frees every cell and row; counts nothing and releases nothing (the
  // workbook clears its tables with it).
  void Clear();

  int32_t SheetIndex() const { return FSheetIndex; }
  // The owning sheet's position changes when sheets are inserted or moved.
  void SetSheetIndex(int32_t AValue) { FSheetIndex = AValue; }
  TXLSFormulaHelper& FormulaHelper() { return *FFormulaHelper; }
  TXc12DataSST* SST() const { return FSST; }
  TXc12DataStyleSheet* Styles() const { return FStyles; }
  // The layout generation that found items carry.
  uint32_t Generation() const { return FBlockManager->Generation(); }
  const TXLSCellArea& Dimension() const { return FDimension; }
  // The used area as a file recorded it; CalcDimensions recomputes it.
  void SetDimension(const TXLSCellArea& AValue) { FDimension = AValue; }
  // The number text of a stored number is exact: a compact code is chosen
  // only when decoding it gives back exactly the same bits. Writes the value
  // bytes (up to 8) and answers the code (2..8). NaN and infinities are kept
  // bit for bit as full doubles.
  static uint8_t PackFloat(double AValue, uint8_t* ABytes);

  // ---- Storing values. A store at a cell that exists replaces it and
  // releases what it held (its XF use and string use). Outside the sheet or
  // an XF index outside the style sheet raise before anything changes.
  void StoreBlank(int32_t ACol, int32_t ARow, int32_t AStyle, bool AAcceptDefStyle = false);
  void StoreBoolean(int32_t ACol, int32_t ARow, int32_t AStyle, bool AValue);
  void StoreError(int32_t ACol, int32_t ARow, int32_t AStyle, TXc12CellError AValue);
  void StoreFloat(int32_t ACol, int32_t ARow, int32_t AStyle, double AValue);
  // The number ACents / 100.0, stored exactly as StoreFloat stores it, its
  // form known without the divisions that prove it: a file's numbers of two
  // decimals (prices, amounts) come as such a count of hundredths.
  void StoreCents(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t ACents);
  // A shared-string index (counts one use of it) or a text (found or added
  // in the shared-string table).
  void StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t AValue);
  void StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AValue);

  // ---- Replacing values. A cell of the same kind changes its value; a
  // formula cell gets the value as its cached result; another cell is stored
  // again with its own XF (AStyle when it had XF 0); a missing cell is
  // stored with AStyle.
  void UpdateBoolean(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle);
  void UpdateError(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle);
  void UpdateFloat(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle);
  void UpdateString(int32_t ACol, int32_t ARow, const std::u16string& AValue, int32_t AStyle);
  // Store over whatever is there, formulas included, keeping a non-zero XF.
  void UpdateBlankOF(int32_t ACol, int32_t ARow, int32_t AStyle);
  void UpdateBooleanOF(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle);
  void UpdateErrorOF(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle);
  void UpdateFloatOF(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle);
  void UpdateStringOF(int32_t ACol, int32_t ARow, const std::u16string& AValue, int32_t AStyle);
  // A formatted cell becomes a blank with its format; an unformatted one is
  // deleted; missing cells and blanks are left alone.
  void ClearCell(int32_t ACol, int32_t ARow);
  void SetStyle(int32_t ACol, int32_t ARow, int32_t AStyle);
  void SetStyle(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell, int32_t AStyle);

  // ---- Reading values.
  // The cell's value in one lookup (XLSCellValue.h), valid as the item is.
  TXLSCellValue Value(const TXLSCellItem& ACell) const;
  TXLSCellValue Value(int32_t ACol, int32_t ARow) { return Value(FindCell(ACol, ARow)); }
  // The two values a program reading a whole sheet asks for most, in line
  // and without building a TXLSCellValue: the number of a plain number cell
  // (false for any other cell, a formula's result among them) and the
  // shared-string slot of a constant text (-1 for any other cell). Value
  // answers the same for these cells and everything for the others.
  bool PlainNumber(const TXLSCellItem& ACell, double& AValue) const {
    const TXLSCellItemView v = View(ACell);
    return v.Exists() && !v.IsExtended() && XLSStoredNumber(v.Code(), v.Data() + v.ValueOffset(), AValue);
  }
  int32_t SharedTextSlot(const TXLSCellItem& ACell) const {
    const TXLSCellItemView v = View(ACell);
    if (!v.Exists() || v.IsExtended() || (v.Code() != xccSST16 && v.Code() != xccSST32)) return -1;
    return static_cast<int32_t>(v.StringIndex());
  }
  bool FindCell(int32_t ACol, int32_t ARow, TXLSCellItem& ACell);
  // No cell (Data nullptr) outside the sheet. A cell of the row looked up
  // last, with the layout unchanged since, is found from where that lookup
  // left off: in line, without selecting the block or the row again.
  TXLSCellItem FindCell(int32_t ACol, int32_t ARow) {
    if (ARow != FFound.Row || FFound.Generation != Generation()) return FindCellInRow(ACol, ARow);
    if (ACol != FFound.Col) return FindInFoundRow(ACol);
    return TXLSCellItem(FFound.XLate, FFound.Data, FFound.ItemGeneration);
  }
  bool EmptyCell(int32_t ACol, int32_t ARow);
  bool GetBlank(int32_t ACol, int32_t ARow);
  bool GetBlank(const TXLSCellItem& ACell) const;
  bool GetEmpty(int32_t ACol, int32_t ARow);
  // "Invalid XLate code" for an item of an unknown kind. In line: a program
  // reading a sheet asks for the type of every cell.
  TXLSCellType CellType(const TXLSCellItem& ACell) const {
    const TXLSCellItemView v = View(ACell);
    if (!v.Exists()) return xctNone;
    if (v.IsExtended()) {
      switch (v.Code()) {
        case xccFloatFormula: return xctFloatFormula;
        case xccStringFormula: return xctStringFormula;
        case xccBooleanFormula: return xctBooleanFormula;
        case xccErrorFormula: return xctErrorFormula;
        default: break;
      }
    } else {
      switch (v.Code()) {
        case xccBlank: return xctBlank;
        case xccInt8:
        case xccInt16:
        case xccInt32:
        case xccCent:
        case xccTenThousandth:
        case xccSingle:
        case xccDouble: return xctFloat;
        case xccSST16:
        case xccSST32: return xctString;
        case xccBoolean: return xctBoolean;
        case xccError: return xctError;
        default: break;
      }
    }
    RaiseInvalidXLate();
  }
  int32_t GetStyle(const TXLSCellItem& ACell) const;
  int32_t GetStyle(int32_t ACol, int32_t ARow);
  bool GetBoolean(int32_t ACol, int32_t ARow, bool& AValue);
  bool GetBoolean(const TXLSCellItem& ACell) const;
  bool GetError(int32_t ACol, int32_t ARow, TXc12CellError& AValue);
  TXc12CellError GetError(const TXLSCellItem& ACell) const;
  double GetFloat(int32_t ACol, int32_t ARow);
  double GetFloat(const TXLSCellItem& ACell) const;
  bool GetString(int32_t ACol, int32_t ARow, std::u16string& AValue);
  std::u16string GetString(const TXLSCellItem& ACell) const;
  std::u16string GetString(const TXLSCellItem& ACell, TXc12DynFontRunArray& AFontRuns, int32_t& AFontRunsCount) const;
  int32_t GetStringSST(const TXLSCellItem& ACell) const;
  TXc12CellError AsFloat(int32_t ACol, int32_t ARow, double& AResult, bool& AEmptyCell);
  // Booleans as AFormat's StrTRUE/StrFALSE, errors by name, numbers in the
  // general form (15 digits, AFormat's decimal separator), texts as they are.
  bool AsString(int32_t ACol, int32_t ARow, std::u16string& AResult, const TFormatSettings& AFormat);

  // ---- Rows.
  // The row's header, nullptr without a vector; valid as a cell item is.
  TXLSMMURowHeader* FindRow(int32_t ARow);
  TXLSMMURowHeader* AddRow(int32_t ARow, int32_t AStyle);
  void SetRowStyle(int32_t ARow, int32_t AStyle) { AddRow(ARow, AStyle); }
  int32_t GetRowStyle(int32_t ARow);
  void ClearRowHeaders(int32_t ARow1, int32_t ARow2);
  void CopyRowHeaders(int32_t ARow1, int32_t ARow2, int32_t ADestRow) { CopyRowHeaders(*this, ARow1, ARow2, ADestRow); }
  // ASrcMMU must share this store's style sheet.
  void CopyRowHeaders(TXLSCellMMU& ASrcMMU, int32_t ARow1, int32_t ARow2, int32_t ADestRow);
  // Lowest first and highest last column over ARow's block; -1, -1 when the
  // block holds nothing.
  void CalcRowDimensions(int32_t ARow, int32_t& ACol1, int32_t& ACol2);
  // Lookups that leave the one-at-a-time iteration below alone, so that a
  // walk over a range costs the cells that exist, not its positions: the
  // first row at or after ARow that has a row vector (cells or a header),
  // and the first column at or after ACol of ARow that holds a cell; -1
  // when there is none.
  int32_t NextRowWithVector(int32_t ARow);
  int32_t NextCellInRow(int32_t ARow, int32_t ACol);
  // The same cell found as an item (Data nullptr when there is none), its
  // column in ACol: a walk reads it without looking it up again.
  TXLSCellItem NextCellItemInRow(int32_t ARow, int32_t& ACol);

  // ---- Sheet-wide edits.
  void DeleteCell(int32_t ACol, int32_t ARow);
  // Cells pushed past the last column are deleted.
  void InsertColumns(int32_t ACol, int32_t ACount);
  void DeleteAndShiftColumns(int32_t ACol1, int32_t ACol2);
  // Rows pushed past the last row are deleted.
  void InsertRows(int32_t ARow, int32_t ACount);
  void DeleteRows(int32_t ARow1, int32_t ARow2);
  void DeleteAndShiftRows(int32_t ARow1, int32_t ARow2);
  // Computes Dimension; true when the store holds no cell.
  bool CalcDimensions();
  bool IsEmpty() const { return FDimension.Col1 < 0 || FDimension.Row1 < 0; }

  // ---- Copying and moving cells.
  // A detached copy of the item (Generation 0; Data nullptr when the cell
  // does not exist); a string copy holds one use of its string until freed.
  TXLSCellItem CopyCell(int32_t ACol, int32_t ARow);
  void InsertCell(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell);
  void FreeCell(TXLSCellItem& ACell);
  void MoveCell(int32_t ASrcCol, int32_t ASrcRow, int32_t ADestCol, int32_t ADestRow);

  // ---- Iteration (one at a time).
  void BeginIterate(int32_t ARow);
  void BeginIterateRow(int32_t ARow);
  void BeginIterateCol() { FIterate.Col = -1; }
  bool IterateNextRow();
  bool IterateNextCol();
  bool IterateNext();
  const TXLSCellItem& IterCell() const { return FIterate.Cell; }
  int32_t IterCellCol() const { return FIterate.Col; }
  int32_t IterCellRow() const { return FIterate.Row; }
  TXLSMMURowHeader* IterRow() const { return FIterate.RowHeader; }
  TXLSCellType IterCellType() const { return CellType(FIterate.Cell); }
  int32_t IterGetStyleIndex() const { return GetStyle(FIterate.Cell); }
  bool IterGetBoolean() const;
  TXc12CellError IterGetError() const;
  double IterGetFloat() const;
  int32_t IterGetStringIndex() const;
  std::u16string IterRefStr() const { return CellToA1Text(FIterate.Col, FIterate.Row); }
  uint8_t IterFormulaType() const;
  void IterGetFormula() { RetriveFormula(FIterate.Cell); }
  int32_t IterGetFormulaPtgs(const TXLSPtgs*& APtgs) const { return GetFormulaPtgs(FIterate.Cell, APtgs); }

  // ---- Formula cells (the record is FormulaHelper()).
  void StoreFormula();
  void RetriveFormula(const TXLSCellItem& ACell);
  void AddFormula(int32_t ACol, int32_t ARow, const std::u16string& AFormula, double AValue);
  void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AFormula, double AValue);
  void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AFormula, bool AValue);
  void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AFormula,
                  const std::u16string& AValue);
  void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AFormula, TXc12CellError AValue);
  void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs, int32_t APtgsSize,
                  double AValue);
  void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs, int32_t APtgsSize, bool AValue);
  void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs, int32_t APtgsSize,
                  const std::u16string& AValue);
  void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs, int32_t APtgsSize,
                  TXc12CellError AValue);
  // A formula not calculated yet: no cached result (reads as 0).
  void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs, int32_t APtgsSize);
  void AddFormula97(int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs, int32_t APtgsSz, int32_t AStyle);
  // The cached result of a formula cell; "Cell is not formula" otherwise.
  void AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, bool AValue);
  void AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, double AValue);
  void AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, TXc12CellError AValue);
  void AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, const std::u16string& AValue);
  // The same at a position; nothing when the cell does not exist.
  void AddFormulaVal(int32_t ACol, int32_t ARow, bool AValue);
  void AddFormulaVal(int32_t ACol, int32_t ARow, double AValue);
  void AddFormulaVal(int32_t ACol, int32_t ARow, TXc12CellError AValue);
  void AddFormulaVal(int32_t ACol, int32_t ARow, const std::u16string& AValue);
  void SetFormulaPtgs(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell, const TXLSPtgs* APtgs,
                      int32_t APtgsSize);
  bool IsFormula(const TXLSCellItem& ACell) const;
  bool IsFormula(int32_t ACol, int32_t ARow);
  // The flags' bits 0..4.
  TXLSCellFormulaType FormulaType(const TXLSCellItem& ACell) const;
  bool IsFormulaCompiled(const TXLSCellItem& ACell) const;
  bool IsFormulaCompiled(int32_t ACol, int32_t ARow);
  std::u16string GetFormula(const TXLSCellItem& ACell) const;
  std::u16string GetFormula(int32_t ACol, int32_t ARow);
  // L and the address of the byte code.
  int32_t GetFormulaPtgs(const TXLSCellItem& ACell, const TXLSPtgs*& APtgs) const;
  // IsFormulaCompiled and GetFormulaPtgs at once: false, APtgs null and
  // ASize 0, for a cell that holds no compiled formula.
  bool CompiledFormulaPtgs(const TXLSCellItem& ACell, const TXLSPtgs*& APtgs, int32_t& ASize) const;
  // True with the area when the item has one.
  bool GetFormulaTargetArea(const TXLSCellItem& ACell, TXLSFormulaArea& AArea) const;
  double GetFormulaValFloat(const TXLSCellItem& ACell) const;
  std::u16string GetFormulaValString(const TXLSCellItem& ACell) const;
  bool GetFormulaValBoolean(const TXLSCellItem& ACell) const;
  TXc12CellError GetFormulaValError(const TXLSCellItem& ACell) const;
  bool GetFormulaValFloat(int32_t ACol, int32_t ARow, double& AValue);
  bool GetFormulaValString(int32_t ACol, int32_t ARow, std::u16string& AValue);
  bool GetFormulaValBoolean(int32_t ACol, int32_t ARow, bool& AValue);
  bool GetFormulaValError(int32_t ACol, int32_t ARow, TXc12CellError& AValue);
  void ClearFormulaKeepValue(int32_t ACol, int32_t ARow);

  // The formula engine's decoder of compiled formulas (not owned).
  TXLSFormulaDecoder* FormulaDecoder() const { return FFormulaDecoder; }
  void SetFormulaDecoder(TXLSFormulaDecoder* AValue) { FFormulaDecoder = AValue; }
  // The text of a formula cell: a text formula as stored, a compiled one
  // through the registered decoder ("No formula decoder" without one).
  std::u16string DecodeFormulaText(const TXLSCellItem& ACell);

  // ---- Diagnostics and the journal of edits (XLSCellMMUDebug.h).
  TXLSCellMMUDebug& Debug() { return FDebug; }
  bool CheckIntegrity(TStringList* AList) { return FDebug.CheckIntegrity(AList); }
  void DebugTest(const std::u16string& ATest, TStringList* AList) { FDebug.DebugTest(ATest, AList); }
  bool DebugSave() const { return FDebug.DebugSave(); }
  void SetDebugSave(bool AValue) { FDebug.SetDebugSave(AValue); }
  TStringList& DebugData() { return FDebug.DebugData(); }
  void SaveDebug(const std::filesystem::path& APath) const { FDebug.SaveDebug(APath); }
  void LoadDebug(const std::filesystem::path& APath) { FDebug.LoadDebug(APath); }
  void ReplayDebug(const TStringList& ALines) { FDebug.ReplayDebug(ALines); }

private:
  // The integrity walk and the walk over an area read the blocks.
  friend class TXLSCellMMUDebug;
  friend class TXLSCellAreaWalk;
  // Rows per block: 1 shl this.
  static constexpr int32_t kBlockShift = 8;

  TXLSCellItemView View(const TXLSCellItem& ACell) const { return TXLSCellItemView(ACell, Generation()); }
  [[noreturn]] static void RaiseInvalidXLate();
  // Selects the block of ARow for reading; false when it holds nothing.
  bool SelectBlock(int32_t ARow);
  // Selects (creating) the block of ARow for writing.
  void SelectBlockForWrite(int32_t ARow);
  void CheckCell(int32_t ACol, int32_t ARow) const;
  void CheckStyle(int32_t AStyle) const;
  void UseStyle(int32_t AStyle);
  void FreeStyle(int32_t AStyle);
  // The same on a path that is already failing: a fault of its own must
  // not replace the error on its way out.
  void FreeStyleQuietly(int32_t AStyle) noexcept;
  // Releases what an item holds: its XF use and its string use.
  void ReleaseItem(const TXLSCellItem& ACell);
  // Allocates an item for a store (an extended one of AExSize bytes when
  // AExSize >= 0) and writes its XF word: counts AStyle (and XF 0 for a new
  // row) first and releases what the replaced item held last. Answers the
  // value address; AItem receives the item.
  uint8_t* PutItem(int32_t ACol, int32_t ARow, uint8_t ACode, int32_t AStyle, int32_t AExSize = -1,
                   TXLSCellItem* AItem = nullptr);
  // PutItem's way for everything but a cell behind the last one appended
  // to its row: a new row, a gap, an extended item, a replaced cell.
  uint8_t* PlaceItem(int32_t ACol, int32_t ARow, uint8_t ACode, int32_t AStyle, int32_t AExSize,
                     TXLSCellItem* AItem);
  void PutString(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t AIndex);
  // The XF of an existing cell when not 0, else AStyle.
  int32_t KeepStyle(const TXLSCellItem& ACell, int32_t AStyle) const;
  // Frees the items of columns ACol1..ACol2 of every row of the current
  // block, releasing their uses (and the header's when a row goes).
  void FreeColumnsOfBlock(int32_t ACol1, int32_t ACol2);
  // Releases every use the row holds (cells and header) and frees it.
  void DeleteRowVector(int32_t ARow);
  // Moves a row's vector (freeing the destination's without releasing).
  void MoveRowVector(int32_t ASrcRow, int32_t ADestRow);
  void EnsureBlocks(int32_t ACount);
  void DropEmptyTrailingBlocks();
  int32_t LastRowWithVector();
  // Clears the record for a new formula at a cell (keeping the cell's XF
  // when it has one) / loads a formula cell for storing it again.
  void FormulaAdd(int32_t ACol, int32_t ARow, int32_t AStyle);
  void RestoreFormula(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow);

  TXc12DataSST* FSST;
  TXc12DataStyleSheet* FStyles;
  TXc12XFEditor* FXFEditor;
  TXLSMMURowHeader FDefaultRowHdr;
  std::vector<std::unique_ptr<TXLSMMUBlock>> FBlocks;
  std::unique_ptr<TXLSMMUBlockManager> FBlockManager;
  TXLSCellArea FDimension;
  std::unique_ptr<TXLSFormulaHelper> FFormulaHelper;
  TXLSCellMMUIterate FIterate;
  // The cell FindCell found last (Data nullptr when there is none) and the
  // row it was looked up in, while the layout they were found in stays: a
  // program reading a sheet asks for each cell's type and then for its
  // value, and for the cells of a row one after the other. The row's
  // iterator (FFoundRow) walks on from the last cell to the next.
  struct TFoundCell {
    int32_t Col = -1;
    int32_t Row = -1;
    uint32_t Generation = 0;  // 0: none (never a layout's generation)
    // The cell found, field by field: each is loaded again as it was
    // stored. A copy of the whole item may be stored in narrow parts and
    // loaded in wide ones, and such a load waits for the stores to finish.
    int32_t XLate = 0;
    uint8_t* Data = nullptr;
    uint32_t ItemGeneration = 0;
  };
  // The first lookup in a row: selects its block and vector and sets FFound.
  TXLSCellItem FindCellInRow(int32_t ACol, int32_t ARow);
  // A column of FFound's row, kept as FFound's cell. The answer is built
  // once and both stored and returned from registers.
  TXLSCellItem FindInFoundRow(int32_t ACol) {
    int32_t col = ACol;
    const TXLSCellItem item = FFoundRow.Find(col)
                                  ? TXLSCellItem(FFoundRow.ItemXL(), FFoundRow.ResItem(), FFound.Generation)
                                  : TXLSCellItem();
    FFound.Col = ACol;
    FFound.XLate = item.XLate;
    FFound.Data = item.Data;
    FFound.ItemGeneration = item.Generation;
    return item;
  }
  TFoundCell FFound;
  TXLSMMUVectorIterator FFoundRow;
  int32_t FSheetIndex;
  TXLSCellMMUDebug FDebug;
  TXLSFormulaDecoder* FFormulaDecoder = nullptr;
};

}  // namespace xls
