#pragma once
// Gathering the numbers of worksheet-function arguments into a list, as the
// statistical functions (and the other families with lists of numbers)
// read them, and the small size operations on argument values.
//
// Two sets of rules. A value written into the formula (or computed in it)
// counts as a number whenever it reads as one: a number, a Boolean as 1 or
// 0, a text that reads as a number or a date, a missing argument as 0; any
// other text is #VALUE!. Inside a reference, an area, an area list or an
// array the plain rules take the numbers only and pass Booleans, texts and
// empty cells over; the A rules take numbers, Booleans as 1 or 0 and every
// text as 0, and pass empty cells over. An error met is the result in both.
// The walk follows the iterator of the value stack, so that the iterator's
// settings (hidden rows, errors and subtotals left out) apply.

#include <cstdint>
#include <vector>

#include "workbook/formula/XLSFormulaValue.h"

namespace xls {

class TValueStack;
class TXLSCellMMU;

using TDynDoubleArray = std::vector<double>;

// Which values count: AARules the A rules instead of the plain ones;
// StrictScalars makes a value written into the formula, or the cell of a
// single-cell reference, #VALUE! unless it is a number (MODE's rule).
struct TCollectRules {
  bool A = false;
  bool StrictScalars = false;
};

// Reads the next argument (PopRes) and appends its numbers to AResult by the
// plain rules (DoCollectValues) or the A rules (DoCollectValuesA). False when
// an error was met: the error has been pushed as the function's result.
bool DoCollectValues(TValueStack& AStack, TDynDoubleArray& AResult);
bool DoCollectValuesA(TValueStack& AStack, TDynDoubleArray& AResult);
// AArgCount arguments: the numbers in the order the arguments are written
// (the stack gives the last first); the error of the first argument, in
// that order, that holds one is the result. False for an error or
// AArgCount 0 (nothing pushed then).
bool DoCollectAllValues(TValueStack& AStack, int32_t AArgCount, TDynDoubleArray& AResult);
bool DoCollectAllValuesA(TValueStack& AStack, int32_t AArgCount, TDynDoubleArray& AResult);
bool CollectAllArguments(TValueStack& AStack, int32_t AArgCount, TCollectRules ARules, TDynDoubleArray& AResult);

// One value already taken off the stack; answers the first error met
// (errUnknown for none) without pushing it.
TXc12CellError CollectArgument(TValueStack& AStack, const TXLSFormulaValue& AArg, TCollectRules ARules,
                               TDynDoubleArray& AResult);
// The same walk handing each number to AEach(double) instead of a list:
// the one rule of which values count, for the functions that need no list.
template <class TEach>
TXc12CellError WalkArgumentNumbers(TValueStack& AStack, const TXLSFormulaValue& AArg, TCollectRules ARules,
                                   TEach&& AEach);

// The number of cells a value stands for: 1 for a plain value or a
// reference, the positions of an area or of the areas of a list, the
// elements of an array; 0 for anything else.
int64_t ValueCellCount(const TXLSFormulaValue& AValue);
// Both values are references, areas or arrays with the same number of
// cells (the shapes may differ).
bool EqualCellCounts(const TXLSFormulaValue& A, const TXLSFormulaValue& B);
// The class of the content of a cell (a formula by its cached result):
// 0 none (missing, blank), 1 number, 2 Boolean, 3 error, 4 text.
int32_t CellValueClass(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow);

// Calls AVisit(value) for each value of an argument: a plain value once, the
// existing cells of a reference or an area (as references, xfrtRef), the
// elements of an array; with the iterator's settings and without halting at
// errors. AVisit answers false to end the walk.
template <class TVisit>
void WalkArgumentValues(TValueStack& AStack, const TXLSFormulaValue& AArg, TVisit&& AVisit);

}  // namespace xls

#include <cmath>

#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSCellAreaWalk.h"

namespace xls {

template <class TVisit>
void WalkArgumentValues(TValueStack& AStack, const TXLSFormulaValue& AArg, TVisit&& AVisit) {
  if (AArg.RefType == xfrtNone) {
    AVisit(AArg);
    return;
  }
  TValStackIterator& iter = AStack.Iterator();
  if (iter.TakesEveryCell() && AArg.RefType == xfrtArea) {
    // Straight over the store's cells: the iterator's work per cell is a
    // large part of the cost of a function over a million cells.
    AStack.ForEachCellIn(AArg.Cells, AArg.Col1, AArg.Row1, AArg.Col2, AArg.Row2,
                         [&](const TXLSFormulaValue& AValue) { return AVisit(AValue); });
    return;
  }
  iter.BeginIterate(AArg, false);
  iter.SetExistingOnly(true);
  while (iter.Next())
    if (!AVisit(iter.Result())) break;
  iter.Clear();
}

template <class TEach>
TXc12CellError WalkArgumentNumbers(TValueStack& AStack, const TXLSFormulaValue& AArg, TCollectRules ARules,
                                   TEach&& AEach) {
  TXc12CellError error = errUnknown;
  if (AArg.RefType == xfrtNone) {
    // Written into the formula: whatever reads as a number counts, a
    // missing argument as 0; under the strict rules numbers only.
    double number = 0.0;
    if (ARules.StrictScalars && AArg.ValType != xfvtFloat)
      error = AArg.ValType == xfvtError ? AArg.vErr : errValue;
    else
      AStack.ValueAsFloat(AArg, number, error);
    if (error == errUnknown) AEach(number);
    return error;
  }
  const bool strictCell = ARules.StrictScalars && AArg.RefType == xfrtRef;
  const auto take = [&](const TXLSFormulaValue& AValue) {
    switch (AValue.ValType) {
      case xfvtFloat: AEach(AValue.vFloat); return true;
      case xfvtError: error = AValue.vErr; return false;
      case xfvtBoolean:
        if (ARules.A) AEach(AValue.vBool ? 1.0 : 0.0);
        break;
      case xfvtString:
        if (ARules.A) AEach(0.0);
        break;
      default: break;
    }
    if (strictCell) error = errValue;
    return !strictCell;
  };
  int32_t col1 = AArg.Col1, row1 = AArg.Row1, col2 = AArg.Col2, row2 = AArg.Row2;
  if (AArg.RefType == xfrtArea && AStack.Iterator().TakesEveryCell()) {
    // Straight over the store's blocks: a number is read from its item,
    // any other cell as a value.
    if (!TValueStack::UsedPart(AArg.Cells, col1, row1, col2, row2)) return error;
    TXLSFormulaValue value;
    TXLSCellAreaWalk walk(*AArg.Cells, col1, row1, col2, row2);
    walk.ForEachCell(AEach, [&]() {
      ReadCellItemValue(*AArg.Cells, walk.Item(), value);
      return take(value);
    });
    return error;
  }
  WalkArgumentValues(AStack, AArg, take);
  return error;
}

}  // namespace xls
