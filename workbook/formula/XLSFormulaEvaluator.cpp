// Running byte code: an evaluation's set-up and its result, the loop over
// the tokens, nested runs, and the operators and constants both forms of
// code share.

#include "workbook/formula/XLSFormulaEvaluator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "workbook/formula/XLSFormulaEvaluatorRun.h"
#include "workbook/formula/XLSFunctionCalls.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

using namespace evaluation;

TXLSFormulaEvaluator::TXLSFormulaEvaluator(TXc12Manager& AManager, TXLSFormulaContext* AContext)
    : FManager(AManager),
      FContext(AContext),
      FStack(std::make_unique<TValueStack>(AManager)),
      FNameCodes(AContext) {}

TXLSFormulaEvaluator::~TXLSFormulaEvaluator() = default;

// ---- Evaluation ------------------------------------------------------------------------------------

TXLSFormulaEvaluator::TRun TXLSFormulaEvaluator::MakeRun(const TXLSPtgs* APtgs, int32_t APtgsSize, bool AArrayMode,
                                                         bool ANameMode) const {
  TRun run;
  StartRun(run, APtgs, APtgsSize, AArrayMode, ANameMode);
  return run;
}

void TXLSFormulaEvaluator::StartRun(TRun& ARun, const TXLSPtgs* APtgs, int32_t APtgsSize, bool AArrayMode,
                                    bool ANameMode) const {
  ARun.Ptgs = APtgs;
  ARun.Pos = 0;
  ARun.End = APtgs ? std::max(APtgsSize, 0) : 0;
  ARun.ConstPos = 0;
  ARun.ConstEnd = 0;
  ARun.ArrayMode = AArrayMode;
  ARun.NameMode = ANameMode;
  ARun.Is97 = false;
  ARun.Base = 0;
  ARun.TokenPos = 0;
  if (ARun.End > 0 && APtgs[0] == xptgBIFF8) {
    ARun.Is97 = true;
    ARun.Pos = 1;
  } else if (ARun.End > 0 && APtgs[0] == xptgBIFF8ArrayConsts) {
    // The last m bytes hold the array constants; they are read by the
    // array tokens, never walked.
    ARun.Need(3);
    const int32_t constSize = LoadLE16(APtgs + 1);
    if (constSize > ARun.End - 3) RaiseTruncated(xptgBIFF8ArrayConsts);
    ARun.Is97 = true;
    ARun.Pos = 3;
    ARun.ConstEnd = ARun.End;
    ARun.End -= constSize;
    ARun.ConstPos = ARun.End;
  }
}

