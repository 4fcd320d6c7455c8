/*
 * Converts between zero-based cell coordinates and reference text, in A1 and R1C1 notation, and
 * holds the small area, sheet name and cell error helpers that go with it. Output is built from
 * shared append helpers for column letters, row numbers and whole cells. Input goes the other way:
 * A1 text is cut at the colon, each side is parsed as a cell, column or row, and the two are
 * joined into four bounds; R1C1 text has its own parser of the same shape. The parsers report bad
 * text by returning false, while the writers throw on a negative index. No state is kept between
 * calls.
 */
#include "workbook/model/XLSCellRef.h"

#include <algorithm>
#include <string>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "workbook/model/XLSUtils.h"

namespace xls {

// ---- Area records -----------------------------------------------------------

void ClearCellArea(TXLSCellArea& AArea) { AArea = TXLSCellArea{}; }

void SetCellAreaToCell(TXLSCellArea& AArea, int32_t ACol, int32_t ARow) {
  SetCellArea(AArea, ACol, ARow, ACol, ARow);
}

TXLSCellArea CellAreaOfCell(int32_t ACol, int32_t ARow) { return MakeCellArea(ACol, ARow, ACol, ARow); }

void SetCellArea(TXLSCellArea& AArea, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  AArea.Col1 = ACol1;
  AArea.Row1 = ARow1;
  AArea.Col2 = ACol2;
  AArea.Row2 = ARow2;
}

TXLSCellArea MakeCellArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  TXLSCellArea a;
  SetCellArea(a, ACol1, ARow1, ACol2, ARow2);
  return a;
}

// Only the first corner counts; the second may be negative, and CellAreaToA1Text then writes a
// single cell.
bool CellAreaAssigned(const TXLSCellArea& AArea) { return AArea.Col1 >= 0 && AArea.Row1 >= 0; }

bool CellAreaIsSingleCell(const TXLSCellArea& AArea) {
  return AArea.Col1 == AArea.Col2 && AArea.Row1 == AArea.Row2;
}

// AResult is written even without an overlap and is then inverted: columns 0 to 3 and 5 to 8 give
// Col1 = 5 and Col2 = 3. Use it only when the result is true.
bool IntersectCellAreas(const TXLSCellArea& AArea1, const TXLSCellArea& AArea2, TXLSCellArea& AResult) {
  AResult = MakeCellArea(std::max(AArea1.Col1, AArea2.Col1), std::max(AArea1.Row1, AArea2.Row1),
                         std::min(AArea1.Col2, AArea2.Col2), std::min(AArea1.Row2, AArea2.Row2));
  return AResult.Col2 >= AResult.Col1 && AResult.Row2 >= AResult.Row1;
}

// The smallest area around both, including cells that are in neither. Both must be set, because a
// negative bound would win the minimum. AResult may be one of the inputs, as the new area is
// complete before it is assigned.
void CombineCellAreas(const TXLSCellArea& AArea1, const TXLSCellArea& AArea2, TXLSCellArea& AResult) {
  AResult = MakeCellArea(std::min(AArea1.Col1, AArea2.Col1), std::min(AArea1.Row1, AArea2.Row1),
                         std::max(AArea1.Col2, AArea2.Col2), std::max(AArea1.Row2, AArea2.Row2));
}

void ExtendCellArea(TXLSCellArea& AArea, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  CombineCellAreas(AArea, MakeCellArea(ACol1, ARow1, ACol2, ARow2), AArea);
}

// Columns and rows are swapped independently, so any two opposite corners will do: (3, 1) and (2,
// 5) become (2, 1) and (3, 5).
void NormalizeArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
}

// Raises only the first corner and lowers only the second. An area wholly off the sheet therefore
// comes out inverted, which is why ValidateAndClipArea turns such areas down first.
void ClipArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  ACol1 = std::max(ACol1, 0);
  ARow1 = std::max(ARow1, 0);
  ACol2 = std::min(ACol2, XLS_MAXCOL);
  ARow2 = std::min(ARow2, XLS_MAXROW);
}

// On false the bounds are left as they came. The corners are expected in order; they are not
// swapped here.
bool ValidateAndClipArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  if (ACol1 > XLS_MAXCOL || ARow1 > XLS_MAXROW || ACol2 < 0 || ARow2 < 0) return false;
  ClipArea(ACol1, ARow1, ACol2, ARow2);
  return true;
}

bool AreaWithinSheet(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return AreaInSheetLimits(ACol1, ARow1, ACol2, ARow2);
}

