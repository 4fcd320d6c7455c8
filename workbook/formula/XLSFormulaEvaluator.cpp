#include "workbook/formula/XLSFormulaEvaluator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "workbook/formula/XLSCalcChain.h"
#include "workbook/formula/XLSFormulaContext.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSTokenizer.h"
#include "workbook/formula/XLSFuncIds.h"
#include "workbook/formula/XLSFunctionDispatch.h"
#include "workbook/formula/XLSUserFuncData.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12DataXLinks.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

// A call of function 255 names its function by its first operand (an add-in
// or a function newer than the 97 format).
constexpr int32_t kFunc97AddIn = 255;

[[noreturn]] void RaiseCode(const char* AFormat, uint8_t ACode) {
  char text[48];
  std::snprintf(text, sizeof(text), AFormat, ACode);
  throw EXLSException(text);
}

[[noreturn]] void RaiseInvalid(uint8_t ACode) {
  if (ACode == 0) throw EXLSException("Illegal ptgs");
  RaiseCode("Invalid ptgs: %.2X", ACode);
}

[[noreturn]] void RaiseTruncated(uint8_t ACode) { RaiseCode("Truncated ptgs: %.2X", ACode); }

// The error byte of own byte code (the ordinal); anything else reads as
// #VALUE!, since no cell can hold it.
TXc12CellError OwnError(uint8_t AByte) {
  return (AByte >= errNull && AByte <= errGettingData) ? static_cast<TXc12CellError>(AByte) : errValue;
}

// An error code of the 97 format; one that names no error reads as
// #VALUE!.
TXc12CellError Error97(uint8_t ACode) {
  const TXc12CellError error = ErrorCode97ToCellError(ACode);
  return error == errUnknown ? errValue : error;
}

// ACount characters of code: UTF-16 code units, or 8-bit characters of the
// 97 format when not AWide.
std::u16string CodeText(const TXLSPtgs* AData, int32_t ACount, bool AWide) {
  std::u16string text(static_cast<size_t>(ACount), u'\0');
  for (int32_t i = 0; i < ACount; ++i)
    text[static_cast<size_t>(i)] = AWide ? static_cast<char16_t>(PtgsGetU16(AData + 2 * i)) : AData[i];
  return text;
}

TXLSFormulaValue FloatOrNum(double AValue) {
  return std::isfinite(AValue) ? TXLSFormulaValue::Float(AValue) : TXLSFormulaValue::Error(errNum);
}

bool IsArrayResult(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtArray || AValue.RefType == xfrtArrayArg;
}

bool TakesElements(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtArea || AValue.RefType == xfrtXArea || AValue.RefType == xfrtArray ||
         AValue.RefType == xfrtArrayArg;
}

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

// The dispatch sets the volatile flag for these fixed-count functions.
bool IsVolatileFunction(int32_t AFuncId) {
  switch (AFuncId) {
    case 63:   // RAND
    case 65:   // DATE
    case 66:   // TIME
    case 67:   // DAY
    case 68:   // MONTH
    case 69:   // YEAR
    case 71:   // HOUR
    case 72:   // MINUTE
    case 73:   // SECOND
    case 74:   // NOW
    case 221:  // TODAY
      return true;
    default:
      return false;
  }
}

// The name of a worksheet function given by a name token ahead of a call
// of function 255 ("_xlfn." names functions newer than the 97 format);
// -1 when the text names no function.
int32_t FunctionOfName(std::u16string_view AName) {
  if (AName.size() > XLS_XLFN_PREFIX.size() && Xc12SameText(AName.substr(0, XLS_XLFN_PREFIX.size()), XLS_XLFN_PREFIX))
    AName.remove_prefix(XLS_XLFN_PREFIX.size());
  return AName.empty() ? -1 : XLSExcelFuncNames().FindId(AName);
}

}  // namespace

// One run of byte code: the cursor over its tokens, the cursor over the
// 97 format's array-constant data, and how the tokens are read.
struct TXLSFormulaEvaluator::TRun {
  const TXLSPtgs* Ptgs = nullptr;
  int32_t Pos = 0;
  int32_t End = 0;
  int32_t ConstPos = 0;
  int32_t ConstEnd = 0;
  bool ArrayMode = false;
  bool NameMode = false;
  bool Is97 = false;
  // The stack height when the run began, and where the token being run
  // starts.
  int32_t Base = 0;
  int32_t TokenPos = 0;
  // For each value the run left on the stack (above Base): where the code
  // that made it starts, the array-constant cursor there, and how many
  // tokens made it. A function finds the code of each argument here.
  struct TOperand {
    int32_t Pos;
    int32_t ConstPos;
    int32_t Tokens;
  };
  std::vector<TOperand> Operands;
  // Stack slots that hold a name naming a worksheet function, for a call
  // of function 255 that follows: slot and function id.
  std::vector<std::pair<int32_t, int32_t>> FuncNames;

  const TXLSPtgs* Token() const { return Ptgs + Pos; }
  // The current token has ABytes bytes; raises when they are not there.
  void Need(int32_t ABytes) const {
    if (End - Pos < ABytes) RaiseTruncated(Ptgs[Pos]);
  }
  void NeedConst(int32_t ABytes) const {
    if (ConstEnd - ConstPos < ABytes) RaiseTruncated(0x20);
  }
};

// Counts nested runs and keeps the 97 mode of the run that started one.
class TXLSFormulaEvaluator::TDepthGuard {
public:
  explicit TDepthGuard(TXLSFormulaEvaluator& AOwner) : FOwner(AOwner), FIs97(AOwner.FIsExcel97) { ++FOwner.FDepth; }
  ~TDepthGuard() {
    --FOwner.FDepth;
    FOwner.FIsExcel97 = FIs97;
  }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
  TXLSFormulaEvaluator& FOwner;
  bool FIs97;
};

TXLSFormulaEvaluator::TXLSFormulaEvaluator(TXc12Manager& AManager, TXLSFormulaContext* AContext)
    : FManager(AManager), FContext(AContext), FStack(std::make_unique<TValueStack>(AManager)) {}

TXLSFormulaEvaluator::~TXLSFormulaEvaluator() = default;

// ---- Evaluation ------------------------------------------------------------------------------------

TXLSFormulaEvaluator::TRun TXLSFormulaEvaluator::MakeRun(const TXLSPtgs* APtgs, int32_t APtgsSize, bool AArrayMode,
                                                         bool ANameMode) const {
  TRun run;
  run.Ptgs = APtgs;
  run.End = APtgs ? std::max(APtgsSize, 0) : 0;
  run.ArrayMode = AArrayMode;
  run.NameMode = ANameMode;
  if (run.End > 0 && APtgs[0] == xptgBIFF8) {
    run.Is97 = true;
    run.Pos = 1;
  } else if (run.End > 0 && APtgs[0] == xptgBIFF8ArrayConsts) {
    // The last m bytes hold the array constants; they are read by the
    // array tokens, never walked.
    run.Need(3);
    const int32_t constSize = PtgsGetU16(APtgs + 1);
    if (constSize > run.End - 3) RaiseTruncated(xptgBIFF8ArrayConsts);
    run.Is97 = true;
    run.Pos = 3;
    run.ConstEnd = run.End;
    run.End -= constSize;
    run.ConstPos = run.End;
  }
  return run;
}

TXLSFormulaValue TXLSFormulaEvaluator::Evaluate(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                                const TXLSPtgs* APtgs, int32_t APtgsSize,
                                                const TXLSFormulaArea* ATargetArea) {
  // A handler of a function called by name that evaluates again would
  // clear the stack under the formula that called it.
  if (FRunning) throw EXLSException("A formula is evaluated while another one is");
  struct TRunning {
    bool& Flag;
    ~TRunning() { Flag = false; }
  } running{FRunning = true};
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
  if (!APtgs || APtgsSize <= 0) throw EXLSException("Illegal ptgs");
  if (ATargetArea) {
    const TXLSFormulaArea& t = *ATargetArea;
    if (t.Col1 > t.Col2 || t.Row1 > t.Row2 || !AreaInSheetLimits(t.Col1, t.Row1, t.Col2, t.Row2))
      return TXLSFormulaValue::Error(errRef);
    // An area no array could fill is refused before anything runs.
    if (int64_t{TargetWidth()} * TargetHeight() > XLS_ARRAY_MAXITEMS) return TXLSFormulaValue::Error(errNum);
  }

  TRun run = MakeRun(APtgs, APtgsSize, ATargetArea != nullptr, false);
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
    if (ARun.Is97)
      ExecuteToken97(ARun);
    else
      ExecuteToken(ARun);
    NoteOperands(ARun, before, constPos);
  }
}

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
    operands.resize(static_cast<size_t>(after), TRun::TOperand{ARun.TokenPos, AConstPos, 1});
    return;
  }
  if (after == 0) {
    operands.clear();
    return;
  }
  // A token that took values and left one: that value's code starts with
  // the first value it took.
  int32_t tokens = 1;
  for (int32_t i = after - 1; i < ABefore; ++i) tokens += operands[static_cast<size_t>(i)].Tokens;
  operands.resize(static_cast<size_t>(after));
  operands.back().Tokens = tokens;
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
      s.Push(FloatOrNum(PtgsGetDouble(t + 1)));
      return true;
    default:
      return false;
  }
}

