// The logical and information worksheet functions.

#include "workbook/formula/XLSFuncLogical.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/CaseMap.h"
#include "workbook/formula/XLSExcelFuncNames.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// A value that stands for itself or for one cell whose content it carries
// (an area carries none).
bool IsScalar(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtNone || AValue.RefType == xfrtRef;
}

// ---- Array formulas ----------------------------------------------------------------

bool HasElements(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtArea || ((AValue.RefType == xfrtArray || AValue.RefType == xfrtArrayArg) &&
                                        AValue.Array());
}

void ElementsSize(const TXLSFormulaValue& AValue, int64_t& AWidth, int64_t& AHeight) {
  if (AValue.RefType == xfrtArea) {
    AWidth = int64_t{AValue.Col2} - AValue.Col1 + 1;
    AHeight = int64_t{AValue.Row2} - AValue.Row1 + 1;
  } else if (HasElements(AValue)) {
    AWidth = AValue.Array()->Width();
    AHeight = AValue.Array()->Height();
  } else {
    AWidth = AHeight = 1;
  }
}

// The element of an argument at a position of the result: a cell of an
// area (as a reference to it), an element of an array, a single value
// itself. An argument of one column or one row repeats it; a position
// beyond the argument is #N/A.
TXLSFormulaValue LogicalElementAt(const TXLSFormulaValue& AValue, int32_t ACol, int32_t ARow) {
  if (!HasElements(AValue)) return AValue;
  int64_t width = 0, height = 0;
  ElementsSize(AValue, width, height);
  const int32_t col = width == 1 ? 0 : ACol, row = height == 1 ? 0 : ARow;
  if (col >= width || row >= height) return TXLSFormulaValue::Error(errNA);
  if (AValue.RefType == xfrtArea) return CellRefValue(AValue.Cells, AValue.Col1 + col, AValue.Row1 + row);
  return AValue.Array()->GetAsFormulaValue(col, row);
}

// In an array formula a function that takes its arguments whole (IFERROR,
// and the IS functions that look at a value's kind) answers, for an area or
// an array, an array of its results for each cell or element, as the
// results stored in workbook files show (ISERROR(E4:E9) entered over six
// cells tests each of E4 to E9). False, with nothing pushed, outside an
// array formula and when no argument has elements.
template <class TEach>
bool PushElementwise(TValueStack& AStack, std::initializer_list<const TXLSFormulaValue*> AArgs, TEach AEach) {
  if (!AStack.IsArrayRes()) return false;
  int64_t width = 0, height = 0;
  bool any = false;
  for (const TXLSFormulaValue* arg : AArgs) {
    int64_t w = 0, h = 0;
    ElementsSize(*arg, w, h);
    any = any || HasElements(*arg);
    width = std::max(width, w);
    height = std::max(height, h);
  }
  if (!any) return false;
  if (!TXLSArrayItem::SizeAllowed(width, height)) {
    AStack.Push(errNum);  // refused rather than allocated, as arrays are
    return true;
  }
  auto result = std::make_unique<TXLSArrayItem>(static_cast<int32_t>(width), static_cast<int32_t>(height));
  for (int32_t row = 0; row < height; ++row)
    for (int32_t col = 0; col < width; ++col) result->Add(col, row, AEach(col, row));
  AStack.Push(std::move(result));
  return true;
}

// ---- AND and OR --------------------------------------------------------------------

// The Booleans AND or OR found so far and the first error met; once there
// is an error nothing more is converted.
struct TBooleanScan {
  int32_t Count = 0;
  bool AllTrue = true;
  bool AnyTrue = false;
  TXc12CellError Error = errUnknown;
  // OR ends at the first TRUE met before any error.
  bool StopAtTrue = false;

  bool Done() const { return Error != errUnknown || (StopAtTrue && AnyTrue); }