// ---- Text output ----------------------------------------------------------------

namespace {

// There is no check against the last column of the sheet, only against negative values.
void AppendColumnLetters(std::u16string& AOut, int32_t ACol) {
  if (ACol < 0) throw EXLSException("Invalid column index " + std::to_string(ACol));
  // Bijective base 26: 0 = "A", 25 = "Z", 26 = "AA", 702 = "AAA".
  char16_t buf[8];
  int n = 0;
  // One-based and in 64 bits, so that the largest index does not overflow. Even that needs only
  // seven letters, which fit in buf.
  int64_t v = int64_t(ACol) + 1;
  while (v > 0) {
    // The step down before each digit is what makes Z the last letter instead of a zero. Column 27
    // starts as 28: 27 % 26 gives B, then 0 gives A, and read backwards that is "AB".
    --v;
    buf[n++] = char16_t(u'A' + v % 26);
    v /= 26;
  }
  while (n > 0) AOut += buf[--n];
}

void AppendRowNumber(std::u16string& AOut, int32_t ARow) {
  if (ARow < 0) throw EXLSException("Invalid row index " + std::to_string(ARow));
  // Widened before adding 1, so that the largest row index cannot overflow.
  for (char c : std::to_string(int64_t(ARow) + 1)) AOut += char16_t(c);
}

void AppendCell(std::u16string& AOut, int32_t ACol, int32_t ARow, bool AColAbs, bool ARowAbs) {
  if (AColAbs) AOut += u'$';
  AppendColumnLetters(AOut, ACol);
  if (ARowAbs) AOut += u'$';
  AppendRowNumber(AOut, ARow);
}

}  // namespace

std::u16string ColToA1Text(int32_t ACol, bool AAbsolute) {
  std::u16string s;
  if (AAbsolute) s += u'$';
  AppendColumnLetters(s, ACol);
  return s;
}

std::u16string RowToA1Text(int32_t ARow, bool AAbsolute) {
  std::u16string s;
  if (AAbsolute) s += u'$';
  AppendRowNumber(s, ARow);
  return s;
}

std::u16string CellToA1Text(int32_t ACol, int32_t ARow) { return CellToA1TextAbs(ACol, ARow, false, false); }

std::u16string CellToA1TextAbs(int32_t ACol, int32_t ARow, bool AColAbs, bool ARowAbs) {
  std::u16string s;
  AppendCell(s, ACol, ARow, AColAbs, ARowAbs);
  return s;
}

std::u16string AreaToA1Text(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return AreaToA1TextAbs(ACol1, ARow1, ACol2, ARow2, false, false, false, false);
}

// Both corners are always written, in the order given, so a single cell becomes "A1:A1".
// CellAreaToA1Text is the one that shortens it.
std::u16string AreaToA1TextAbs(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, bool ACol1Abs,
                               bool ARow1Abs, bool ACol2Abs, bool ARow2Abs) {
  std::u16string s;
  AppendCell(s, ACol1, ARow1, ACol1Abs, ARow1Abs);
  s += u':';
  AppendCell(s, ACol2, ARow2, ACol2Abs, ARow2Abs);
  return s;
}

std::u16string ColRangeToA1Text(int32_t ACol1, int32_t ACol2, bool AAbsolute) {
  return ColToA1Text(ACol1, AAbsolute) + u':' + ColToA1Text(ACol2, AAbsolute);
}

std::u16string RowRangeToA1Text(int32_t ARow1, int32_t ARow2, bool AAbsolute) {
  return RowToA1Text(ARow1, AAbsolute) + u':' + RowToA1Text(ARow2, AAbsolute);
}

// An unassigned area gives an empty text, and an area of one cell, or one whose second corner is
// not set, gives only that cell.
std::u16string CellAreaToA1Text(const TXLSCellArea& AArea) {
  if (AArea.Col1 < 0 || AArea.Row1 < 0) return {};
  if (AArea.Col2 >= 0 && AArea.Row2 >= 0 && (AArea.Col1 != AArea.Col2 || AArea.Row1 != AArea.Row2))
    return AreaToA1Text(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2);
  return CellToA1Text(AArea.Col1, AArea.Row1);
}

