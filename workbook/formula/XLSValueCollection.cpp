// Gathering the numbers of arguments for the statistical functions.

#include "workbook/formula/XLSValueCollection.h"

#include <algorithm>

#include "platform/LargeBuffer.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellMMU.h"

namespace xls {

namespace {

// Lists grow geometrically: a fixed step would copy a million numbers
// thousands of times.
[[gnu::noinline]] void AppendGrowing(TDynDoubleArray& AResult, double AValue) { AResult.push_back(AValue); }

// Inline where there is room: the walk of a column appends at every cell.
[[gnu::always_inline]] inline void Append(TDynDoubleArray& AResult, double AValue) {
  if (AResult.size() == AResult.capacity()) [[unlikely]] {
    AppendGrowing(AResult, AValue);
    return;
  }
  AResult.push_back(AValue);
}

// The most numbers reserved ahead for one area (32 MB): a sparse area
// larger than that grows as it fills.
constexpr int64_t kMaxReserved = int64_t{1} << 22;

bool CollectOne(TValueStack& AStack, TDynDoubleArray& AResult, bool AARules) {
  const TXc12CellError error = CollectArgument(AStack, AStack.PopRes(), TCollectRules{AARules, false}, AResult);
  if (error == errUnknown) return true;
  AStack.Push(error);
  return false;
}

}  // namespace

bool CollectAllArguments(TValueStack& AStack, int32_t AArgCount, TCollectRules ARules, TDynDoubleArray& AResult) {
  if (AArgCount <= 0) return false;
  if (AArgCount == 1) {
    // One argument goes straight into the list, without a copy.
    const TXc12CellError error = CollectArgument(AStack, AStack.PopRes(), ARules, AResult);
    if (error == errUnknown) return true;
    AStack.Push(error);
    return false;
  }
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
  // Room for the cells of an area within its sheet's used area, so that a
  // large list is not copied as it grows.
  if (AArg.RefType == xfrtArea && AArg.Cells && !AArg.Cells->IsEmpty()) {
    const TXLSCellArea& used = AArg.Cells->Dimension();
    const int64_t cols = int64_t{std::min(AArg.Col2, used.Col2)} - std::max(AArg.Col1, used.Col1) + 1;
    const int64_t rows = int64_t{std::min(AArg.Row2, used.Row2)} - std::max(AArg.Row1, used.Row1) + 1;
    if (cols > 0 && rows > 0 && cols * rows <= kMaxReserved)
      ReserveLarge(AResult, AResult.size() + static_cast<size_t>(cols * rows));
  }
  return WalkArgumentNumbers(AStack, AArg, ARules, [&AResult](double AValue) { Append(AResult, AValue); });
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