void TXLSFormulaEvaluator::ExecuteToken(TRun& ARun) {
  TValueStack& s = *FStack;
  const TXLSPtgs* t = ARun.Token();
  const uint8_t code = t[0];
  // Tokens of a fixed size are checked against the bytes left here; the
  // others where their size is read.
  int32_t size = PtgsTokenLength(code);
  if (size > 0) ARun.Need(size);
  if (ExecuteShared(ARun, code)) {
    ARun.Pos += size;
    return;
  }
  switch (code) {
    case xptgInt:
      s.Push(static_cast<double>(PtgsGetI32(t + 1)));
      break;
    case xptgStr: {
      ARun.Need(3);
      const int32_t count = PtgsGetU16(t + 1);
      size = 3 + 2 * count;
      ARun.Need(size);
      s.Push(CodeText(t + 3, count, true));
      break;
    }
    case xptgMissArg:
      s.Push();
      break;
    case xptgArray:
      PushArrayConstant(t);
      break;
    case xptgFunc:
      ARun.Pos += size;  // the call may run nested code; the cursor is past it
      CallFunction(ARun, PtgsGetU16(t + 1), 0, true);
      return;
    case xptgFuncVar:
      ARun.Pos += size;
      CallFunction(ARun, PtgsGetU16(t + 2), t[1], false);
      return;
    case xptgFuncName: {
      ARun.Need(4);
      const int32_t count = PtgsGetU16(t + 2);
      size = 4 + 2 * count;
      ARun.Need(size);
      const std::u16string name = CodeText(t + 4, count, true);
      const int32_t argCount = t[1];
      ARun.Pos += size;
      if (ARun.ArrayMode)
        EvaluateElementwise(nullptr, name, argCount, false);
      else
        CallUserFunction(name, argCount);
      return;
    }
    case xptgName: {
      const uint16_t index = PtgsGetU16(t + 1);
      ARun.Pos += size;
      if (index == 0xFFFF)
        s.Push(errName);  // a name that did not exist when the formula was compiled
      else
        PushDefinedName(index, ARun.ArrayMode, false);
      return;
    }
    case xptgRef:
      PushCell(FSheetIndex, ResolveCol(PtgsGetU16(t + 5), ARun.NameMode), ResolveRow(PtgsGetU32(t + 1), ARun.NameMode));
      break;
    case xptgArea:
      PushOwnArea(t + 1, FSheetIndex, FSheetIndex, ARun.NameMode);
      break;
    case xptgRefErr:
    case xptgAreaErr:
    case xptgRef3dRangeErr:
    case xptgArea3dErr:
    case xptgArea3dRangeErr:
      s.Push(errRef);
      break;
    case xptgRef3dErr:
      s.Push(OwnError(t[7]));
      break;
    case xptgAttrSpace:
      break;
    case xptgRef3d:
      PushCell(t[7], ResolveCol(PtgsGetU16(t + 5), ARun.NameMode), ResolveRow(PtgsGetU32(t + 1), ARun.NameMode));
      break;
    case xptgRef3dRange: {
      const int32_t col = ResolveCol(PtgsGetU16(t + 5), ARun.NameMode);
      const int32_t row = ResolveRow(PtgsGetU32(t + 1), ARun.NameMode);
      PushAreaChecked(t[7], t[8], col, row, col, row);
      break;
    }
    case xptgRefX:
      PushExternalCell(t);
      break;
    case xptgRefXRange:
    case xptgAreaX:
    case xptgAreaXRange:
      PushExternalText(t);
      break;
    case xptgArea3d:
      PushOwnArea(t + 1, t[13], t[13], ARun.NameMode);
      break;
    case xptgArea3dRange:
      PushOwnArea(t + 1, t[13], t[14], ARun.NameMode);
      break;
    case xptgTable:
      PushTable(t);
      break;
    case xptgTableCol:
      // Only the data cells of the column count; the embedded area is not
      // a reference of the formula (it never moves with a name's cell).
      if (t[5] != xptgArea) RaiseInvalid(code);
      PushOwnArea(t + 6, FSheetIndex, FSheetIndex, false);
      break;
    case xptgTableSpecial:
      PushTableSpecial(t);
      break;
    case xptgDataTable:
      ARun.Pos += size;
      EvaluateDataTable(t);
      return;
    case xptgArrayChild:
    case xptgDataTableChild:
      throw EXLSException("This ptgs shall not be calculated");
    case xptgExtValue:
      if (FEvGDIValue) {
        s.Push(FloatOrNum(FEvGDIValue(PtgsGetU32(t + 1))));
      } else {
        FUnimplemented = true;
        s.Push(errNA);
      }
      break;
    default:
      RaiseInvalid(code);
  }
  ARun.Pos += size;
}

void TXLSFormulaEvaluator::ExecuteToken97(TRun& ARun) {
  TValueStack& s = *FStack;
  const TXLSPtgs* t = ARun.Token();
  const uint8_t raw = t[0];
  if (raw >= 0x80) RaiseInvalid(raw);
  const uint8_t code = NormalizePtgClass(raw);
  // The intersection is one byte in this format.
  int32_t size = code == xptgIsect ? 1 : PtgsTokenLength(raw);
  if (size > 0) ARun.Need(size);
  if (ExecuteShared(ARun, code)) {
    ARun.Pos += size;
    return;
  }
  switch (code) {
    case 0x00:
      // Padding after the formula.
      ARun.Pos = ARun.End;
      return;
    case 0x16:
      // A missing argument is an empty one.
      s.Push();
      break;
    case xptg97Str: {
      ARun.Need(3);
      const int32_t count = t[1];
      const bool wide = (t[2] & 0x01) != 0;
      size = 3 + count * (wide ? 2 : 1);
      ARun.Need(size);
      s.Push(CodeText(t + 3, count, wide));
      break;
    }
    case xptg97Attr: {
      ARun.Need(4);
      const uint8_t flags = t[1];
      size = 4;
      if (flags & 0x04) size += 2 * (PtgsGetU16(t + 2) + 1);  // the jump table of CHOOSE
      ARun.Need(size);
      if (flags & 0x10) {
        // SUM of the one operand before it.
        ARun.Pos += size;
        CallFunction(ARun, kFuncSum, 1, false);
        return;
      }
      break;  // IF and CHOOSE evaluate every argument; the jumps are not taken
    }
    case 0x1E:
      s.Push(static_cast<double>(PtgsGetU16(t + 1)));
      break;
    case 0x20:
      PushArray97(ARun);
      break;
    case 0x21: {
      const int32_t id = PtgsGetU16(t + 1);
      const TXc12FuncData& row = FuncRow(id);
      // The token names a function of a fixed count; one whose count may
      // vary cannot stand here.
      if (row.Min != row.Max) RaiseInvalid(raw);
      ARun.Pos += size;
      CallFunction(ARun, id, row.Max, true);
      return;
    }
    case 0x22: {
      const uint16_t id = PtgsGetU16(t + 2);
      ARun.Pos += size;
      if (id & 0x8000) {
        // A command of a macro sheet acts only when its macro runs: a
        // calculation cannot compute it and keeps the value it gave then.
        for (int32_t i = t[1] & 0x7F; i > 0 && s.Count() > 0; --i) s.Pop();
        FUnimplemented = true;
        s.Push(errNA);
        return;
      }
      CallFunction(ARun, id, t[1] & 0x7F, false);
      return;
    }
    case 0x23:
      ARun.Pos += size;
      PushName97(ARun, PtgsGetU16(t + 1));
      return;
    case xptg97Ref:
    case 0x2C: {  // 0x2C: a reference relative to the formula's cell
      int32_t col = 0, row = 0;
      Resolve97(PtgsGetU16(t + 1), PtgsGetU16(t + 3), ARun.NameMode || code == 0x2C, col, row);
      PushCell(FSheetIndex, col, row);
      break;
    }
    case xptg97Area:
    case 0x2D:
      PushArea97(t + 1, FSheetIndex, FSheetIndex, ARun.NameMode || code == 0x2D);
      break;
    case xptg97MemArea:
    case xptg97MemErr:
    case xptg97MemNoMem:
      // A memory token only caches the area of the sub-expression that
      // follows it; that is evaluated as usual. The cached rectangles of a
      // memory area stand in the constant data, before later arrays'.
      size = 7;
      ARun.Need(size);
      if (code == xptg97MemArea && ARun.ConstEnd > 0) {
        ARun.NeedConst(2);
        const int32_t count = PtgsGetU16(ARun.Ptgs + ARun.ConstPos);
        ARun.NeedConst(2 + 8 * count);
        ARun.ConstPos += 2 + 8 * count;
      }
      break;
    case xptg97MemFunc:
    case 0x2E:
    case 0x2F:
      size = 3;
      ARun.Need(size);
      break;
    case xptg97RefErr:
    case xptg97AreaErr:
    case xptg97RefErr3d:
    case xptg97AreaErr3d:
      s.Push(errRef);
      break;
    case 0x39: {
      ARun.Pos += size;
      const int32_t xti = PtgsGetU16(t + 1);
      const int32_t nameIndex = PtgsGetU16(t + 3);
      int32_t first = 0, last = 0;
      if (FContext && FContext->Get3dSheets(xti, first, last) && first == 0xFFFE) {
        PushName97(ARun, nameIndex);  // a name of this workbook
        return;
      }
      s.Push(errRef);
      std::u16string name;
      if (FContext && FContext->ExternName97(xti, nameIndex, name)) NoteFunctionName(ARun, name);
      return;
    }
    case xptg97Ref3d:
    case xptg97Area3d: {
      int32_t first = 0, last = 0;
      if (!FContext || !FContext->Get3dSheets(PtgsGetU16(t + 1), first, last) || first < 0 || last < 0 ||
          first >= 0xFFFE || last >= 0xFFFE) {
        s.Push(errRef);
        break;
      }
      if (code == xptg97Ref3d) {
        int32_t col = 0, row = 0;
        Resolve97(PtgsGetU16(t + 3), PtgsGetU16(t + 5), ARun.NameMode, col, row);
        PushAreaOrCell(first, last, col, row, col, row);
      } else {
        PushArea97(t + 3, first, last, ARun.NameMode);
      }
      break;
    }
    default:
      RaiseInvalid(raw);
  }
  ARun.Pos += size;
}

