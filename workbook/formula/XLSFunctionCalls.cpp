#include "workbook/formula/XLSFunctionCalls.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/formula/XLSFunctionDispatch.h"
#include "workbook/formula/XLSUserFuncData.h"
#include "workbook/model/BIFFTokens.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

using namespace evaluation;

namespace {

// The error a failed worksheet function leaves: #VALUE! for the engine's
// own exceptions (an argument of a kind it cannot read), #NUM! for what the
// numeric libraries and the allocator raise.
TXc12CellError FailureError(const std::exception& AError) {
  return dynamic_cast<const EXLSException*>(&AError) ? errValue : errNum;
}

std::u16string FailureText(const std::exception& AError) {
  if (const auto* e = dynamic_cast<const EXLSException*>(&AError)) return e->Message();
  return Utf8ToUtf16(AError.what());
}

}  // namespace

const TXc12FuncData& TXLSFunctionCalls::FuncRow(int32_t AFuncId) {
  const TXc12FuncData* row = (AFuncId >= 0 && AFuncId <= XLS_FUNC_MAXID) ? XLSExcelFuncNames().Items(AFuncId) : nullptr;
  if (!row) {
    FEval.FUnimplemented = true;
    throw EXLSException("Unknown function id \"" + std::to_string(AFuncId) + "\"");
  }
  return *row;
}

void TXLSFunctionCalls::CallFunction(TRun& ARun, int32_t AFuncId, int32_t AArgCount, bool AFixed) {
  // A call of kFuncUserDefined names its function by its first operand (an
  // add-in or a function newer than the 97 format).
  if (ARun.Is97 && !AFixed && AFuncId == kFuncUserDefined) {
    CallAddInFunction(ARun, AArgCount);
    return;
  }
  const TXc12FuncData& row = FuncRow(AFuncId);
  const int32_t count = AFixed ? row.Max : AArgCount;
  // IF answers with the argument its condition picks. Only an array formula
  // takes it element by element; elsewhere the condition is one value (an
  // array's first element) and the answer is taken whole, also inside an
  // argument that takes arrays (MMULT(IF(C1,A1:B1,A1:A2),A1:A2)).
  const bool ifByOneValue = AFuncId == kFuncIf && !FEval.FArrayFormula;
  const bool elementwise = row.Type_ != xeftArray && !ifByOneValue;
  // Where a 97 file gives IF reference or array class (it stands directly in
  // an argument that takes references or arrays,
  // SUM(IF(FREQUENCY(A:A,A:A)>0,1))), a condition that is an array is taken
  // element by element, the arguments it picks still whole; only IF of value
  // class (ABS(IF(...))) decides by one value.
  const bool ifLifts = ifByOneValue && FunctionTokenClass97(ARun) != xptg97ClassValue;
  if (ARun.ArrayMode && elementwise) {
    EvaluateElementwise(&row, std::u16string(), count, AFixed);
    return;
  }
  if (ARun.ArrayMode && ifLifts && ValueArgHasArray(row, count)) {
    EvaluateElementwise(&row, std::u16string(), count, AFixed, true);
    return;
  }
  if (!ARun.ArrayMode) {
    if (XLSExcelFuncNames().HasArrayArgs(AFuncId) || ArrayClassArgs(ARun, count)) ComputeArrayArgs(ARun, AFuncId, count);
    if ((elementwise || ifLifts) && ValueArgHasArray(row, count)) {
      EvaluateElementwise(&row, std::u16string(), count, AFixed, true);
      return;
    }
  }
  if (AFixed)
    DoFunctionFixed(AFuncId);
  else
    DoFunctionVar(AFuncId, AArgCount);
}

uint8_t TXLSFunctionCalls::FunctionTokenClass97(const TRun& ARun) {
  if (!ARun.Is97 || ARun.TokenPos < 0 || ARun.TokenPos >= ARun.End) return xptg97ClassValue;
  const uint8_t code = ARun.Ptgs[ARun.TokenPos];
  if (code < 0x20 || code >= 0x80) return xptg97ClassValue;
  const uint8_t base = NormalizePtgClass(code);
  return base == xptg97Func || base == xptg97FuncVar ? static_cast<uint8_t>(code & xptg97ClassArray) : xptg97ClassValue;
}

