// SUBTOTAL and AGGREGATE.

#include "workbook/formula/XLSFuncAggregate.h"

#include <cmath>

#include "workbook/formula/XLSFuncMath.h"
#include "workbook/formula/XLSFuncOrderStats.h"
#include "workbook/formula/XLSFuncStatistics.h"
#include "workbook/formula/XLSValueCollection.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// The product of the numbers (0 without any).
void Product(TXLSFuncCall& ACall) {
  TDynDoubleArray list;
  if (!DoCollectAllValues(ACall.Stack, ACall.ArgCount, list)) return;
  double product = list.empty() ? 0.0 : 1.0;
  for (double x : list) product *= x;
  ACall.Stack.Push(product);
}

// The functions by number: 1 … 11 SUBTOTAL's (and AGGREGATE's, where 7, 8,
// 10 and 11 are the .S and .P forms of the same rules), 12 … 19 AGGREGATE's.
constexpr TXLSFuncImpl kFunctions[] = {
    nullptr,      DoAverage,       DoCount,         DoCounta,        DoMax,           DoMin,     Product,
    DoStDev,      DoStdevp,        DoSum,           DoVar,           DoVarp,          DoMedian,  DoMode,
    DoLarge,      DoSmall,         DoPercentileInc, DoQuartileInc,   DoPercentileExc, DoQuartileExc};

// The settings of the argument walk for the time of one call; the previous
// ones come back also when the call raises.
class TWalkSettings {
public:
  TWalkSettings(TValStackIterator& AIterator, bool AHidden, bool AFiltered, bool AErrors, bool ASubtotals)
      : FIterator(AIterator), FHidden(AIterator.IgnoreHidden()), FErrors(AIterator.IgnoreError()),
        FSubtotals(AIterator.IgnoreSubtotals()), FFiltered(AIterator.IgnoreFiltered()) {
    FIterator.SetIgnoreHidden(AHidden);
    FIterator.SetIgnoreError(AErrors);
    FIterator.SetIgnoreSubtotals(ASubtotals);
    FIterator.SetIgnoreFiltered(AFiltered);
  }
  ~TWalkSettings() {
    FIterator.SetIgnoreHidden(FHidden);
    FIterator.SetIgnoreError(FErrors);
    FIterator.SetIgnoreSubtotals(FSubtotals);
    FIterator.SetIgnoreFiltered(FFiltered);
  }
  TWalkSettings(const TWalkSettings&) = delete;
  TWalkSettings& operator=(const TWalkSettings&) = delete;

private:
  TValStackIterator& FIterator;
  bool FHidden, FErrors, FSubtotals, FFiltered;
};

// Argument AIndex (0 the first) read as a whole number by truncation, left
// on the stack (an empty cell or argument is 0); false after pushing the
// error.
bool PeekWholeNumber(TXLSFuncCall& ACall, int32_t AIndex, double& ANumber) {
  TValueStack& stack = ACall.Stack;
  double number = 0.0;
  TXc12CellError error = errUnknown;
  stack.ValueAsFloat(stack.PeekRes(ACall.ArgCount - 1 - AIndex), number, error);
  if (error != errUnknown) {
    stack.Push(error);
    return false;
  }
  ANumber = std::trunc(number);
  return true;
}

// Runs function number AFunction on the last AArgCount arguments.
void RunNumbered(TXLSFuncCall& ACall, int32_t AFunction, int32_t AArgCount) {
  TXLSFuncCall call{ACall.Stack, ACall.Evaluator, ACall.FuncId, AArgCount};
  kFunctions[AFunction](call);
}

}  // namespace

void DoSubtotal(TXLSFuncCall& ACall) {
  double number = 0.0;
  if (!PeekWholeNumber(ACall, 0, number)) return;
  const bool hidden = number > 100.0;
  const double function = hidden ? number - 100.0 : number;
  if (!(function >= 1.0 && function <= 11.0)) {
    ACall.Stack.Push(errValue);
    return;
  }
  // The rows a filter hides never count in a subtotal, whatever the number.
  TWalkSettings settings(ACall.Stack.Iterator(), hidden, true, false, true);
  RunNumbered(ACall, static_cast<int32_t>(function), ACall.ArgCount - 1);
}

void DoAggregate(TXLSFuncCall& ACall) {
  double options = 0.0, function = 0.0;
  if (ACall.ArgCount < 3 || !PeekWholeNumber(ACall, 1, options) || !PeekWholeNumber(ACall, 0, function)) {
    if (ACall.ArgCount < 3) ACall.Stack.Push(errValue);
    return;
  }
  if (!(options >= 0.0 && options <= 7.0) || !(function >= 1.0 && function <= 19.0) ||
      (function >= 14.0 && ACall.ArgCount < 4)) {
    ACall.Stack.Push(errValue);
    return;
  }
  const int32_t option = static_cast<int32_t>(options);
  TWalkSettings settings(ACall.Stack.Iterator(), option % 2 == 1, false, option == 2 || option == 3 || option >= 6,
                         option <= 3);
  RunNumbered(ACall, static_cast<int32_t>(function), function >= 14.0 ? 2 : ACall.ArgCount - 2);
}

void RegisterAggregateFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncSubtotal, DoSubtotal);
  ATable.Add(kFuncAggregate, DoAggregate);
}

}  // namespace xls
