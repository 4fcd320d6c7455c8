#pragma once
// The descriptive statistical worksheet functions: counting, averages,
// bounds, spread and shape of the numbers of the arguments, and the two
// scalar functions STANDARDIZE and PERMUT. Each reads its arguments from
// the value stack, last argument first, and leaves exactly one result (see
// XLSFunctionDispatch.h); the numbers are gathered by the rules of
// XLSValueCollection.h (the A forms by its A rules). The first error met,
// in the order the arguments are written, is the result, except for the
// counting functions, which never answer an error of their arguments.
//
// What a list without numbers gives differs by function: AVERAGE, AVERAGEA,
// STDEV, STDEVA, STDEVP, STDEVPA, STDEV.S, STDEV.P, VAR, VARA, VARP, VARPA,
// VAR.S, VAR.P, KURT and SKEW #DIV/0!; AVEDEV, DEVSQ, GEOMEAN and HARMEAN
// #NUM!; MIN, MINA, MAX and MAXA 0.

#include <cstdint>

#include "workbook/formula/XLSFunctionDispatch.h"
#include "workbook/formula/XLSValueCollection.h"

namespace xls {

// COUNT: the values that are numbers. Written into the formula a number, a
// Boolean or a text that reads as a number counts; in a reference, an area
// or an array only the numbers do. Errors are not counted and not answered.
void DoCount(TXLSFuncCall& ACall);
// COUNTA: every value that is not empty (errors and empty texts count).
void DoCounta(TXLSFuncCall& ACall);
// COUNTBLANK: the missing and blank cells of the range and the cells
// holding an empty text; the cells that exist are examined, the others are
// counted from the size of the range.
void DoCountblank(TXLSFuncCall& ACall);

void DoAverage(TXLSFuncCall& ACall);
void DoAveragea(TXLSFuncCall& ACall);
void DoMin(TXLSFuncCall& ACall);
void DoMina(TXLSFuncCall& ACall);
void DoMax(TXLSFuncCall& ACall);
void DoMaxa(TXLSFuncCall& ACall);

// Sample (n - 1) and population (n) forms. A sample form with fewer than
// two numbers is #DIV/0!; a population form of one number is 0.
void DoStDev(TXLSFuncCall& ACall);   // STDEV, STDEV.S
void DoStdeva(TXLSFuncCall& ACall);
void DoStdevp(TXLSFuncCall& ACall);  // STDEVP, STDEV.P
void DoStdevpa(TXLSFuncCall& ACall);
void DoVar(TXLSFuncCall& ACall);  // VAR, VAR.S
void DoVara(TXLSFuncCall& ACall);
void DoVarp(TXLSFuncCall& ACall);  // VARP, VAR.P
void DoVarpa(TXLSFuncCall& ACall);

void DoAveDev(TXLSFuncCall& ACall);
void DoDevSq(TXLSFuncCall& ACall);
// KURT needs four numbers and SKEW three, and a spread that is not 0;
// otherwise #DIV/0!.
void DoKurt(TXLSFuncCall& ACall);
void DoSkew(TXLSFuncCall& ACall);
// A number at or below 0 is #NUM!.
void DoGeomean(TXLSFuncCall& ACall);
void DoHarmean(TXLSFuncCall& ACall);

// STANDARDIZE(x, mean, standard_dev): a standard_dev at or below 0 is #NUM!.
void DoStandardize(TXLSFuncCall& ACall);
// PERMUT(number, number_chosen), both truncated: number! / (number -
// number_chosen)!; a negative argument or number < number_chosen is #NUM!,
// as is a result beyond the largest number.
void DoPermut(TXLSFuncCall& ACall);

}  // namespace xls
