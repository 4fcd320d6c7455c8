// The lookup and reference worksheet functions.

#include "workbook/formula/XLSFuncLookup.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/CaseMap.h"
#include "platform/Unicode.h"
#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSRangeIndexes.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellAreaWalk.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

bool IsArray(const TXLSFormulaValue& AValue) {
  return (AValue.RefType == xfrtArray || AValue.RefType == xfrtArrayArg) && AValue.Array();
}

bool IsRefOrArea(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtRef || AValue.RefType == xfrtArea;
}

bool IsMissing(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtNone && AValue.ValType == xfvtUnknown;
}

// A single value where a range is searched is an array of that one element
// (VLOOKUP(1,PI(),1) looks for 1 among PI() alone); a missing argument
// stays missing.
void SingleAsArray(TValueStack& AStack, TXLSFormulaValue& AValue) {
  if (AValue.RefType != xfrtNone || IsMissing(AValue)) return;
  auto array = std::make_unique<TXLSArrayItem>(1, 1);
  array->Add(0, 0, AValue);
  TXLSFormulaValue wrapped;
  wrapped.RefType = xfrtArray;
  wrapped.vSource = AStack.AddGarbage(std::move(array));
  AValue = wrapped;
}

// An argument given as a plain error value.
bool PlainError(const TXLSFormulaValue& AValue, TXc12CellError& AError) {
  if (AValue.RefType != xfrtNone || AValue.ValType != xfvtError) return false;
  AError = AValue.vErr;
  return true;
}

// An index or count argument, truncated toward zero; a missing argument
// takes ADefault. False, with the error pushed, when it is no number.
bool PopIndex(TValueStack& AStack, int32_t ADefault, int32_t& AValue) {
  const TXLSFormulaValue v = AStack.PopRes();
  if (IsMissing(v)) {
    AValue = ADefault;
    return true;
  }
  double number = 0.0;
  TXc12CellError error = errUnknown;
  const bool ok = AStack.ArgAsNumber(v, number, error);
  // An empty cell counts as 0; a cell holding a text or a Boolean does not
  // count.
  TXLSFormulaValueType kind = xfvtUnknown;
  if (error == errUnknown && !ok && (AStack.ValueKind(v, kind) != errUnknown || kind != xfvtUnknown)) error = errValue;
  if (error == errUnknown && std::isnan(number)) error = errValue;
  if (error != errUnknown) {
    AStack.Push(error);
    return false;
  }
  // Far beyond any sheet: held at the integer range, which every caller
  // then refuses as out of bounds.
  AValue = static_cast<int32_t>(std::clamp(std::trunc(number), -2147483647.0, 2147483647.0));
  return true;
}

// The value of one cell, plain (xfvtUnknown when it is empty or missing).
TXLSFormulaValue CellValue(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) {
  TXLSFormulaValue v;
  ReadCellValue(ACells, ACol, ARow, v);
  v.RefType = xfrtNone;
  return v;
}

// A reference to one cell, or an area, on the given sheet's cells.
void PushRange(TValueStack& AStack, TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  if (ACol1 == ACol2 && ARow1 == ARow2)
    AStack.PushRef(ACells, ACol1, ARow1);
  else
    AStack.PushArea(ACells, ACol1, ARow1, ACol2, ARow2);
}

// ---- Lookup values and vectors --------------------------------------------------------

// The one value a search looks for: an area stands for its intersection
// cell with the formula cell, an array for its first element. False when an
// area or a list of areas has no such cell.
bool LookupScalar(const TValueStack& AStack, TXLSFormulaValue& AValue) {
  if (AValue.RefType == xfrtArea && !AStack.AreaToRef(AValue)) return false;
  if (AValue.RefType == xfrtAreaList || AValue.RefType == xfrtXArea || AValue.RefType == xfrtArea) return false;
  if (IsArray(AValue)) {
    const TXLSArrayItem& array = *AValue.Array();
    AValue = array.Width() > 0 && array.Height() > 0 ? array.GetAsFormulaValue(0, 0) : TXLSFormulaValue();
  }
  AValue.RefType = xfrtNone;
  return true;
}

