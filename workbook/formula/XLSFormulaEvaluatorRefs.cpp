// Operands: cells and areas (own and external), array constants and the
// references into tables.

#include "workbook/formula/XLSFormulaEvaluator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/LittleEndian.h"
#include "workbook/formula/XLSFormulaEvaluatorRun.h"
#include "workbook/model/BIFFTokens.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12DataXLinks.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

using namespace evaluation;

// ---- Operands -----------------------------------------------------------------------------------

int32_t TXLSFormulaEvaluator::ResolveCol(uint16_t AField, bool ANameMode) const {
  return PtgsResolveCol(AField, ANameMode, FCol);
}

int32_t TXLSFormulaEvaluator::ResolveRow(uint32_t AField, bool ANameMode) const {
  return PtgsResolveRow(AField, ANameMode, FRow);
}

void TXLSFormulaEvaluator::Resolve97(uint16_t ARowField, uint16_t AColField, bool AOffsets, int32_t& ACol,
                                     int32_t& ARow) const {
  PtgsResolve97(ARowField, AColField, AOffsets, FCol, FRow, ACol, ARow);
}

void TXLSFormulaEvaluator::PushCell(int32_t ASheet, int32_t ACol, int32_t ARow) {
  // Most references are to the formula's own sheet, whose store the stack
  // holds.
  if (ASheet == FSheetIndex) {
    FStack->PushRef(FStack->Cells(), ACol, ARow);
    return;
  }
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
  int32_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  PtgsResolveArea(ARow1, ARow2, ACol1, ACol2, ANameMode, FCol, FRow, col1, row1, col2, row2);
  PushAreaChecked(ASheet1, ASheet2, col1, row1, col2, row2);
}

void TXLSFormulaEvaluator::PushOwnArea(const TXLSPtgs* AField, int32_t ASheet1, int32_t ASheet2, bool ANameMode) {
  PushOwnArea(LoadLE32(AField), LoadLE32(AField + 4), LoadLE16(AField + 8), LoadLE16(AField + 10), ASheet1,
              ASheet2, ANameMode);
}

void TXLSFormulaEvaluator::PushExternalCell(const TXLSPtgs* AToken) {
  TValueStack& s = *FStack;
  const int32_t row = static_cast<int32_t>(LoadLE32(AToken + 1) & XLS_PTGS_ROWMASK);
  const int32_t col = LoadLE16(AToken + 5) & XLS_PTGS_COLMASK;
  TXc12XCellData data;
  if (!CellInSheetLimits(col, row) ||
      !FManager.XLinks().GetValue(LoadLE16(AToken + 7), AToken[9], col, row, data)) {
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
  const int32_t book = LoadLE16(AToken + bookAt);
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
    const uint32_t rowField = LoadLE32(AToken + 1);
    const uint16_t colField = LoadLE16(AToken + 5);
    const int32_t row = static_cast<int32_t>(rowField & XLS_PTGS_ROWMASK), col = colField & XLS_PTGS_COLMASK;
    if (!CellInSheetLimits(col, row)) {
      s.Push(errRef);
      return;
    }
    text += CellToA1TextAbs(col, row, (colField & XLS_PTGS_COLABS) != 0, (rowField & XLS_PTGS_ROWABS) != 0);
  } else {
    const uint32_t r1 = LoadLE32(AToken + 1), r2 = LoadLE32(AToken + 5);
    const uint16_t c1 = LoadLE16(AToken + 9), c2 = LoadLE16(AToken + 11);
    if (!AreaInSheetLimits(c1 & XLS_PTGS_COLMASK, static_cast<int32_t>(r1 & XLS_PTGS_ROWMASK), c2 & XLS_PTGS_COLMASK,
                           static_cast<int32_t>(r2 & XLS_PTGS_ROWMASK))) {
      s.Push(errRef);
      return;
    }
    text += PackedAreaToA1Text(c1, static_cast<int32_t>(r1), c2, static_cast<int32_t>(r2));
  }
  s.Push(text);
}