  void Add(const TValueStack& AStack, const TXLSFormulaValue& AValue) {
    bool value = false;
    TXc12CellError error = errUnknown;
    if (AValue.ValType == xfvtString) {
      // Only the words TRUE and FALSE count; a text holding a number does
      // not (AND("1", 1) is #VALUE!).
      if (UnicodeSameText(AValue.vStr, AStack.Format().StrTRUE))
        value = true;
      else if (!UnicodeSameText(AValue.vStr, AStack.Format().StrFALSE))
        error = errValue;
    } else {
      error = AStack.ValueAsBoolean(AValue, value);
    }
    if (error != errUnknown) {
      Error = error;
      return;
    }
    ++Count;
    AllTrue = AllTrue && value;
    AnyTrue = AnyTrue || value;
  }
};

// Takes every argument, the last first, into the scan. A value written into
// the formula (or computed) counts whatever it is; the cells of a reference
// and the elements of an array that hold nothing or a text are passed over,
// as the results stored in workbook files show (AND(TRUE(), A1) with A1
// empty or holding "TRUE" is TRUE, AND(A1) alone #VALUE!).
void ScanBooleans(TXLSFuncCall& ACall, TBooleanScan& AScan) {
  TValueStack& stack = ACall.Stack;
  for (int32_t i = 0; i < ACall.ArgCount && !AScan.Done(); ++i) {
    const TXLSFormulaValue arg = stack.PopRes();
    if (arg.RefType == xfrtNone) {
      AScan.Add(stack, arg);
      continue;
    }
    TValStackIterator& iter = stack.Iterator();
    iter.BeginIterate(arg, false);
    while (!AScan.Done() && iter.Next()) {
      const TXLSFormulaValue& item = iter.Result();
      if (item.ValType == xfvtUnknown || item.ValType == xfvtString) continue;
      AScan.Add(stack, item);
    }
    iter.Clear();
  }
}

// ---- The IS functions ------------------------------------------------------------

// The result of the IS function AFuncId for one value.
bool IsFunctionResult(const TValueStack& AStack, int32_t AFuncId, TXLSFormulaValue AValue) {
  bool result = false;
  switch (AFuncId) {
    case kFuncIsNA: result = AStack.ValueError(AValue) == errNA; break;
    case kFuncIsError: result = AStack.ValueError(AValue) != errUnknown; break;
    // Every error but #N/A, which ISNA is for.
    case kFuncIsErr: result = AValue.ValType == xfvtError && AValue.vErr != errNA; break;
    case kFuncIsText: result = AValue.ValType == xfvtString; break;
    case kFuncIsNumber: result = AValue.ValType == xfvtFloat; break;
    case kFuncIsLogical: result = AValue.ValType == xfvtBoolean; break;
    case kFuncIsNonText: {
      // An area without a cell in the formula's row or column is no text.
      TXLSFormulaValueType kind = xfvtUnknown;
      result = AStack.ValueKind(AValue, kind) != errUnknown || kind != xfvtString;
      break;
    }
    case kFuncIsBlank:
      // An area without a cell in the formula's row or column is no blank
      // cell. An empty value stands for a blank cell: an array formula
      // hands the cells of an area over one by one as values.
      if (AValue.RefType == xfrtArea) AStack.AreaToRef(AValue);
      result = AValue.RefType == xfrtRef ? AStack.CellIsBlank(AValue.Cells, AValue.Col1, AValue.Row1)
                                         : AValue.RefType == xfrtNone && AValue.ValType == xfvtUnknown;
      break;
    case kFuncIsRef:
      result = AValue.RefType == xfrtRef || AValue.RefType == xfrtArea || AValue.RefType == xfrtXArea;
      break;
    default: break;
  }
  return result;
}

// ---- CELL ------------------------------------------------------------------------

// The name of the sheet whose cell store is ACells; "[???]" when no sheet
// of the workbook holds it.
std::u16string SheetNameOf(const TXc12Manager& AManager, const TXLSCellMMU* ACells) {
  const TXc12DataWorksheet* sheet = AManager.Worksheets().FindSheetFromCells(ACells);
  return sheet ? sheet->Name() : std::u16string(u"[???]");
}