void TXLSFormulaEvaluator::PushName97(TRun& ARun, int32_t AIndex) {
  PushDefinedName(AIndex - 1, ARun.ArrayMode, true);
  const TXc12DefinedNames& names = FManager.Workbook().DefinedNames();
  if (AIndex >= 1 && AIndex <= names.Count()) NoteFunctionName(ARun, names.Items(AIndex - 1)->Name());
}

void TXLSFormulaEvaluator::NoteFunctionName(TRun& ARun, const std::u16string& AName) {
  const int32_t id = FunctionOfName(AName);
  if (id >= 0) ARun.FuncNames.push_back({FStack->Count() - 1, id});
}

void TXLSFormulaEvaluator::PushArea97(const TXLSPtgs* AField, int32_t ASheet1, int32_t ASheet2, bool AOffsets) {
  const uint16_t r1 = PtgsGetU16(AField), r2 = PtgsGetU16(AField + 2);
  const uint16_t c1 = PtgsGetU16(AField + 4), c2 = PtgsGetU16(AField + 6);
  int32_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  Resolve97(r1, c1, AOffsets, col1, row1);
  Resolve97(r2, c2, AOffsets, col2, row2);
  // Whole columns and rows stay whole wherever the formula stands.
  if (r1 == 0 && r2 == XLS_MAXROW97) row1 = 0, row2 = XLS_MAXROW97;
  if ((c1 & XLS_PTGS97_COLMASK) == 0 && (c2 & XLS_PTGS97_COLMASK) == XLS_MAXCOL97) col1 = 0, col2 = XLS_MAXCOL97;
  PushAreaChecked(ASheet1, ASheet2, col1, row1, col2, row2);
}

// ---- Operands -----------------------------------------------------------------------------------

int32_t TXLSFormulaEvaluator::ResolveCol(uint16_t AField, bool ANameMode) const {
  int32_t col = AField & XLS_PTGS_COLMASK;
  // In a name a relative column counts from the column of the cell that
  // uses the name, and wraps around the sheet.
  if (ANameMode && !(AField & XLS_PTGS_COLABS)) col = (col + FCol) % (XLS_MAXCOL + 1);
  return col;
}

int32_t TXLSFormulaEvaluator::ResolveRow(uint32_t AField, bool ANameMode) const {
  int64_t row = AField & XLS_PTGS_ROWMASK;
  if (ANameMode && !(AField & XLS_PTGS_ROWABS)) row = (row + FRow) % (XLS_MAXROW + 1);
  return static_cast<int32_t>(row);
}

void TXLSFormulaEvaluator::Resolve97(uint16_t ARowField, uint16_t AColField, bool AOffsets, int32_t& ACol,
                                     int32_t& ARow) const {
  ACol = AColField & XLS_PTGS97_COLMASK;
  ARow = ARowField;
  if (!AOffsets) return;
  // Relative parts are offsets from the formula's cell, wrapping around the
  // 97 format's grid.
  if (AColField & XLS_PTGS97_COLREL) ACol = (FCol + static_cast<int8_t>(AColField & 0xFF)) & XLS_MAXCOL97;
  if (AColField & XLS_PTGS97_ROWREL) ARow = (FRow + static_cast<int16_t>(ARowField)) & XLS_MAXROW97;
}

void TXLSFormulaEvaluator::PushCell(int32_t ASheet, int32_t ACol, int32_t ARow) {
  if (ASheet < 0 || ASheet >= FManager.Worksheets().Count() || !CellInSheetLimits(ACol, ARow)) {
    FStack->Push(errRef);
    return;
  }
  FStack->PushRef(ASheet, ACol, ARow);
}

void TXLSFormulaEvaluator::PushAreaChecked(int32_t ASheet1, int32_t ASheet2, int32_t ACol1, int32_t ARow1,
                                           int32_t ACol2, int32_t ARow2) {
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  if (ASheet1 > ASheet2) std::swap(ASheet1, ASheet2);
  const int32_t sheets = FManager.Worksheets().Count();
  if (ASheet1 < 0 || ASheet2 >= sheets || !AreaInSheetLimits(ACol1, ARow1, ACol2, ARow2)) {
    FStack->Push(errRef);
    return;
  }
  if (ASheet1 == ASheet2)
    FStack->PushArea(ASheet1, ACol1, ARow1, ACol2, ARow2);
  else
    FStack->PushArea(ASheet1, ASheet2, ACol1, ARow1, ACol2, ARow2);
}

void TXLSFormulaEvaluator::PushAreaOrCell(int32_t ASheet1, int32_t ASheet2, int32_t ACol1, int32_t ARow1,
                                          int32_t ACol2, int32_t ARow2) {
  if (ASheet1 == ASheet2 && ACol1 == ACol2 && ARow1 == ARow2)
    PushCell(ASheet1, ACol1, ARow1);
  else
    PushAreaChecked(ASheet1, ASheet2, ACol1, ARow1, ACol2, ARow2);
}

void TXLSFormulaEvaluator::PushOwnArea(uint32_t ARow1, uint32_t ARow2, uint16_t ACol1, uint16_t ACol2,
                                       int32_t ASheet1, int32_t ASheet2, bool ANameMode) {
  int32_t row1 = ResolveRow(ARow1, ANameMode), row2 = ResolveRow(ARow2, ANameMode);
  int32_t col1 = ResolveCol(ACol1, ANameMode), col2 = ResolveCol(ACol2, ANameMode);
  // Whole columns (rows 0 to the last, both relative) and whole rows stay
  // whole wherever a name is used.
  if ((ARow1 & XLS_PTGS_ROWMASK) == 0 && (ARow2 & XLS_PTGS_ROWMASK) == XLS_MAXROW &&
      !((ARow1 | ARow2) & XLS_PTGS_ROWABS))
    row1 = 0, row2 = XLS_MAXROW;
  if ((ACol1 & XLS_PTGS_COLMASK) == 0 && (ACol2 & XLS_PTGS_COLMASK) == XLS_MAXCOL &&
      !((ACol1 | ACol2) & XLS_PTGS_COLABS))
    col1 = 0, col2 = XLS_MAXCOL;
  PushAreaChecked(ASheet1, ASheet2, col1, row1, col2, row2);
}

void TXLSFormulaEvaluator::PushOwnArea(const TXLSPtgs* AField, int32_t ASheet1, int32_t ASheet2, bool ANameMode) {
  PushOwnArea(PtgsGetU32(AField), PtgsGetU32(AField + 4), PtgsGetU16(AField + 8), PtgsGetU16(AField + 10), ASheet1,
              ASheet2, ANameMode);
}