// The lookup value of a search reduced to one value; false, with the result
// pushed (#N/A, or the value's own error), when there is nothing to search
// for.
bool SearchValue(TValueStack& AStack, TXLSFormulaValue& AValue) {
  if (!LookupScalar(AStack, AValue)) {
    AStack.Push(errNA);
    return false;
  }
  if (AValue.ValType == xfvtError) {
    AStack.Push(AValue.vErr);
    return false;
  }
  return true;
}

// One row or one column of an area or of an array, read element by element.
struct TLookupVector {
  TXLSCellMMU* Cells = nullptr;
  const TXLSArrayItem* Array = nullptr;
  int32_t Col = 0;       // the first element: a sheet cell, or an array position
  int32_t Row = 0;
  bool Across = false;   // elements follow each other along a row
  int32_t Count = 0;
  // Elements past this one are outside the sheet's used area: empty.
  int32_t Used = 0;

  int32_t ColOf(int32_t AIndex) const { return Across ? Col + AIndex : Col; }
  int32_t RowOf(int32_t AIndex) const { return Across ? Row : Row + AIndex; }

  TXLSFormulaValue At(int32_t AIndex) const {
    if (Array) return Array->GetAsFormulaValue(ColOf(AIndex), RowOf(AIndex));
    return CellValue(Cells, ColOf(AIndex), RowOf(AIndex));
  }
};

// The vector that starts at (ACol, ARow) of an area or array value and runs
// ACount elements down (or across).
TLookupVector MakeVector(const TXLSFormulaValue& AValue, int32_t ACol, int32_t ARow, bool AAcross, int32_t ACount) {
  TLookupVector v;
  v.Col = ACol;
  v.Row = ARow;
  v.Across = AAcross;
  v.Count = std::max(ACount, 0);
  if (IsArray(AValue)) {
    v.Array = AValue.Array();
    v.Used = v.Count;
    return v;
  }
  v.Cells = AValue.Cells;
  if (!v.Cells || v.Cells->IsEmpty()) return v;
  const TXLSCellArea& used = v.Cells->Dimension();
  const int64_t last = AAcross ? int64_t{used.Col2} - ACol : int64_t{used.Row2} - ARow;
  const int32_t other = AAcross ? ARow : ACol;
  const bool inside = AAcross ? (other >= used.Row1 && other <= used.Row2) : (other >= used.Col1 && other <= used.Col2);
  v.Used = inside ? static_cast<int32_t>(std::clamp<int64_t>(last + 1, 0, v.Count)) : 0;
  return v;
}

// The size of an area (or cell reference) or array value.
void ValueSize(const TXLSFormulaValue& AValue, int32_t& AWidth, int32_t& AHeight) {
  if (IsArray(AValue)) {
    AWidth = AValue.Array()->Width();
    AHeight = AValue.Array()->Height();
  } else {
    AWidth = AValue.Col2 - AValue.Col1 + 1;
    AHeight = AValue.Row2 - AValue.Row1 + 1;
  }
}

// The first element of an area or array value, in the coordinates of
// TLookupVector (sheet cell, or array position 0, 0).
void ValueOrigin(const TXLSFormulaValue& AValue, int32_t& ACol, int32_t& ARow) {
  if (IsArray(AValue)) {
    ACol = ARow = 0;
  } else {
    ACol = AValue.Col1;
    ARow = AValue.Row1;
  }
}

// The range a search walks: an area, a cell or an array, with its size and
// first element; false, with AWrongKind pushed, for anything else.
bool SearchRange(TValueStack& AStack, const TXLSFormulaValue& ARange, TXc12CellError AWrongKind, int32_t& AWidth,
                 int32_t& AHeight, int32_t& ACol, int32_t& ARow) {
  if (!IsRefOrArea(ARange) && !IsArray(ARange)) {
    AStack.Push(AWrongKind);
    return false;
  }
  ValueSize(ARange, AWidth, AHeight);
  ValueOrigin(ARange, ACol, ARow);
  return true;
}