bool TXLSFunctionCalls::ArrayClassArgs(const TRun& ARun, int32_t AArgCount) const {
  const auto& operands = ARun.Operands;
  if (!ARun.Is97 || AArgCount <= 0 || static_cast<size_t>(AArgCount) > operands.size() ||
      FEval.FStack->Count() - ARun.Base != static_cast<int32_t>(operands.size()))
    return false;
  return std::any_of(operands.end() - AArgCount, operands.end(), [](const TRun::TOperand& AOp) { return AOp.ArrayRefs; });
}

bool TXLSFunctionCalls::ValueArgHasArray(const TXc12FuncData& ARow, int32_t AArgCount) const {
  if (!ARow.Args || ARow.Args->ArgCount == 255 || AArgCount > FEval.FStack->Count()) return false;
  const int32_t listed = std::min(AArgCount, ARow.Args->ArgCount);
  for (int32_t i = 0; i < listed; ++i)
    if (ARow.Args->Args[static_cast<size_t>(i)] == xefatValue && !XLSExcelFuncNames().SingleValueArg(ARow.Id, i) &&
        IsArrayResult(FEval.FStack->Peek(AArgCount - 1 - i)))
      return true;
  return false;
}

void TXLSFunctionCalls::ComputeArrayArgs(TRun& ARun, int32_t AFuncId, int32_t AArgCount) {
  TValueStack& s = *FEval.FStack;
  const auto& operands = ARun.Operands;
  const int32_t first = static_cast<int32_t>(operands.size()) - AArgCount;
  if (AArgCount <= 0 || first < 0 || s.Count() - ARun.Base != static_cast<int32_t>(operands.size())) return;
  std::vector<bool> again(static_cast<size_t>(AArgCount), false), takes(static_cast<size_t>(AArgCount), false);
  bool any = false;
  for (int32_t i = 0; i < AArgCount; ++i) {
    const TRun::TOperand& op = operands[static_cast<size_t>(first + i)];
    const TXLSFormulaValue& value = s.Peek(AArgCount - 1 - i);
    // A reference alone is the same in both modes.
    const bool plainReference = op.Tokens == 1 && (value.RefType == xfrtRef || value.RefType == xfrtArea ||
                                                   value.RefType == xfrtAreaList);
    // The argument takes arrays, or the file gives references in it array
    // class.
    takes[static_cast<size_t>(i)] = XLSExcelFuncNames().ArrayArg(AFuncId, i) || op.ArrayRefs;
    again[static_cast<size_t>(i)] = takes[static_cast<size_t>(i)] && op.Pos >= 0 && !plainReference;
    any = any || again[static_cast<size_t>(i)];
  }
  if (!any) return;
  std::vector<TXLSFormulaValue> args(static_cast<size_t>(AArgCount));
  for (int32_t i = AArgCount - 1; i >= 0; --i) args[static_cast<size_t>(i)] = s.Pop();
  // The argument's code runs again, element by element, as in an array
  // formula: operators on areas and arrays give arrays, the functions in it
  // are called per element and answer for areas with arrays.
  auto restore = OnScopeExit([&s, isArrayRes = s.IsArrayRes(), clip = s.ClipAreas()] {
    s.SetIsArrayRes(isArrayRes);
    s.SetClipAreas(clip);
  });
  s.SetIsArrayRes(true);
  s.SetClipAreas(true);
  for (int32_t i = 0; i < AArgCount; ++i) {
    if (!again[static_cast<size_t>(i)]) {
      // An area given alone is cut as the computed arrays are, so that
      // arguments of one size stay of one size: SUMPRODUCT((A:A>0)*1,B:B).
      const TXLSFormulaValue& arg = args[static_cast<size_t>(i)];
      s.Push(takes[static_cast<size_t>(i)] ? s.ClippedArea(arg) : arg);
      continue;
    }
    const TRun::TOperand& op = operands[static_cast<size_t>(first + i)];
    TRun part;
    part.Ptgs = ARun.Ptgs;
    part.Pos = op.Pos;
    part.End = i + 1 < AArgCount ? operands[static_cast<size_t>(first + i + 1)].Pos : ARun.TokenPos;
    part.ConstPos = op.ConstPos;
    part.ConstEnd = ARun.ConstEnd;
    part.ArrayMode = true;
    part.NameMode = ARun.NameMode;
    part.Is97 = ARun.Is97;
    const int32_t base = s.Count();
    if (part.Pos < part.End) FEval.Execute(part);
    if (s.Count() != base + 1) {
      // Code that does not make exactly one value by itself keeps the
      // value it gave.
      while (s.Count() > base) s.Pop();
      s.Push(args[static_cast<size_t>(i)]);
    }
  }
}