TXLSFormulaValue TXLSFormulaEvaluator::Evaluate(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                                const TXLSPtgs* APtgs, int32_t APtgsSize,
                                                const TXLSFormulaArea* ATargetArea) {
  // A handler of a function called by name that evaluates again would
  // clear the stack under the formula that called it.
  if (FRunning) throw EXLSException("A formula is evaluated while another one is");
  FRunning = true;
  auto running = OnScopeExit([this] { FRunning = false; });
  FVolatile = false;
  FUnimplemented = false;
  FIsExcel97 = false;
  FDepth = 0;
  FNamesRun = 0;
  FSteps = 0;
  if (ASheetIndex < 0 || ASheetIndex >= FManager.Worksheets().Count())
    throw EXLSException("Formula evaluated on sheet " + std::to_string(ASheetIndex) + " that does not exist");
  FSheetIndex = ASheetIndex;
  FCol = ACol;
  FRow = ARow;
  FTargetArea = ATargetArea;
  FStack->Clear(ATargetArea != nullptr, ASheetIndex, ACol, ARow);
  FArrayFormula = ATargetArea && APtgs && APtgsSize > 0 && APtgs[0] != xptgDataTable;
  if (!APtgs || APtgsSize <= 0) throw EXLSException("Illegal ptgs");
  if (ATargetArea) {
    const TXLSFormulaArea& t = *ATargetArea;
    if (t.Col1 > t.Col2 || t.Row1 > t.Row2 || !AreaInSheetLimits(t.Col1, t.Row1, t.Col2, t.Row2))
      return TXLSFormulaValue::Error(errRef);
    // An area no array could fill is refused before anything runs.
    if (int64_t{TargetWidth()} * TargetHeight() > XLS_ARRAY_MAXITEMS) return TXLSFormulaValue::Error(errNum);
  }

  if (!FTopRun) FTopRun = std::make_unique<TRun>();
  TRun& run = *FTopRun;
  StartRun(run, APtgs, APtgsSize, ATargetArea != nullptr, false);
  run.FuncNames.clear();
  FIsExcel97 = run.Is97;
  Execute(run);

  TXLSFormulaValue result;
  if (!ATargetArea) {
    FStack->PopResult(result);
    if (result.RefType == xfrtArray || result.RefType == xfrtArrayArg) {
      const TXLSArrayItem* array = result.Array();
      result = (array && array->Width() > 0 && array->Height() > 0) ? array->GetAsFormulaValue(0, 0)
                                                                       : TXLSFormulaValue::Error(errValue);
    }
  } else {
    // Whatever an array formula gives (an array, an area, one value) is
    // spread over its target area.
    // The result is read into an array first: filling the area must not
    // change what it reads.
    TXLSFormulaValue array;
    array.RefType = xfrtArray;
    array.vSource = ValueToArray(FStack->Pop(), TargetWidth(), TargetHeight());
    FillTargetArea(array, APtgs[0] == xptgDataTable);
    result = ElementAt(array, 0, 0);
  }
  if (result.RefType != xfrtNone && result.RefType != xfrtRef) return TXLSFormulaValue::Error(errValue);
  if (result.ValType == xfvtUnknown) {
    // An empty cell or value shows as 0.
    result.ValType = xfvtFloat;
    result.vFloat = 0.0;
  } else if (result.ValType == xfvtFloat && !std::isfinite(result.vFloat)) {
    return TXLSFormulaValue::Error(errNum);
  } else if (result.ValType == xfvtAreaList || result.ValType == xfvtTableSpecial) {
    return TXLSFormulaValue::Error(errValue);
  } else if (result.ValType == xfvtError && result.vErr == errUnknown) {
    result.vErr = errValue;
  }
  return result;
}

std::u16string TXLSFormulaEvaluator::EvaluateStr(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                                 const TXLSPtgs* APtgs, int32_t APtgsSize,
                                                 const TXLSFormulaArea* ATargetArea) {
  const TXLSFormulaValue value = Evaluate(ASheetIndex, ACol, ARow, APtgs, APtgsSize, ATargetArea);
  std::u16string text;
  FStack->ValueAsString(value, text);
  return text;
}

void TXLSFormulaEvaluator::Step(int64_t ACount) {
  FSteps += ACount;
  if (FSteps > XLS_EVAL_MAXSTEPS) throw EXLSException("Formula needs too many steps");
}

void TXLSFormulaEvaluator::Execute(TRun& ARun) {
  TValueStack& s = *FStack;
  ARun.Base = s.Count();
  ARun.Operands.clear();
  while (ARun.Pos < ARun.End) {
    Step();
    ARun.TokenPos = ARun.Pos;
    const int32_t constPos = ARun.ConstPos;
    const int32_t before = s.Count() - ARun.Base;
    if (ARun.Is97) {
      ExecuteToken97(ARun);
    } else {
      ExecuteToken(ARun);
      // Most tokens push one value on the values noted: that is noted here.
      if (s.Count() - ARun.Base == before + 1 && before == static_cast<int32_t>(ARun.Operands.size())) {
        ARun.Operands.push_back(TRun::TOperand{ARun.TokenPos, constPos, 1, false});
        continue;
      }
    }
    NoteOperands(ARun, before, constPos);
  }
}

