// Gathering the numbers of arguments for the statistical functions.

#include "workbook/formula/XLSValueCollection.h"

#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellMMU.h"

namespace xls {

namespace {

// Lists grow by this many elements at a time.
constexpr size_t kCollectStep = 64;

void Append(TDynDoubleArray& AResult, double AValue) {
  if (AResult.size() == AResult.capacity()) AResult.reserve(AResult.size() + kCollectStep);
  AResult.push_back(AValue);
}

bool CollectOne(TValueStack& AStack, TDynDoubleArray& AResult, bool AARules) {
  const TXc12CellError error = CollectArgument(AStack, AStack.PopRes(), AARules, AResult);
  if (error == errUnknown) return true;
  AStack.Push(error);
  return false;
}

bool CollectAll(TValueStack& AStack, int32_t AArgCount, TDynDoubleArray& AResult, bool AARules) {
  if (AArgCount <= 0) return false;
  for (int32_t i = 0; i < AArgCount; ++i)
    if (!CollectOne(AStack, AResult, AARules)) return false;
  return true;
}

}  // namespace

TXc12CellError CollectArgument(TValueStack& AStack, const TXLSFormulaValue& AArg, bool AARules,
                               TDynDoubleArray& AResult) {
  TXc12CellError error = errUnknown;
  if (AArg.RefType == xfrtNone) {
    // Written into the formula: whatever reads as a number counts, a
    // missing argument as 0.
    double number = 0.0;
    AStack.ValueAsFloat(AArg, number, error);
    if (error == errUnknown) Append(AResult, number);
    return error;
  }
  WalkArgumentValues(AStack, AArg, [&](const TXLSFormulaValue& AValue) {
    switch (AValue.ValType) {
      case xfvtFloat: Append(AResult, AValue.vFloat); break;
      case xfvtError: error = AValue.vErr; return false;
      case xfvtBoolean:
        if (AARules) Append(AResult, AValue.vBool ? 1.0 : 0.0);
        break;
      case xfvtString:
        if (AARules) Append(AResult, 0.0);
        break;
      default: break;
    }
    return true;
  });
  return error;
}

bool DoCollectValues(TValueStack& AStack, TDynDoubleArray& AResult) { return CollectOne(AStack, AResult, false); }

bool DoCollectValuesA(TValueStack& AStack, TDynDoubleArray& AResult) { return CollectOne(AStack, AResult, true); }

bool DoCollectAllValues(TValueStack& AStack, int32_t AArgCount, TDynDoubleArray& AResult) {
  return CollectAll(AStack, AArgCount, AResult, false);
}

bool DoCollectAllValuesA(TValueStack& AStack, int32_t AArgCount, TDynDoubleArray& AResult) {
  return CollectAll(AStack, AArgCount, AResult, true);
}

int64_t ValueCellCount(const TXLSFormulaValue& AValue) {
  const auto rectCount = [](int64_t ACol1, int64_t ARow1, int64_t ACol2, int64_t ARow2) -> int64_t {
    if (ACol2 < ACol1 || ARow2 < ARow1) return 0;
    return (ACol2 - ACol1 + 1) * (ARow2 - ARow1 + 1);
  };
  switch (AValue.RefType) {
    case xfrtNone:
    case xfrtRef: return 1;
    case xfrtArea:
    case xfrtXArea: return rectCount(AValue.Col1, AValue.Row1, AValue.Col2, AValue.Row2);
    case xfrtAreaList: {
      int64_t count = 0;
      if (const TCellAreas* list = AValue.AreaList())
        for (int32_t i = 0; i < list->Count(); ++i) {
          const TCellArea* area = list->Items(i);
          count += rectCount(area->Col1(), area->Row1(), area->Col2(), area->Row2());
        }
      return count;
    }
    case xfrtArray:
      return AValue.Array() ? int64_t{AValue.Array()->Width()} * AValue.Array()->Height() : 0;
    default: return 0;
  }
}

bool EqualCellCounts(const TXLSFormulaValue& A, const TXLSFormulaValue& B) {
  const auto counted = [](const TXLSFormulaValue& AValue) {
    return AValue.RefType == xfrtRef || AValue.RefType == xfrtArea || AValue.RefType == xfrtXArea ||
           AValue.RefType == xfrtArray;
  };
  return counted(A) && counted(B) && ValueCellCount(A) == ValueCellCount(B);
}

int32_t CellValueClass(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) {
  if (!ACells) return 0;
  TXLSFormulaValue value;
  ReadCellValue(ACells, ACol, ARow, value);
  switch (value.ValType) {
    case xfvtFloat: return 1;
    case xfvtBoolean: return 2;
    case xfvtError: return 3;
    case xfvtString: return 4;
    default: return 0;
  }
}

}  // namespace xls