void TXLSFunctionCalls::CallAddInFunction(TRun& ARun, int32_t AArgCount) {
  TValueStack& s = *FEval.FStack;
  // The first operand is the name of the function; the rest are its
  // arguments.
  const int32_t nameSlot = s.Count() - AArgCount;
  const TRun::TFuncName* name = nullptr;
  for (auto it = ARun.FuncNames.rbegin(); it != ARun.FuncNames.rend() && AArgCount > 0; ++it) {
    if (it->Slot == nameSlot) {
      name = &*it;
      break;
    }
  }
  const TXc12FuncData* row = name && name->Id >= 0 ? XLSExcelFuncNames().Items(name->Id) : nullptr;
  const int32_t count = AArgCount - 1;
  if (name && !row) {
    // A function the function table does not know (an add-in's, or one
    // newer than this engine) is called by its name, as the same call
    // written in a package is.
    const std::u16string userName = name->Name;
    if (ARun.ArrayMode)
      EvaluateElementwise(nullptr, userName, count, false);
    else
      CallUserFunction(userName, count);
  } else if (!row || count < row->Min || count > row->Max) {
    s.SetResult(AArgCount);
    s.Push(row ? errValue : errName);
    return;
  } else {
    CallFunction(ARun, name->Id, count, row->Min == row->Max);
  }
  const TXLSFormulaValue result = s.Pop();
  s.Pop();  // the name
  s.Push(result);
}

bool TXLSFunctionCalls::CheckArgCount(const TXc12FuncData& ARow, int32_t AArgCount) {
  if (AArgCount >= ARow.Min && AArgCount <= ARow.Max) return true;
  const bool tooFew = AArgCount < ARow.Min;
  const std::u16string text =
      std::u16string(ARow.Name) + u"(" + Utf8ToUtf16(std::to_string(tooFew ? ARow.Min : ARow.Max)) + u")";
  if (TXLSErrorManager* errors = FEval.FManager.Errors()) errors->Error(text, tooFew ? kErrFmlTooFewArguments : kErrFmlTooManyArguments);
  // The error manager did not raise: the call still takes its arguments.
  FEval.FStack->SetResult(AArgCount);
  FEval.FStack->Push(errValue);
  return false;
}

void TXLSFunctionCalls::DoFunctionFixed(int32_t AFuncId) {
  const TXc12FuncData& row = FuncRow(AFuncId);
  RunFunction(row, row.Max, true);
}

void TXLSFunctionCalls::DoFunctionVar(int32_t AFuncId, int32_t AArgCount) {
  const TXc12FuncData& row = FuncRow(AFuncId);
  if (!CheckArgCount(row, AArgCount)) return;
  RunFunction(row, AArgCount, false);
}