// Compares an element with the lookup value when both are of the same
// kind (numbers, texts ignoring case, Booleans); empty elements and errors
// never compare.
bool CompareSameKind(const TXLSFormulaValue& AElement, const TXLSFormulaValue& AValue, int32_t& ACmp) {
  if (AElement.ValType != AValue.ValType) return false;
  switch (AValue.ValType) {
    case xfvtFloat: ACmp = CompareNumbers(AElement.vFloat, AValue.vFloat); return true;
    case xfvtString: ACmp = UnicodeCompareText(AElement.vStr, AValue.vStr); return true;
    case xfvtBoolean: ACmp = int32_t{AElement.vBool} - int32_t{AValue.vBool}; return true;
    default: return false;
  }
}

bool ExactMatch(const TXLSFormulaValue& AElement, const TXLSFormulaValue& AValue) {
  if (AElement.ValType != AValue.ValType) return false;
  if (AValue.ValType == xfvtString) return MatchWildcard(AElement.vStr, AValue.vStr);
  int32_t cmp = 0;
  return CompareSameKind(AElement, AValue, cmp) && cmp == 0;
}

// The first element that matches the lookup value exactly; -1 for none.
// Sheet cells are walked through the store's blocks, a number compared
// without reading each cell whole. With ACache (a calculation running), a
// row or column of constants searched again is answered by its index.
int32_t FindExact(const TLookupVector& AVector, const TXLSFormulaValue& AValue, TXLSRangeIndexes* ACache) {
  if (!AVector.Cells) {
    for (int32_t i = 0; i < AVector.Used; ++i)
      if (ExactMatch(AVector.At(i), AValue)) return i;
    return -1;
  }
  if (AVector.Used <= 0) return -1;
  TXLSCellMMU& cells = *AVector.Cells;
  const int32_t col2 = AVector.ColOf(AVector.Used - 1), row2 = AVector.RowOf(AVector.Used - 1);
  // A text with wildcards is a mask that only a walk can try.
  const bool indexed = AValue.ValType == xfvtFloat || AValue.ValType == xfvtBoolean ||
                       (AValue.ValType == xfvtString && AValue.vStr.find_first_of(u"*?~") == std::u16string::npos);
  if (ACache && indexed)
    if (const TXLSLookupIndex* index = ACache->FindLookup(&cells, AVector.Col, AVector.Row, col2, row2))
      return index->Find(AValue);
  TXLSFormulaValue element;
  for (TXLSCellAreaWalk walk(cells, AVector.Col, AVector.Row, col2, row2); walk.Next();) {
    // One of the two offsets is 0.
    const int32_t i = (walk.Col() - AVector.Col) + (walk.Row() - AVector.Row);
    if (AValue.ValType == xfvtFloat) {
      double number = 0.0;
      if (walk.Number(number)) {
        if (CompareNumbers(number, AValue.vFloat) == 0) return i;
        continue;
      }
      const TXLSCellItem item = walk.Item();
      if (cells.CellType(item) == xctFloatFormula && CompareNumbers(cells.GetFormulaValFloat(item), AValue.vFloat) == 0)
        return i;
      continue;
    }
    ReadCellItemValue(cells, walk.Item(), element);
    if (ExactMatch(element, AValue)) return i;
  }
  return -1;
}

// Sorted data: the last element of the lookup value's kind that is not
// above it (ADescending: not below it), found by halving the range between
// its first and last elements; -1 for none. An element equal to the lookup
// value ends the search at the last of the equal elements that follow it.
// An element of another kind met at the middle is stepped over to the next
// one of the right kind; when there is none the upper half is dropped. On
// unsorted data the answer is whatever the halving meets, as files show.
int32_t FindSorted(const TLookupVector& AVector, const TXLSFormulaValue& AValue, bool ADescending) {
  if (AValue.ValType != xfvtFloat && AValue.ValType != xfvtString && AValue.ValType != xfvtBoolean) return -1;
  const auto compare = [&](int32_t AIndex, int32_t& ACmp) {
    if (!CompareSameKind(AVector.At(AIndex), AValue, ACmp)) return false;
    if (ADescending) ACmp = -ACmp;
    return true;
  };
  int32_t low = 0, high = AVector.Used - 1, best = -1;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    int32_t at = mid, cmp = 0;
    while (at <= high && !compare(at, cmp)) ++at;
    if (at > high) {
      high = mid - 1;
      continue;
    }
    if (cmp == 0) {
      int32_t next = 0;
      while (at + 1 < AVector.Used && compare(at + 1, next) && next == 0) ++at;
      return at;
    }
    if (cmp < 0) {
      best = at;
      low = at + 1;
    } else {
      high = mid - 1;
    }
  }
  return best;
}

