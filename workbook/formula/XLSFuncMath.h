#pragma once
// The math and trigonometry worksheet functions. Each reads its arguments
// from the value stack, last argument first, and leaves exactly one result
// (see XLSFunctionDispatch.h for the call). The family grows here: one Do
// function per worksheet function (or per group sharing one rule), and one
// line for it in RegisterMathFunctions.

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// SUM(number1, ...): the sum of the numbers, 0 without any. A value written
// into the formula (or computed in it) counts when it reads as a number: a
// Boolean as 1 or 0, a text that reads as a number as that number, an
// empty argument as 0; a text that does not is #VALUE!. In a reference, an
// area, an area list or an array only the numbers count: Booleans, texts
// and empty cells are passed over. The first error met, the last argument
// first, is the result. The sum attribute of the binary format calls it
// with the one value before it.
void DoSum(TXLSFuncCall& ACall);

// PRODUCT(number1, ...): the product of the numbers under SUM's rules; 0
// when there is no number at all.
void DoProduct(TXLSFuncCall& ACall);

}  // namespace xls
