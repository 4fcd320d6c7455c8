#include "workbook/formula/XLSRelativeFormulaCache.h"

#include "platform/Exception.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

namespace {

// Stands before each reference of a relative form; a text holding it is
// not scanned, so the form's parts never run together.
constexpr char16_t kFormRefMark = 0xFFFF;

bool FormIsUpper(char16_t C) { return C >= u'A' && C <= u'Z'; }
bool FormIsLetter(char16_t C) { return FormIsUpper(C) || (C >= u'a' && C <= u'z'); }
bool FormIsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
// Characters a name, a function name, a number or a reference is made of.
bool FormIsWordChar(char16_t C) {
  return FormIsLetter(C) || FormIsDigit(C) || C == u'$' || C == u'_' || C == u'.' || C == u'\\' || C == u'?' || C >= 0x80;
}

struct TFormCell {
  bool ColAbs = false;
  bool RowAbs = false;
  int32_t Col = 0;  // 0-based
  int32_t Row = 0;  // 0-based
  char16_t Flags() const { return static_cast<char16_t>((ColAbs ? 1 : 0) | (RowAbs ? 2 : 0)); }
};

// A word that begins as a cell reference does: an optional "$", letters,
// an optional "$", a digit.
bool FormBeginsLikeCell(std::u16string_view AWord) {
  size_t i = 0;
  if (i < AWord.size() && AWord[i] == u'$') ++i;
  const size_t letters = i;
  while (i < AWord.size() && FormIsLetter(AWord[i])) ++i;
  if (i == letters) return false;
  if (i < AWord.size() && AWord[i] == u'$') ++i;
  return i < AWord.size() && FormIsDigit(AWord[i]);
}

// The whole word as a cell reference inside the sheet: upper-case column
// letters (at most three) and a row without leading zeros. Anything else
// that begins like one is left to the parser.
bool FormParseCell(std::u16string_view AWord, TFormCell& ACell) {
  size_t i = 0;
  ACell.ColAbs = i < AWord.size() && AWord[i] == u'$';
  if (ACell.ColAbs) ++i;
  int64_t col = 0;
  const size_t letters = i;
  while (i < AWord.size() && FormIsUpper(AWord[i])) {
    if (i - letters == 3) return false;
    col = col * 26 + (AWord[i] - u'A' + 1);
    ++i;
  }
  if (i == letters) return false;
  ACell.RowAbs = i < AWord.size() && AWord[i] == u'$';
  if (ACell.RowAbs) ++i;
  if (i == AWord.size() || AWord[i] == u'0') return false;
  int64_t row = 0;
  const size_t digits = i;
  while (i < AWord.size() && FormIsDigit(AWord[i])) {
    if (i - digits == 7) return false;
    row = row * 10 + (AWord[i] - u'0');
    ++i;
  }
  if (i != AWord.size() || col - 1 > XLS_MAXCOL || row - 1 > XLS_MAXROW) return false;
  ACell.Col = static_cast<int32_t>(col - 1);
  ACell.Row = static_cast<int32_t>(row - 1);
  return true;
}

void FormAppendInt(std::u16string& AForm, int32_t AValue) {
  const uint32_t v = static_cast<uint32_t>(AValue);
  AForm.push_back(static_cast<char16_t>(v & 0xFFFF));
  AForm.push_back(static_cast<char16_t>(v >> 16));
}

}  // namespace

