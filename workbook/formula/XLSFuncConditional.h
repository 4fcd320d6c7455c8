#pragma once
// The conditional aggregates: COUNTIF, COUNTIFS, SUMIF, SUMIFS, AVERAGEIF
// and AVERAGEIFS. Each reads its arguments from the value stack, last
// argument first, and leaves exactly one result (see XLSFunctionDispatch.h
// for the call).
//
// A criterion is a value ("apple", 10, TRUE, #N/A) or a text with an
// optional comparison in front (">=10", "<>a*", "=", ""); see
// ParseCriterion and MatchCriterion. A number, or a text that reads as a
// number or a date, finds the numbers equal to it and the texts that are its
// text. An empty cell of a range is found by "" and "=" (and by "<>x"), never
// by a number, "<>", an ordering or a wildcard; "" also finds the empty text,
// "=" does not. An operator alone compares with nothing: ">" finds the texts
// that are not empty, "<" nothing. A criterion taken from a cell or an area
// is the value there (the area's cell in the formula's row or column, else
// the error #VALUE!); an empty criterion cell is 0. An array of criteria (or,
// in an array formula, an area of several cells) gives an array of results,
// one per criterion.
//
// The ranges of the multi-criteria forms and the sum or average range of
// SUMIFS and AVERAGEIFS must have the same number of rows and columns
// (#VALUE! otherwise). The sum or average range of SUMIF and AVERAGEIF takes
// its top-left cell and the shape of the criteria range. An error in the
// value summed or averaged at a matching position is the result; errors
// elsewhere only match an error criterion. AVERAGEIF(S) averages the numbers
// at the matching positions (#DIV/0! without any).
//
// The walks read only the rows a sheet stores inside its used area; the
// empty cells elsewhere are counted at once, so that a whole column costs
// the rows that exist. A call that would read more than a few hundred
// million cells (criteria arrays over whole sheets) is #NUM!.

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

void DoCountif(TXLSFuncCall& ACall);
void DoCountIfs(TXLSFuncCall& ACall);
void DoSumif(TXLSFuncCall& ACall);
void DoSumifs(TXLSFuncCall& ACall);
void DoAverageIf(TXLSFuncCall& ACall);
void DoAverageIfs(TXLSFuncCall& ACall);

}  // namespace xls