std::u16string PackedAreaToA1Text(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // The column is a 16-bit value with its flag in bit 15, the row a 32-bit
  // value with its flag in bit 31; what is left is never negative.
  const auto col = [](int32_t c) { return int32_t(uint32_t(c) & 0x7FFFu); };
  const auto row = [](int32_t r) { return int32_t(uint32_t(r) & 0x7FFFFFFFu); };
  // A set flag writes the "$": column 0x8002 with row 5 becomes "$C6".
  return AreaToA1TextAbs(col(ACol1), row(ARow1), col(ACol2), row(ARow2), (uint32_t(ACol1) & 0x8000u) != 0,
                         (uint32_t(ARow1) & 0x80000000u) != 0, (uint32_t(ACol2) & 0x8000u) != 0,
                         (uint32_t(ARow2) & 0x80000000u) != 0);
}

// ---- Text input ---------------------------------------------------------------------

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }

// One part of an A1 reference: a cell ("$B$3"), a column alone ("$B") or a
// row alone ("$3"), each number checked against the limits while it is read
// so that no amount of digits or letters can overflow.
enum TA1PartKind { pkNone, pkCell, pkCol, pkRow };

// Col and Row are zero-based and count only as far as Kind says. A failed parse returns a default
// part, so pkNone is the error value.
struct TA1Part {
  TA1PartKind Kind = pkNone;
  int32_t Col = 0, Row = 0;
  bool ColAbs = false, RowAbs = false;
};

// Takes upper-case letters only, and the whole text must be used up. "$B$3" gives column 1 and row
// 2, both absolute.
TA1Part ParseA1Part(std::u16string_view S, int32_t AMaxCol, int32_t AMaxRow) {
  TA1Part p;
  size_t i = 0;
  const size_t n = S.size();
  // Whose "$" this is shows only later: the column's if letters follow, otherwise the row's, as in
  // "$3".
  bool dollar = i < n && S[i] == u'$';
  if (dollar) ++i;
  int64_t col = 0;
  size_t letters = 0;
  while (i < n && IsUpper(S[i])) {
    // Letters count from 1, so "AB" is 1 * 26 + 2 = 28, stored as column 27.
    col = col * 26 + (S[i] - u'A' + 1);
    if (col > int64_t(AMaxCol) + 1) return {};
    ++i;
    ++letters;
  }
  if (letters > 0) {
    p.ColAbs = dollar;
    p.Col = int32_t(col - 1);
    if (i == n) {
      p.Kind = pkCol;
      return p;
    }
    // The text goes on after the letters, so a second "$" may stand before the row; the variable
    // now speaks for the row.
    dollar = S[i] == u'$';
    if (dollar) ++i;
  }
  int64_t row = 0;
  size_t digits = 0;
  while (i < n && IsDigit(S[i])) {
    row = row * 10 + (S[i] - u'0');
    if (row > int64_t(AMaxRow) + 1) return {};
    ++i;
    ++digits;
  }
  // Turns down text without digits such as "A$", anything left over after the number, and row 0,
  // as rows in text start at 1.
  if (digits == 0 || i != n || row == 0) return {};
  p.RowAbs = dollar;
  p.Row = int32_t(row - 1);
  p.Kind = letters > 0 ? pkCell : pkRow;
  return p;
}

struct TA1Area {
  int32_t Col1, Row1, Col2, Row2;
};

// "A1", "A1:B2", "A:C" or "3:5" within the given limits.
bool ParseA1Area(std::u16string_view S, int32_t AMaxCol, int32_t AMaxRow, TA1Area& AArea) {
  const size_t colon = S.find(u':');
  if (colon == std::u16string_view::npos) {
    const TA1Part p = ParseA1Part(S, AMaxCol, AMaxRow);
    // Without a colon only a cell will do: "A" or "3" alone is no area.
    if (p.Kind != pkCell) return false;
    AArea = {p.Col, p.Row, p.Col, p.Row};
    return true;
  }
  const TA1Part a = ParseA1Part(S.substr(0, colon), AMaxCol, AMaxRow);
  const TA1Part b = ParseA1Part(S.substr(colon + 1), AMaxCol, AMaxRow);
  // Both sides must be of one kind, so "A1:B" fails. A second colon ends up in the right side and
  // fails there.
  if (a.Kind == pkNone || a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case pkCell:
      // Cell corners are passed on in the order written, even as "B2:A1", whereas columns and rows
      // in reverse order are refused below.
      AArea = {a.Col, a.Row, b.Col, b.Row};
      return true;
    case pkCol:
      if (b.Col < a.Col) return false;
      AArea = {a.Col, 0, b.Col, AMaxRow};
      return true;
    case pkRow:
      // Whole rows span all columns within the limits: "3:5" gives rows 2 to 4 and columns 0 to
      // AMaxCol.
      if (b.Row < a.Row) return false;
      AArea = {0, a.Row, AMaxCol, b.Row};
      return true;
    default:
      return false;
  }
}