void TXLSFunctionCalls::RunFunction(const TXc12FuncData& ARow, int32_t AArgCount, bool AFixed) {
  TValueStack& s = *FEval.FStack;
  if (AFixed && XLSExcelFuncNames().MarksVolatile(ARow.Id)) FEval.FVolatile = true;
  if (FEval.FDynamicReads && FirstArgumentIsPlaceOnly(ARow.Id, AArgCount) && s.Count() >= AArgCount)
    FEval.DropDynamicRead(s.Peek(AArgCount - 1));
  s.SetResult(AArgCount);
  const int32_t base = s.Count();  // the slot of the first argument, where the result lands
  const TXLSFuncImpl impl = XLSFuncTable().Find(ARow.Id, AFixed);
  try {
    if (impl) {
      TXLSFuncCall call{s, FEval, ARow.Id, AArgCount};
      impl(call);
    } else {
      FEval.FUnimplemented = true;
      s.Push(errNA);  // no implementation
    }
  } catch (const std::exception& e) {
    // One failing function gives an error value, not a failed calculation.
    while (s.Count() > base) s.Pop();
    while (s.Count() < base) s.Push(errValue);
    s.Push(FailureError(e));
    if (TXLSErrorManager* errors = FEval.FManager.Errors()) {
      std::u16string cell;
      if (CellInSheetLimits(FEval.FCol, FEval.FRow)) cell = u" in cell " + CellToA1Text(FEval.FCol, FEval.FRow);
      errors->Warning(u"Function " + std::u16string(ARow.Name) + u" failed" + cell + u": " + FailureText(e),
                      kWarnFunctionFailed);
    }
  }
  assert(s.Count() == base + 1 && "a worksheet function must leave exactly one value");
  if (s.Count() != base + 1) {
    const TXLSFormulaValue top = s.Count() > base ? s.Pop() : TXLSFormulaValue::Error(errValue);
    while (s.Count() > base) s.Pop();
    while (s.Count() < base) s.Push(errValue);
    s.Push(top);
  }
  // References made now: the cells they name are read only from here.
  if (FEval.FDynamicReads && (ARow.Id == kFuncOffset || ARow.Id == kFuncIndirect || ARow.Id == kFuncIndex))
    FEval.NoteDynamicRead(s.Peek(0), ARow.Id == kFuncIndex);
  const TXLSFormulaValue& top = s.Peek(0);
  if (top.ValType == xfvtFloat && (top.RefType == xfrtNone || top.RefType == xfrtRef) && !std::isfinite(top.vFloat))
    s.SetTopError(errNum);
}

void TXLSFunctionCalls::CallUserFunction(const std::u16string& AName, int32_t AArgCount) {
  TValueStack& s = *FEval.FStack;
  if (!FEval.FUserFuncEvent) {
    FEval.FUnimplemented = true;
    s.SetResult(AArgCount);
    s.Push(errNA);
    return;
  }
  TXLSUserFuncData data;
  data.TakeArgs(s, AArgCount);
  try {
    FEval.FUserFuncEvent(AName, data);
  } catch (const std::exception& e) {
    data.SetResultAsError(FailureError(e));
    if (TXLSErrorManager* errors = FEval.FManager.Errors())
      errors->Warning(u"Function " + AName + u" failed: " + FailureText(e), kWarnFunctionFailed);
  }
  s.Push(StorableValue(data.Result()));
}

