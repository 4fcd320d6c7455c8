#pragma once
// The math and trigonometry worksheet functions. Each reads its arguments
// from the value stack, last argument first, and leaves exactly one result
// (see XLSFunctionDispatch.h for the call). RegisterMathFunctions registers
// them all; SUM and PRODUCT are public for SUBTOTAL and AGGREGATE.
//
// The rules they share:
// - A number argument reads as the value stack's conversion does (a text
//   that is a number, a Boolean, an empty value as 0, an area through its
//   cell in the formula's row or column); a result that is not finite (the
//   square root of a negative number, the logarithm of 0, an overflow) is
//   #NUM!.
// - Rounding (ROUND, ROUNDUP, ROUNDDOWN, TRUNC) works on the number as it
//   shows with 15 significant digits, so that ties round away from zero on
//   the decimal number typed (ROUND(2.675, 2) is 2.68), and a digit count,
//   truncated, may be any size. INT, CEILING, FLOOR and their .PRECISE
//   forms, EVEN, ODD, QUOTIENT and MOD take their quotients as shown the
//   same way, so that CEILING(1.5, 0.1) is 1.5.
// - INT rounds down; MOD takes the sign of the divisor; CEILING and FLOOR
//   round to the next multiple up or down; ODD and EVEN away from zero.
// - PRODUCT and SUMSQ follow SUM's rules; SUMPRODUCT and the paired sums
//   (SUMX2MY2, SUMX2PY2, SUMXMY2) take their arguments element by element
//   in reading order, and read only the part of an area its sheet holds.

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
