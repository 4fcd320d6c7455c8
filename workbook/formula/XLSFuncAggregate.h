#pragma once
// SUBTOTAL and AGGREGATE: one of the list functions, chosen by number, run
// on the remaining arguments as if called directly, with the argument walk
// set to leave out hidden rows, error values and the cells of other
// subtotals as the number and the options ask.

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// SUBTOTAL(function_num, ref1, ...): 1 AVERAGE, 2 COUNT, 3 COUNTA, 4 MAX,
// 5 MIN, 6 PRODUCT, 7 STDEV, 8 STDEVP, 9 SUM, 10 VAR, 11 VARP; 101 … 111
// the same without the cells of hidden rows. Cells whose formula calls
// SUBTOTAL or AGGREGATE, and the rows a sheet's filter hides, are always
// left out. Another number is #VALUE!; an empty one is 0.
void DoSubtotal(TXLSFuncCall& ACall);
// AGGREGATE(function_num, options, ref1, ...): functions 1 … 13 as
// SUBTOTAL's and MEDIAN, MODE.SNGL; 14 … 19 LARGE, SMALL, PERCENTILE.INC,
// QUARTILE.INC, PERCENTILE.EXC and QUARTILE.EXC on the last two arguments
// (array, k). Options 0 … 3 leave out the cells of other subtotals; 1, 3,
// 5 and 7 hidden rows (a filter's among them); 2, 3, 6 and 7 error values. A number or an option
// outside these, or functions 14 … 19 without k, are #VALUE!.
void DoAggregate(TXLSFuncCall& ACall);

}  // namespace xls