// ParseA1Area handing out the four bounds; they are left alone on failure.
bool ParseA1Bounds(std::u16string_view S, int32_t AMaxCol, int32_t AMaxRow, int32_t& ACol1, int32_t& ARow1,
                   int32_t& ACol2, int32_t& ARow2) {
  TA1Area a;
  if (!ParseA1Area(S, AMaxCol, AMaxRow, a)) return false;
  ACol1 = a.Col1;
  ARow1 = a.Row1;
  ACol2 = a.Col2;
  ARow2 = a.Row2;
  return true;
}

}  // namespace

bool A1TextToCell(std::u16string_view AText, int32_t& ACol, int32_t& ARow) {
  bool colAbs, rowAbs;
  return A1TextToCellAbs(AText, ACol, ARow, colAbs, rowAbs);
}

// Takes a single cell without a sheet name. The outputs are set only on success.
bool A1TextToCellAbs(std::u16string_view AText, int32_t& ACol, int32_t& ARow, bool& AColAbs, bool& ARowAbs) {
  const TA1Part p = ParseA1Part(AText, XLS_MAXCOL, XLS_MAXROW);
  if (p.Kind != pkCell) return false;
  ACol = p.Col;
  ARow = p.Row;
  AColAbs = p.ColAbs;
  ARowAbs = p.RowAbs;
  return true;
}

bool A1TextToCellArea(std::u16string_view AText, TXLSCellArea& AArea) {
  ClearCellArea(AArea);
  // Empty text is valid and stands for an unassigned area. After a failure the area is cleared as
  // well, not left at its old value.
  if (AText.empty()) return true;
  int32_t c1, r1, c2, r2;
  if (AText.find(u':') != std::u16string_view::npos) {
    if (!A1TextToArea(AText, c1, r1, c2, r2)) return false;
  } else {
    if (!A1TextToCell(AText, c1, r1)) return false;
    c2 = c1;
    r2 = r1;
  }
  SetCellArea(AArea, c1, r1, c2, r2);
  return true;
}

bool A1TextToArea(std::u16string_view AText, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  // A sheet name may itself hold "!" when it is quoted, the reference never:
  // the prefix ends at the last one.
  const size_t bang = AText.rfind(u'!');
  // The sheet name is dropped without being checked: "Sheet1!B2:C3" gives 1, 1, 2, 2. A "!" in the
  // first place is no prefix; it stays and makes the parse fail.
  if (bang != std::u16string_view::npos && bang > 0) AText.remove_prefix(bang + 1);
  return ParseA1Bounds(AText, XLS_MAXCOL, XLS_MAXROW, ACol1, ARow1, ACol2, ARow2);
}

bool A1TextToAreaAbs(std::u16string_view AText, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2,
                     bool& ACol1Abs, bool& ARow1Abs, bool& ACol2Abs, bool& ARow2Abs) {
  // The colon is required here and both sides must be cells, since whole columns and rows have no
  // flags for the missing part.
  const size_t colon = AText.find(u':');
  if (colon == std::u16string_view::npos) return false;
  const TA1Part a = ParseA1Part(AText.substr(0, colon), XLS_MAXCOL, XLS_MAXROW);
  const TA1Part b = ParseA1Part(AText.substr(colon + 1), XLS_MAXCOL, XLS_MAXROW);
  if (a.Kind != pkCell || b.Kind != pkCell) return false;
  ACol1 = a.Col;
  ARow1 = a.Row;
  ACol2 = b.Col;
  ARow2 = b.Row;
  ACol1Abs = a.ColAbs;
  ARow1Abs = a.RowAbs;
  ACol2Abs = b.ColAbs;
  ARow2Abs = b.RowAbs;
  return true;
}

// The smaller limits also decide how far whole columns and rows reach: "A:A" ends at XLS_MAXROW97.
bool A1TextToArea97(std::u16string_view AText, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  return ParseA1Bounds(AText, XLS_MAXCOL97, XLS_MAXROW97, ACol1, ARow1, ACol2, ARow2);
}

