#include "workbook/model/XLSFormulaHelper.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Exception.h"

namespace xls {

namespace {

void CheckCell(int32_t ACol, int32_t ARow) {
  if (ACol < 0 || ACol > 0xFFFF || ARow < 0) throw EXLSException("Invalid formula cell reference");
}

TXLSFormulaRef ParseRef(std::u16string_view AText) {
  int32_t col = 0, row = 0;
  if (!A1TextToCell(AText, col, row)) throw EXLSException("Invalid formula cell reference");
  return {static_cast<uint16_t>(col), row};
}

std::u16string RefText(const TXLSFormulaRef& ARef) {
  return ARef.Col == 0xFFFF ? std::u16string() : CellToA1Text(ARef.Col, ARef.Row);
}

}  // namespace

TXLSFormulaHelper::TXLSFormulaHelper() { Clear(); }

void TXLSFormulaHelper::Clear() {
  FOwnedPtgs.clear();
  FOwnedPtgs.shrink_to_fit();
  FCol = -1;
  FRow = -1;
  FStyle = 64;
  FFormula.clear();
  FFmlaIs8Bit = false;
  FPtgs = nullptr;
  FPtgsSize = -1;
  FCellType = xctNone;
  FFormulaType = xcftNormal;
  FHasApply = false;
  FResult = 0;
  FHasResult = true;
  FStrResult.clear();
  FR1.Col = 0xFFFF;
  FR2.Col = 0xFFFF;
  FIsTABLE = false;
  FOptions = 0;
}

std::u16string TXLSFormulaHelper::Ref() const { return CellToA1Text(FCol, FRow); }

void TXLSFormulaHelper::SetRef(std::u16string_view AValue) {
  int32_t col = 0, row = 0;
  if (!A1TextToCell(AValue, col, row)) throw EXLSException("Invalid formula cell reference");
  FCol = col;
  FRow = row;
}

void TXLSFormulaHelper::SetPtgs(const TXLSPtgs* AValue) {
  FOwnedPtgs.clear();
  FPtgs = AValue;
}

void TXLSFormulaHelper::AllocPtgs(const TXLSPtgs* APtgs, int32_t APtgsSize) {
  if (APtgsSize < 0 || (APtgsSize > 0 && !APtgs)) throw EXLSException("Invalid formula");
  std::vector<TXLSPtgs> copy(APtgs, APtgs + APtgsSize);
  FOwnedPtgs = std::move(copy);
  FPtgs = FOwnedPtgs.data();
  FPtgsSize = APtgsSize;
}

void TXLSFormulaHelper::AllocPtgs97(const TXLSPtgs* APtgs, int32_t APtgsSize) {
  if (APtgsSize < 0 || (APtgsSize > 0 && !APtgs)) throw EXLSException("Invalid formula");
  std::vector<TXLSPtgs> copy(static_cast<size_t>(APtgsSize) + 1);
  copy[0] = xptgBIFF8;
  if (APtgsSize > 0) std::memcpy(copy.data() + 1, APtgs, static_cast<size_t>(APtgsSize));
  FOwnedPtgs = std::move(copy);
  FPtgs = FOwnedPtgs.data();
  FPtgsSize = APtgsSize + 1;
}

void TXLSFormulaHelper::AllocPtgsArrayConsts97(const TXLSPtgs* APtgs, int32_t APtgsSize, int32_t AArrayConstsSize) {
  if (AArrayConstsSize < 0 || AArrayConstsSize > 0xFFFF) throw EXLSException("Array constants too large");
  if (APtgsSize < 0 || (APtgsSize + AArrayConstsSize > 0 && !APtgs)) throw EXLSException("Invalid formula");
  const size_t body = static_cast<size_t>(APtgsSize) + static_cast<size_t>(AArrayConstsSize);
  std::vector<TXLSPtgs> copy(body + 3);
  copy[0] = xptgBIFF8ArrayConsts;
  copy[1] = static_cast<uint8_t>(AArrayConstsSize);
  copy[2] = static_cast<uint8_t>(AArrayConstsSize >> 8);
  if (body > 0) std::memcpy(copy.data() + 3, APtgs, body);
  FOwnedPtgs = std::move(copy);
  FPtgs = FOwnedPtgs.data();
  FPtgsSize = static_cast<int32_t>(body + 3);
}

void TXLSFormulaHelper::SetTargetRef(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  CheckCell(ACol1, ARow1);
  CheckCell(ACol2, ARow2);
  FTargetRef = {static_cast<uint16_t>(ACol1), ARow1, static_cast<uint16_t>(ACol2), ARow2};
}

std::u16string TXLSFormulaHelper::StrTargetRef() const {
  return AreaToA1Text(FTargetRef.Col1, FTargetRef.Row1, FTargetRef.Col2, FTargetRef.Row2);
}

void TXLSFormulaHelper::SetStrTargetRef(std::u16string_view AValue) {
  if (AValue.empty()) {
    FHasApply = false;
    return;
  }
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (!A1TextToArea(AValue, c1, r1, c2, r2)) throw EXLSException("Invalid formula target area");
  SetTargetRef(c1, r1, c2, r2);
  FHasApply = true;
}

double TXLSFormulaHelper::AsFloat() const { return std::bit_cast<double>(FResult); }

void TXLSFormulaHelper::SetAsFloat(double AValue) {
  FResult = std::bit_cast<uint64_t>(AValue);
  FCellType = xctFloatFormula;
  FHasResult = true;
}

void TXLSFormulaHelper::SetAsString(std::u16string AValue) {
  FStrResult = std::move(AValue);
  FCellType = xctStringFormula;
  FHasResult = true;
}

void TXLSFormulaHelper::SetAsBoolean(bool AValue) {
  FResult = AValue ? 1 : 0;
  FCellType = xctBooleanFormula;
  FHasResult = true;
}

void TXLSFormulaHelper::SetAsError(TXc12CellError AValue) {
  if (AValue == errUnknown || AValue > errGettingData) throw EXLSException("Invalid error value");
  FResult = AValue;
  FCellType = xctErrorFormula;
  FHasResult = true;
}

std::u16string TXLSFormulaHelper::AsErrorStr() const { return CellErrorToErrorText(AsError()); }

void TXLSFormulaHelper::SetAsErrorStr(std::u16string_view AValue) { SetAsError(ErrorTextToCellError(AValue)); }

void TXLSFormulaHelper::SetR1(int32_t ACol, int32_t ARow) {
  CheckCell(ACol, ARow);
  FR1 = {static_cast<uint16_t>(ACol), ARow};
}

void TXLSFormulaHelper::SetR2(int32_t ACol, int32_t ARow) {
  CheckCell(ACol, ARow);
  FR2 = {static_cast<uint16_t>(ACol), ARow};
}

std::u16string TXLSFormulaHelper::StrR1() const { return RefText(FR1); }
std::u16string TXLSFormulaHelper::StrR2() const { return RefText(FR2); }

void TXLSFormulaHelper::SetStrR1(std::u16string_view AValue) {
  FR1 = ParseRef(AValue);
  FIsTABLE = true;
}

void TXLSFormulaHelper::SetStrR2(std::u16string_view AValue) { FR2 = ParseRef(AValue); }

int32_t TXLSFormulaHelper::ResultSize() const {
  switch (FCellType) {
    case xctFloatFormula: return 8;
    case xctStringFormula: return 2 + 2 * static_cast<int32_t>(std::min<size_t>(FStrResult.size(), 0x7FFFFFF));
    case xctBooleanFormula:
    case xctErrorFormula: return 1;
    default: return 0;
  }
}

int32_t TXLSFormulaHelper::AllocSize() {
  int64_t size = 1 + (FStyle != 0 ? 2 : 0) + ResultSize();
  FFmlaIs8Bit = true;
  for (char16_t c : FFormula)
    if (c > 0xFF) {
      FFmlaIs8Bit = false;
      break;
    }
  switch (FFormulaType) {
    case xcftDataTable: size += 3 + XLS_FMLA_DATATABLE_LEN; break;
    case xcftArrayChild:
    case xcftArrayChild97:
    case xcftDataTableChild: size += 3 + XLS_FMLA_CHILD_LEN; break;
    default:
      if (FPtgsSize > 0)
        size += 3 + int64_t{FPtgsSize};
      else
        size += 3 + int64_t{FFmlaIs8Bit ? 1 : 2} * static_cast<int64_t>(FFormula.size());
  }
  if (FHasApply) size += XLS_FMLA_AREA_SIZE;
  if (FIsTABLE) size += XLS_FMLA_TABLE_SIZE;
  return static_cast<int32_t>(std::min<int64_t>(size, 0x7FFFFFFF));
}

}  // namespace xls