namespace {

// A token of the 97 format that gives a reference of array class: a name,
// a cell or an area, 3-D ones included.
bool IsArrayReference97(uint8_t ACode) {
  if (ACode < 0x20 || ACode >= 0x80 || (ACode & 0x60) != xptg97ClassArray) return false;
  switch (NormalizePtgClass(ACode)) {
    case xptg97Name:
    case xptg97Ref:
    case xptg97Area:
    case xptg97RefN:
    case xptg97AreaN:
    case xptg97NameX:
    case xptg97Ref3d:
    case xptg97Area3d:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TXLSFormulaEvaluator::NoteOperands(TRun& ARun, int32_t ABefore, int32_t AConstPos) {
  auto& operands = ARun.Operands;
  const int32_t after = FStack->Count() - ARun.Base;
  if (after < 0 || ABefore != static_cast<int32_t>(operands.size())) {
    // Code that took values it did not push: nothing is known any more.
    operands.assign(static_cast<size_t>(std::max(after, 0)), TRun::TOperand{-1, 0, 0});
    return;
  }
  if (after > ABefore) {
    // A token that pushed its value.
    const bool arrayRef = ARun.Is97 && IsArrayReference97(ARun.Ptgs[ARun.TokenPos]);
    const TRun::TOperand operand{ARun.TokenPos, AConstPos, 1, arrayRef};
    if (after == ABefore + 1)
      operands.push_back(operand);
    else
      operands.resize(static_cast<size_t>(after), operand);
    return;
  }
  if (after == 0) {
    operands.clear();
    return;
  }
  // A token that took values and left one: that value's code starts with
  // the first value it took.
  int32_t tokens = 1;
  bool arrayRefs = false;
  for (int32_t i = after - 1; i < ABefore; ++i) {
    tokens += operands[static_cast<size_t>(i)].Tokens;
    arrayRefs = arrayRefs || operands[static_cast<size_t>(i)].ArrayRefs;
  }
  operands.resize(static_cast<size_t>(after));
  operands.back().Tokens = tokens;
  operands.back().ArrayRefs = arrayRefs;
}

void TXLSFormulaEvaluator::ExecuteNested(const TXLSPtgs* APtgs, int32_t APtgsSize, bool AArrayMode, bool ANameMode) {
  TValueStack& s = *FStack;
  // Names that refer to themselves, directly or through others.
  if (FDepth >= XLS_EVAL_MAXDEPTH || (ANameMode && ++FNamesRun > XLS_EVAL_MAXNAMES)) {
    s.Push(errRef);
    return;
  }
  TDepthGuard guard(*this);
  const int32_t base = s.Count();
  TRun run = MakeRun(APtgs, APtgsSize, AArrayMode, ANameMode);
  FIsExcel97 = run.Is97;
  Execute(run);
  if (s.Count() <= base) {
    // A name without a formula (a 97 file keeps it as the wrapper code
    // alone) has no value.
    if (!ANameMode) throw EXLSException("Empty stack");
    s.Push(errName);
    return;
  }
  if (s.Count() > base + 1) {
    // Code that leaves more than its value: the top is its value.
    const TXLSFormulaValue top = s.Pop();
    while (s.Count() > base) s.Pop();
    s.Push(top);
  }
}

bool TXLSFormulaEvaluator::DynamicArea(const TXLSFormulaValue& AValue, TXLS3dCellArea& AArea) const {
  if ((AValue.RefType != xfrtRef && AValue.RefType != xfrtArea) || !AValue.Cells) return false;
  const TXc12DataWorksheets& sheets = FManager.Worksheets();
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    if (&sheets.Items(i)->Cells() != AValue.Cells) continue;
    AArea = {i, AValue.Row1, AValue.Row2, AValue.Col1, AValue.Col2};
    return true;
  }
  return false;
}

void TXLSFormulaEvaluator::NoteDynamicRead(const TXLSFormulaValue& AValue, bool AOwnCellOnly) {
  TXLS3dCellArea area;
  if (!FDynamicReads || !DynamicArea(AValue, area)) return;
  if (AOwnCellOnly && !(area.SheetIndex == FSheetIndex && FCol >= area.Col1 && FCol <= area.Col2 &&
                        FRow >= area.Row1 && FRow <= area.Row2))
    return;
  FDynamicReads->push_back(area);
}

void TXLSFormulaEvaluator::DropDynamicRead(const TXLSFormulaValue& AValue) {
  TXLS3dCellArea area;
  if (FDynamicReads && !FDynamicReads->empty() && DynamicArea(AValue, area) && FDynamicReads->back() == area)
    FDynamicReads->pop_back();
}

void TXLSFormulaEvaluator::UnaryOperator(uint8_t ACode, bool AArrayMode) {
  TValueStack& s = *FStack;
  // A plain number keeps its sign in an array formula too: array constants
  // write a negative element as the number and a unary minus.
  if (AArrayMode && (s.Count() == 0 || s.Peek(0).RefType != xfrtNone))
    s.OpArrayUnary(ACode);
  else
    s.OpUnary(ACode);
}

bool TXLSFormulaEvaluator::ArrayOperands(const TRun& ARun, int32_t ACount) {
  TValueStack& s = *FStack;
  if (ARun.ArrayMode) return true;
  if (s.Count() < ACount) return false;  // the operator reports it
  bool array = false;
  for (int32_t i = 0; i < ACount; ++i) array = array || IsArrayResult(s.Peek(i));
  if (!array) return false;
  // An array (a constant or a function's result) is worked on element by
  // element in any formula; an area beside it still stands for its cell in
  // the formula's row or column.
  for (int32_t i = 0; i < ACount; ++i) {
    TXLSFormulaValue& v = s.Peek(i);
    if (v.RefType == xfrtArea && !s.AreaToRef(v)) v = TXLSFormulaValue::Error(errValue);
  }
  return true;
}

bool TXLSFormulaEvaluator::ExecuteShared(TRun& ARun, uint8_t ACode) {
  TValueStack& s = *FStack;
  const TXLSPtgs* t = ARun.Token();
  switch (ACode) {
    case xptgAdd:
    case xptgSub:
    case xptgMul:
    case xptgDiv:
    case xptgPower:
      ArrayOperands(ARun, 2) ? s.OpArrayFloat(ACode) : s.OpFloat(ACode);
      return true;
    case xptgConcat:
      ArrayOperands(ARun, 2) ? s.OpArrayConcat() : s.OpConcat();
      return true;
    case xptgLT:
    case xptgLE:
    case xptgEQ:
    case xptgGE:
    case xptgGT:
    case xptgNE:
      ArrayOperands(ARun, 2) ? s.OpArrayBoolean(ACode) : s.OpBoolean(ACode);
      return true;
    case xptgIsect:
    case xptgUnion:
    case xptgRange:
      s.OpArea(ACode);
      // A range may span cells neither of its ends names.
      if (ACode == xptgRange && FDynamicReads && s.Count() > 0) NoteDynamicRead(s.Peek(0));
      return true;
    case xptgUPlus:
    case xptgParen:
      return true;
    case xptgUMinus:
    case xptgPercent:
      UnaryOperator(ACode, ArrayOperands(ARun, 1));
      return true;
    case xptgErr:
      s.Push(ARun.Is97 ? Error97(t[1]) : OwnError(t[1]));
      return true;
    case xptgBool:
      s.Push(t[1] != 0);
      return true;
    case xptgNum:
      s.Push(FloatOrNum(LoadLEDouble(t + 1)));
      return true;
    default:
      return false;
  }
}

// ---- Services of the function dispatch ---------------------------------------------------------------

void TXLSFormulaEvaluator::DoFunctionFixed(int32_t AFuncId) { TXLSFunctionCalls(*this).DoFunctionFixed(AFuncId); }

void TXLSFormulaEvaluator::DoFunctionVar(int32_t AFuncId, int32_t AArgCount) {
  TXLSFunctionCalls(*this).DoFunctionVar(AFuncId, AArgCount);
}

void TXLSFormulaEvaluator::CallUserFunction(const std::u16string& AName, int32_t AArgCount) {
  TXLSFunctionCalls(*this).CallUserFunction(AName, AArgCount);
}

}  // namespace xls