void TXLSFormulaEvaluator::PushExternalCell(const TXLSPtgs* AToken) {
  TValueStack& s = *FStack;
  const int32_t row = static_cast<int32_t>(PtgsGetU32(AToken + 1) & XLS_PTGS_ROWMASK);
  const int32_t col = PtgsGetU16(AToken + 5) & XLS_PTGS_COLMASK;
  TXc12XCellData data;
  if (!CellInSheetLimits(col, row) ||
      !FManager.XLinks().GetValue(PtgsGetU16(AToken + 7), AToken[9], col, row, data)) {
    s.Push();  // not cached: empty
    return;
  }
  switch (data.CT) {
    case x12ctBoolean: s.Push(data.valBoolean); break;
    case x12ctError: s.Push(data.valError == errUnknown ? errValue : data.valError); break;
    case x12ctFloat: s.Push(FloatOrNum(data.valFloat)); break;
    case x12ctString: s.Push(std::u16string(data.valString ? data.valString : u"")); break;
    default: s.Push(); break;
  }
}

void TXLSFormulaEvaluator::PushExternalText(const TXLSPtgs* AToken) {
  // References into another workbook that the cached values cannot answer
  // become their text, for INDIRECT and the like.
  TValueStack& s = *FStack;
  const uint8_t code = AToken[0];
  const bool isCell = code == xptgRefXRange;
  const int32_t bookAt = isCell ? 7 : 13;
  const int32_t book = PtgsGetU16(AToken + bookAt);
  const int32_t sheet1 = AToken[bookAt + 2];
  const bool range = code != xptgAreaX;
  const int32_t sheet2 = range ? AToken[bookAt + 3] : sheet1;
  const TXc12DataXLinks& links = FManager.XLinks();
  if (book >= links.Count()) {
    s.Push(errRef);
    return;
  }
  const TXc12XExternalBook& xbook = links.Items(book)->ExternalBook();
  const TStringList& names = xbook.SheetNames();
  if (sheet1 >= names.Count() || sheet2 >= names.Count()) {
    s.Push(errRef);
    return;
  }
  std::u16string text = u"[" + xbook.Filename() + u"]" + names[sheet1];
  if (range) text += u":" + names[sheet2];
  text += u'!';
  if (isCell) {
    const uint32_t rowField = PtgsGetU32(AToken + 1);
    const uint16_t colField = PtgsGetU16(AToken + 5);
    const int32_t row = static_cast<int32_t>(rowField & XLS_PTGS_ROWMASK), col = colField & XLS_PTGS_COLMASK;
    if (!CellInSheetLimits(col, row)) {
      s.Push(errRef);
      return;
    }
    text += CellToA1TextAbs(col, row, (colField & XLS_PTGS_COLABS) != 0, (rowField & XLS_PTGS_ROWABS) != 0);
  } else {
    const uint32_t r1 = PtgsGetU32(AToken + 1), r2 = PtgsGetU32(AToken + 5);
    const uint16_t c1 = PtgsGetU16(AToken + 9), c2 = PtgsGetU16(AToken + 11);
    if (!AreaInSheetLimits(c1 & XLS_PTGS_COLMASK, static_cast<int32_t>(r1 & XLS_PTGS_ROWMASK), c2 & XLS_PTGS_COLMASK,
                           static_cast<int32_t>(r2 & XLS_PTGS_ROWMASK))) {
      s.Push(errRef);
      return;
    }
    text += PackedAreaToA1Text(c1, static_cast<int32_t>(r1), c2, static_cast<int32_t>(r2));
  }
  s.Push(text);
}

void TXLSFormulaEvaluator::PushDefinedName(int32_t AIndex, bool AArrayMode, bool AIs97) {
  TValueStack& s = *FStack;
  const TXc12DefinedNames& names = FManager.Workbook().DefinedNames();
  if (AIndex < 0 || AIndex >= names.Count() || names.Items(AIndex)->Deleted()) {
    s.Push(errName);
    return;
  }
  const TXc12DefinedName& name = *names.Items(AIndex);
  if (AIs97 && name.VbProcedure()) {
    s.Push(errNA);
    return;
  }
  const TXLSPtgs* ptgs = name.Ptgs();
  const int32_t size = name.PtgsSz();
  // The area of a simple name stands in for its code when that is own byte
  // code; a name read from a 97 file has its flags in that format's form
  // and is evaluated from its code.
  const bool ownCode = !ptgs || size <= 0 || ptgs[0] < xptgBIFF8ArrayConsts;
  const TXLS3dCellArea& area = name.SimpleArea();
  switch (name.SimpleName()) {
    case xsntError:
      s.Push(errRef);
      return;
    case xsntRef:
      if (ownCode) {
        PushCell(area.SheetIndex, ResolveCol(static_cast<uint16_t>(area.Col1), true),
                 ResolveRow(static_cast<uint32_t>(area.Row1), true));
        return;
      }
      break;
    case xsntArea:
      if (ownCode) {
        PushOwnArea(static_cast<uint32_t>(area.Row1), static_cast<uint32_t>(area.Row2),
                    static_cast<uint16_t>(area.Col1), static_cast<uint16_t>(area.Col2), area.SheetIndex,
                    area.SheetIndex, true);
        return;
      }
      break;
    default:
      break;
  }
  if (!ptgs || size <= 0) {
    // A name read from a package holds only its text.
    const std::u16string text = name.Content();
    const std::vector<TXLSPtgs>* code = text.empty() ? nullptr : &NameCode(AIndex, text, name.LocalSheetId());
    if (code && !code->empty())
      ExecuteNested(code->data(), static_cast<int32_t>(code->size()), AArrayMode, true);
    else
      s.Push(errName);
    return;
  }
  ExecuteNested(ptgs, size, AArrayMode, true);
}

const std::vector<TXLSPtgs>& TXLSFormulaEvaluator::NameCode(int32_t AIndex, const std::u16string& AText,
                                                              int32_t ALocalSheet) {
  TNameCode& entry = FNameCodes[AIndex];
  if (entry.Text == AText && entry.LocalSheet == ALocalSheet) return entry.Code;
  entry = TNameCode{AText, ALocalSheet, {}};
  if (!FContext) return entry.Code;
  // Text that does not compile leaves the name without code (#NAME?); the
  // problem belongs to the name, not to the formula that uses it.
  TXLSErrorManager quiet;
  try {
    TXLSTokenizer tokenizer(quiet);
    tokenizer.SetFormula(AText);
    const std::unique_ptr<TXLSTokenList> tokens = tokenizer.Parse();
    if (!tokens || tokenizer.ErrorReported()) return entry.Code;
    TXLSFormulaEncoder encoder(*FContext, quiet);
    encoder.Encode(*tokens, entry.Code, ALocalSheet, -1, -1);
    if (encoder.ErrorReported()) entry.Code.clear();
  } catch (const EXLSException&) {
    entry.Code.clear();
  }
  return entry.Code;
}

void TXLSFormulaEvaluator::PushArrayConstant(const TXLSPtgs* AToken) {
  TValueStack& s = *FStack;
  const int32_t cols = PtgsGetU16(AToken + 1);
  const int32_t rows = PtgsGetI32(AToken + 3);
  if (cols <= 0 || rows <= 0) RaiseInvalid(AToken[0]);
  const int64_t count = int64_t{cols} * rows;
  // The elements stand on the stack before the token.
  if (count > s.Count()) throw EXLSException("Empty stack");
  s.SetResult(static_cast<int32_t>(count));
  auto array = std::make_unique<TXLSArrayItem>(cols, rows);
  bool valid = true;
  for (int64_t k = count - 1; k >= 0; --k) {
    const TXLSFormulaValue v = s.PopRes();
    const int32_t col = static_cast<int32_t>(k % cols), row = static_cast<int32_t>(k / cols);
    // Only constants: a reference or a missing element spoils the array.
    if (v.RefType != xfrtNone || !array->Add(col, row, v)) valid = false;
  }
  if (valid)
    s.Push(std::move(array));
  else
    s.Push(errValue);
}

