#pragma once
// The worksheet functions that need the numbers of their arguments in
// order, or that place one number among others: MEDIAN, MODE (MODE.SNGL),
// MODE.MULT, LARGE, SMALL, RANK (RANK.EQ), PERCENTILE (PERCENTILE.INC),
// PERCENTILE.EXC, QUARTILE (QUARTILE.INC), QUARTILE.EXC, PERCENTRANK
// (PERCENTRANK.INC), PERCENTRANK.EXC, TRIMMEAN and FREQUENCY. The numbers
// are gathered by the plain rules of XLSValueCollection.h (an error met is
// the result) and sorted ascending once per call.

#include <cstdint>

#include "workbook/formula/XLSFunctionDispatch.h"
#include "workbook/formula/XLSValueCollection.h"

namespace xls {

// The value at the fraction APercent (0 … 1) of the sorted numbers ASorted,
// interpolated between neighbours: the inclusive percentile. ASorted holds
// at least one number.
double Percentile(const TDynDoubleArray& ASorted, double APercent);
// The exclusive percentile: APercent × (n + 1) must lie within 1 … n;
// false otherwise.
bool PercentileExc(const TDynDoubleArray& ASorted, double APercent, double& AResult);

// An empty list is #NUM!.
void DoMedian(TXLSFuncCall& ACall);
// The most frequent number, of equally frequent ones the first written; #N/A
// when none occurs twice (or there is no number). A value written into the
// formula or the cell of a single-cell reference must be a number
// (#VALUE! otherwise).
void DoMode(TXLSFuncCall& ACall);
// A column of n div 2 rows: the most frequent numbers in the order they
// first occur, the other rows #N/A; #N/A when none occurs twice.
void DoModeMult(TXLSFuncCall& ACall);
// LARGE(array, k), SMALL(array, k): k rounded up; below 1 or above the
// count of numbers #NUM!. An array of k gives an array of answers.
void DoLarge(TXLSFuncCall& ACall);
void DoSmall(TXLSFuncCall& ACall);
// RANK(number, ref, [order]): the numbers of ref greater (order 0 or
// missing) or smaller (order not 0) than number, plus one; tied numbers
// share the best rank. #N/A when number is not among them.
void DoRankEq(TXLSFuncCall& ACall);
// PERCENTILE(array, k), k within 0 … 1; QUARTILE(array, quart), quart
// truncated within 0 … 4; the exclusive forms need k × (n + 1) within
// 1 … n and quart within 1 … 3. Otherwise #NUM!, as for no numbers.
void DoPercentileInc(TXLSFuncCall& ACall);
void DoPercentileExc(TXLSFuncCall& ACall);
void DoQuartileInc(TXLSFuncCall& ACall);
void DoQuartileExc(TXLSFuncCall& ACall);
// PERCENTRANK(array, x, [significance]): the rank of x as a fraction,
// interpolated between neighbours and cut (not rounded) to significance
// digits (3 when missing, below 1 #NUM!); x outside the numbers #N/A.
void DoPercentrankInc(TXLSFuncCall& ACall);
void DoPercentrankExc(TXLSFuncCall& ACall);
// TRIMMEAN(array, percent): the mean without the lowest and highest
// numbers, percent × n of them rounded down to an even count; percent
// outside 0 … <1 #NUM!.
void DoTrimMean(TXLSFuncCall& ACall);
// FREQUENCY(data, bins): a column with one row per number of bins and one
// more: each data number counts in the row of the smallest bin at or above
// it, wherever that bin is written, or in the last row. An error in data is
// the result; one in bins #N/A.
void DoFrequency(TXLSFuncCall& ACall);

}  // namespace xls