// CELL("filename"): the workbook's path and bracketed file name, then the
// sheet of the reference (the formula's own without one); a
// three-dimensional reference names no sheet. Empty for a workbook without
// a file name.
std::u16string CellFilename(const TValueStack& AStack, const TXLSFormulaValue* ARef) {
  const TXc12Manager& manager = AStack.Manager();
  std::u16string text = manager.FilenameAsXLS();
  if (text.empty()) return text;
  if (ARef && ARef->RefType == xfrtXArea) return text;
  const TXLSCellMMU* cells = ARef && ARef->Cells ? ARef->Cells : AStack.Cells();
  return text + SheetNameOf(manager, cells);
}

}  // namespace

// ---- The functions -----------------------------------------------------------------

void DoIf(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue ifFalse = ACall.ArgCount > 2 ? stack.PopRes() : TXLSFormulaValue::Boolean(false);
  const TXLSFormulaValue ifTrue = stack.PopRes();
  bool test = false;
  if (!stack.PopResBoolean(test)) return;
  stack.Push(test ? ifTrue : ifFalse);
}

void DoAnd(TXLSFuncCall& ACall) {
  TBooleanScan scan;
  ScanBooleans(ACall, scan);
  if (scan.Error != errUnknown)
    ACall.Stack.Push(scan.Error);
  else if (scan.Count == 0)
    ACall.Stack.Push(errValue);
  else
    ACall.Stack.Push(scan.AllTrue);
}

void DoOr(TXLSFuncCall& ACall) {
  TBooleanScan scan;
  scan.StopAtTrue = true;
  ScanBooleans(ACall, scan);
  if (scan.AnyTrue)
    ACall.Stack.Push(true);
  else if (scan.Error != errUnknown)
    ACall.Stack.Push(scan.Error);
  else if (scan.Count == 0)
    ACall.Stack.Push(errValue);
  else
    ACall.Stack.Push(false);
}

void DoNot(TXLSFuncCall& ACall) {
  bool value = false;
  if (ACall.Stack.PopResBoolean(value)) ACall.Stack.Push(!value);
}

void DoTrue(TXLSFuncCall& ACall) { ACall.Stack.Push(true); }

void DoFalse(TXLSFuncCall& ACall) { ACall.Stack.Push(false); }

void DoNa(TXLSFuncCall& ACall) { ACall.Stack.Push(errNA); }

void DoIferror(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue ifError = stack.PopRes();
  const TXLSFormulaValue value = stack.PopRes();
  const auto each = [&](int32_t ACol, int32_t ARow) {
    const TXLSFormulaValue item = LogicalElementAt(value, ACol, ARow);
    return item.ValType == xfvtError ? LogicalElementAt(ifError, ACol, ARow) : item;
  };
  if (!PushElementwise(stack, {&value, &ifError}, each)) stack.Push(value.ValType == xfvtError ? ifError : value);
}

void DoIsFunction(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue value = stack.PopRes();
  // ISBLANK and ISREF take references: their areas are not walked.
  const bool whole = ACall.FuncId != kFuncIsBlank && ACall.FuncId != kFuncIsRef;
  const auto each = [&](int32_t ACol, int32_t ARow) {
    return TXLSFormulaValue::Boolean(IsFunctionResult(stack, ACall.FuncId, LogicalElementAt(value, ACol, ARow)));
  };
  if (!whole || !PushElementwise(stack, {&value}, each)) stack.Push(IsFunctionResult(stack, ACall.FuncId, value));
}

void DoN(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  TXLSFormulaValue value = stack.PopRes();
  // An area stands for the cell in the formula's row or column; outside
  // it there is no value to take.
  if (value.RefType == xfrtArea && !stack.AreaToRef(value)) {
    stack.Push(errValue);
    return;
  }
  if (IsScalar(value) && value.ValType == xfvtFloat)
    stack.Push(value.vFloat);
  else if (IsScalar(value) && value.ValType == xfvtBoolean)
    stack.Push(value.vBool ? 1.0 : 0.0);
  else if (IsScalar(value) && value.ValType == xfvtError)
    stack.Push(value.vErr);  // an error stays the error
  else
    stack.Push(0.0);
}

