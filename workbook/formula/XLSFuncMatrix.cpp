// The matrix worksheet functions.

#include "workbook/formula/XLSFuncMatrix.h"

#include <memory>

#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSMatrix.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// The most multiplications one matrix function may take: a few seconds at
// most. A larger matrix is refused as #NUM!.
constexpr double kMaxMatrixWork = 1e9;

// The size of a matrix argument; false for a value that is none.
bool MatrixSize(const TXLSFormulaValue& AValue, int64_t& ACols, int64_t& ARows) {
  switch (AValue.RefType) {
    case xfrtNone:
    case xfrtRef: ACols = ARows = 1; return true;
    case xfrtArea:
      ACols = int64_t{AValue.Col2} - AValue.Col1 + 1;
      ARows = int64_t{AValue.Row2} - AValue.Row1 + 1;
      return true;
    case xfrtArray:
    case xfrtArrayArg:
      if (!AValue.Array()) return false;
      ACols = AValue.Array()->Width();
      ARows = AValue.Array()->Height();
      return true;
    default: return false;
  }
}

// The matrix of a value whose every element is a number. Null, with the
// error pushed, otherwise; AWork the multiplications the caller will make
// as a function of the size, to refuse a matrix too large to compute.
template <class TWork>
std::unique_ptr<TXLSMatrix> PopMatrix(TValueStack& AStack, TWork AWork) {
  const TXLSFormulaValue value = AStack.PopRes();
  int64_t cols = 0, rows = 0;
  if (!MatrixSize(value, cols, rows)) {
    AStack.Push(errValue);
    return nullptr;
  }
  if (!TXLSArrayItem::SizeAllowed(cols, rows) || AWork(cols, rows) > kMaxMatrixWork) {
    AStack.Push(errNum);
    return nullptr;
  }
  auto matrix = std::make_unique<TXLSMatrix>(static_cast<int32_t>(cols), static_cast<int32_t>(rows));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      TXLSFormulaValue item;
      if (value.RefType == xfrtArea)
        ReadCellValue(value.Cells, value.Col1 + c, value.Row1 + r, item);
      else if (value.RefType == xfrtArray || value.RefType == xfrtArrayArg)
        item = value.Array()->GetAsFormulaValue(c, r);
      else
        item = value;
      if (item.ValType != xfvtFloat) {
        AStack.Push(errValue);
        return nullptr;
      }
      matrix->SetItems(c, r, item.vFloat);
    }
  return matrix;
}

// Elimination of a square matrix: n³ multiplications (any other shape is
// refused later, as #VALUE!, at no cost).
double SquareWork(int64_t ACols, int64_t ARows) {
  return ACols == ARows ? static_cast<double>(ACols) * ACols * ACols : 0.0;
}

}  // namespace

void DoMDeterm(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const std::unique_ptr<TXLSMatrix> matrix = PopMatrix(stack, SquareWork);
  if (!matrix) return;
  double det = 0.0;
  if (matrix->Cols() != matrix->Rows())
    stack.Push(errValue);
  else if (!matrix->Determ(det))
    stack.Push(errNum);
  else
    stack.Push(det);
}

void DoMInverse(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const std::unique_ptr<TXLSMatrix> matrix = PopMatrix(stack, SquareWork);
  if (!matrix) return;
  if (matrix->Cols() != matrix->Rows()) {
    stack.Push(errValue);
    return;
  }
  const std::unique_ptr<TXLSMatrix> inverse = matrix->Inverse();
  if (inverse)
    stack.Push(*inverse);
  else
    stack.Push(errNum);
}

void DoMMult(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  // array2 first; its column count sizes array1's work below.
  int64_t cols2 = 0;
  const std::unique_ptr<TXLSMatrix> right = PopMatrix(stack, [&cols2](int64_t ACols, int64_t) {
    cols2 = ACols;
    return 0.0;
  });
  if (!right) return;
  const std::unique_ptr<TXLSMatrix> left = PopMatrix(stack, [cols2](int64_t ACols, int64_t ARows) {
    return static_cast<double>(ARows) * ACols * cols2;
  });
  if (!left) return;
  if (left->Cols() != right->Rows()) {
    stack.Push(errValue);
    return;
  }
  if (!TXLSArrayItem::SizeAllowed(right->Cols(), left->Rows())) {
    stack.Push(errNum);
    return;
  }
  const std::unique_ptr<TXLSMatrix> product = right->Mult(*left);
  stack.Push(*product);
}

void DoTranspose(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue value = stack.PopRes();
  int64_t cols = 0, rows = 0;
  if (!MatrixSize(value, cols, rows)) {
    stack.Push(errValue);
    return;
  }
  if (!TXLSArrayItem::SizeAllowed(cols, rows)) {
    stack.Push(errNum);
    return;
  }
  const std::unique_ptr<TXLSArrayItem> source = stack.ValueToArray(value, false);
  auto result = std::make_unique<TXLSArrayItem>(static_cast<int32_t>(rows), static_cast<int32_t>(cols));
  for (int32_t c = 0; c < cols; ++c)
    for (int32_t r = 0; r < rows; ++r) {
      const TXLSVarValue& item = source->Items(c, r);
      if (item.ValType != xfvtUnknown) result->Items(r, c) = item;
    }
  stack.Push(std::move(result));
}

void RegisterMatrixFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncMDeterm, DoMDeterm);
  ATable.Add(kFuncMInverse, DoMInverse);
  ATable.Add(kFuncMMult, DoMMult);
  ATable.Add(kFuncTranspose, DoTranspose);
}

}  // namespace xls