namespace {

// One row or column number of R1C1 text, starting at APos and ending at the
// end of the text or at ATerminator: nothing (relative, offset 0), "n"
// (absolute, n - 1) or "[n]" with an optional sign (relative, offset n).
bool ParseR1C1Number(std::u16string_view S, size_t& APos, char16_t ATerminator, int32_t AMax, int32_t& AValue,
                     bool& ARelative) {
  const size_t n = S.size();
  if (APos == n || S[APos] == ATerminator) {
    AValue = 0;
    ARelative = true;
    return true;
  }
  const bool bracket = S[APos] == u'[';
  bool negative = false;
  if (bracket) {
    ++APos;
    // The sign is consumed whichever it is; only "-" makes the offset negative.
    if (APos < n && (S[APos] == u'+' || S[APos] == u'-')) negative = S[APos++] == u'-';
  }
  int64_t v = 0;
  size_t digits = 0;
  while (APos < n && IsDigit(S[APos])) {
    v = v * 10 + (S[APos] - u'0');
    // Checked at each digit, so v cannot overflow. The limit is that of a one-based number; an
    // offset is held to AMax further down.
    if (v > int64_t(AMax) + 1) return false;
    ++APos;
    ++digits;
  }
  if (digits == 0) return false;
  if (bracket) {
    // An offset is used as written, without the step to zero-based: "[-2]" gives -2, while a plain
    // "5" gives 4.
    if (APos == n || S[APos] != u']' || v > AMax) return false;
    ++APos;
    AValue = int32_t(negative ? -v : v);
    ARelative = true;
  } else {
    if (v == 0) return false;
    AValue = int32_t(v - 1);
    ARelative = false;
  }
  return APos == n || S[APos] == ATerminator;
}

// Col and Row hold an offset when the matching Rel flag is set, otherwise a zero-based index. The
// Has flags tell "R2", a whole row, from "R2C", a cell in the column of the reference itself.
struct TR1C1Corner {
  bool HasCol = false, HasRow = false;
  int32_t Col = 0, Row = 0;
  bool ColRel = false, RowRel = false;
};

bool ParseR1C1Part(std::u16string_view S, TR1C1Corner& ACorner) {
  if (S.empty()) return false;
  size_t pos = 1;
  if (S[0] == u'R') {
    ACorner.HasRow = true;
    if (!ParseR1C1Number(S, pos, u'C', XLS_MAXROW, ACorner.Row, ACorner.RowRel)) return false;
    // "R2" ends here without a column. Otherwise the number can only have stopped at the "C",
    // which is skipped next.
    if (pos == S.size()) return true;
    ++pos;  // the "C"
  } else if (S[0] != u'C') {
    return false;
  }
  ACorner.HasCol = true;
  // The column runs to the end: no terminator character can occur.
  return ParseR1C1Number(S, pos, u'\0', XLS_MAXCOL, ACorner.Col, ACorner.ColRel) && pos == S.size();
}

}  // namespace

bool R1C1TextToArea(std::u16string_view AText, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2,
                    bool& ACol1Rel, bool& ARow1Rel, bool& ACol2Rel, bool& ARow2Rel) {
  // The parts below look for upper-case "R" and "C" only, so this makes "r2c3" work too. The view
  // s points into this string, which has to live as long.
  const std::u16string text = AsciiUpperCase(AText);
  const std::u16string_view s(text);
  // A ":" in the first place does not split: that text then fails as one part.
  const size_t colon = s.find(u':');
  TR1C1Corner a, b;
  if (colon == std::u16string_view::npos || colon == 0) {
    if (!ParseR1C1Part(s, a)) return false;
    // A single part serves as both corners.
    b = a;
  } else {
    if (!ParseR1C1Part(s.substr(0, colon), a) || !ParseR1C1Part(s.substr(colon + 1), b)) return false;
  }
  // A missing column or row opens up to the full sheet and is absolute: "R2" becomes row 1 over
  // all columns. The outputs are written only after both parts have been parsed.
  ACol1 = a.HasCol ? a.Col : 0;
  ACol1Rel = a.HasCol && a.ColRel;
  ARow1 = a.HasRow ? a.Row : 0;
  ARow1Rel = a.HasRow && a.RowRel;
  ACol2 = b.HasCol ? b.Col : XLS_MAXCOL;
  ACol2Rel = b.HasCol && b.ColRel;
  ARow2 = b.HasRow ? b.Row : XLS_MAXROW;
  ARow2Rel = b.HasRow && b.RowRel;
  return true;
}

// ---- Sheet names in references ----------------------------------------------------

namespace {

}  // namespace