// A search in a vector: type 0 exact, 1 sorted ascending, -1 sorted
// descending.
int32_t FindInVector(const TLookupVector& AVector, const TXLSFormulaValue& AValue, int32_t AType,
                     TXLSRangeIndexes* ACache) {
  if (AType == 0) return FindExact(AVector, AValue, ACache);
  return FindSorted(AVector, AValue, AType < 0);
}

// The result of a search as a plain value (an empty cell as an empty value).
void PushElement(TValueStack& AStack, const TLookupVector& AVector, int32_t AIndex) {
  if (AVector.Array && (AVector.ColOf(AIndex) >= AVector.Array->Width() || AVector.RowOf(AIndex) >= AVector.Array->Height())) {
    AStack.Push(errNA);
    return;
  }
  if (!AVector.Array && !CellInSheetLimits(AVector.ColOf(AIndex), AVector.RowOf(AIndex))) {
    AStack.Push(errRef);
    return;
  }
  AStack.Push(AVector.At(AIndex));
}

// ---- VLOOKUP and HLOOKUP ---------------------------------------------------------------

void TableLookup(TXLSFuncCall& ACall, bool AVertical) {
  TValueStack& s = ACall.Stack;
  bool approximate = true;
  if (ACall.ArgCount >= 4) {
    const TXLSFormulaValue flag = s.PopRes();
    if (!IsMissing(flag)) {
      const TXc12CellError error = s.ValueAsBoolean(flag, approximate);
      if (error != errUnknown) {
        s.Push(error);
        return;
      }
    } else {
      approximate = false;  // an empty flag is FALSE
    }
  }
  int32_t index = 0;
  if (!PopIndex(s, 0, index)) return;
  TXLSFormulaValue table = s.PopRes();
  TXLSFormulaValue value = s.PopRes();
  TXc12CellError error = errUnknown;
  if (PlainError(table, error)) {
    s.Push(error);
    return;
  }
  SingleAsArray(s, table);
  int32_t width = 0, height = 0, col = 0, row = 0;
  if (!SearchRange(s, table, errValue, width, height, col, row) || !SearchValue(s, value)) return;
  // An empty lookup value (an empty cell) is looked for as the number 0;
  // an empty cell of the table still matches nothing.
  if (IsMissing(value)) value = TXLSFormulaValue::Float(0);
  if (index < 1) {
    s.Push(errValue);
    return;
  }
  if (index > (AVertical ? width : height)) {
    s.Push(errRef);
    return;
  }
  const TLookupVector keys = MakeVector(table, col, row, !AVertical, AVertical ? height : width);
  const int32_t found = FindInVector(keys, value, approximate ? 1 : 0, ACall.KeptRanges());
  if (found < 0) {
    s.Push(errNA);
    return;
  }
  TLookupVector answers = keys;
  if (AVertical)
    answers.Col += index - 1;
  else
    answers.Row += index - 1;
  PushElement(s, answers, found);
}

// ---- INDEX -------------------------------------------------------------------------------