void TXLSFormulaEvaluator::PushArray97(TRun& ARun) {
  TValueStack& s = *FStack;
  ARun.NeedConst(3);
  const TXLSPtgs* p = ARun.Ptgs;
  const int32_t cols = p[ARun.ConstPos] + 1;
  const int32_t rows = PtgsGetU16(p + ARun.ConstPos + 1) + 1;
  ARun.ConstPos += 3;
  // Every element takes at least four bytes: the size is bounded by the
  // data before anything is allocated.
  ARun.NeedConst(static_cast<int32_t>(std::min<int64_t>(int64_t{cols} * rows * 4, INT32_MAX)));
  auto array = std::make_unique<TXLSArrayItem>(cols, rows);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      ARun.NeedConst(1);
      const uint8_t type = p[ARun.ConstPos++];
      switch (type) {
        case 0x00:  // empty: left unset
          ARun.NeedConst(8);
          ARun.ConstPos += 8;
          break;
        case 0x01: {
          ARun.NeedConst(8);
          const double d = PtgsGetDouble(p + ARun.ConstPos);
          if (std::isfinite(d))
            array->SetAsFloat(c, r, d);
          else
            array->SetAsError(c, r, errNum);
          ARun.ConstPos += 8;
          break;
        }
        case 0x02: {
          ARun.NeedConst(3);
          const int32_t count = PtgsGetU16(p + ARun.ConstPos);
          const bool wide = (p[ARun.ConstPos + 2] & 0x01) != 0;
          ARun.ConstPos += 3;
          ARun.NeedConst(count * (wide ? 2 : 1));
          array->SetAsString(c, r, CodeText(p + ARun.ConstPos, count, wide));
          ARun.ConstPos += count * (wide ? 2 : 1);
          break;
        }
        case 0x04:
          ARun.NeedConst(8);
          array->SetAsBoolean(c, r, p[ARun.ConstPos] != 0);
          ARun.ConstPos += 8;
          break;
        case 0x10:
          ARun.NeedConst(8);
          array->SetAsError(c, r, Error97(p[ARun.ConstPos]));
          ARun.ConstPos += 8;
          break;
        default:
          RaiseCode("Invalid array element %.2X", type);
      }
    }
  }
  s.Push(std::move(array));
}

int32_t TXLSFormulaEvaluator::TableSheet(uint16_t AField) const { return AField < 256 ? AField : FSheetIndex; }

void TXLSFormulaEvaluator::PushTable(const TXLSPtgs* AToken) {
  if (AToken[6] != xptgArea) RaiseInvalid(AToken[0]);
  const int32_t sheet = TableSheet(PtgsGetU16(AToken + 3));
  const int32_t count = AToken[5];
  if (count == 0)
    PushOwnArea(AToken + 7, sheet, sheet, false);  // the table named alone: its data
  else
    CombineTableItems(count, sheet);
}

void TXLSFormulaEvaluator::PushTableSpecial(const TXLSPtgs* AToken) {
  if (AToken[3] != xptgArea) RaiseInvalid(AToken[0]);
  const uint8_t spec = AToken[1];
  if (AToken[2] != 0 || spec < xtssAll || spec > xtssThisRow) {
    // The table has no rows of that kind.
    FStack->PushTableSpecial(xtssNone, 0, 0, 0, 0);
    return;
  }
  const TXLSPtgs* area = AToken + 4;
  int32_t row1 = static_cast<int32_t>(PtgsGetU32(area) & XLS_PTGS_ROWMASK);
  int32_t row2 = static_cast<int32_t>(PtgsGetU32(area + 4) & XLS_PTGS_ROWMASK);
  const int32_t col1 = PtgsGetU16(area + 8) & XLS_PTGS_COLMASK;
  const int32_t col2 = PtgsGetU16(area + 10) & XLS_PTGS_COLMASK;
  if (spec == xtssThisRow) row1 = row2 = FRow;
  FStack->PushTableSpecial(static_cast<TXLSTableSpecialSpecifier>(spec), col1, row1, col2, row2);
}

void TXLSFormulaEvaluator::CombineTableItems(int32_t ACount, int32_t ASheet) {
  TValueStack& s = *FStack;
  if (ACount > s.Count()) throw EXLSException("Empty stack");
  TXc12CellError error = errUnknown;
  bool haveRows = false, haveCols = false;
  TXLSCellArea rows, spec, cols;
  for (int32_t k = 0; k < ACount && error == errUnknown; ++k) {
    const TXLSFormulaValue& v = s.Peek(k);  // the last item first
    if (v.RefType == xfrtNone && v.ValType == xfvtError) {
      error = v.vErr;
    } else if (v.RefType == xfrtNone && v.ValType == xfvtTableSpecial) {
      if (v.vSpec == xtssNone) {
        error = errRef;  // rows the table does not have
      } else if (!haveRows) {
        rows = MakeCellArea(v.Col1, v.Row1, v.Col2, v.Row2);
        spec = rows;
        haveRows = true;
      } else {
        ExtendCellArea(rows, v.Col1, v.Row1, v.Col2, v.Row2);
      }
    } else if (v.RefType == xfrtArea || v.RefType == xfrtRef) {
      if (!haveCols) {
        cols = MakeCellArea(v.Col1, v.Row1, v.Col2, v.Row2);
        haveCols = true;
      } else {
        ExtendCellArea(cols, v.Col1, v.Row1, v.Col2, v.Row2);
      }
    } else {
      error = errValue;
    }
  }
  for (int32_t k = 0; k < ACount; ++k) s.Pop();
  if (error != errUnknown)
    s.Push(error);
  else if (haveRows)
    PushAreaChecked(ASheet, ASheet, haveCols ? cols.Col1 : spec.Col1, rows.Row1, haveCols ? cols.Col2 : spec.Col2,
                    rows.Row2);
  else if (haveCols)
    PushAreaChecked(ASheet, ASheet, cols.Col1, cols.Row1, cols.Col2, cols.Row2);
  else
    s.Push(errRef);
}

// ---- Calls ------------------------------------------------------------------------------------------

const TXc12FuncData& TXLSFormulaEvaluator::FuncRow(int32_t AFuncId) const {
  const TXc12FuncData* row = (AFuncId >= 0 && AFuncId <= XLS_FUNC_MAXID) ? XLSExcelFuncNames().Items(AFuncId) : nullptr;
  if (!row) throw EXLSException("Unknown function id \"" + std::to_string(AFuncId) + "\"");
  return *row;
}

void TXLSFormulaEvaluator::CallFunction(TRun& ARun, int32_t AFuncId, int32_t AArgCount, bool AFixed) {
  if (ARun.Is97 && !AFixed && AFuncId == kFunc97AddIn) {
    CallAddInFunction(ARun, AArgCount);
    return;
  }
  const TXc12FuncData& row = FuncRow(AFuncId);
  const int32_t count = AFixed ? row.Max : AArgCount;
  if (ARun.ArrayMode && row.Type_ != xeftArray) {
    EvaluateElementwise(&row, std::u16string(), count, AFixed);
    return;
  }
  if (!ARun.ArrayMode) {
    if (XLSExcelFuncNames().HasArrayArgs(AFuncId)) ComputeArrayArgs(ARun, AFuncId, count);
    if (row.Type_ != xeftArray && ValueArgHasArray(row, count)) {
      EvaluateElementwise(&row, std::u16string(), count, AFixed, true);
      return;
    }
  }
  if (AFixed)
    DoFunctionFixed(AFuncId);
  else
    DoFunctionVar(AFuncId, AArgCount);
}

bool TXLSFormulaEvaluator::ValueArgHasArray(const TXc12FuncData& ARow, int32_t AArgCount) const {
  if (!ARow.Args || ARow.Args->ArgCount == 255 || AArgCount > FStack->Count()) return false;
  const int32_t listed = std::min(AArgCount, ARow.Args->ArgCount);
  for (int32_t i = 0; i < listed; ++i)
    if (ARow.Args->Args[static_cast<size_t>(i)] == xefatValue && !XLSExcelFuncNames().SingleValueArg(ARow.Id, i) &&
        IsArrayResult(FStack->Peek(AArgCount - 1 - i)))
      return true;
  return false;
}