// Expects upper-case text, as QuoteSheetName passes it. It errs on the side of yes: "ZZZ9" counts
// even if the sheet has no such column.
bool LooksLikeReferenceOrBoolean(std::u16string_view S) {
  if (S.empty()) return false;
  if (S == u"TRUE" || S == u"FALSE") return true;
  // A1 form: one to three letters then digits, inside the sheet or not.
  size_t i = 0;
  while (i < S.size() && IsUpper(S[i])) ++i;
  if (i >= 1 && i <= 3 && i < S.size()) {
    size_t j = i;
    while (j < S.size() && IsDigit(S[j])) ++j;
    if (j == S.size()) return true;
  }
  // R1C1 form: "R", "R2", "RC", "R2C3", "C", "C3".
  i = 0;
  if (S[0] == u'R') {
    i = 1;
    while (i < S.size() && IsDigit(S[i])) ++i;
    if (i == S.size()) return true;
  }
  // i is still inside the text: it is 0, or it stopped after "R" and its digits before the end.
  if (S[i] != u'C') return false;
  ++i;
  while (i < S.size() && IsDigit(S[i])) ++i;
  return i == S.size();
}

// Leaves the quotes out only for names of ASCII letters, digits and "_" that do not start with a
// digit and do not read as a reference. "Sheet1" stays as it is, but "Tab1" is quoted because TAB1
// is a cell.
std::u16string QuoteSheetName(std::u16string_view AName) {
  if (AName.empty()) return {};
  bool plain = !IsDigit(AName[0]);
  std::u16string upper;
  for (char16_t c : AName) {
    if (!IsDigit(c) && !IsUpper(AsciiUpperChar(c)) && c != u'_') plain = false;
    upper += AsciiUpperChar(c);
  }
  if (plain && !LooksLikeReferenceOrBoolean(upper)) return std::u16string(AName);
  return QuoteSheetNameAlways(AName);
}

std::u16string QuoteSheetNameAlways(std::u16string_view AName) {
  std::u16string s = u"'";
  for (char16_t c : AName) {
    // An apostrophe inside the name is doubled, so "It's" becomes 'It''s'; UnquoteSheetName undoes
    // this.
    if (c == u'\'') s += u'\'';
    s += c;
  }
  s += u'\'';
  return s;
}

// Accepts a quoted name or one without any apostrophe. AName changes only on success.
bool UnquoteSheetName(std::u16string_view AText, std::u16string& AName) {
  if (AText.empty()) return false;
  if (AText[0] != u'\'') {
    if (AText.find(u'\'') != std::u16string_view::npos) return false;
    AName.assign(AText);
    return true;
  }
  // Three characters are the least for a quoted name, so an empty pair of quotes is refused.
  if (AText.size() < 3 || AText.back() != u'\'') return false;
  const std::u16string_view inner = AText.substr(1, AText.size() - 2);
  std::u16string name;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == u'\'') {
      // Within the quotes an apostrophe must come as a pair, of which one is kept; a single one
      // makes the text invalid.
      if (i + 1 >= inner.size() || inner[i + 1] != u'\'') return false;
      ++i;
    }
    name += inner[i];
  }
  AName = std::move(name);
  return true;
}

// ---- Cell errors and formula tokens ---------------------------------------------

TXc12CellError ErrorTextToCellError(std::u16string_view AText) {
  // The position in CellErrorNames is the enum value, so both must keep the same order. Entry 0 is
  // not searched, and the comparison is exact, including case.
  for (size_t i = 1; i < CellErrorNames.size(); ++i)
    if (CellErrorNames[i] == AText) return TXc12CellError(i);
  return errUnknown;
}

TXc12CellError ErrorCode97ToCellError(uint8_t ACode) {
  switch (ACode) {
    case 0x00: return errNull;
    case 0x07: return errDiv0;
    case 0x0F: return errValue;
    case 0x17: return errRef;
    case 0x1D: return errName;
    case 0x24: return errNum;
    case 0x2A: return errNA;
    default: return errUnknown;
  }
}

std::u16string CellErrorToErrorText(int32_t AError) {
  // Bit 7 is ignored, so 0x81 gives the same text as 1. Negative values stay negative and get the
  // text of errUnknown, as do values past the end of the table.
  const int32_t v = AError & ~0x80;
  if (v < 0 || v >= int32_t(CellErrorNames.size())) return std::u16string(CellErrorNames[errUnknown]);
  return std::u16string(CellErrorNames[size_t(v)]);
}

}  // namespace xls