// INDEX over one rectangle (an area or an array) of AWidth x AHeight
// elements; ARow and ACol count from 1, 0 standing for every row or column.
void IndexRect(TValueStack& AStack, const TXLSFormulaValue& ARect, int32_t ACol1, int32_t ARow1, int32_t AWidth,
               int32_t AHeight, int32_t ARow, int32_t ACol) {
  if (ARow > AHeight || ACol > AWidth) {
    AStack.Push(errRef);
    return;
  }
  const int32_t c1 = ACol == 0 ? 0 : ACol - 1, c2 = ACol == 0 ? AWidth - 1 : ACol - 1;
  const int32_t r1 = ARow == 0 ? 0 : ARow - 1, r2 = ARow == 0 ? AHeight - 1 : ARow - 1;
  if (!IsArray(ARect)) {
    PushRange(AStack, ARect.Cells, ACol1 + c1, ARow1 + r1, ACol1 + c2, ARow1 + r2);
    return;
  }
  const TXLSArrayItem& source = *ARect.Array();
  if (c1 == c2 && r1 == r2) {
    AStack.Push(source.GetAsFormulaValue(c1, r1));
    return;
  }
  auto part = std::make_unique<TXLSArrayItem>(c2 - c1 + 1, r2 - r1 + 1);
  for (int32_t r = r1; r <= r2; ++r)
    for (int32_t c = c1; c <= c2; ++c) part->Add(c - c1, r - r1, source.GetAsFormulaValue(c, r));
  AStack.Push(std::move(part));
}

// ---- ADDRESS -----------------------------------------------------------------------------

std::u16string NumberText(int64_t AValue) { return Utf8ToUtf16(std::to_string(AValue)); }

// R1C1 notation: an absolute part as its number, a relative one as its
// offset from A1 (ADDRESS gives no formula cell to be relative to).
std::u16string R1C1Part(char16_t ALetter, int32_t ANumber, bool AAbsolute) {
  std::u16string text(1, ALetter);
  if (AAbsolute)
    text += NumberText(ANumber);
  else
    text += u"[" + NumberText(ANumber) + u"]";
  return text;
}

// The sheet part of ADDRESS: quoted where a reference needs it. A workbook
// name in brackets in front ("[Book1]Sheet1") is kept as it is and quoted
// with the sheet name only when the sheet name needs quotes.
std::u16string AddressSheet(const std::u16string& ASheet) {
  const size_t close = ASheet.find(u']');
  if (ASheet[0] != u'[' || close == std::u16string::npos) return QuoteSheetName(ASheet);
  const std::u16string name = ASheet.substr(close + 1);
  if (name.empty() || QuoteSheetName(name) == name) return ASheet;
  std::u16string quoted = u"'";
  for (char16_t c : ASheet) quoted += c == u'\'' ? u"''" : std::u16string(1, c);
  return quoted + u"'";
}

}  // namespace

// ---- The functions -----------------------------------------------------------------------

void DoRowColumn(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  const bool row = ACall.FuncId == kFuncRow;
  int32_t first = 0, last = 0;
  if (ACall.ArgCount == 0) {
    // The formula's cell, or in an array formula each cell it fills.
    first = last = row ? s.Row() : s.Col();
    if (const TXLSFormulaArea* target = ACall.Evaluator.TargetArea()) {
      first = row ? target->Row1 : target->Col1;
      last = row ? target->Row2 : target->Col2;
    }
  } else {
    const TXLSFormulaValue v = s.PopRes();
    TXc12CellError error = errUnknown;
    if (PlainError(v, error)) {
      s.Push(error);
      return;
    }
    if (v.RefType == xfrtRef || v.RefType == xfrtArea || v.RefType == xfrtXArea) {
      first = row ? v.Row1 : v.Col1;
      last = row ? v.Row2 : v.Col2;
    } else if (v.RefType == xfrtAreaList && v.AreaList() && v.AreaList()->Count() > 0) {
      const TCellArea* area = v.AreaList()->Items(0);
      first = last = row ? area->Row1() : area->Col1();
    } else {
      s.Push(IsArray(v) ? errValue : errRef);
      return;
    }
  }
  // In an array formula every row (column) has its number.
  if (!s.IsArrayRes() || last <= first) {
    s.Push(static_cast<double>(first + 1));
    return;
  }
  const int64_t count = int64_t{last} - first + 1;
  if (!TXLSArrayItem::SizeAllowed(count, 1)) {
    s.Push(errNum);
    return;
  }
  auto numbers = row ? std::make_unique<TXLSArrayItem>(1, static_cast<int32_t>(count))
                     : std::make_unique<TXLSArrayItem>(static_cast<int32_t>(count), 1);
  for (int32_t i = 0; i < count; ++i)
    row ? numbers->SetAsFloat(0, i, first + i + 1.0) : numbers->SetAsFloat(i, 0, first + i + 1.0);
  s.Push(std::move(numbers));
}

