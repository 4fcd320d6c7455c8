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
#include "platform/StringList.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSCellTypes.h"
#include "workbook/model/XLSFormulaHelper.h"
#include "workbook/model/XLSMMU.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

class TXc12DataSST;
class TXc12DataStyleSheet;

// Kind codes: bits 0..4 of an item's XLate byte.
enum TXLSCellCode : uint8_t {
  xccBlank = 1,
  xccInt8 = 2,
  xccInt16 = 3,
  xccInt32 = 4,
  xccCent = 5,             // 32-bit integer / 100
  xccTenThousandth = 6,    // 32-bit integer / 10000
  xccSingle = 7,           // read, never produced
  xccDouble = 8,
  xccSST16 = 9,
  xccSST32 = 10,
  xccBoolean = 11,
  xccError = 12,
  xccFloatFormula = 20,
  xccStringFormula = 21,
  xccBooleanFormula = 22,
  xccErrorFormula = 23,
};
// Bits of the XLate byte besides the code.
constexpr uint8_t XLS_XLATE_CODE = 0x1F;
constexpr uint8_t XLS_XLATE_XF = 0x40;        // a 16-bit XF index leads the value
constexpr uint8_t XLS_XLATE_EXTENDED = 0x80;  // an extended item (formulas)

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
  uint16_t Get16(size_t AOffs) const {
    uint16_t v;
    std::memcpy(&v, FBytes + AOffs, 2);
    return v;
  }
  void Put16(size_t AOffs, uint16_t AValue) { std::memcpy(FBytes + AOffs, &AValue, 2); }

  uint8_t FBytes[6] = {};
};
static_assert(sizeof(TXLSMMURowHeader) == 6 && alignof(TXLSMMURowHeader) == 1);

// What a lookup answers: the item's XLate byte and its address (nullptr
// when the cell does not exist). Generation is the store's layout generation
// when it was found; 0 marks a detached copy (CopyCell).
struct TXLSCellItem {
  int32_t XLate = 0;
  uint8_t* Data = nullptr;
  uint32_t Generation = 0;
};

// True when the item's address may still be used in a store of generation
// AGeneration.
inline bool ItemIsCurrent(const TXLSCellItem& ACell, uint32_t AGeneration) {
  return ACell.Data == nullptr || ACell.Generation == 0 || ACell.Generation == AGeneration;
}

// The one place that knows the byte layout of items. A normal item is
// [XF 16-bit when XLS_XLATE_XF] value; a formula item (extended) is:
//   S 16-bit (bytes that follow), flags (bits 0..4 the formula type, 0x40 a
//   target area follows, 0x80 a table block follows), [XF 16-bit], result
//   (number 8 bytes; text 16-bit n and n UTF-16 units; boolean or error one
//   byte), L 16-bit, K (0 UTF-16 text of L units, 1 8-bit text of L bytes,
//   255 L bytes of byte code), the formula, [target area 12], [table 13].
// Values are read and written with memcpy: nothing here is aligned.
class TXLSCellItemView {
public:
  TXLSCellItemView(const TXLSCellItem& ACell, uint32_t AGeneration)
      : FData(ACell.Data), FXLate(static_cast<uint8_t>(ACell.XLate)) {
    assert(ItemIsCurrent(ACell, AGeneration) && "cell item used after a change of its store");
    (void)AGeneration;
  }

  bool Exists() const { return FData != nullptr; }
  uint8_t XLate() const { return FXLate; }
  uint8_t Code() const { return FXLate & XLS_XLATE_CODE; }
  bool HasXF() const { return (FXLate & XLS_XLATE_XF) != 0; }
  bool IsExtended() const { return (FXLate & XLS_XLATE_EXTENDED) != 0; }
  bool IsFormula() const { return IsExtended() && Code() >= xccFloatFormula && Code() <= xccErrorFormula; }
  uint8_t* Data() const { return FData; }

  uint16_t Style() const { return HasXF() ? Get16(IsExtended() ? 3 : 0) : 0; }
  // Only for items that have the XF word.
  void SetStyle(uint16_t AValue) { Put16(IsExtended() ? 3 : 0, AValue); }
  size_t ValueOffset() const { return (IsExtended() ? 3 : 0) + (HasXF() ? 2 : 0); }

  // Normal items.
  uint8_t ByteValue() const { return FData[ValueOffset()]; }
  void SetByteValue(uint8_t AValue) { FData[ValueOffset()] = AValue; }
  uint32_t StringIndex() const {
    return Code() == xccSST16 ? Get16(ValueOffset()) : Get32(ValueOffset());
  }
  void SetStringIndex(uint32_t AValue) {
    if (Code() == xccSST16)
      Put16(ValueOffset(), static_cast<uint16_t>(AValue));
    else
      std::memcpy(FData + ValueOffset(), &AValue, 4);
  }
  // The number of codes 2..8.
  double Number() const;

