#pragma once
// The matrix worksheet functions MDETERM, MINVERSE, MMULT and TRANSPOSE.
// Each reads its arguments from the value stack, last argument first, and
// leaves exactly one result (see XLSFunctionDispatch.h for the call).
//
// A matrix argument is a reference, an area or an array (a single number
// is a 1 x 1 matrix); every element must be a number: an empty cell, a
// text, a Boolean or an error in it makes the result #VALUE!, and so does
// an area list. Matrices whose computation would take more than some
// billion multiplications, or whose result would exceed the largest array,
// are refused as #NUM! rather than computed.

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// MDETERM(array): the determinant (elimination with partial pivoting); a
// matrix that is not square is #VALUE!.
void DoMDeterm(TXLSFuncCall& ACall);
// MINVERSE(array): the inverse as an array of the same size; not square is
// #VALUE!, singular #NUM!.
void DoMInverse(TXLSFuncCall& ACall);
// MMULT(array1, array2): the product, with array1's rows and array2's
// columns; array1's column count must equal array2's row count (#VALUE!).
void DoMMult(TXLSFuncCall& ACall);
// TRANSPOSE(array): rows become columns; the elements keep their kind and
// empty cells stay empty. An area list is #VALUE!.
void DoTranspose(TXLSFuncCall& ACall);

}  // namespace xls