void TXLSFormulaEvaluator::ComputeArrayArgs(TRun& ARun, int32_t AFuncId, int32_t AArgCount) {
  TValueStack& s = *FStack;
  const auto& operands = ARun.Operands;
  const int32_t first = static_cast<int32_t>(operands.size()) - AArgCount;
  if (AArgCount <= 0 || first < 0 || s.Count() - ARun.Base != static_cast<int32_t>(operands.size())) return;
  std::vector<bool> again(static_cast<size_t>(AArgCount), false);
  bool any = false;
  for (int32_t i = 0; i < AArgCount; ++i) {
    const TRun::TOperand& op = operands[static_cast<size_t>(first + i)];
    const TXLSFormulaValue& value = s.Peek(AArgCount - 1 - i);
    // A reference alone is the same in both modes.
    const bool plainReference = op.Tokens == 1 && (value.RefType == xfrtRef || value.RefType == xfrtArea ||
                                                   value.RefType == xfrtAreaList);
    again[static_cast<size_t>(i)] = XLSExcelFuncNames().ArrayArg(AFuncId, i) && op.Pos >= 0 && !plainReference;
    any = any || again[static_cast<size_t>(i)];
  }
  if (!any) return;
  std::vector<TXLSFormulaValue> args(static_cast<size_t>(AArgCount));
  for (int32_t i = AArgCount - 1; i >= 0; --i) args[static_cast<size_t>(i)] = s.Pop();
  // The argument's code runs again, element by element, as in an array
  // formula: operators on areas and arrays give arrays, the functions in it
  // are called per element and answer for areas with arrays.
  struct TArrayContext {
    TValueStack& Stack;
    bool IsArrayRes, Clip;
    ~TArrayContext() {
      Stack.SetIsArrayRes(IsArrayRes);
      Stack.SetClipAreas(Clip);
    }
  } context{s, s.IsArrayRes(), s.ClipAreas()};
  s.SetIsArrayRes(true);
  s.SetClipAreas(true);
  for (int32_t i = 0; i < AArgCount; ++i) {
    if (!again[static_cast<size_t>(i)]) {
      s.Push(args[static_cast<size_t>(i)]);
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
    if (part.Pos < part.End) Execute(part);
    if (s.Count() != base + 1) {
      // Code that does not make exactly one value by itself keeps the
      // value it gave.
      while (s.Count() > base) s.Pop();
      s.Push(args[static_cast<size_t>(i)]);
    }
  }
}

void TXLSFormulaEvaluator::CallAddInFunction(TRun& ARun, int32_t AArgCount) {
  TValueStack& s = *FStack;
  // The first operand is the name of the function; the rest are its
  // arguments.
  const int32_t nameSlot = s.Count() - AArgCount;
  int32_t id = -1;
  for (auto it = ARun.FuncNames.rbegin(); it != ARun.FuncNames.rend() && AArgCount > 0; ++it) {
    if (it->first == nameSlot) {
      id = it->second;
      break;
    }
  }
  const TXc12FuncData* row = id >= 0 ? XLSExcelFuncNames().Items(id) : nullptr;
  const int32_t count = AArgCount - 1;
  if (!row || count < row->Min || count > row->Max) {
    s.SetResult(AArgCount);
    s.Push(row ? errValue : errName);
    return;
  }
  CallFunction(ARun, id, count, row->Min == row->Max);
  const TXLSFormulaValue result = s.Pop();
  s.Pop();  // the name
  s.Push(result);
}

bool TXLSFormulaEvaluator::CheckArgCount(const TXc12FuncData& ARow, int32_t AArgCount) {
  if (AArgCount >= ARow.Min && AArgCount <= ARow.Max) return true;
  const bool tooFew = AArgCount < ARow.Min;
  const std::u16string text =
      std::u16string(ARow.Name) + u"(" + Utf8ToUtf16(std::to_string(tooFew ? ARow.Min : ARow.Max)) + u")";
  if (TXLSErrorManager* errors = FManager.Errors()) errors->Error(text, tooFew ? 4020 : 4021);
  // The error manager did not raise: the call still takes its arguments.
  FStack->SetResult(AArgCount);
  FStack->Push(errValue);
  return false;
}

void TXLSFormulaEvaluator::DoFunctionFixed(int32_t AFuncId) {
  const TXc12FuncData& row = FuncRow(AFuncId);
  RunFunction(row, row.Max, true);
}

void TXLSFormulaEvaluator::DoFunctionVar(int32_t AFuncId, int32_t AArgCount) {
  const TXc12FuncData& row = FuncRow(AFuncId);
  if (!CheckArgCount(row, AArgCount)) return;
  RunFunction(row, AArgCount, false);
}

void TXLSFormulaEvaluator::RunFunction(const TXc12FuncData& ARow, int32_t AArgCount, bool AFixed) {
  TValueStack& s = *FStack;
  if (AFixed && IsVolatileFunction(ARow.Id)) FVolatile = true;
  s.SetResult(AArgCount);
  const int32_t base = s.Count();  // the slot of the first argument, where the result lands
  const TXLSFuncImpl impl = XLSFuncTable().Find(ARow.Id, AFixed);
  try {
    if (impl) {
      TXLSFuncCall call{s, *this, ARow.Id, AArgCount};
      impl(call);
    } else {
      FUnimplemented = true;
      s.Push(errNA);  // no implementation
    }
  } catch (const std::exception& e) {
    // One failing function gives an error value, not a failed calculation.
    while (s.Count() > base) s.Pop();
    while (s.Count() < base) s.Push(errValue);
    s.Push(FailureError(e));
    if (TXLSErrorManager* errors = FManager.Errors()) {
      std::u16string cell;
      if (CellInSheetLimits(FCol, FRow)) cell = u" in cell " + CellToA1Text(FCol, FRow);
      errors->Warning(u"Function " + std::u16string(ARow.Name) + u" failed" + cell + u": " + FailureText(e),
                      XLS_WARN_FUNCTION_FAILED);
    }
  }
  assert(s.Count() == base + 1 && "a worksheet function must leave exactly one value");
  if (s.Count() != base + 1) {
    const TXLSFormulaValue top = s.Count() > base ? s.Pop() : TXLSFormulaValue::Error(errValue);
    while (s.Count() > base) s.Pop();
    while (s.Count() < base) s.Push(errValue);
    s.Push(top);
  }
  const TXLSFormulaValue& top = s.Peek(0);
  if (top.ValType == xfvtFloat && (top.RefType == xfrtNone || top.RefType == xfrtRef) && !std::isfinite(top.vFloat))
    s.SetTopError(errNum);
}

void TXLSFormulaEvaluator::CallUserFunction(const std::u16string& AName, int32_t AArgCount) {
  TValueStack& s = *FStack;
  if (!FUserFuncEvent) {
    FUnimplemented = true;
    s.SetResult(AArgCount);
    s.Push(errNA);
    return;
  }
  TXLSUserFuncData data;
  data.TakeArgs(s, AArgCount);
  try {
    FUserFuncEvent(AName, data);
  } catch (const std::exception& e) {
    data.SetResultAsError(FailureError(e));
    if (TXLSErrorManager* errors = FManager.Errors())
      errors->Warning(u"Function " + AName + u" failed: " + FailureText(e), XLS_WARN_FUNCTION_FAILED);
  }
  s.Push(StorableValue(data.Result()));
}

void TXLSFormulaEvaluator::EvaluateElementwise(const TXc12FuncData* ARow, const std::u16string& AUserName,
                                               int32_t AArgCount, bool AFixed, bool AArraysOnly) {
  TValueStack& s = *FStack;
  if (ARow) {
    if (!AFixed && !CheckArgCount(*ARow, AArgCount)) return;
    if (ARow->Id == kFuncTranspose) {
      RunFunction(*ARow, AArgCount, AFixed);
      return;
    }
    if (!ARow->Args) {
      // Without argument classes the function is not called in an array
      // formula.
      FUnimplemented = true;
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
    width = std::min<int64_t>(width, std::max(TargetWidth(), 2));
    height = std::min<int64_t>(height, std::max(TargetHeight(), 2));
  }
  for (int32_t i = 0; i < AArgCount; ++i)
    if (byElement[static_cast<size_t>(i)] && !byCell[static_cast<size_t>(i)])
      elements[static_cast<size_t>(i)] =
          ValueToArray(args[static_cast<size_t>(i)], static_cast<int32_t>(width), static_cast<int32_t>(height));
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
  Step(width * height);  // the result's elements
  auto result = std::make_unique<TXLSArrayItem>(static_cast<int32_t>(width), static_cast<int32_t>(height));
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      Step();
      pushArgs(c, r);
      call();
      // A call that gives an array or an area gives this cell its element.
      const TXLSFormulaValue v = s.Pop();
      result->Add(c, r, StorableValue(ElementAt(v, c, r)));
    }
  }
  s.Push(std::move(result));
}

TXLSFormulaValue TXLSFormulaEvaluator::ElementAt(const TXLSFormulaValue& AValue, int32_t ACol, int32_t ARow) {
  if (!TakesElements(AValue)) return AValue;  // one value stands for every cell
  // A single row or column stands for every row or column.
  const TXLSArrayItem* array = AValue.RefType == xfrtArea || AValue.RefType == xfrtXArea ? nullptr : AValue.Array();
  int64_t width = 0, height = 0;
  if (array) {
    width = array->Width();
    height = array->Height();
  } else if (AValue.RefType == xfrtArea) {
    width = int64_t{AValue.Col2} - AValue.Col1 + 1;
    height = int64_t{AValue.Row2} - AValue.Row1 + 1;
  }
  const int64_t col = width == 1 ? 0 : ACol, row = height == 1 ? 0 : ARow;
  if (col >= width || row >= height) return TXLSFormulaValue::Error(errNA);
  if (array) return array->GetAsFormulaValue(static_cast<int32_t>(col), static_cast<int32_t>(row));
  TXLSFormulaValue cell;
  ReadCellValue(AValue.Cells, AValue.Col1 + static_cast<int32_t>(col), AValue.Row1 + static_cast<int32_t>(row), cell);
  return cell;
}

// ---- INDIRECT and names given as text ------------------------------------------------------------