void DoRowsColumns(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  const TXLSFormulaValue v = s.PopRes();
  TXc12CellError error = errUnknown;
  if (PlainError(v, error)) {
    s.Push(error);
    return;
  }
  int32_t width = 0, height = 0;
  if (IsRefOrArea(v) || v.RefType == xfrtXArea || IsArray(v)) {
    ValueSize(v, width, height);
  } else if (v.RefType == xfrtNone) {
    width = height = 1;  // one value is one row and one column
  } else {
    s.Push(errRef);
    return;
  }
  s.Push(static_cast<double>(ACall.FuncId == kFuncRows ? height : width));
}

void DoAreas(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  const TXLSFormulaValue v = s.PopRes();
  TXc12CellError error = errUnknown;
  if (PlainError(v, error))
    s.Push(error);
  else if (v.RefType == xfrtRef || v.RefType == xfrtArea || v.RefType == xfrtXArea)
    s.Push(1.0);
  else if (v.RefType == xfrtAreaList && v.AreaList())
    s.Push(static_cast<double>(v.AreaList()->Count()));
  else
    s.Push(errValue);
}

void DoChoose(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  double number = 0.0;
  TXc12CellError error = errUnknown;
  const bool given = s.ValueAsFloat(s.PeekRes(ACall.ArgCount - 1), number, error);
  TXLSFormulaValue result = TXLSFormulaValue::Error(errValue);
  if (error != errUnknown) {
    result = TXLSFormulaValue::Error(error);
  } else if (given && number >= 1.0 && number < ACall.ArgCount) {
    const int32_t index = static_cast<int32_t>(number);
    result = s.PeekRes(ACall.ArgCount - 1 - index);
  }
  for (int32_t i = 0; i < ACall.ArgCount; ++i) s.PopRes();
  s.Push(result);
}

void DoHyperlink(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  TXLSFormulaValue shown = s.PopRes();
  TXLSFormulaValue link = shown;
  if (ACall.ArgCount >= 2) {
    link = s.PopRes();
    if (IsMissing(shown)) shown = link;
  }
  // A link location that is an error is the cell's value, whatever name
  // the cell would show.
  if (!LookupScalar(s, link) || !LookupScalar(s, shown)) {
    s.Push(errValue);
    return;
  }
  s.Push(link.ValType == xfvtError ? link : shown);
}

void DoAddress(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  std::u16string sheet;
  bool a1 = true;
  int32_t kind = 1, col = 0, row = 0;
  if (ACall.ArgCount >= 5) {
    const TXLSFormulaValue v = s.PopRes();
    if (!IsMissing(v)) {
      const TXc12CellError error = s.ValueAsString(v, sheet);
      if (error != errUnknown) {
        s.Push(error);
        return;
      }
    }
  }
  if (ACall.ArgCount >= 4) {
    const TXLSFormulaValue v = s.PopRes();
    if (!IsMissing(v)) {
      const TXc12CellError error = s.ValueAsBoolean(v, a1);
      if (error != errUnknown) {
        s.Push(error);
        return;
      }
    }
  }
  if (ACall.ArgCount >= 3 && !PopIndex(s, 1, kind)) return;
  if (!PopIndex(s, 0, col) || !PopIndex(s, 0, row)) return;
  if (row < 1 || row > XLS_MAXROW + 1 || col < 1 || col > XLS_MAXCOL + 1 || kind < 1 || kind > 4) {
    s.Push(errValue);
    return;
  }
  const bool rowAbs = kind == 1 || kind == 2, colAbs = kind == 1 || kind == 3;
  std::u16string text;
  if (a1)
    text = CellToA1TextAbs(col - 1, row - 1, colAbs, rowAbs);
  else
    text = R1C1Part(u'R', row, rowAbs) + R1C1Part(u'C', col, colAbs);
  if (!sheet.empty()) text = AddressSheet(sheet) + u"!" + text;
  s.Push(text);
}