void DoType(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  TXLSFormulaValue value = stack.PopRes();
  double code = 16;
  if (value.RefType == xfrtArray) {
    code = 64;
  } else if (IsScalar(value) || (value.RefType == xfrtArea && stack.AreaToRef(value))) {
    switch (value.ValType) {
      case xfvtUnknown:  // an empty cell reads as the number 0
      case xfvtFloat: code = 1; break;
      case xfvtString: code = 2; break;
      case xfvtBoolean: code = 4; break;
      default: break;
    }
  }
  stack.Push(code);
}

void DoErrorType(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue value = stack.PopRes();
  if (IsScalar(value) && value.ValType == xfvtError && value.vErr != errUnknown)
    stack.Push(static_cast<double>(value.vErr));  // #NULL! 1 ... #GETTING_DATA 8
  else
    stack.Push(errNA);
}

void DoCell(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  TXLSFormulaValue ref;
  const bool hasRef = ACall.ArgCount > 1;
  if (hasRef) {
    ref = stack.PopRes();
    if (ref.RefType != xfrtRef && ref.RefType != xfrtArea && ref.RefType != xfrtXArea) {
      stack.Push(errValue, ref);
      return;
    }
  }
  std::u16string infoType;
  if (!stack.PopResStr(infoType, false)) return;
  // The reference's top-left cell, or A1 of the formula's sheet.
  const int32_t col = hasRef ? ref.Col1 : 0;
  const int32_t row = hasRef ? ref.Row1 : 0;
  TXLSCellMMU* cells = hasRef && ref.Cells ? ref.Cells : stack.Cells();
  if (UnicodeSameText(infoType, u"address")) {
    stack.Push(CellToA1TextAbs(col, row, true, true));
  } else if (UnicodeSameText(infoType, u"col")) {
    stack.Push(static_cast<double>(col) + 1);
  } else if (UnicodeSameText(infoType, u"row")) {
    stack.Push(static_cast<double>(row) + 1);
  } else if (UnicodeSameText(infoType, u"color") || UnicodeSameText(infoType, u"parentheses") ||
             UnicodeSameText(infoType, u"protect") || UnicodeSameText(infoType, u"width")) {
    stack.Push(0.0);
  } else if (UnicodeSameText(infoType, u"format") || UnicodeSameText(infoType, u"prefix")) {
    stack.Push(std::u16string());
  } else if (UnicodeSameText(infoType, u"filename")) {
    stack.Push(CellFilename(stack, hasRef ? &ref : nullptr));
  } else if (UnicodeSameText(infoType, u"type")) {
    stack.Push(std::u16string(!cells || stack.CellIsBlank(cells, col, row) ? u"b" : u"v"));
  } else {
    stack.Push(errValue);
  }
}

void DoInfo(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  std::u16string typeText;
  if (!stack.PopResStr(typeText, false)) return;
  if (UnicodeSameText(typeText, u"pig"))
    stack.Push(std::u16string(u"Oink!"));
  else
    stack.Push(errNA);
}

void RegisterLogicalFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncIf, DoIf);
  ATable.Add(kFuncAnd, DoAnd);
  ATable.Add(kFuncOr, DoOr);
  ATable.Add(kFuncNot, DoNot);
  ATable.Add(kFuncTrue, DoTrue);
  ATable.Add(kFuncFalse, DoFalse);
  ATable.Add(kFuncNA, DoNa);
  ATable.Add(kFuncIfError, DoIferror);
  for (const int32_t id : {kFuncIsNA, kFuncIsError, kFuncIsErr, kFuncIsText, kFuncIsNumber, kFuncIsLogical,
                           kFuncIsNonText, kFuncIsBlank, kFuncIsRef})
    ATable.Add(id, DoIsFunction);
  ATable.Add(kFuncN, DoN);
  ATable.Add(kFuncType, DoType);
  ATable.Add(kFuncErrorType, DoErrorType);
  ATable.Add(kFuncCell, DoCell);
  ATable.Add(kFuncInfo, DoInfo);
}

}  // namespace xls
