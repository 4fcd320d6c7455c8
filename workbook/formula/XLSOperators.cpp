// The operators of formulas on the value stack: arithmetic, concatenation,
// comparison, the reference operators and the unary operators, each with a
// scalar form and an element-by-element form for array formulas.
//
// No operator leaves a NaN or an infinity in a value: a result that is not
// finite is #NUM!, a zero divisor #DIV/0!.

#include <algorithm>
#include <cmath>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/CellAreas.h"

namespace xls {

namespace {

// Operator codes of the byte code.
constexpr uint8_t kOpAdd = 3;
constexpr uint8_t kOpSub = 4;
constexpr uint8_t kOpMul = 5;
constexpr uint8_t kOpDiv = 6;
constexpr uint8_t kOpPower = 7;
constexpr uint8_t kOpConcat = 8;
constexpr uint8_t kOpLT = 9;
constexpr uint8_t kOpLE = 10;
constexpr uint8_t kOpEQ = 11;
constexpr uint8_t kOpGE = 12;
constexpr uint8_t kOpGT = 13;
constexpr uint8_t kOpNE = 14;
constexpr uint8_t kOpIntersect = 15;
constexpr uint8_t kOpUnion = 16;
constexpr uint8_t kOpRange = 17;
constexpr uint8_t kOpMinus = 19;
constexpr uint8_t kOpPercent = 20;

// The arithmetic of two numbers; the error of a fault, else errUnknown.
TXc12CellError FloatOperation(uint8_t AOperator, double A, double B, double& AResult) {
  long double r;
  switch (AOperator) {
    // Sums and products are formed in extended precision and rounded once.
    case kOpAdd: r = static_cast<long double>(A) + B; break;
    case kOpSub: r = static_cast<long double>(A) - B; break;
    case kOpMul: r = static_cast<long double>(A) * B; break;
    case kOpDiv:
      if (B == 0.0) return errDiv0;
      r = A / B;
      break;
    case kOpPower:
      if (A == 0.0 && B < 0.0) return errDiv0;
      // A negative base has a real power only for whole exponents.
      if (A < 0.0 && B != std::trunc(B)) return errNum;
      r = std::pow(A, B);
      break;
    default: return errValue;
  }
  AResult = static_cast<double>(r);
  if (!std::isfinite(AResult)) return errNum;
  return errUnknown;
}

TXLSFormulaValue FloatResult(uint8_t AOperator, double A, double B) {
  double r = 0.0;
  const TXc12CellError error = FloatOperation(AOperator, A, B, r);
  return error != errUnknown ? TXLSFormulaValue::Error(error) : TXLSFormulaValue::Float(r);
}

bool CompareResult(uint8_t AOperator, int32_t ACompare) {
  switch (AOperator) {
    case kOpLT: return ACompare < 0;
    case kOpLE: return ACompare <= 0;
    case kOpEQ: return ACompare == 0;
    case kOpGE: return ACompare >= 0;
    case kOpGT: return ACompare > 0;
    case kOpNE: return ACompare != 0;
    default: return false;
  }
}

// Numbers sort before texts and texts before Booleans.
int32_t KindRank(TXLSFormulaValueType AKind) {
  switch (AKind) {
    case xfvtFloat: return 0;
    case xfvtString: return 1;
    default: return 2;
  }
}

// An empty value compared with another value is that kind's zero: 0, the
// empty text or FALSE.
void EmptyAs(TXLSFormulaValue& AEmpty, TXLSFormulaValueType AKind) {
  AEmpty = TXLSFormulaValue();
  AEmpty.ValType = AKind;
  if (AKind == xfvtFloat) AEmpty.vFloat = 0.0;
  if (AKind == xfvtBoolean) AEmpty.vBool = false;
}

// <0, 0, >0 for two scalars that are floats, texts, Booleans or empty.
int32_t CompareScalars(TXLSFormulaValue A, TXLSFormulaValue B) {
  if (A.ValType == xfvtUnknown && B.ValType == xfvtUnknown) return 0;
  if (A.ValType == xfvtUnknown) EmptyAs(A, B.ValType);
  if (B.ValType == xfvtUnknown) EmptyAs(B, A.ValType);
  const int32_t ra = KindRank(A.ValType), rb = KindRank(B.ValType);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (A.ValType) {
    case xfvtFloat: return CompareNumbers(A.vFloat, B.vFloat);
    case xfvtString: return UnicodeCompareText(A.vStr, B.vStr);
    default: return int32_t(A.vBool) - int32_t(B.vBool);
  }
}

bool IsOperandRefOrArea(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtRef || AValue.RefType == xfrtArea;
}

TXLSCellArea AreaOf(const TXLSFormulaValue& AValue) {
  return MakeCellArea(AValue.Col1, AValue.Row1, AValue.Col2, AValue.Row2);
}

// One cell of the store becomes a reference with its content, more an area.
TXLSFormulaValue AreaValue(TXLSCellMMU* ACells, const TXLSCellArea& AArea) {
  if (CellAreaIsSingleCell(AArea)) return CellRefValue(ACells, AArea.Col1, AArea.Row1);
  TXLSFormulaValue v;
  v.RefType = xfrtArea;
  v.Cells = ACells;
  v.Col1 = AArea.Col1;
  v.Row1 = AArea.Row1;
  v.Col2 = AArea.Col2;
  v.Row2 = AArea.Row2;
  return v;
}

void AppendArea(TCellAreas& AList, const TXLSFormulaValue& AValue) {
  AList.Add(AValue.Col1, AValue.Row1, AValue.Col2, AValue.Row2)->SetObj(AValue.Cells);
}

// Appends copies of the areas of ASource (bounds and cell store).
void AppendAreas(TCellAreas& AList, const TCellAreas& ASource) {
  const int32_t count = ASource.Count();  // the same list may be both
  for (int32_t i = 0; i < count; ++i) {
    const TCellArea* area = ASource.Items(i);
    AList.Add(area->Col1(), area->Row1(), area->Col2(), area->Row2())->SetObj(area->Obj());
  }
}

// A result of AWidth x AHeight whose element at each position both operands
// cover is AElement(column, row), a plain value; elsewhere #N/A.
template <class TElement>
std::unique_ptr<TXLSArrayItem> CombineArrays(const TXLSArrayItem& A, const TXLSArrayItem& B, int32_t AWidth,
                                             int32_t AHeight, TElement AElement) {
  auto result = std::make_unique<TXLSArrayItem>(AWidth, AHeight);
  for (int32_t c = 0; c < AWidth; ++c)
    for (int32_t r = 0; r < AHeight; ++r)
      if (A.GetHit(c, r) && B.GetHit(c, r))
        result->Add(c, r, AElement(c, r));
      else
        result->SetAsError(c, r, errNA);
  return result;
}

// The extent of an element-by-element result along one axis: an operand of
// extent 1 repeats along the other's, otherwise the shorter one decides.
int32_t BroadcastExtent(int32_t A, int32_t B) {
  if (A == 1) return B;
  if (B == 1) return A;
  return std::min(A, B);
}

}  // namespace

void TValueStack::CheckOperands(int32_t ACount) const {
  if (FTop < 0) throw EXLSException(u"Missing operand in expression in cell " + CellToA1Text(FCol, FRow));
  if (FTop + 1 < ACount) throw EXLSException("Empty stack");
}

// ---- Scalar forms --------------------------------------------------------------------------

void TValueStack::OpFloat(uint8_t AOperator) {
  CheckOperands(2);
  if (FIsArrayRes) {
    const auto isMany = [](const TXLSFormulaValue& v) {
      return v.RefType == xfrtArea || v.RefType == xfrtXArea || v.RefType == xfrtAreaList ||
             v.RefType == xfrtArray || v.RefType == xfrtArrayArg;
    };
    if (isMany(Peek(0)) || isMany(Peek(1))) {
      OpArrayFloat(AOperator);
      return;
    }
  }
  // Both operands are read where they stand; the right one's slot is
  // given up after.
  TXLSFormulaValue& left = Peek(1);
  double a = 0.0, b = 0.0;
  TXc12CellError errorA = errUnknown, errorB = errUnknown;
  ValueAsFloat(left, a, errorA);
  ValueAsFloat(Peek(0), b, errorB);
  --FTop;
  if (errorA != errUnknown) {
    left = TXLSFormulaValue::Error(errorA);
  } else if (errorB != errUnknown) {
    left = TXLSFormulaValue::Error(errorB);
  } else {
    double r = 0.0;
    const TXc12CellError error = FloatOperation(AOperator, a, b, r);
    if (error != errUnknown)
      left = TXLSFormulaValue::Error(error);
    else
      left.SetFloat(r);
  }
}

TXLSFormulaValue TValueStack::ConcatValues(const TXLSFormulaValue& ALeft, const TXLSFormulaValue& ARight) const {
  std::u16string a, b;
  const TXc12CellError errorA = ValueAsString(ALeft, a);
  const TXc12CellError errorB = ValueAsString(ARight, b);
  if (errorA != errUnknown) return TXLSFormulaValue::Error(errorA);
  if (errorB != errUnknown) return TXLSFormulaValue::Error(errorB);
  if (a.size() + b.size() > XLS_MAXTEXTLEN) return TXLSFormulaValue::Error(errValue);
  return TXLSFormulaValue::String(a + b);
}

void TValueStack::OpConcat() {
  CheckOperands(2);
  const TXLSFormulaValue right = Pop();
  TXLSFormulaValue& left = Peek(0);
  left = ConcatValues(left, right);
}

TXLSFormulaValue TValueStack::CompareValues(uint8_t AOperator, const TXLSFormulaValue& ALeft,
                                            const TXLSFormulaValue& ARight) const {
  TXLSFormulaValue a, b;
  TXc12CellError error = errUnknown;
  if (!ScalarOf(ALeft, a, error) || !ScalarOf(ARight, b, error)) return TXLSFormulaValue::Error(error);
  if (a.ValType == xfvtError) return TXLSFormulaValue::Error(a.vErr);
  if (b.ValType == xfvtError) return TXLSFormulaValue::Error(b.vErr);
  const auto comparable = [](TXLSFormulaValueType k) {
    return k == xfvtUnknown || k == xfvtFloat || k == xfvtString || k == xfvtBoolean;
  };
  if (!comparable(a.ValType) || !comparable(b.ValType)) return TXLSFormulaValue::Error(errValue);
  return TXLSFormulaValue::Boolean(CompareResult(AOperator, CompareScalars(std::move(a), std::move(b))));
}

void TValueStack::OpBoolean(uint8_t AOperator) {
  CheckOperands(2);
  const TXLSFormulaValue right = Pop();
  TXLSFormulaValue& left = Peek(0);
  left = CompareValues(AOperator, left, right);
}

void TValueStack::OpArea(uint8_t AOperator) {
  CheckOperands(2);
  const TXLSFormulaValue right = Pop();
  TXLSFormulaValue& left = Peek(0);
  if (AOperator == kOpUnion) {
    const bool leftList = left.RefType == xfrtAreaList && left.AreaList();
    const bool rightList = right.RefType == xfrtAreaList && right.AreaList();
    if (!leftList && !rightList) {
      if (!IsOperandRefOrArea(left) || !IsOperandRefOrArea(right)) {
        left = TXLSFormulaValue::Error(errValue);
        return;
      }
      auto list = std::make_unique<TCellAreas>();
      AppendArea(*list, left);
      AppendArea(*list, right);
      left = TXLSFormulaValue();
      left.vSource = AddGarbage(std::move(list));
    } else if (leftList && rightList) {
      AppendAreas(*left.AreaList(), *right.AreaList());
    } else if (leftList) {
      if (!IsOperandRefOrArea(right)) {
        left = TXLSFormulaValue::Error(errNull);
        return;
      }
      AppendArea(*left.AreaList(), right);
    } else {
      if (!IsOperandRefOrArea(left)) {
        left = TXLSFormulaValue::Error(errNull);
        return;
      }
      // A new list keeps the areas in the order of the formula.
      auto list = std::make_unique<TCellAreas>();
      AppendArea(*list, left);
      AppendAreas(*list, *right.AreaList());
      left = TXLSFormulaValue();
      left.vSource = AddGarbage(std::move(list));
    }
    left.RefType = xfrtAreaList;
    left.ValType = xfvtAreaList;
    return;
  }
  if (!IsOperandRefOrArea(left) || !IsOperandRefOrArea(right) || (AOperator != kOpIntersect && AOperator != kOpRange)) {
    left = TXLSFormulaValue::Error(errValue);
    return;
  }
  TXLSCellArea area;
  if (AOperator == kOpIntersect) {
    // Areas of two sheets share no cell.
    if (left.Cells != right.Cells || !IntersectCellAreas(AreaOf(left), AreaOf(right), area)) {
      left = TXLSFormulaValue::Error(errNull);
      return;
    }
  } else {
    if (left.Cells != right.Cells) {
      left = TXLSFormulaValue::Error(errValue);
      return;
    }
    CombineCellAreas(AreaOf(left), AreaOf(right), area);
  }
  left = AreaValue(left.Cells, area);
}

TXLSFormulaValue TValueStack::UnaryValue(uint8_t AOperator, const TXLSFormulaValue& AValue) const {
  double n = 0.0;
  TXc12CellError error = errUnknown;
  ValueAsFloat(AValue, n, error);
  if (error != errUnknown) return TXLSFormulaValue::Error(error);
  switch (AOperator) {
    case kOpMinus: n = n == 0.0 ? 0.0 : -n; break;
    case kOpPercent: n /= 100.0; break;
    default: return TXLSFormulaValue::Error(errValue);
  }
  return std::isfinite(n) ? TXLSFormulaValue::Float(n) : TXLSFormulaValue::Error(errNum);
}

void TValueStack::OpUnary(uint8_t AOperator) {
  CheckOperands(1);
  TXLSFormulaValue& v = Peek(0);
  v = UnaryValue(AOperator, v);
}

// ---- Element-by-element forms -------------------------------------------------------------

void TValueStack::OpArrayFloat(uint8_t AOperator) {
  CheckOperands(2);
  std::unique_ptr<TXLSArrayItem> a, b;
  PopArrays(a, b, true);
  const int32_t width = BroadcastExtent(a->Width(), b->Width());
  const int32_t height = BroadcastExtent(a->Height(), b->Height());
  Push(CombineArrays(*a, *b, width, height, [&](int32_t c, int32_t r) {
    const TXLSVarValue& x = a->Items(c, r);
    const TXLSVarValue& y = b->Items(c, r);
    if (x.ValType == xfvtFloat && y.ValType == xfvtFloat) return FloatResult(AOperator, x.vFloat, y.vFloat);
    if (x.ValType == xfvtError) return TXLSFormulaValue::Error(x.vErr);
    return TXLSFormulaValue::Error(y.ValType == xfvtError ? y.vErr : errValue);
  }));
}

// Concatenation and comparison share the walk over the larger size.
void TValueStack::OpArrayConcat() { OpArrayBoolean(kOpConcat); }

void TValueStack::OpArrayBoolean(uint8_t AOperator) {
  CheckOperands(2);
  std::unique_ptr<TXLSArrayItem> a, b;
  PopArrays(a, b, false);
  const int32_t width = std::max(a->Width(), b->Width());
  const int32_t height = std::max(a->Height(), b->Height());
  Push(CombineArrays(*a, *b, width, height, [&](int32_t c, int32_t r) {
    const TXLSFormulaValue x = a->GetAsFormulaValue(c, r), y = b->GetAsFormulaValue(c, r);
    return AOperator == kOpConcat ? ConcatValues(x, y) : CompareValues(AOperator, x, y);
  }));
}

void TValueStack::OpArrayUnary(uint8_t AOperator) {
  CheckOperands(1);
  std::unique_ptr<TXLSArrayItem> a = PopArray(true);
  a->SetVectorMode(false);
  for (int32_t c = 0; c < a->Width(); ++c)
    for (int32_t r = 0; r < a->Height(); ++r)
      if (a->Items(c, r).ValType != xfvtError) a->Add(c, r, UnaryValue(AOperator, a->GetAsFormulaValue(c, r)));
  Push(std::move(a));
}

}  // namespace xls
