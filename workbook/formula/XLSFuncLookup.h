#pragma once
// The lookup and reference worksheet functions: ROW, COLUMN, ROWS, COLUMNS,
// AREAS, CHOOSE, HYPERLINK, ADDRESS, OFFSET, INDEX, MATCH, LOOKUP, VLOOKUP
// and HLOOKUP (INDIRECT is the evaluator's own routine). Each reads its
// arguments from the value stack, last argument first, and leaves exactly
// one result (see XLSFunctionDispatch.h for the call): a value, or a
// reference or area in the cell store of the sheet it points into.
//
// Searches: an exact search (MATCH type 0, VLOOKUP/HLOOKUP with FALSE) walks
// the cells in order and stops at the first match; a text lookup value is a
// mask ("*", "?", "~" escapes, case ignored). An approximate search
// (sorted data; LOOKUP, MATCH 1 and -1, VLOOKUP/HLOOKUP with TRUE) halves
// the range for the last element not above (MATCH -1: not below) the lookup
// value, among the elements of the lookup value's kind, and stops early at
// an equal one; elements of another kind are stepped over. Only the part of
// a range inside its sheet's used area is read, so a whole column costs
// what its cells cost.

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// ROW([reference]), COLUMN([reference]): the first row or column of the
// reference counted from 1, of the formula's cell without one; in an array
// formula an area of several rows (columns), or without a reference the
// cells the formula fills, give each of theirs. An array is #VALUE!, any
// other value that is no reference #REF!.
void DoRowColumn(TXLSFuncCall& ACall);
// ROWS(array), COLUMNS(array): the height or width of a reference, an area
// or an array; #REF! for anything else.
void DoRowsColumns(TXLSFuncCall& ACall);
// AREAS(reference): 1 for a reference or area, the count of a list of
// areas; #VALUE! otherwise.
void DoAreas(TXLSFuncCall& ACall);
// CHOOSE(index, value1, ...): the value the index (truncated) selects, as
// it was given (a reference stays a reference); #VALUE! out of range.
void DoChoose(TXLSFuncCall& ACall);
// HYPERLINK(link_location [, friendly_name]): the friendly name, or the
// link location without one. No hyperlink is created.
void DoHyperlink(TXLSFuncCall& ACall);
// ADDRESS(row, column [, abs_num [, a1 [, sheet_text]]]): the text of the
// cell in A1 (or R1C1) notation, with "$" by abs_num (1 both, 2 row, 3
// column, 4 none) and the sheet name quoted where it must be.
void DoAddress(TXLSFuncCall& ACall);
// OFFSET(reference, rows, cols [, height [, width]]): the area moved by
// rows and cols, of the given size (the reference's own by default); a
// negative height or width extends it up or left from the moved corner; 0
// or an area leaving the sheet is #REF!.
void DoOffset(TXLSFuncCall& ACall);
// INDEX(array, row_num [, column_num [, area_num]]): the cell, row or column
// (0 stands for all) of an area, a list of areas or an array; without a
// column number a one-row range takes the number as its column, and a
// two-dimensional one is #REF!. #REF! past the bounds, #VALUE! for a
// negative index; an empty cell as an index counts as 0.
void DoIndex(TXLSFuncCall& ACall);
// MATCH(lookup_value, lookup_array [, match_type]): the position in a row
// or column; #N/A when nothing matches or the array is two-dimensional. A
// lookup text holding "*" or "?" is matched as a mask for every match type
// (on unsorted data too).
void DoMatch(TXLSFuncCall& ACall);
// LOOKUP(lookup_value, lookup_vector [, result_vector]): approximate
// search; a two-dimensional area or array searches its first row (when
// wider than high) or first column and answers from its last one. A single
// value is a vector of one element; a two-dimensional result vector is
// #VALUE!.
void DoLookup(TXLSFuncCall& ACall);
// VLOOKUP / HLOOKUP(lookup_value, table, index [, range_lookup]): search the
// first column (row) and answer from the index-th one.
void DoVLookup(TXLSFuncCall& ACall);
void DoHLookup(TXLSFuncCall& ACall);

}  // namespace xls
