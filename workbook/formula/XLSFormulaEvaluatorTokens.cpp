// The two forms of byte code, token by token: own code and the 97 format's
// tokens behind their wrapper.

#include "workbook/formula/XLSFormulaEvaluator.h"

#include <string>

#include "platform/CaseMap.h"
#include "platform/LittleEndian.h"
#include "workbook/formula/XLSFormulaContext.h"
#include "workbook/formula/XLSFormulaEvaluatorRun.h"
#include "workbook/formula/XLSFunctionCalls.h"
#include "workbook/formula/XLSFunctionDispatch.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

using namespace evaluation;

namespace {

// The name of a worksheet function given by a name token ahead of a call
// of function 255 ("_xlfn." names functions newer than the 97 format);
// -1 when the text names no function.
int32_t FunctionOfName(std::u16string_view AName) {
  if (AName.size() > XLS_XLFN_PREFIX.size() && AsciiStartsText(AName, XLS_XLFN_PREFIX))
    AName.remove_prefix(XLS_XLFN_PREFIX.size());
  return AName.empty() ? -1 : XLSExcelFuncNames().FindId(AName);
}

}  // namespace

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
      s.Push(static_cast<double>(LoadLEInt32(t + 1)));
      break;
    case xptgStr:
      s.Push(ARun.CountedText(1, size));
      break;
    case xptgMissArg:
      s.Push();
      break;
    case xptgArray:
      PushArrayConstant(t);
      break;
    case xptgFunc:
      ARun.Pos += size;  // the call may run nested code; the cursor is past it
      TXLSFunctionCalls(*this).CallFunction(ARun, LoadLE16(t + 1), 0, true);
      return;
    case xptgFuncVar:
      ARun.Pos += size;
      TXLSFunctionCalls(*this).CallFunction(ARun, LoadLE16(t + 2), t[1], false);
      return;
    case xptgFuncName: {
      const std::u16string name = ARun.CountedText(2, size);
      const int32_t argCount = t[1];
      ARun.Pos += size;
      if (ARun.ArrayMode)
        TXLSFunctionCalls(*this).EvaluateElementwise(nullptr, name, argCount, false);
      else
        CallUserFunction(name, argCount);
      return;
    }
    case xptgName: {
      const uint16_t index = LoadLE16(t + 1);
      ARun.Pos += size;
      if (index == 0xFFFF)
        s.Push(errName);  // a name that did not exist when the formula was compiled
      else
        PushDefinedName(index, ARun.ArrayMode, false);
      return;
    }
    case xptgRef:
      PushCell(FSheetIndex, ResolveCol(LoadLE16(t + 5), ARun.NameMode), ResolveRow(LoadLE32(t + 1), ARun.NameMode));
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
      PushCell(t[7], ResolveCol(LoadLE16(t + 5), ARun.NameMode), ResolveRow(LoadLE32(t + 1), ARun.NameMode));
      break;
    case xptgRef3dRange: {
      const int32_t col = ResolveCol(LoadLE16(t + 5), ARun.NameMode);
      const int32_t row = ResolveRow(LoadLE32(t + 1), ARun.NameMode);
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
      if (t[5] == xptgAreaErr) {
        s.Push(errRef);  // the column was deleted
        break;
      }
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
        s.Push(FloatOrNum(FEvGDIValue(LoadLE32(t + 1))));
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
    case xptg97MissArg:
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
      if (flags & 0x04) size += 2 * (LoadLE16(t + 2) + 1);  // the jump table of CHOOSE
      ARun.Need(size);
      if (flags & 0x10) {
        // SUM of the one operand before it.
        ARun.Pos += size;
        TXLSFunctionCalls(*this).CallFunction(ARun, kFuncSum, 1, false);
        return;
      }
      break;  // IF and CHOOSE evaluate every argument; the jumps are not taken
    }
    case xptg97Int:
      s.Push(static_cast<double>(LoadLE16(t + 1)));
      break;
    case xptg97Array:
      PushArray97(ARun);
      break;
    case xptg97Func: {
      const int32_t id = LoadLE16(t + 1);
      const TXc12FuncData& row = TXLSFunctionCalls(*this).FuncRow(id);
      // The token names a function of a fixed count; one whose count may
      // vary cannot stand here.
      if (row.Min != row.Max) RaiseInvalid(raw);
      ARun.Pos += size;
      TXLSFunctionCalls(*this).CallFunction(ARun, id, row.Max, true);
      return;
    }
    case xptg97FuncVar: {
      const uint16_t id = LoadLE16(t + 2);
      ARun.Pos += size;
      if (id & 0x8000) {
        // A command of a macro sheet acts only when its macro runs: a
        // calculation cannot compute it and keeps the value it gave then.
        for (int32_t i = t[1] & 0x7F; i > 0 && s.Count() > 0; --i) s.Pop();
        FUnimplemented = true;
        s.Push(errNA);
        return;
      }
      TXLSFunctionCalls(*this).CallFunction(ARun, id, t[1] & 0x7F, false);
      return;
    }
    case xptg97Name:
      ARun.Pos += size;
      PushName97(ARun, LoadLE16(t + 1));
      return;
    case xptg97Ref:
    case xptg97RefN: {  // a reference relative to the formula's cell
      int32_t col = 0, row = 0;
      Resolve97(LoadLE16(t + 1), LoadLE16(t + 3), ARun.NameMode || code == xptg97RefN, col, row);
      PushCell(FSheetIndex, col, row);
      break;
    }
    case xptg97Area:
    case xptg97AreaN:
      PushArea97(t + 1, FSheetIndex, FSheetIndex, ARun.NameMode || code == xptg97AreaN);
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
        const int32_t count = LoadLE16(ARun.Ptgs + ARun.ConstPos);
        ARun.NeedConst(2 + 8 * count);
        ARun.ConstPos += 2 + 8 * count;
      }
      break;
    case xptg97MemFunc:
    case xptg97MemAreaN:
    case xptg97MemNoMemN:
      size = 3;
      ARun.Need(size);
      break;
    case xptg97RefErr:
    case xptg97AreaErr:
    case xptg97RefErr3d:
    case xptg97AreaErr3d:
      s.Push(errRef);
      break;
    case xptg97NameX: {
      ARun.Pos += size;
      const int32_t xti = LoadLE16(t + 1);
      const int32_t nameIndex = LoadLE16(t + 3);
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
      if (!FContext || !FContext->Get3dSheets(LoadLE16(t + 1), first, last) || first < 0 || last < 0 ||
          first >= 0xFFFE || last >= 0xFFFE) {
        s.Push(errRef);
        break;
      }
      if (code == xptg97Ref3d) {
        int32_t col = 0, row = 0;
        Resolve97(LoadLE16(t + 3), LoadLE16(t + 5), ARun.NameMode, col, row);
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
  if (!AName.empty()) ARun.FuncNames.push_back({FStack->Count() - 1, FunctionOfName(AName), AName});
}

void TXLSFormulaEvaluator::PushArea97(const TXLSPtgs* AField, int32_t ASheet1, int32_t ASheet2, bool AOffsets) {
  int32_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  PtgsResolveArea97(AField, AOffsets, FCol, FRow, col1, row1, col2, row2);
  PushAreaChecked(ASheet1, ASheet2, col1, row1, col2, row2);
}

}  // namespace xls
