#pragma once
// The logical and information worksheet functions: IF, AND, OR, NOT, TRUE,
// FALSE, IFERROR, NA, the IS functions, N, TYPE, ERROR.TYPE, CELL and INFO.
// Each reads its arguments from the value stack, last argument first, and
// leaves exactly one result (see XLSFunctionDispatch.h for the call).
// ISHYPERLINK has no implementation: the dispatch answers #N/A for it.

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// IF(logical_test, value_if_true [, value_if_false]): the chosen value as
// it was given (a reference stays a reference); FALSE without a third
// argument; the test's error when it has one.
void DoIf(TXLSFuncCall& ACall);
// AND and OR over values, references, areas and arrays. A value written
// into the formula counts as a Boolean (an empty one as FALSE, a text
// other than "TRUE" or "FALSE" is #VALUE!); the cells of a reference and
// the elements of an array that are empty or text are passed over; with
// nothing to count the result is #VALUE!.
void DoAnd(TXLSFuncCall& ACall);
void DoOr(TXLSFuncCall& ACall);
void DoNot(TXLSFuncCall& ACall);
void DoTrue(TXLSFuncCall& ACall);
void DoFalse(TXLSFuncCall& ACall);
void DoNa(TXLSFuncCall& ACall);
// IFERROR(value, value_if_error): value_if_error when value is an error
// (a plain one or a one-cell reference to one), else value; either as given.
// In an array formula an area or an array is answered cell by cell.
void DoIferror(TXLSFuncCall& ACall);
// The IS functions, one per id (the call's FuncId tells them apart). In an
// array formula those that look at a value's kind (all but ISBLANK and
// ISREF) answer an area or an array cell by cell.
void DoIsFunction(TXLSFuncCall& ACall);
// N(value): a number as itself, TRUE 1 and FALSE 0, an error as itself,
// anything else (a text, an area) 0.
void DoN(TXLSFuncCall& ACall);
// TYPE(value): 1 number (an empty cell too), 2 text, 4 Boolean, 16 error,
// 64 array.
void DoType(TXLSFuncCall& ACall);
// ERROR.TYPE(value): 1 .. 8 for #NULL! .. #GETTING_DATA, else #N/A.
void DoErrorType(TXLSFuncCall& ACall);
// CELL(info_type [, reference]): what the top-left cell of the reference
// (A1 of the formula's sheet without one) is, by info_type.
void DoCell(TXLSFuncCall& ACall);
// INFO(type_text).
void DoInfo(TXLSFuncCall& ACall);

}  // namespace xls