void TXLSFormulaEvaluator::DoIndirect(int32_t AArgCount) {
  TValueStack& s = *FStack;
  bool a1 = true;
  if (AArgCount >= 2 && !s.PopResBoolean(a1)) return;
  std::u16string text;
  if (!s.PopResStr(text, true)) return;

  int32_t sheet = FSheetIndex;
  std::u16string ref = text;
  // A quoted sheet name may hold "!" itself: the sheet part ends at the
  // first "!" after its closing quote.
  size_t bang = text.find(u'!');
  if (!text.empty() && (text[0] == u'\'' || text[0] == u'"')) {
    size_t close = 1;
    while (close < text.size() && !(text[close] == text[0] && (close + 1 >= text.size() || text[close + 1] != text[0])))
      close += text[close] == text[0] ? 2 : 1;
    if (close < text.size()) bang = text.find(u'!', close);
  }
  if (bang != std::u16string::npos && bang >= 1) {
    std::u16string sheetName = text.substr(0, bang);
    ref = text.substr(bang + 1);
    if (sheetName[0] == u'\'' || sheetName[0] == u'"') {
      const char16_t quote = sheetName[0];
      sheetName = sheetName.size() >= 2 ? sheetName.substr(1, sheetName.size() - 2) : std::u16string();
      // Quotes inside a quoted sheet name are doubled.
      const std::u16string twice(2, quote);
      for (size_t at = sheetName.find(twice); at != std::u16string::npos; at = sheetName.find(twice, at + 1))
        sheetName.erase(at, 1);
      const size_t close = sheetName.find(u']');
      if (close != std::u16string::npos && close >= 1) sheetName.erase(0, close + 1);  // a workbook name
    }
    sheet = FManager.Worksheets().Find(sheetName);
    if (sheet < 0) {
      s.Push(errRef);
      return;
    }
  }
  const std::u16string upper = Xc12UpperCase(ref);
  int32_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  bool parsed = false;
  if (a1) {
    parsed = FIsExcel97 ? A1TextToArea97(upper, col1, row1, col2, row2) : A1TextToArea(upper, col1, row1, col2, row2);
  } else {
    bool rel[4] = {};
    parsed = R1C1TextToArea(upper, col1, row1, col2, row2, rel[0], rel[1], rel[2], rel[3]);
    if (parsed) {
      if (rel[0]) col1 += FCol;
      if (rel[1]) row1 += FRow;
      if (rel[2]) col2 += FCol;
      if (rel[3]) row2 += FRow;
    }
  }
  if (parsed) {
    PushAreaOrCell(sheet, sheet, col1, row1, col2, row2);
    return;
  }
  EvaluateNameText(ref, sheet);
}

void TXLSFormulaEvaluator::EvaluateNameText(const std::u16string& AName, int32_t ASheetIndex) {
  const TXc12DefinedNames& names = FManager.Workbook().DefinedNames();
  int32_t index = -1;
  if (ASheetIndex == FSheetIndex) {
    index = names.FindIdInSheet(AName, ASheetIndex);
    if (index < 0) index = names.FindId(AName, -1);
  } else {
    index = names.FindId(AName, -1);
    if (index < 0) index = names.FindIdInSheet(AName, ASheetIndex);
  }
  if (index < 0) {
    FStack->Push(errRef);
    return;
  }
  PushDefinedName(index, false, false);
}

// ---- Arrays, results and target areas ------------------------------------------------------------

int32_t TXLSFormulaEvaluator::TargetWidth() const {
  return FTargetArea ? FTargetArea->Col2 - FTargetArea->Col1 + 1 : 1;
}

int32_t TXLSFormulaEvaluator::TargetHeight() const {
  return FTargetArea ? FTargetArea->Row2 - FTargetArea->Row1 + 1 : 1;
}

TXLSArrayItem* TXLSFormulaEvaluator::ValueToArray(const TXLSFormulaValue& AValue, int32_t AWidth, int32_t AHeight) {
  TValueStack& s = *FStack;
  // Only the part the target can use is read. A dimension of two or more
  // stays at least two, so that clipping never turns an array into a
  // vector, which would repeat.
  auto clip = [](int64_t ASize, int32_t ATarget) {
    return static_cast<int32_t>(std::min<int64_t>(ASize, std::max(ATarget, 2)));
  };
  std::unique_ptr<TXLSArrayItem> array;
  switch (AValue.RefType) {
    case xfrtArea:
    case xfrtXArea: {
      const int64_t w = int64_t{AValue.Col2} - AValue.Col1 + 1, h = int64_t{AValue.Row2} - AValue.Row1 + 1;
      if (w < 1 || h < 1) break;
      TXLSFormulaValue part = AValue;
      const int32_t cw = clip(w, AWidth), ch = clip(h, AHeight);
      Step(int64_t{cw} * ch);
      part.Col2 = part.Col1 + cw - 1;
      part.Row2 = part.Row1 + ch - 1;
      array = std::make_unique<TXLSArrayItem>(cw, ch);
      s.FillArray(*array, part);
      break;
    }
    case xfrtArray:
    case xfrtArrayArg: {
      const TXLSArrayItem* source = AValue.Array();
      if (!source || source->Width() < 1 || source->Height() < 1) break;
      const int32_t cw = clip(source->Width(), AWidth), ch = clip(source->Height(), AHeight);
      Step(int64_t{cw} * ch);
      array = std::make_unique<TXLSArrayItem>(cw, ch);
      array->Assign(*source);
      break;
    }
    case xfrtAreaList:
      break;
    default:
      array = std::make_unique<TXLSArrayItem>(1, 1);
      s.FillArray(*array, AValue);
      break;
  }
  if (!array) {
    array = std::make_unique<TXLSArrayItem>(1, 1);
    array->SetAsError(0, 0, errValue);
  }
  array->SetVectorMode(true);
  return s.AddGarbage(std::move(array));
}

TXLSFormulaValue TXLSFormulaEvaluator::StorableValue(const TXLSFormulaValue& AValue) {
  if (AValue.RefType != xfrtNone && AValue.RefType != xfrtRef) return TXLSFormulaValue::Error(errValue);
  switch (AValue.ValType) {
    case xfvtUnknown: return TXLSFormulaValue::Float(0.0);
    case xfvtFloat: return FloatOrNum(AValue.vFloat);
    case xfvtBoolean: return TXLSFormulaValue::Boolean(AValue.vBool);
    case xfvtError: return TXLSFormulaValue::Error(AValue.vErr == errUnknown ? errValue : AValue.vErr);
    case xfvtString: return TXLSFormulaValue::String(AValue.vStr);
    default: return TXLSFormulaValue::Error(errValue);
  }
}

void TXLSFormulaEvaluator::FillTargetArea(const TXLSFormulaValue& AResult, bool AWriteFirst) {
  TXLSCellMMU* cells = FStack->SheetCells(FSheetIndex);
  if (!cells) return;
  const TXLSFormulaArea& t = *FTargetArea;
  const int32_t width = TargetWidth(), height = TargetHeight();
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      // The formula's own cell takes the result as its value.
      if (!AWriteFirst && c == 0 && r == 0) continue;
      const TXLSFormulaValue v = StorableValue(ElementAt(AResult, c, r));
      const int32_t col = t.Col1 + c, row = t.Row1 + r;
      switch (v.ValType) {
        case xfvtFloat: cells->UpdateFloat(col, row, v.vFloat, 0); break;
        case xfvtBoolean: cells->UpdateBoolean(col, row, v.vBool, 0); break;
        case xfvtError: cells->UpdateError(col, row, v.vErr, 0); break;
        case xfvtString: cells->UpdateString(col, row, v.vStr, 0); break;
        default: throw EXLSException("Invalid array value");
      }
    }
  }
}