void TXLSFormulaEvaluator::PushArrayConstant(const TXLSPtgs* AToken) {
  TValueStack& s = *FStack;
  const int32_t cols = LoadLE16(AToken + 1);
  const int32_t rows = LoadLEInt32(AToken + 3);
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
  const int32_t rows = LoadLE16(p + ARun.ConstPos + 1) + 1;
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
          const double d = LoadLEDouble(p + ARun.ConstPos);
          if (std::isfinite(d))
            array->SetAsFloat(c, r, d);
          else
            array->SetAsError(c, r, errNum);
          ARun.ConstPos += 8;
          break;
        }
        case 0x02: {
          ARun.NeedConst(3);
          const int32_t count = LoadLE16(p + ARun.ConstPos);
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
  // A constant the file gives value class, in a cell's formula, is one value:
  // its first element (VLOOKUP({"a","b"},A1:B4,2) looks up "a" alone), also
  // where the argument holding it is computed again as an array.
  if (!FArrayFormula && !ARun.NameMode &&
      (p[ARun.TokenPos] & xptg97ClassArray) == xptg97ClassValue) {
    s.Push(array->GetAsFormulaValue(0, 0));
    return;
  }
  s.Push(std::move(array));
}

int32_t TXLSFormulaEvaluator::TableSheet(uint16_t AField) const { return AField < 256 ? AField : FSheetIndex; }

void TXLSFormulaEvaluator::PushTable(const TXLSPtgs* AToken) {
  if (AToken[6] == xptgAreaErr) {
    // The table was deleted: its items stand for nothing.
    for (int32_t k = 0; k < AToken[5]; ++k) FStack->Pop();
    FStack->Push(errRef);
    return;
  }
  if (AToken[6] != xptgArea) RaiseInvalid(AToken[0]);
  const int32_t sheet = TableSheet(LoadLE16(AToken + 3));
  const int32_t count = AToken[5];
  if (count == 0)
    PushOwnArea(AToken + 7, sheet, sheet, false);  // the table named alone: its data
  else
    CombineTableItems(count, sheet);
}

void TXLSFormulaEvaluator::PushTableSpecial(const TXLSPtgs* AToken) {
  if (AToken[3] != xptgArea) RaiseInvalid(AToken[0]);
  const uint8_t special = AToken[1];
  if (AToken[2] != 0 || special < xtssAll || special > xtssThisRow) {
    // The table has no rows of that kind.
    FStack->PushTableSpecial(xtssNone, 0, 0, 0, 0);
    return;
  }
  const TXLSPtgs* area = AToken + 4;
  int32_t row1 = static_cast<int32_t>(LoadLE32(area) & XLS_PTGS_ROWMASK);
  int32_t row2 = static_cast<int32_t>(LoadLE32(area + 4) & XLS_PTGS_ROWMASK);
  const int32_t col1 = LoadLE16(area + 8) & XLS_PTGS_COLMASK;
  const int32_t col2 = LoadLE16(area + 10) & XLS_PTGS_COLMASK;
  if (special == xtssThisRow) row1 = row2 = FRow;
  FStack->PushTableSpecial(static_cast<TXLSTableSpecialSpecifier>(special), col1, row1, col2, row2);
}

void TXLSFormulaEvaluator::CombineTableItems(int32_t ACount, int32_t ASheet) {
  TValueStack& s = *FStack;
  if (ACount > s.Count()) throw EXLSException("Empty stack");
  TXc12CellError error = errUnknown;
  bool haveRows = false, haveCols = false;
  TXLSCellArea rows, firstRows, cols;
  for (int32_t k = 0; k < ACount && error == errUnknown; ++k) {
    const TXLSFormulaValue& v = s.Peek(k);  // the last item first
    if (v.RefType == xfrtNone && v.ValType == xfvtError) {
      error = v.vErr;
    } else if (v.RefType == xfrtNone && v.ValType == xfvtTableSpecial) {
      if (v.vSpec == xtssNone) {
        error = errRef;  // rows the table does not have
      } else if (!haveRows) {
        rows = MakeCellArea(v.Col1, v.Row1, v.Col2, v.Row2);
        firstRows = rows;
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
    PushAreaChecked(ASheet, ASheet, haveCols ? cols.Col1 : firstRows.Col1, rows.Row1, haveCols ? cols.Col2 : firstRows.Col2,
                    rows.Row2);
  else if (haveCols)
    PushAreaChecked(ASheet, ASheet, cols.Col1, cols.Row1, cols.Col2, cols.Row2);
  else
    s.Push(errRef);
}

}  // namespace xls