  // Formula items. Every offset is checked against the item's size; a
  // damaged item raises "Invalid stored formula".
  int32_t ExSize() const { return Get16(0); }
  uint8_t FormulaFlags() const { return FData[2]; }
  bool HasResult() const { return !(FData[2] & XLS_FMLA_NORESULT); }
  size_t ResultOffset() const { return 3 + (HasXF() ? 2 : 0); }
  size_t ResultSize() const;
  double FormulaFloat() const;
  uint8_t FormulaByte() const;
  std::u16string FormulaText() const;
  // Storing a result also marks the formula as having one.
  void SetFormulaFloat(double AValue);
  void SetFormulaByte(uint8_t AValue);
  size_t FormulaPartOffset() const { return ResultOffset() + ResultSize(); }
  uint16_t FormulaLen() const;
  uint8_t FormulaForm() const;
  // L bytes of byte code or 8-bit text, 2L of UTF-16 text.
  size_t FormulaDataSize() const;
  const uint8_t* FormulaData() const;
  // Offset of what follows the formula part (target area, table block).
  size_t TailOffset() const { return FormulaPartOffset() + 3 + FormulaDataSize(); }
  bool TargetArea(TXLSFormulaArea& AArea) const;
  bool TableBlock(uint8_t& AOptions, TXLSFormulaRef& AR1, TXLSFormulaRef& AR2) const;
  // The store's pseudo codes in the formula part: the top-left cell of an
  // array or data table child, and a data table's options and input cells.
  // False when the formula part holds no such code.
  bool ChildParent(int32_t& ACol, int32_t& ARow) const;
  bool DataTableRefs(uint8_t& AOptions, TXLSFormulaRef& AR1, TXLSFormulaRef& AR2) const;

  // Little-endian reads and writes at an offset from the item's address.
  uint16_t Get16(size_t AOffs) const {
    uint16_t v;
    std::memcpy(&v, FData + AOffs, 2);
    return v;
  }
  uint32_t Get32(size_t AOffs) const {
    uint32_t v;
    std::memcpy(&v, FData + AOffs, 4);
    return v;
  }
  void Put16(size_t AOffs, uint16_t AValue) { std::memcpy(FData + AOffs, &AValue, 2); }

private:
  void Need(size_t AEnd) const;

  uint8_t* FData;
  uint8_t FXLate;
};

// Writes the bytes of a new item in order; writing past its size raises.
class TXLSCellItemWriter {
public:
  TXLSCellItemWriter(uint8_t* AData, size_t ASize) : FPos(AData), FEnd(AData + ASize) {}
  void Skip(size_t ACount) { Need(ACount), FPos += ACount; }
  void Put8(uint8_t AValue) { PutBytes(&AValue, 1); }
  void Put16(uint16_t AValue) { PutBytes(&AValue, 2); }
  void Put32(uint32_t AValue) { PutBytes(&AValue, 4); }
  void PutBytes(const void* AData, size_t ACount) {
    Need(ACount);
    if (ACount) std::memcpy(FPos, AData, ACount);
    FPos += ACount;
  }
  bool AtEnd() const { return FPos == FEnd; }

private:
  void Need(size_t ACount) const {
    if (static_cast<size_t>(FEnd - FPos) < ACount) throw EXLSMMUError("Cell item overflow");
  }
  uint8_t* FPos;
  uint8_t* FEnd;
};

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
  bool FindCell(int32_t ACol, int32_t ARow, TXLSCellItem& ACell);
  TXLSCellItem FindCell(int32_t ACol, int32_t ARow);
  bool EmptyCell(int32_t ACol, int32_t ARow);
  bool GetBlank(int32_t ACol, int32_t ARow);
  bool GetBlank(const TXLSCellItem& ACell) const;
  bool GetEmpty(int32_t ACol, int32_t ARow);
  // "Invalid XLate code" for an item of an unknown kind.
  TXLSCellType CellType(const TXLSCellItem& ACell) const;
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

  // ---- Diagnostics.
  // Walks every block; false (with the faults in AList) or, without a list,
  // EXLSMMUError on the first fault.
  bool CheckIntegrity(TStringList* AList);
  // "walkvectors" (any case) runs CheckIntegrity; anything else is reported
  // to AList (or the store's debug list).
  void DebugTest(const std::u16string& ATest, TStringList* AList);
  // The journal: while DebugSave is on, every store, row header and delete
  // adds a line ("Float:col:row:xf:value", "Blank:col:row:xf", ...). A saved
  // journal replayed by LoadDebug (which turns DebugSave off first) repeats
  // the edits; malformed lines raise "Invalid debug data: " and the word or
  // line.
  bool DebugSave() const { return FDebugSave; }
  void SetDebugSave(bool AValue) { FDebugSave = AValue; }
  TStringList& DebugData() { return FDebugData; }
  void SaveDebug(const std::filesystem::path& APath) const;
  void LoadDebug(const std::filesystem::path& APath);
  void ReplayDebug(const TStringList& ALines);

private:
  TXLSCellItemView View(const TXLSCellItem& ACell) const { return TXLSCellItemView(ACell, Generation()); }
  // Selects the block of ARow for reading; false when it holds nothing.
  bool SelectBlock(int32_t ARow);
  // Selects (creating) the block of ARow for writing.
  void SelectBlockForWrite(int32_t ARow);
  void CheckCell(int32_t ACol, int32_t ARow) const;
  void CheckStyle(int32_t AStyle) const;
  void UseStyle(int32_t AStyle);
  void FreeStyle(int32_t AStyle);
  // Releases what an item holds: its XF use and its string use.
  void ReleaseItem(const TXLSCellItem& ACell);
  // Allocates an item for a store (an extended one of AExSize bytes when
  // AExSize >= 0) and writes its XF word: counts AStyle (and XF 0 for a new
  // row) first and releases what the replaced item held last. Answers the
  // value address; AItem receives the item.
  uint8_t* PutItem(int32_t ACol, int32_t ARow, uint8_t ACode, int32_t AStyle, int32_t AExSize = -1,
                   TXLSCellItem* AItem = nullptr);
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
  void Journal(const std::string& ALine);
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
  int32_t FSheetIndex;
  TStringList* FDebugList;
  bool FDebugSave = false;
  TStringList FDebugData;
  TXLSFormulaDecoder* FFormulaDecoder = nullptr;
};

}  // namespace xls
