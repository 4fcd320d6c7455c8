// Gathering the numbers of arguments for the statistical functions.

#include "workbook/formula/XLSValueCollection.h"

#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellMMU.h"

namespace xls {

namespace {

// Lists grow geometrically: a fixed step would copy a million numbers
// thousands of times.
void Append(TDynDoubleArray& AResult, double AValue) { AResult.push_back(AValue); }

bool CollectOne(TValueStack& AStack, TDynDoubleArray& AResult, bool AARules) {
  const TXc12CellError error = CollectArgument(AStack, AStack.PopRes(), TCollectRules{AARules, false}, AResult);
  if (error == errUnknown) return true;
  AStack.Push(error);
  return false;
}

}  // namespace

bool CollectAllArguments(TValueStack& AStack, int32_t AArgCount, TCollectRules ARules, TDynDoubleArray& AResult) {
  if (AArgCount <= 0) return false;
  // The stack gives the arguments from the last; the list and the error
  // that answers follow the order in which they are written.
  std::vector<TDynDoubleArray> parts(static_cast<size_t>(AArgCount));
  std::vector<TXc12CellError> errors(static_cast<size_t>(AArgCount), errUnknown);
  for (int32_t i = AArgCount - 1; i >= 0; --i)
    errors[static_cast<size_t>(i)] =
        CollectArgument(AStack, AStack.PopRes(), ARules, parts[static_cast<size_t>(i)]);
  for (TXc12CellError error : errors)
    if (error != errUnknown) {
      AStack.Push(error);
      return false;
    }
  size_t total = AResult.size();
  for (const TDynDoubleArray& part : parts) total += part.size();
  AResult.reserve(total);
  for (const TDynDoubleArray& part : parts) AResult.insert(AResult.end(), part.begin(), part.end());
  return true;
}

TXc12CellError CollectArgument(TValueStack& AStack, const TXLSFormulaValue& AArg, TCollectRules ARules,
                               TDynDoubleArray& AResult) {
  TXc12CellError error = errUnknown;
  if (AArg.RefType == xfrtNone) {
    // Written into the formula: whatever reads as a number counts, a
    // missing argument as 0; under the strict rules numbers only.
    double number = 0.0;
    if (ARules.StrictScalars && AArg.ValType != xfvtFloat)
      error = AArg.ValType == xfvtError ? AArg.vErr : errValue;
    else
      AStack.ValueAsFloat(AArg, number, error);
    if (error == errUnknown) Append(AResult, number);
    return error;
  }
  const bool strictCell = ARules.StrictScalars && AArg.RefType == xfrtRef;
  WalkArgumentValues(AStack, AArg, [&](const TXLSFormulaValue& AValue) {
    switch (AValue.ValType) {
      case xfvtFloat: Append(AResult, AValue.vFloat); return true;
      case xfvtError: error = AValue.vErr; return false;
      case xfvtBoolean:
        if (ARules.A) Append(AResult, AValue.vBool ? 1.0 : 0.0);
        break;
      case xfvtString:
        if (ARules.A) Append(AResult, 0.0);
        break;
      default: break;
    }
    if (strictCell) error = errValue;
    return !strictCell;
  });
  return error;
}

bool DoCollectValues(TValueStack& AStack, TDynDoubleArray& AResult) { return CollectOne(AStack, AResult, false); }

bool DoCollectValuesA(TValueStack& AStack, TDynDoubleArray& AResult) { return CollectOne(AStack, AResult, true); }

bool DoCollectAllValues(TValueStack& AStack, int32_t AArgCount, TDynDoubleArray& AResult) {
  return CollectAllArguments(AStack, AArgCount, TCollectRules{}, AResult);
}

bool DoCollectAllValuesA(TValueStack& AStack, int32_t AArgCount, TDynDoubleArray& AResult) {
  return CollectAllArguments(AStack, AArgCount, TCollectRules{true, false}, AResult);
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