bool TXLSRelativeFormulaCache::RelativeForm(std::u16string_view AText, int32_t ACol, int32_t ARow,
                                            std::u16string& AForm) {
  AForm.clear();
  bool afterCell = false;  // the last item was a cell reference
  bool wantCell = false;   // a ":" after a cell: another cell must follow
  TFormCell rangeStart;  // the cell before a ":"
  const size_t n = AText.size();
  size_t i = 0;
  while (i < n) {
    const char16_t c = AText[i];
    if (c == kFormRefMark || c == u'[' || c == u']') return false;
    if (c == u'"' || c == u'\'') {
      // A string or a quoted sheet name, with its doubled quotes: as it is.
      if (wantCell) return false;
      size_t j = i + 1;
      for (;; ++j) {
        if (j >= n || AText[j] == kFormRefMark) return false;
        if (AText[j] != c) continue;
        if (j + 1 < n && AText[j + 1] == c) {
          ++j;
          continue;
        }
        break;
      }
      AForm.append(AText.substr(i, j + 1 - i));
      afterCell = false;
      i = j + 1;
      continue;
    }
    if (FormIsWordChar(c)) {
      size_t j = i;
      while (j < n && FormIsWordChar(AText[j])) ++j;
      const std::u16string_view word = AText.substr(i, j - i);
      size_t k = j;
      while (k < n && AText[k] == u' ') ++k;
      const char16_t next = j < n ? AText[j] : 0;
      TFormCell cell;
      const bool cellWord = FormParseCell(word, cell);
      if (cellWord && next != u'(' && next != u'!') {
        // A name that reads as a cell followed by a bracket after spaces
        // may be a function call: not classified.
        if (k < n && AText[k] == u'(') return false;
        // An area from the first to the last row (or column) keeps those
        // rows when it is moved, whatever its flags: left to the parser.
        if (wantCell && ((rangeStart.Row == 0 && cell.Row == XLS_MAXROW) ||
                         (rangeStart.Col == 0 && cell.Col == XLS_MAXCOL)))
          return false;
        rangeStart = cell;
        AForm.push_back(kFormRefMark);
        AForm.push_back(cell.Flags());
        FormAppendInt(AForm, cell.ColAbs ? cell.Col : cell.Col - ACol);
        FormAppendInt(AForm, cell.RowAbs ? cell.Row : cell.Row - ARow);
        afterCell = true;
        wantCell = false;
        i = j;
        continue;
      }
      // A function or sheet name that reads as a cell is kept as it is;
      // any other word that begins like a cell is left to the parser.
      if (wantCell || (!cellWord && FormBeginsLikeCell(word))) return false;
      AForm.append(word);
      afterCell = false;
      i = j;
      continue;
    }
    if (c == u':') {
      // Only areas between two cells: whole columns and rows ("B:B",
      // "3:3") and ranges of sheets are left to the parser.
      if (!afterCell) return false;
      wantCell = true;
      afterCell = false;
      AForm.push_back(c);
      ++i;
      continue;
    }
    if (wantCell) return false;
    AForm.push_back(c);
    afterCell = false;
    ++i;
  }
  return !wantCell;
}

bool TXLSRelativeFormulaCache::Reusable(const TXLSPtgs* APtgs, int32_t APtgsSize) {
  if (!APtgs || APtgsSize <= 0) return false;
  try {
    TXLSIteratePtgs walk(APtgs, APtgsSize);
    while (walk.Next()) {
      if (walk.In97()) return false;
      const uint8_t code = walk.CurrPtgs()[0];
      if (code >= xptgAdd && code <= xptgParen) continue;  // operators
      switch (code) {
        case xptgErr:
        case xptgBool:
        case xptgNum:
        case xptgInt:
        case xptgStr:
        case xptgMissArg:
        case xptgFunc:
        case xptgFuncVar:
        case xptgRef:
        case xptgArea:
        case xptgAttrSpace:
          continue;
        default:
          return false;
      }
    }
  } catch (const EXLSException&) {
    return false;
  }
  return true;
}

int32_t TXLSRelativeFormulaCache::Reuse(std::u16string_view AText, int32_t ACol, int32_t ARow, bool AStrict,
                                        std::vector<TXLSPtgs>& APtgs, const TXLSFormulaHandler& AHandler) {
  FPendingValid = RelativeForm(AText, ACol, ARow, FPending);
  if (!FPendingValid || !FValid || AStrict != FStrict || FPending != FForm) return 0;
  APtgs.assign(FPtgs.begin(), FPtgs.end());
  const int32_t size = static_cast<int32_t>(APtgs.size());
  AHandler.AdjustCell(APtgs.data(), size, ACol - FCol, ARow - FRow, false);
  return size;
}

void TXLSRelativeFormulaCache::Remember(int32_t ACol, int32_t ARow, bool AStrict, const TXLSPtgs* APtgs,
                                        int32_t APtgsSize) {
  FValid = FPendingValid && Reusable(APtgs, APtgsSize);
  FPendingValid = false;
  if (!FValid) return;
  FForm.swap(FPending);
  FPtgs.assign(APtgs, APtgs + APtgsSize);
  FCol = ACol;
  FRow = ARow;
  FStrict = AStrict;
}

void TXLSRelativeFormulaCache::Clear() {
  FValid = false;
  FPendingValid = false;
}

}  // namespace xls