void DoOffset(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  // The size arguments come first (last first); their defaults depend on
  // the reference, read last.
  constexpr int32_t kOwnSize = 0x7FFFFFFF;
  int32_t width = kOwnSize, height = kOwnSize, cols = 0, rows = 0;
  if (ACall.ArgCount >= 5 && !PopIndex(s, kOwnSize, width)) return;
  if (ACall.ArgCount >= 4 && !PopIndex(s, kOwnSize, height)) return;
  if (!PopIndex(s, 0, cols) || !PopIndex(s, 0, rows)) return;
  const TXLSFormulaValue ref = s.PopRes();
  TXc12CellError error = errUnknown;
  if (PlainError(ref, error)) {
    s.Push(error);
    return;
  }
  if (!IsRefOrArea(ref)) {
    s.Push(errValue);
    return;
  }
  if (width == 0 || height == 0) {
    s.Push(errRef);
    return;
  }
  if (height == kOwnSize) height = ref.Row2 - ref.Row1 + 1;
  if (width == kOwnSize) width = ref.Col2 - ref.Col1 + 1;
  // The moved corner, then the size from it: down and right for a positive
  // size, up and left for a negative one.
  int64_t row1 = int64_t{ref.Row1} + rows, col1 = int64_t{ref.Col1} + cols;
  int64_t row2 = row1 + height - (height > 0 ? 1 : -1), col2 = col1 + width - (width > 0 ? 1 : -1);
  if (row2 < row1) std::swap(row1, row2);
  if (col2 < col1) std::swap(col1, col2);
  if (row1 < 0 || col1 < 0 || row2 > XLS_MAXROW || col2 > XLS_MAXCOL) {
    s.Push(errRef);
    return;
  }
  PushRange(s, ref.Cells, static_cast<int32_t>(col1), static_cast<int32_t>(row1), static_cast<int32_t>(col2),
            static_cast<int32_t>(row2));
}

void DoIndex(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  int32_t area = 1, col = 0, row = 0;
  if (ACall.ArgCount >= 4 && !PopIndex(s, 1, area)) return;
  const bool colGiven = ACall.ArgCount >= 3;
  if (colGiven && !PopIndex(s, 0, col)) return;
  if (!PopIndex(s, 0, row)) return;
  TXLSFormulaValue ref = s.PopRes();
  TXc12CellError error = errUnknown;
  if (PlainError(ref, error)) {
    s.Push(error);
    return;
  }
  if (area < 1 || row < 0 || col < 0) {
    s.Push(errValue);
    return;
  }
  if (ref.RefType == xfrtAreaList) {
    const TCellAreas* list = ref.AreaList();
    if (!list || area > list->Count()) {
      s.Push(errRef);
      return;
    }
    const TCellArea* part = list->Items(area - 1);
    TXLSFormulaValue one;
    one.RefType = xfrtArea;
    one.Cells = static_cast<TXLSCellMMU*>(part->Obj());
    one.Col1 = part->Col1();
    one.Row1 = part->Row1();
    one.Col2 = part->Col2();
    one.Row2 = part->Row2();
    ref = one;
  } else if (area != 1) {
    s.Push(errRef);
    return;
  }
  if (!IsRefOrArea(ref) && !IsArray(ref)) {
    // A single value is an array of one element.
    if (ref.RefType == xfrtNone && row <= 1 && col <= 1)
      s.Push(ref);
    else
      s.Push(ref.RefType == xfrtNone ? errRef : errValue);
    return;
  }
  int32_t width = 0, height = 0, col1 = 0, row1 = 0;
  ValueSize(ref, width, height);
  ValueOrigin(ref, col1, row1);
  if (!colGiven) {
    // Without a column number a one-row range takes the number as its
    // column and a one-column range as its row; a two-dimensional range
    // needs both.
    if (height == 1 && width > 1) {
      col = row;
      row = 0;
    } else if (width == 1) {
      col = 1;
    } else {
      s.Push(errRef);
      return;
    }
  }
  IndexRect(s, ref, col1, row1, width, height, row, col);
}

