// The math and trigonometry worksheet functions.

#include "workbook/formula/XLSFuncMath.h"

#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSValueStack.h"

namespace xls {

namespace {

constexpr int32_t kFuncSum = 4;

// ---- Summing lists of numbers ------------------------------------------------------

// A running sum over the numbers of arguments; the first error met stops it.
struct TNumberSum {
  double Sum = 0.0;
  TXc12CellError Error = errUnknown;

  bool Done() const { return Error != errUnknown; }

  // One argument. A value written into the formula is converted as a
  // number; the elements of anything that holds several values (and the
  // cell of a reference) count only when they are numbers.
  void Add(TValueStack& AStack, const TXLSFormulaValue& AArg) {
    if (AArg.RefType == xfrtNone) {
      double number = 0.0;
      AStack.ValueAsFloat(AArg, number, Error);
      if (!Done()) Sum += number;
      return;
    }
    TValStackIterator& iter = AStack.Iterator();
    iter.BeginIterate(AArg, true);
    while (iter.NextFloat()) Sum += iter.Result().vFloat;
    // The walk halts on an error element and leaves it as the result.
    iter.HasError(Error);
    iter.Clear();
  }
};

// Every argument of the call, the last first, until an error.
void SumArguments(TXLSFuncCall& ACall, TNumberSum& ASum) {
  for (int32_t i = 0; i < ACall.ArgCount && !ASum.Done(); ++i) ASum.Add(ACall.Stack, ACall.Stack.PopRes());
}

}  // namespace

// ---- The functions -----------------------------------------------------------------

void DoSum(TXLSFuncCall& ACall) {
  TNumberSum sum;
  SumArguments(ACall, sum);
  if (sum.Done())
    ACall.Stack.Push(sum.Error);
  else
    ACall.Stack.Push(sum.Sum);
}

void RegisterMathFunctions(TXLSFuncTable& ATable) { ATable.Add(kFuncSum, DoSum); }

}  // namespace xls