void TXLSFormulaEvaluator::EvaluateDataTable(const TXLSPtgs* AToken) {
  TValueStack& s = *FStack;
  if (!FTargetArea) {
    s.Push(errRef);  // a data table without its body
    return;
  }
  const uint8_t options = AToken[1];
  auto input = [&](int32_t AOffset, bool AUsed) -> std::optional<TXLS3dCompactRef> {
    const uint16_t colField = PtgsGetU16(AToken + AOffset);
    const uint32_t rowField = PtgsGetU32(AToken + AOffset + 2);
    const int32_t col = colField & XLS_PTGS_COLMASK, row = static_cast<int32_t>(rowField & XLS_PTGS_ROWMASK);
    if (!AUsed || colField == 0xFFFF || !CellInSheetLimits(col, row)) return std::nullopt;
    return TXLS3dCompactRef{static_cast<uint16_t>(FSheetIndex), static_cast<uint16_t>(col), row};
  };
  const bool twoInputs = (options & 0x04) != 0;
  const bool rowInput = (options & 0x08) != 0;
  const std::optional<TXLS3dCompactRef> in1 = input(2, !(options & 0x01));
  const std::optional<TXLS3dCompactRef> in2 = input(8, twoInputs && !(options & 0x02));
  std::vector<TXLS3dCompactRef> inputs;
  for (const auto& in : {in1, in2})
    if (in) inputs.push_back(*in);
  const int32_t c1 = FTargetArea->Col1, r1 = FTargetArea->Row1;
  const int32_t width = TargetWidth(), height = TargetHeight();
  TXLSCellMMU* cells = s.SheetCells(FSheetIndex);
  Step(int64_t{width} * height);  // the result's elements

  // The body's values as the cells hold them: a table that cannot be
  // calculated keeps them.
  auto storedBody = [&] {
    auto stored = std::make_unique<TXLSArrayItem>(width, height);
    for (int32_t r = 0; r < height; ++r)
      for (int32_t c = 0; c < width; ++c) {
        TXLSFormulaValue v;
        ReadCellValue(cells, c1 + c, r1 + r, v);
        stored->Add(c, r, StorableValue(v));
      }
    return stored;
  };

  // The formulas to run for each cell of the body: those between the input
  // cells and the margin formula, then the margin formula itself. Only plain
  // formulas run; an array formula or another table among them keeps its
  // value.
  struct TStep {
    int32_t Col, Row;
    std::vector<TXLSPtgs> Code;
  };
  auto codeAt = [&](int32_t ACol, int32_t ARow, std::vector<TXLSPtgs>& ACode) {
    TXLSCellItem item;
    if (!cells || !CellInSheetLimits(ACol, ARow) || !cells->FindCell(ACol, ARow, item) || !cells->IsFormula(item) ||
        !cells->IsFormulaCompiled(item) || cells->FormulaType(item) != xcftNormal)
      return false;
    const TXLSPtgs* ptgs = nullptr;
    const int32_t size = cells->GetFormulaPtgs(item, ptgs);
    if (!ptgs || size <= 0 || ptgs[0] == xptgDataTable) return false;
    ACode.assign(ptgs, ptgs + size);
    return true;
  };
  std::map<std::pair<int32_t, int32_t>, std::vector<TStep>> runs;  // margin cell -> its steps, empty: none
  TXLSCalcChainBuilder chains(FManager, FContext);
  int64_t work = 0;
  bool bounded = true;
  auto marginOf = [&](int32_t AC, int32_t AR) {
    if (twoInputs) return std::pair<int32_t, int32_t>(c1 - 1, r1 - 1);
    return rowInput ? std::pair<int32_t, int32_t>(c1 - 1, r1 + AR) : std::pair<int32_t, int32_t>(c1 + AC, r1 - 1);
  };
  for (int32_t r = 0; r < height && bounded; ++r) {
    for (int32_t c = 0; c < width && bounded; ++c) {
      const auto margin = marginOf(c, r);
      auto found = runs.find(margin);
      if (found == runs.end()) {
        std::vector<TStep> steps;
        TStep last{margin.first, margin.second, {}};
        if (codeAt(margin.first, margin.second, last.Code)) {
          std::vector<TXLS3dCompactRef> chain;
          const TXLS3dCompactRef at{static_cast<uint16_t>(FSheetIndex), static_cast<uint16_t>(margin.first),
                                    margin.second};
          if (!chains.InputChain(at, inputs, XLS_DATATABLE_MAXCHAIN, chain)) {
            bounded = false;
            break;
          }
          for (const TXLS3dCompactRef& cell : chain) {
            TStep step{cell.Col, cell.Row, {}};
            if (codeAt(cell.Col, cell.Row, step.Code)) steps.push_back(std::move(step));
          }
          steps.push_back(std::move(last));
        }
        found = runs.emplace(margin, std::move(steps)).first;
      }
      work += static_cast<int64_t>(found->second.size());
    }
  }
  if (!bounded || work > XLS_DATATABLE_MAXWORK) {
    if (TXLSErrorManager* errors = FManager.Errors())
      errors->Warning(u"Data table " + CellToA1Text(FCol, FRow) + u" needs too many formula evaluations: its cells keep their values",
                      XLS_WARN_DATATABLE_TOO_LARGE);
    FUnimplemented = true;
    s.Push(storedBody());
    return;
  }

  // The cells the table writes while it runs get their values back after.
  struct TSaved {
    int32_t Col, Row;
    bool Exists;
    TXLSFormulaValue Value;
  };
  struct TRestore {
    TXLSFormulaEvaluator& E;
    TXLSCellMMU* Cells;
    int32_t Col, Row;
    std::vector<TSaved> Saved;
    ~TRestore() {
      E.FCol = Col;
      E.FRow = Row;
      E.FStack->SetCell(Col, Row);
      if (!Cells) return;
      try {
        for (auto it = Saved.rbegin(); it != Saved.rend(); ++it) {
          if (!it->Exists)
            Cells->DeleteCell(it->Col, it->Row);
          else
            Put(*Cells, it->Col, it->Row, it->Value);
        }
      } catch (const std::exception&) {
        // The store refused a value it held before: nothing more to do.
      }
    }
    // A formula cell takes the value as its result, any other cell as its
    // content, with its format.
    static void Put(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue) {
      if (ACells.IsFormula(ACol, ARow)) {
        switch (AValue.ValType) {
          case xfvtBoolean: ACells.AddFormulaVal(ACol, ARow, AValue.vBool); break;
          case xfvtError: ACells.AddFormulaVal(ACol, ARow, AValue.vErr); break;
          case xfvtString: ACells.AddFormulaVal(ACol, ARow, AValue.vStr); break;
          case xfvtFloat: ACells.AddFormulaVal(ACol, ARow, AValue.vFloat); break;
          default: break;
        }
        return;
      }
      switch (AValue.ValType) {
        case xfvtBoolean: ACells.UpdateBooleanOF(ACol, ARow, AValue.vBool, 0); break;
        case xfvtError: ACells.UpdateErrorOF(ACol, ARow, AValue.vErr, 0); break;
        case xfvtString: ACells.UpdateStringOF(ACol, ARow, AValue.vStr, 0); break;
        case xfvtFloat: ACells.UpdateFloatOF(ACol, ARow, AValue.vFloat, 0); break;
        default: ACells.UpdateBlankOF(ACol, ARow, 0); break;
      }
    }
  } restore{*this, cells, FCol, FRow, {}};
  if (!cells) {
    s.Push(storedBody());
    return;
  }
  std::set<std::pair<int32_t, int32_t>> saved;
  auto save = [&](int32_t ACol, int32_t ARow) {
    if (!saved.insert({ACol, ARow}).second) return;
    TSaved cell{ACol, ARow, cells->FindCell(ACol, ARow).Data != nullptr, {}};
    ReadCellValue(cells, ACol, ARow, cell.Value);
    restore.Saved.push_back(std::move(cell));
  };
  for (const TXLS3dCompactRef& in : inputs) save(in.Col, in.Row);
  for (const auto& [margin, steps] : runs)
    for (size_t i = 0; i + 1 < steps.size(); ++i) save(steps[i].Col, steps[i].Row);

  // Each formula runs at its own cell.
  auto run = [&](const TStep& AStep) {
    Step();
    FCol = AStep.Col;
    FRow = AStep.Row;
    FNamesRun = 0;
    s.SetCell(AStep.Col, AStep.Row);
    ExecuteNested(AStep.Code.data(), static_cast<int32_t>(AStep.Code.size()), false, false);
    return StorableValue(s.Pop());
  };
  auto setInput = [&](const std::optional<TXLS3dCompactRef>& AInput, int32_t AFromCol, int32_t AFromRow) {
    if (!AInput) return;
    TXLSFormulaValue v;
    ReadCellValue(cells, AFromCol, AFromRow, v);
    TRestore::Put(*cells, AInput->Col, AInput->Row, StorableValue(v));
  };
  auto result = std::make_unique<TXLSArrayItem>(width, height);
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      const std::vector<TStep>& steps = runs.at(marginOf(c, r));
      if (steps.empty()) {
        result->SetAsFloat(c, r, 0.0);
        continue;
      }
      if (twoInputs) {
        setInput(in1, c1 + c, r1 - 1);
        setInput(in2, c1 - 1, r1 + r);
      } else if (rowInput) {
        setInput(in1, c1 + c, r1 - 1);
      } else {
        setInput(in1, c1 - 1, r1 + r);
      }
      for (size_t i = 0; i + 1 < steps.size(); ++i)
        TRestore::Put(*cells, steps[i].Col, steps[i].Row, run(steps[i]));
      result->Add(c, r, run(steps.back()));
    }
  }
  // A table over a function without implementation keeps its values.
  s.Push(FUnimplemented ? storedBody() : std::move(result));
}

}  // namespace xls