void TXLSFunctionCalls::EvaluateElementwise(const TXc12FuncData* ARow, const std::u16string& AUserName,
                                            int32_t AArgCount, bool AFixed, bool AArraysOnly) {
  TValueStack& s = *FEval.FStack;
  if (ARow) {
    if (!AFixed && !CheckArgCount(*ARow, AArgCount)) return;
    if (ARow->Id == kFuncTranspose) {
      RunFunction(*ARow, AArgCount, AFixed);
      return;
    }
    if (!ARow->Args) {
      // Without argument classes the function is not called in an array
      // formula.
      FEval.FUnimplemented = true;
      s.SetResult(AArgCount);
      s.Push(errNA);
      return;
    }
  }
  if (AArgCount > s.Count()) throw EXLSException("Empty stack");
  std::vector<TXLSFormulaValue> args(static_cast<size_t>(AArgCount));
  for (int32_t i = AArgCount - 1; i >= 0; --i) args[static_cast<size_t>(i)] = s.Pop();
  std::vector<bool> byElement(static_cast<size_t>(AArgCount), false);
  // A reference argument that is an area gives each call the reference to
  // its cell (ROW(A1:A3) answers 1, 2 and 3).
  std::vector<bool> byCell(static_cast<size_t>(AArgCount), false);
  // The call is made once per element of its largest arguments, whatever
  // the area the formula fills: SUM(IF(A1:A5>0,B1:B5)) in one cell adds the
  // five results. Filling the area repeats or cuts the result afterwards.
  int64_t width = 0, height = 0;
  for (int32_t i = 0; i < AArgCount; ++i) {
    TXLSExcelFuncArgType kind = xefatRef;  // a function called by name takes every argument by element
    if (ARow) {
      const TXLSExcelFuncArgs& classes = *ARow->Args;
      if (classes.ArgCount == 255)
        kind = xefatArea;
      else if (i < classes.ArgCount)
        kind = classes.Args[static_cast<size_t>(i)];
      else if (AArraysOnly)
        kind = xefatArea;
      else
        throw EXLSException("To many arguments in function");
    }
    TXLSFormulaValue& arg = args[static_cast<size_t>(i)];
    // Outside array formulas only arrays given for values are taken apart.
    const bool takes = AArraysOnly ? kind == xefatValue && IsArrayResult(arg) &&
                                         !(ARow && XLSExcelFuncNames().SingleValueArg(ARow->Id, i))
                                   : (kind == xefatRef || kind == xefatValue) && TakesElements(arg);
    if (takes) {
      byElement[static_cast<size_t>(i)] = true;
      arg = s.ClippedArea(arg);
      byCell[static_cast<size_t>(i)] = kind == xefatRef && arg.RefType == xfrtArea && arg.Cells;
      int64_t w = 1, h = 1;
      if (arg.RefType == xfrtArea || arg.RefType == xfrtXArea) {
        w = int64_t{arg.Col2} - arg.Col1 + 1;
        h = int64_t{arg.Row2} - arg.Row1 + 1;
      } else if (const TXLSArrayItem* array = arg.Array()) {
        w = array->Width();
        h = array->Height();
      }
      width = std::max(width, w);
      height = std::max(height, h);
    }
  }
  std::vector<const TXLSArrayItem*> elements(static_cast<size_t>(AArgCount), nullptr);
  if (width * height > XLS_ARRAY_MAXITEMS) {
    // More calls than any array may hold (a whole sheet): only the part the
    // formula's area shows is computed.
    width = std::min<int64_t>(width, std::max(FEval.TargetWidth(), 2));
    height = std::min<int64_t>(height, std::max(FEval.TargetHeight(), 2));
  }
  for (int32_t i = 0; i < AArgCount; ++i)
    if (byElement[static_cast<size_t>(i)] && !byCell[static_cast<size_t>(i)])
      elements[static_cast<size_t>(i)] =
          FEval.ValueToArray(args[static_cast<size_t>(i)], static_cast<int32_t>(width), static_cast<int32_t>(height));
  auto call = [&] {
    if (ARow)
      RunFunction(*ARow, AArgCount, AFixed);
    else
      CallUserFunction(AUserName, AArgCount);
  };
  if (std::none_of(byElement.begin(), byElement.end(), [](bool e) { return e; })) {
    // Every argument is taken whole: one call gives what every cell would
    // get, and its result (an array, an area) spreads over the area.
    for (const TXLSFormulaValue& arg : args) s.Push(arg);
    call();
    return;
  }
  // The arguments of the call for the position (ACol, ARow).
  auto pushArgs = [&](int32_t ACol, int32_t ARow) {
    for (int32_t i = 0; i < AArgCount; ++i) {
      const TXLSFormulaValue& arg = args[static_cast<size_t>(i)];
      if (const TXLSArrayItem* e = elements[static_cast<size_t>(i)]) {
        e->GetHit(ACol, ARow) ? s.Push(e->GetAsFormulaValue(ACol, ARow)) : s.Push(errNA);
      } else if (byCell[static_cast<size_t>(i)]) {
        // A single row or column stands for every row or column.
        const int32_t col = arg.Col1 == arg.Col2 ? arg.Col1 : arg.Col1 + ACol;
        const int32_t row = arg.Row1 == arg.Row2 ? arg.Row1 : arg.Row1 + ARow;
        col <= arg.Col2 && row <= arg.Row2 ? s.Push(CellRefValue(arg.Cells, col, row)) : s.Push(errNA);
      } else {
        s.Push(arg);
      }
    }
  };
  if (width == 1 && height == 1) {
    // Arrays of one element are single values: the one call's result is
    // kept whole, so that OFFSET(A1,{1},0,2) stays an area.
    pushArgs(0, 0);
    call();
    return;
  }
  FEval.Step(width * height);  // the result's elements
  auto result = std::make_unique<TXLSArrayItem>(static_cast<int32_t>(width), static_cast<int32_t>(height));
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      FEval.Step();
      pushArgs(c, r);
      call();
      // A call that gives an array or an area gives this cell its element.
      const TXLSFormulaValue v = s.Pop();
      result->Add(c, r, StorableValue(ElementAt(v, c, r)));
    }
  }
  s.Push(std::move(result));
}

}  // namespace xls
