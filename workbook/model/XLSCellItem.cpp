/*
 * Decodes and updates the variable-length parts of a stored item straight from its bytes. Nothing
 * is cached: each part's offset is worked out from the sizes before it, so a formula read goes
 * from the result's size to the length and form, then to the data and the blocks behind it. Need
 * checks a range against the item's own size before it is read or written, and raises when it does
 * not fit. With an XF word and a number result, the result starts at 5, the formula part at 13 and
 * its data at 16.
 */
#include "workbook/model/XLSCellItem.h"

#include "platform/LittleEndian.h"

namespace xls {

// ---- Item view ----------------------------------------------------------------------

double TXLSCellItemView::Number() const {
  // Stays 0 for a code that holds no number.
  double value = 0;
  XLSStoredNumber(Code(), FData + ValueOffset(), value);
  return value;
}

void TXLSCellItemView::Need(size_t AEnd) const {
  // The size field does not count its own two bytes: with 20 stored there, AEnd may be at most 22.
  if (AEnd > static_cast<size_t>(ExSize()) + 2) throw EXLSMMUError("Invalid stored formula");
}

size_t TXLSCellItemView::ResultSize() const {
  switch (Code()) {
    case xccFloatFormula: return 8;
    // The count must be checked before it is read; the units themselves are left to the caller's
    // Need. Three units give 2 + 6 = 8.
    case xccStringFormula: Need(ResultOffset() + 2); return 2 + 2 * size_t{Get16(ResultOffset())};
    case xccBooleanFormula:
    case xccErrorFormula: return 1;
    default: throw EXLSMMUError("Invalid XLate code");
  }
}

double TXLSCellItemView::FormulaFloat() const {
  Need(ResultOffset() + 8);
  return LoadLEDouble(FData + ResultOffset());
}

void TXLSCellItemView::SetFormulaFloat(double AValue) {
  Need(ResultOffset() + 8);
  StoreLEDouble(FData + ResultOffset(), AValue);
  // Clears just this bit, since the same byte tells which blocks follow the formula.
  FData[2] &= static_cast<uint8_t>(~XLS_FMLA_NORESULT);
}

uint8_t TXLSCellItemView::FormulaByte() const {
  Need(ResultOffset() + 1);
  return FData[ResultOffset()];
}

void TXLSCellItemView::SetFormulaByte(uint8_t AValue) {
  Need(ResultOffset() + 1);
  FData[ResultOffset()] = AValue;
  FData[2] &= static_cast<uint8_t>(~XLS_FMLA_NORESULT);
}

std::u16string TXLSCellItemView::FormulaText() const {
  const size_t size = ResultSize();
  Need(ResultOffset() + size);
  std::u16string text((size - 2) / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), FData + ResultOffset() + 2, size - 2);
  return text;
}

// The pointer leads into the item, so it holds only while the store's layout stands.
const uint8_t* TXLSCellItemView::FormulaTextUnits(uint16_t& ALength) const {
  const size_t size = ResultSize();
  Need(ResultOffset() + size);
  ALength = static_cast<uint16_t>((size - 2) / 2);
  return FData + ResultOffset() + 2;
}

uint16_t TXLSCellItemView::FormulaLen() const {
  Need(FormulaPartOffset() + 3);
  return Get16(FormulaPartOffset());
}

uint8_t TXLSCellItemView::FormulaForm() const {
  Need(FormulaPartOffset() + 3);
  return FData[FormulaPartOffset() + 2];
}

size_t TXLSCellItemView::FormulaDataSize() const {
  const size_t len = FormulaLen();
  const size_t size = FormulaForm() == XLS_FMLA_UTF16 ? 2 * len : len;
  Need(FormulaPartOffset() + 3 + size);
  return size;
}

const uint8_t* TXLSCellItemView::FormulaData() const {
  // Called for its check alone: it raises when the data would run past the item.
  FormulaDataSize();
  return FData + FormulaPartOffset() + 3;
}

const uint8_t* TXLSCellItemView::FormulaPart(uint8_t& AForm, uint16_t& ALen) const {
  const size_t o = FormulaPartOffset();
  Need(o + 3);
  ALen = Get16(o);
  AForm = FData[o + 2];
  Need(o + 3 + (AForm == XLS_FMLA_UTF16 ? 2 * size_t{ALen} : size_t{ALen}));
  return FData + o + 3;
}

bool TXLSCellItemView::TargetArea(TXLSFormulaArea& AArea) const {
  if (!(FormulaFlags() & XLS_FMLA_HASAPPLY)) return false;
  const size_t o = TailOffset();
  Need(o + XLS_FMLA_AREA_SIZE);
  AArea.Col1 = Get16(o);
  AArea.Row1 = static_cast<int32_t>(Get32(o + 2));
  AArea.Col2 = Get16(o + 6);
  AArea.Row2 = static_cast<int32_t>(Get32(o + 8));
  return true;
}

bool TXLSCellItemView::TableBlock(uint8_t& AOptions, TXLSFormulaRef& AR1, TXLSFormulaRef& AR2) const {
  if (!(FormulaFlags() & XLS_FMLA_ISTABLE)) return false;
  size_t o = TailOffset();
  // The target area, when there is one, stands before the table block.
  if (FormulaFlags() & XLS_FMLA_HASAPPLY) o += XLS_FMLA_AREA_SIZE;
  Need(o + XLS_FMLA_TABLE_SIZE);
  AOptions = FData[o];
  AR1 = {Get16(o + 1), static_cast<int32_t>(Get32(o + 3))};
  AR2 = {Get16(o + 7), static_cast<int32_t>(Get32(o + 9))};
  return true;
}

bool TXLSCellItemView::ChildParent(int32_t& ACol, int32_t& ARow) const {
  if (FormulaForm() != XLS_FMLA_COMPILED || FormulaLen() < XLS_FMLA_CHILD_LEN) return false;
  // The code's length was tested above; this makes sure those bytes lie inside the item.
  FormulaDataSize();
  const size_t o = FormulaPartOffset() + 3;
  if (FData[o] != xptgArrayChild && FData[o] != xptgArrayChild97 && FData[o] != xptgDataTableChild) return false;
  ACol = Get16(o + 1);
  ARow = static_cast<int32_t>(Get32(o + 3));
  return true;
}

bool TXLSCellItemView::DataTableRefs(uint8_t& AOptions, TXLSFormulaRef& AR1, TXLSFormulaRef& AR2) const {
  if (FormulaForm() != XLS_FMLA_COMPILED || FormulaLen() < XLS_FMLA_DATATABLE_LEN) return false;
  FormulaDataSize();
  const size_t o = FormulaPartOffset() + 3;
  if (FData[o] != xptgDataTable) return false;
  AOptions = FData[o + 1];
  // Behind the code and options bytes, each reference takes six bytes: column 16-bit, row 32-bit.
  AR1 = {Get16(o + 2), static_cast<int32_t>(Get32(o + 4))};
  AR2 = {Get16(o + 8), static_cast<int32_t>(Get32(o + 10))};
  return true;
}

}  // namespace xls