void DoMatch(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  int32_t type = 1;
  if (ACall.ArgCount >= 3) {
    const TXLSFormulaValue v = s.PopRes();
    if (!IsMissing(v)) {
      double number = 0.0;
      TXc12CellError error = errUnknown;
      s.ValueAsFloat(v, number, error);
      if (error != errUnknown) {
        s.Push(error);
        return;
      }
      type = number > 0.0 ? 1 : (number < 0.0 ? -1 : 0);
    } else {
      type = 0;
    }
  }
  const TXLSFormulaValue array = s.PopRes();
  TXLSFormulaValue value = s.PopRes();
  TXc12CellError error = errUnknown;
  if (PlainError(array, error)) {
    s.Push(error);
    return;
  }
  int32_t width = 0, height = 0, col = 0, row = 0;
  if (!SearchValue(s, value) || !SearchRange(s, array, errNA, width, height, col, row)) return;
  if (width > 1 && height > 1) {
    s.Push(errNA);
    return;
  }
  // A text with wildcards is looked for as a mask whatever the match type.
  if (value.ValType == xfvtString && value.vStr.find_first_of(u"*?") != std::u16string::npos) type = 0;
  const bool across = height == 1 && width > 1;
  const int32_t found =
      FindInVector(MakeVector(array, col, row, across, across ? width : height), value, type, ACall.KeptRanges());
  if (found < 0)
    s.Push(errNA);
  else
    s.Push(static_cast<double>(found + 1));
}

void DoLookup(TXLSFuncCall& ACall) {
  TValueStack& s = ACall.Stack;
  TXLSFormulaValue result;
  if (ACall.ArgCount >= 3) result = s.PopRes();
  TXLSFormulaValue keys = s.PopRes();
  TXLSFormulaValue value = s.PopRes();
  TXc12CellError error = errUnknown;
  if (PlainError(value, error) || PlainError(keys, error) || PlainError(result, error)) {
    s.Push(error);
    return;
  }
  SingleAsArray(s, keys);
  if (ACall.ArgCount >= 3) SingleAsArray(s, result);
  int32_t width = 0, height = 0, col = 0, row = 0;
  if (!SearchValue(s, value) || !SearchRange(s, keys, errNA, width, height, col, row)) return;
  // A wider than high range is searched in its first row, any other in its
  // first column.
  const bool across = width > height;
  const TLookupVector searched = MakeVector(keys, col, row, across, across ? width : height);
  const int32_t found = FindSorted(searched, value, false);
  if (found < 0) {
    s.Push(errNA);
    return;
  }
  if (ACall.ArgCount < 3) {
    // The answer stands in the last row (column) of the searched range.
    TLookupVector answers = searched;
    if (across)
      answers.Row += height - 1;
    else
      answers.Col += width - 1;
    PushElement(s, answers, found);
    return;
  }
  int32_t rw = 0, rh = 0, rc = 0, rr = 0;
  if (!SearchRange(s, result, errNA, rw, rh, rc, rr)) return;
  if (rw > 1 && rh > 1) {
    s.Push(errValue);
    return;
  }
  // A result vector shorter than the searched one goes on past its end, in
  // its own direction (a single cell down).
  const bool resultAcross = rw > 1;
  const TLookupVector answers = MakeVector(result, rc, rr, resultAcross, found + 1);
  PushElement(s, answers, found);
}

void DoVLookup(TXLSFuncCall& ACall) { TableLookup(ACall, true); }

void DoHLookup(TXLSFuncCall& ACall) { TableLookup(ACall, false); }

void RegisterLookupFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncRow, DoRowColumn);
  ATable.Add(kFuncColumn, DoRowColumn);
  ATable.Add(kFuncLookup, DoLookup);
  ATable.Add(kFuncIndex, DoIndex);
  ATable.Add(kFuncMatch, DoMatch);
  ATable.Add(kFuncAreas, DoAreas);
  ATable.Add(kFuncRows, DoRowsColumns);
  ATable.Add(kFuncColumns, DoRowsColumns);
  ATable.Add(kFuncOffset, DoOffset);
  ATable.Add(kFuncChoose, DoChoose);
  ATable.Add(kFuncHLookup, DoHLookup);
  ATable.Add(kFuncVLookup, DoVLookup);
  ATable.Add(kFuncAddress, DoAddress);
  ATable.Add(kFuncHyperlink, DoHyperlink);
}

}  // namespace xls
