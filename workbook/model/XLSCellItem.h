#pragma once
// The items of the cell store: the XLate byte that gives an item's kind and
// layout, the address a lookup answers, the view that reads and writes an
// item's bytes and the writer of a new item. The store itself is
// XLSCellMMU.h.

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/LittleEndian.h"
#include "workbook/model/XLSFormulaHelper.h"
#include "workbook/model/XLSMMU.h"

namespace xls {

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

// The number a value of a numeric code holds (AValue: its first byte);
// false, with AResult untouched, for any other code. A stored infinity or
// NaN is answered as it is.
inline bool XLSStoredNumber(uint8_t ACode, const uint8_t* AValue, double& AResult) {
  switch (ACode) {
    case xccInt8: AResult = static_cast<int8_t>(AValue[0]); return true;
    case xccInt16: AResult = static_cast<int16_t>(LoadLE16(AValue)); return true;
    case xccInt32: AResult = static_cast<int32_t>(LoadLE32(AValue)); return true;
    case xccCent: AResult = static_cast<int32_t>(LoadLE32(AValue)) / 100.0; return true;
    case xccTenThousandth: AResult = static_cast<int32_t>(LoadLE32(AValue)) / 10000.0; return true;
    case xccSingle: AResult = static_cast<double>(std::bit_cast<float>(LoadLE32(AValue))); return true;
    case xccDouble: AResult = LoadLEDouble(AValue); return true;
    default: return false;
  }
}

// What a lookup answers: the item's XLate byte and its address (nullptr
// when the cell does not exist). Generation is the store's layout generation
// when it was found; 0 marks a detached copy (CopyCell).
// Sixteen bytes, the address first: a lookup answers it in two registers.
struct TXLSCellItem {
  constexpr TXLSCellItem() = default;
  constexpr TXLSCellItem(int32_t AXLate, uint8_t* AData, uint32_t AGeneration)
      : Data(AData), XLate(AXLate), Generation(AGeneration) {}

  uint8_t* Data = nullptr;
  int32_t XLate = 0;
  uint32_t Generation = 0;
};
static_assert(sizeof(TXLSCellItem) == 16);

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
// Values are read and written through platform/LittleEndian.h: nothing here
// is aligned.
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
      StoreLE32(FData + ValueOffset(), AValue);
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
  // The cached text's units in place and their count.
  const uint8_t* FormulaTextUnits(uint16_t& ALength) const;
  // Storing a result also marks the formula as having one.
  void SetFormulaFloat(double AValue);
  void SetFormulaByte(uint8_t AValue);
  size_t FormulaPartOffset() const { return ResultOffset() + ResultSize(); }
  uint16_t FormulaLen() const;
  uint8_t FormulaForm() const;
  // L bytes of byte code or 8-bit text, 2L of UTF-16 text.
  size_t FormulaDataSize() const;
  const uint8_t* FormulaData() const;
  // FormulaForm, FormulaData and FormulaLen at once: the formula part is
  // found once.
  const uint8_t* FormulaPart(uint8_t& AForm, uint16_t& ALen) const;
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
  uint16_t Get16(size_t AOffs) const { return LoadLE16(FData + AOffs); }
  uint32_t Get32(size_t AOffs) const { return LoadLE32(FData + AOffs); }
  void Put16(size_t AOffs, uint16_t AValue) { StoreLE16(FData + AOffs, AValue); }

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

}  // namespace xls
