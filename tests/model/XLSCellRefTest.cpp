#include "workbook/model/XLSCellRef.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

struct TArea {
  TArea() = default;
  TArea(int32_t AC1, int32_t AR1, int32_t AC2, int32_t AR2) : C1(AC1), R1(AR1), C2(AC2), R2(AR2) {}
  int32_t C1 = 0, R1 = 0, C2 = 0, R2 = 0;
  bool operator==(const TArea&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TArea& A) {
  return AOut << "(" << A.C1 << "," << A.R1 << ")-(" << A.C2 << "," << A.R2 << ")";
}

std::optional<TArea> ParseArea(std::u16string_view AText) {
  TArea a{-7, -7, -7, -7};
  if (!A1TextToArea(AText, a.C1, a.R1, a.C2, a.R2)) return std::nullopt;
  return a;
}

std::optional<TArea> ParseArea97(std::u16string_view AText) {
  TArea a{-7, -7, -7, -7};
  if (!A1TextToArea97(AText, a.C1, a.R1, a.C2, a.R2)) return std::nullopt;
  return a;
}

std::optional<std::pair<int32_t, int32_t>> ParseCell(std::u16string_view AText) {
  int32_t c = -7, r = -7;
  if (!A1TextToCell(AText, c, r)) return std::nullopt;
  return std::make_pair(c, r);
}

std::u16string Upper(std::u16string_view AText) {
  std::u16string s(AText);
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return s;
}

// ---- Text output --------------------------------------------------------------

TEST(XLSCellRef, CellAndColumnText) {
  struct Case {
    int32_t Col, Row;
    const char16_t* Text;
  };
  const Case cases[] = {
      {0, 0, u"A1"},        {25, 0, u"Z1"},        {26, 0, u"AA1"},        {701, 9, u"ZZ10"},
      {702, 0, u"AAA1"},    {727, 99, u"AAZ100"},  {16383, 1048575, u"XFD1048576"},
      {255, 65535, u"IV65536"}, {256, 65536, u"IW65537"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellToA1Text(c.Col, c.Row), c.Text) << c.Col << "," << c.Row;
    EXPECT_EQ(ParseCell(c.Text), std::make_pair(c.Col, c.Row)) << U8(c.Text);
  }
  EXPECT_EQ(ColToA1Text(2, false), u"C");
  EXPECT_EQ(ColToA1Text(2, true), u"$C");
  EXPECT_EQ(RowToA1Text(4, true), u"$5");
  EXPECT_EQ(RowToA1Text(XLS_MAXROW, false), u"1048576");
  EXPECT_EQ(CellToA1TextAbs(2, 4, true, true), u"$C$5");
  EXPECT_EQ(CellToA1TextAbs(2, 4, false, true), u"C$5");
  EXPECT_EQ(CellToA1TextAbs(2, 4, true, false), u"$C5");
  EXPECT_EQ(AreaToA1Text(0, 0, 1, 1), u"A1:B2");
  EXPECT_EQ(AreaToA1TextAbs(0, 0, 1, 1, true, false, false, true), u"$A1:B$2");
  EXPECT_EQ(ColRangeToA1Text(0, 2, false), u"A:C");
  EXPECT_EQ(ColRangeToA1Text(0, 1, true), u"$A:$B");
  EXPECT_EQ(RowRangeToA1Text(0, 4, false), u"1:5");
  EXPECT_EQ(RowRangeToA1Text(0, 2, true), u"$1:$3");
  // Beyond the sheet the letters go on in the same scheme (as far as ZZZ).
  EXPECT_EQ(ColToA1Text(18277, false), u"ZZZ");
  EXPECT_EQ(ColToA1Text(18278, false), u"AAAA");
  // A negative index has no text.
  EXPECT_THROW(ColToA1Text(-1, false), EXLSException);
  EXPECT_THROW(CellToA1Text(0, -1), EXLSException);
  EXPECT_EQ(RowToA1Text(INT32_MAX, false), u"2147483648");
}

TEST(XLSCellRef, CellAreaAndPackedAreaText) {
  struct Case {
    TXLSCellArea Area;
    const char16_t* Text;
  };
  const Case cases[] = {
      {MakeCellArea(-1, -1, -1, -1), u""},
      {MakeCellArea(-1, 3, 4, 5), u""},
      {MakeCellArea(3, -1, 4, 5), u""},
      {MakeCellArea(1, 2, 1, 2), u"B3"},
      {MakeCellArea(1, 2, 3, 4), u"B3:D5"},
      {MakeCellArea(1, 2, -1, -1), u"B3"},  // second corner unset
      {MakeCellArea(1, 2, 3, -1), u"B3"},
  };
  for (const auto& c : cases) EXPECT_EQ(CellAreaToA1Text(c.Area), c.Text) << U8(c.Text);

  // Flags in bit 15 of a column and bit 31 of a row.
  const int32_t absRow = int32_t(0x80000000u);
  EXPECT_EQ(PackedAreaToA1Text(0x8000 | 2, absRow | 4, 3, 9), u"$C$5:D10");
  EXPECT_EQ(PackedAreaToA1Text(0, 0, 0, 0), u"A1:A1");
  EXPECT_EQ(PackedAreaToA1Text(0x8000, 0, 0x8000 | 16383, absRow | XLS_MAXROW), u"$A1:$XFD$1048576");
  // Whatever the bits, the text is well formed.
  EXPECT_EQ(PackedAreaToA1Text(-1, -1, -1, -1), u"$AVLH$2147483648:$AVLH$2147483648");
}

// ---- Area records ----------------------------------------------------------------

TEST(XLSCellRef, AreaRecordArithmetic) {
  TXLSCellArea a;
  EXPECT_FALSE(CellAreaAssigned(a));
  SetCellAreaToCell(a, 3, 4);
  EXPECT_EQ(a, CellAreaOfCell(3, 4));
  EXPECT_TRUE(CellAreaAssigned(a));
  EXPECT_TRUE(CellAreaIsSingleCell(a));
  EXPECT_FALSE(CellAreaAssigned(MakeCellArea(0, -1, 5, 5)));
  ClearCellArea(a);
  EXPECT_EQ(a, MakeCellArea(-1, -1, -1, -1));
  // Field order of the record: rows first.
  const TXLSCellArea raw{1, 2, 3, 4};
  EXPECT_EQ(raw, MakeCellArea(3, 1, 4, 2));

  TXLSCellArea r;
  EXPECT_FALSE(IntersectCellAreas(MakeCellArea(0, 0, 1, 1), MakeCellArea(2, 2, 3, 3), r));
  EXPECT_EQ(r, MakeCellArea(2, 2, 1, 1));  // written in any case: C3:B2
  EXPECT_TRUE(IntersectCellAreas(MakeCellArea(0, 0, 4, 4), MakeCellArea(2, 3, 9, 9), r));
  EXPECT_EQ(r, MakeCellArea(2, 3, 4, 4));
  EXPECT_TRUE(IntersectCellAreas(MakeCellArea(0, 0, 1, 1), MakeCellArea(1, 1, 3, 3), r));  // corner touch
  CombineCellAreas(MakeCellArea(5, 1, 6, 2), MakeCellArea(1, 4, 2, 8), r);
  EXPECT_EQ(r, MakeCellArea(1, 1, 6, 8));
  a = MakeCellArea(2, 2, 3, 3);
  ExtendCellArea(a, 0, 5, 1, 7);
  EXPECT_EQ(a, MakeCellArea(0, 2, 3, 7));

  int32_t c1 = 5, r1 = 9, c2 = 1, r2 = 2;
  NormalizeArea(c1, r1, c2, r2);
  EXPECT_EQ(TArea(c1, r1, c2, r2), TArea(1, 2, 5, 9));

  c1 = -5, r1 = -1, c2 = 20000, r2 = 2000000;
  ClipArea(c1, r1, c2, r2);
  EXPECT_EQ(TArea(c1, r1, c2, r2), TArea(0, 0, XLS_MAXCOL, XLS_MAXROW));

  struct ClipCase {
    TArea In;
    bool Ok;
    TArea Out;
  };
  const ClipCase clips[] = {
      {{-3, -3, 2, 2}, true, {0, 0, 2, 2}},
      {{16380, 1048570, 16390, 1048590}, true, {16380, 1048570, 16383, 1048575}},
      {{16384, 0, 16390, 5}, false, {16384, 0, 16390, 5}},
      {{0, 1048576, 3, 1048580}, false, {0, 1048576, 3, 1048580}},
      {{-5, 0, -1, 3}, false, {-5, 0, -1, 3}},
      {{0, -5, 3, -1}, false, {0, -5, 3, -1}},
      {{16383, 1048575, 16383, 1048575}, true, {16383, 1048575, 16383, 1048575}},
  };
  for (const auto& c : clips) {
    TArea x = c.In;
    EXPECT_EQ(ValidateAndClipArea(x.C1, x.R1, x.C2, x.R2), c.Ok) << c.In;
    EXPECT_EQ(x, c.Out) << c.In;
  }

  EXPECT_TRUE(CellInSheetLimits(0, 0));
  EXPECT_TRUE(CellInSheetLimits(XLS_MAXCOL, XLS_MAXROW));
  EXPECT_FALSE(CellInSheetLimits(XLS_MAXCOL + 1, 0));
  EXPECT_FALSE(CellInSheetLimits(0, XLS_MAXROW + 1));
  EXPECT_FALSE(CellInSheetLimits(-1, 0));
  EXPECT_TRUE(AreaInSheetLimits(0, 0, XLS_MAXCOL, XLS_MAXROW));
  EXPECT_FALSE(AreaInSheetLimits(0, 0, XLS_MAXCOL, XLS_MAXROW + 1));
  EXPECT_FALSE(AreaWithinSheet(-1, 0, 3, 3));
  EXPECT_TRUE(AreaWithinSheet(1, 1, 3, 3));
}

// ---- Text input ----------------------------------------------------------------------

TEST(XLSCellRef, A1TextToCellCases) {
  struct Case {
    const char16_t* Text;
    bool Ok;
    int32_t Col = 0, Row = 0;
    bool ColAbs = false, RowAbs = false;
  };
  const Case cases[] = {
      {u"B3", true, 1, 2, false, false},
      {u"$B$3", true, 1, 2, true, true},
      {u"$B3", true, 1, 2, true, false},
      {u"B$3", true, 1, 2, false, true},
      {u"A01", true, 0, 0, false, false},  // leading zeros are digits like any other
      {u"XFD1048576", true, 16383, 1048575, false, false},
      {u"XFE1", false},
      {u"A0", false},
      {u"A1048577", false},
      {u"A99999999999999999999999", false},
      {u"b3", false},
      {u"B", false},
      {u"3", false},
      {u"", false},
      {u"$", false},
      {u"$$B3", false},
      {u"B$$3", false},
      {u"B3$", false},
      {u" B3", false},
      {u"B3 ", false},
      {u"B-3", false},
      {u"AAAA1", false},
      {u"ZZZZZZZZZZZZZZZZZZZZ1", false},
      {u"Sheet1!B3", false},
      {u"B3:C4", false},
  };
  for (const auto& c : cases) {
    int32_t col = -7, row = -7;
    bool colAbs = false, rowAbs = false;
    EXPECT_EQ(A1TextToCellAbs(c.Text, col, row, colAbs, rowAbs), c.Ok) << U8(c.Text);
    EXPECT_EQ(ParseCell(c.Text).has_value(), c.Ok) << U8(c.Text);
    if (c.Ok) {
      EXPECT_EQ(TArea(col, row, 0, 0), TArea(c.Col, c.Row, 0, 0)) << U8(c.Text);
      EXPECT_EQ(colAbs, c.ColAbs) << U8(c.Text);
      EXPECT_EQ(rowAbs, c.RowAbs) << U8(c.Text);
    } else {
      EXPECT_EQ(TArea(col, row, 0, 0), TArea(-7, -7, 0, 0)) << "outputs changed for " << U8(c.Text);
    }
  }
}

// Inputs where the three A1 area parsers matter: our expected answers.
struct TOddCase {
  const char16_t* Text;
  std::optional<TArea> Area;    // A1TextToArea
  std::optional<TArea> Area97;  // A1TextToArea97
};

const TOddCase kOddCases[] = {
    {u"A1", TArea(0, 0, 0, 0), TArea(0, 0, 0, 0)},
    {u"XFE1", std::nullopt, std::nullopt},
    {u"A0", std::nullopt, std::nullopt},
    {u"!A1", std::nullopt, std::nullopt},  // the "!" in the first place is kept
    {u"b3", std::nullopt, std::nullopt},
    {u"C:A", std::nullopt, std::nullopt},
    {u"A:C", TArea(0, 0, 2, XLS_MAXROW), TArea(0, 0, 2, XLS_MAXROW97)},
    {u"$A:$C", TArea(0, 0, 2, XLS_MAXROW), TArea(0, 0, 2, XLS_MAXROW97)},
    {u"3:5", TArea(0, 2, XLS_MAXCOL, 4), TArea(0, 2, XLS_MAXCOL97, 4)},
    {u"5:3", std::nullopt, std::nullopt},
    {u"$A$1:$B$2", TArea(0, 0, 1, 1), TArea(0, 0, 1, 1)},
    {u"B2:A1", TArea(1, 1, 0, 0), TArea(1, 1, 0, 0)},  // kept as given
    {u"A70000", TArea(0, 69999, 0, 69999), std::nullopt},
    {u"IV65536", TArea(255, 65535, 255, 65535), TArea(255, 65535, 255, 65535)},
    {u"IW1", TArea(256, 0, 256, 0), std::nullopt},
    {u"Sheet1!B2:C5", TArea(1, 1, 2, 4), std::nullopt},
    {u"'My !Sheet'!B2", TArea(1, 1, 1, 1), std::nullopt},
    {u"Sheet1!", std::nullopt, std::nullopt},
    {u"", std::nullopt, std::nullopt},
    {u"A", std::nullopt, std::nullopt},
    {u"1", std::nullopt, std::nullopt},
    {u"A1:", std::nullopt, std::nullopt},
    {u":A1", std::nullopt, std::nullopt},
    {u"A1:B2:C3", std::nullopt, std::nullopt},
    {u"A1:C", std::nullopt, std::nullopt},  // a cell and a column do not make an area
    {u"A:3", std::nullopt, std::nullopt},
    {u"AAAA1", std::nullopt, std::nullopt},
    {u"A1048577", std::nullopt, std::nullopt},
    {u"XFD1048576", TArea(16383, 1048575, 16383, 1048575), std::nullopt},
    {u"A1:XFD1048576", TArea(0, 0, 16383, 1048575), std::nullopt},
    {u"1:1048576", TArea(0, 0, XLS_MAXCOL, XLS_MAXROW), std::nullopt},
    {u"A:XFD", TArea(0, 0, XLS_MAXCOL, XLS_MAXROW), std::nullopt},
};

TEST(XLSCellRef, A1TextToAreaCases) {
  for (const auto& c : kOddCases) {
    EXPECT_EQ(ParseArea(c.Text), c.Area) << U8(c.Text);
    EXPECT_EQ(ParseArea97(c.Text), c.Area97) << U8(c.Text);
  }
  // A failed parse leaves the outputs alone.
  TArea a{-7, -7, -7, -7};
  EXPECT_FALSE(A1TextToArea(u"A1:XFE3", a.C1, a.R1, a.C2, a.R2));
  EXPECT_EQ(a, TArea(-7, -7, -7, -7));
}

TEST(XLSCellRef, A1TextToAreaAbsAndCellArea) {
  TArea a{};
  bool f[4] = {};
  EXPECT_TRUE(A1TextToAreaAbs(u"$A1:B$2", a.C1, a.R1, a.C2, a.R2, f[0], f[1], f[2], f[3]));
  EXPECT_EQ(a, TArea(0, 0, 1, 1));
  EXPECT_TRUE(f[0] && !f[1] && !f[2] && f[3]);
  EXPECT_TRUE(A1TextToAreaAbs(u"$C$5:$D$10", a.C1, a.R1, a.C2, a.R2, f[0], f[1], f[2], f[3]));
  EXPECT_EQ(a, TArea(2, 4, 3, 9));
  EXPECT_TRUE(f[0] && f[1] && f[2] && f[3]);
  for (const char16_t* bad : {u"A1", u"A:B", u"1:2", u"Sheet1!A1:B2", u"A1:", u"A1:b2", u""})
    EXPECT_FALSE(A1TextToAreaAbs(bad, a.C1, a.R1, a.C2, a.R2, f[0], f[1], f[2], f[3])) << U8(bad);

  struct Case {
    const char16_t* Text;
    bool Ok;
    TXLSCellArea Area;
  };
  const Case cases[] = {
      {u"", true, MakeCellArea(-1, -1, -1, -1)},
      {u"C7", true, MakeCellArea(2, 6, 2, 6)},
      {u"A1:B2", true, MakeCellArea(0, 0, 1, 1)},
      {u"A:B", true, MakeCellArea(0, 0, 1, XLS_MAXROW)},
      // Unreadable text leaves the area unset rather than half parsed.
      {u"A1:XFE2", false, MakeCellArea(-1, -1, -1, -1)},
      {u"garbage", false, MakeCellArea(-1, -1, -1, -1)},
      {u"Sheet1!A1", false, MakeCellArea(-1, -1, -1, -1)},
  };
  for (const auto& c : cases) {
    TXLSCellArea area = MakeCellArea(9, 9, 9, 9);
    EXPECT_EQ(A1TextToCellArea(c.Text, area), c.Ok) << U8(c.Text);
    EXPECT_EQ(area, c.Area) << U8(c.Text);
  }
}

TEST(XLSCellRef, R1C1TextToAreaCases) {
  struct Case {
    const char16_t* Text;
    bool Ok;
    TArea Area = {0, 0, 0, 0};
    bool Rel[4] = {};  // Col1, Row1, Col2, Row2
  };
  constexpr int32_t MC = XLS_MAXCOL, MR = XLS_MAXROW;
  const Case cases[] = {
      {u"R2C3", true, {2, 1, 2, 1}, {false, false, false, false}},
      {u"r2c3", true, {2, 1, 2, 1}, {false, false, false, false}},
      {u"R[-1]C", true, {0, -1, 0, -1}, {true, true, true, true}},
      {u"RC", true, {0, 0, 0, 0}, {true, true, true, true}},
      {u"R[+2]C[-3]", true, {-3, 2, -3, 2}, {true, true, true, true}},
      {u"R5", true, {0, 4, MC, 4}, {false, false, false, false}},
      {u"R", true, {0, 0, MC, 0}, {false, true, false, true}},
      {u"C3", true, {2, 0, 2, MR}, {false, false, false, false}},
      {u"C[1]", true, {1, 0, 1, MR}, {true, false, true, false}},
      {u"C2:C4", true, {1, 0, 3, MR}, {false, false, false, false}},
      {u"R1:R3", true, {0, 0, MC, 2}, {false, false, false, false}},
      {u"R1C1:R2C2", true, {0, 0, 1, 1}, {false, false, false, false}},
      {u"R[1]C[1]:R[2]C[2]", true, {1, 1, 2, 2}, {true, true, true, true}},
      {u"R1:C1", true, {0, 0, 0, MR}, {false, false, false, false}},
      {u"R1048576C16384", true, {MC, MR, MC, MR}, {false, false, false, false}},
      {u"R[1048575]C[-16383]", true, {-MC, MR, -MC, MR}, {true, true, true, true}},
      {u"R1048577C1", false},
      {u"R1C16385", false},
      {u"R0C1", false},
      {u"R1C0", false},
      {u"R[1048576]C", false},
      {u"RC[16384]", false},
      {u"R[]C", false},
      {u"R[-]C", false},
      {u"R[1C", false},
      {u"R1]C", false},
      {u"R1X", false},
      {u"R1C1X", false},
      {u"RR", false},
      {u"CR", false},
      {u"X1", false},
      {u"", false},
      {u":R1", false},
      {u"R1:", false},
      {u"R1::R2", false},
      {u"R99999999999999999999", false},
      {u"R[99999999999999999999]", false},
      {u"R1C1 ", false},
  };
  for (const auto& c : cases) {
    TArea a{-7, -7, -7, -7};
    bool rel[4] = {};
    EXPECT_EQ(R1C1TextToArea(c.Text, a.C1, a.R1, a.C2, a.R2, rel[0], rel[1], rel[2], rel[3]), c.Ok) << U8(c.Text);
    if (!c.Ok) continue;
    EXPECT_EQ(a, c.Area) << U8(c.Text);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rel[k], c.Rel[k]) << U8(c.Text) << " flag " << k;
  }
}

TEST(XLSCellRef, ErrorTextsAndTokenClasses) {
  EXPECT_EQ(ErrorTextToCellError(u"#N/A"), errNA);
  EXPECT_EQ(ErrorTextToCellError(u"#n/a"), errUnknown);
  EXPECT_EQ(ErrorTextToCellError(u"#NULL!"), errNull);
  EXPECT_EQ(ErrorTextToCellError(u"#GETTING_DATA"), errGettingData);
  EXPECT_EQ(ErrorTextToCellError(u"#N/A "), errUnknown);
  EXPECT_EQ(ErrorTextToCellError(u""), errUnknown);
  for (int32_t v = 0; v <= 8; ++v) {
    EXPECT_EQ(ErrorTextToCellError(CellErrorToErrorText(v)), v == 0 ? errUnknown : TXc12CellError(v));
    EXPECT_EQ(CellErrorToErrorText(v | 0x80), CellErrorToErrorText(v));
  }
  EXPECT_EQ(CellErrorToErrorText(0x87), u"#N/A");
  EXPECT_EQ(CellErrorToErrorText(errDiv0), u"#DIV/0!");
  EXPECT_EQ(CellErrorToErrorText(9), u"_ERROR_ERROR_");
  EXPECT_EQ(CellErrorToErrorText(0x7F), u"_ERROR_ERROR_");
  EXPECT_EQ(CellErrorToErrorText(-1), u"_ERROR_ERROR_");
  EXPECT_EQ(CellErrorToErrorText(INT32_MIN), u"_ERROR_ERROR_");

  struct Case {
    uint8_t In, Out;
  };
  const Case cases[] = {{0x44, 0x24}, {0x24, 0x24}, {0x64, 0x24}, {0x85, 0x85}, {0x04, 0x04},
                        {0x3F, 0x3F}, {0x7F, 0x3F}, {0x80, 0x80}, {0xFF, 0xFF}, {0x00, 0x00}};
  for (const auto& c : cases) EXPECT_EQ(NormalizePtgClass(c.In), c.Out) << int(c.In);
}

TEST(XLSCellRef, SharedEnumerations) {
  EXPECT_EQ(int(psA4), 9);
  EXPECT_EQ(int(psLetter), 1);
  EXPECT_EQ(int(psEnvInvite), 47);
  EXPECT_EQ(int(psA2), 66);
  EXPECT_EQ(int(psA3ExtraTransverse), 68);
  EXPECT_EQ(int(bnNone), 8);
  EXPECT_EQ(int(xsntError), 3);
  EXPECT_EQ(int(x12vVeryHidden), 2);
  int32_t seenCol = -1, seenRow = -1;
  TXc12RefEvent ev = [&](int32_t c, int32_t r) {
    seenCol = c;
    seenRow = r;
  };
  ev(3, 4);
  EXPECT_EQ(TArea(seenCol, seenRow, 0, 0), TArea(3, 4, 0, 0));
}

// ---- Sheet names ---------------------------------------------------------------------

TEST(XLSCellRef, QuoteSheetNameCases) {
  struct Case {
    const char16_t* Name;
    const char16_t* Quoted;
  };
  const Case cases[] = {
      {u"", u""},
      {u"Sheet1", u"Sheet1"},
      {u"Data", u"Data"},
      {u"ABCD1", u"ABCD1"},  // four letters: no column has them
      {u"R1C1X", u"R1C1X"},
      {u"A1", u"'A1'"},
      {u"a1", u"'a1'"},
      {u"XFD1048576", u"'XFD1048576'"},
      {u"XFE1", u"'XFE1'"},
      {u"R", u"'R'"},
      {u"C", u"'C'"},
      {u"RC", u"'RC'"},
      {u"rc", u"'rc'"},
      {u"R1C1", u"'R1C1'"},
      {u"R2", u"'R2'"},
      {u"C3", u"'C3'"},
      {u"RC3", u"'RC3'"},
      {u"TRUE", u"'TRUE'"},
      {u"false", u"'false'"},
      {u"True1", u"True1"},
      {u"123", u"'123'"},
      {u"1abc", u"'1abc'"},
      {u"My Sheet", u"'My Sheet'"},
      {u"O'Brien", u"'O''Brien'"},
      {u"''", u"''''''"},
      {u"Sheet_1", u"Sheet_1"},
      {u"_data", u"_data"},
      {u"A1_", u"A1_"},
      {u"Q1.2020", u"'Q1.2020'"},
      {u"Données", u"'Données'"},
      {u"a!b", u"'a!b'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteSheetName(c.Name), c.Quoted) << U8(c.Name);
    std::u16string back;
    if (*c.Name) {
      ASSERT_TRUE(UnquoteSheetName(c.Quoted, back)) << U8(c.Quoted);
      EXPECT_EQ(back, c.Name);
    }
  }
  std::u16string n = u"unchanged";
  for (const char16_t* bad : {u"", u"'", u"''", u"'abc", u"'a'b'", u"a'b", u"'a''"})
    EXPECT_FALSE(UnquoteSheetName(bad, n)) << U8(bad);
  EXPECT_EQ(n, u"unchanged");
}

// Any name, written with QuoteSheetName in front of a reference, reads back
// as that name and that reference; a name left unquoted is no reference.
TEST(XLSCellRef, QuotedSheetNamesParseBack) {
  std::mt19937 rng(12345);
  const std::u16string alphabet = u"ABCRXFDrcaxt0123456789 '!:$_.-\u00E9\u4E2D";
  for (int trial = 0; trial < 20000; ++trial) {
    std::u16string name;
    const int len = 1 + int(rng() % 8);
    for (int i = 0; i < len; ++i) name += alphabet[rng() % alphabet.size()];
    const std::u16string quoted = QuoteSheetName(name);
    std::u16string back;
    ASSERT_TRUE(UnquoteSheetName(quoted, back)) << U8(name);
    ASSERT_EQ(back, name);
    ASSERT_EQ(ParseArea(quoted + u"!B2:C5"), TArea(1, 1, 2, 4)) << U8(quoted);
    if (quoted == name) {
      int32_t a, b, c, d;
      bool f[4];
      EXPECT_FALSE(A1TextToArea(Upper(name), a, b, c, d)) << U8(name);
      EXPECT_FALSE(R1C1TextToArea(name, a, b, c, d, f[0], f[1], f[2], f[3])) << U8(name);
      EXPECT_NE(Upper(name), u"TRUE");
      EXPECT_NE(Upper(name), u"FALSE");
      EXPECT_FALSE(name[0] >= u'0' && name[0] <= u'9') << U8(name);
    }
  }
}

// ---- Garbage ---------------------------------------------------------------------------

// Every parser gets text in a buffer of exactly its length (so that a read
// past the end shows under AddressSanitizer), of random code units skewed
// towards the characters references are made of. Whatever a parser accepts
// must be well formed.
TEST(XLSCellRef, ParsersSurviveGarbage) {
  std::mt19937 rng(4711);
  std::u16string alphabet = u"ABCDIVXFRCrcab0123456789$:![]+-' #/?\uFFFF";
  alphabet += char16_t(0);
  alphabet += char16_t(0xD800);
  for (int trial = 0; trial < 100000; ++trial) {
    const size_t len = rng() % 14;
    std::unique_ptr<char16_t[]> buf(new char16_t[len ? len : 1]);
    for (size_t i = 0; i < len; ++i)
      buf[i] = (rng() % 8 == 0) ? char16_t(rng() & 0xFFFF) : alphabet[rng() % alphabet.size()];
    const std::u16string_view text(buf.get(), len);

    int32_t c1, r1, c2, r2;
    bool f[4];
    if (A1TextToCell(text, c1, r1)) {
      ASSERT_TRUE(CellInSheetLimits(c1, r1)) << U8(text);
      ASSERT_EQ(ParseCell(CellToA1Text(c1, r1)), std::make_pair(c1, r1));
    }
    if (A1TextToCellAbs(text, c1, r1, f[0], f[1])) {
      ASSERT_TRUE(CellInSheetLimits(c1, r1));
    }
    if (A1TextToArea(text, c1, r1, c2, r2)) {
      ASSERT_TRUE(AreaInSheetLimits(c1, r1, c2, r2)) << U8(text);
      ASSERT_EQ(ParseArea(AreaToA1Text(c1, r1, c2, r2)), TArea(c1, r1, c2, r2));
    }
    if (A1TextToArea97(text, c1, r1, c2, r2)) {
      ASSERT_TRUE(c1 >= 0 && c2 <= XLS_MAXCOL97 && r1 >= 0 && r2 <= XLS_MAXROW97) << U8(text);
    }
    if (A1TextToAreaAbs(text, c1, r1, c2, r2, f[0], f[1], f[2], f[3])) {
      const std::u16string again = AreaToA1TextAbs(c1, r1, c2, r2, f[0], f[1], f[2], f[3]);
      int32_t d[4];
      bool g[4];
      ASSERT_TRUE(A1TextToAreaAbs(again, d[0], d[1], d[2], d[3], g[0], g[1], g[2], g[3]));
      ASSERT_EQ(TArea(d[0], d[1], d[2], d[3]), TArea(c1, r1, c2, r2));
      ASSERT_TRUE(g[0] == f[0] && g[1] == f[1] && g[2] == f[2] && g[3] == f[3]);
    }
    if (R1C1TextToArea(text, c1, r1, c2, r2, f[0], f[1], f[2], f[3])) {
      // Absolute bounds on the sheet, relative ones within its size.
      const auto ok = [](int32_t v, bool rel, int32_t max) { return v >= (rel ? -max : 0) && v <= max; };
      const auto okCol = [&](int32_t v, bool rel) { return ok(v, rel, XLS_MAXCOL); };
      const auto okRow = [&](int32_t v, bool rel) { return ok(v, rel, XLS_MAXROW); };
      ASSERT_TRUE(okCol(c1, f[0]) && okRow(r1, f[1]) && okCol(c2, f[2]) && okRow(r2, f[3])) << U8(text);
    }
    TXLSCellArea area;
    if (A1TextToCellArea(text, area) && !text.empty()) {
      ASSERT_TRUE(CellAreaAssigned(area));
    }
    const TXc12CellError e = ErrorTextToCellError(text);
    if (e != errUnknown) {
      ASSERT_EQ(CellErrorToErrorText(e), text);
    }
    std::u16string name;
    if (UnquoteSheetName(text, name)) {
      ASSERT_FALSE(name.empty());
    }
  }
}

// ---- openpyxl as the oracle ------------------------------------------------------------

// What openpyxl makes of an input where it differs from us, and why.
enum TOracleRelation {
  orSame,           // the same answer (both refuse, or both give these bounds)
  orNoSheetLimits,  // openpyxl has no sheet limits (nor a lower one: row 0)
  orLowerCase,      // openpyxl accepts lower-case letters, we do not
  orPartial,        // openpyxl accepts empty text, a lone column or a lone row
  orReversed,       // openpyxl keeps a reversed whole-column range, we refuse it
  orSheetPrefix,    // we drop a sheet prefix, openpyxl refuses it
  orDollarSigns,    // openpyxl's coordinate_to_tuple refuses "$", we ignore it
};

struct TOracleCase {
  const char16_t* Text;
  TOracleRelation Range;  // A1TextToArea against range_boundaries
  TOracleRelation Cell;   // A1TextToCell against coordinate_to_tuple
};

const TOracleCase kOracleCases[] = {
    {u"XFE1", orNoSheetLimits, orNoSheetLimits},
    {u"A0", orNoSheetLimits, orNoSheetLimits},
    {u"!A1", orSame, orSame},
    {u"b3", orLowerCase, orLowerCase},
    {u"C:A", orReversed, orSame},
    {u"A:C", orSame, orSame},
    {u"$A:$C", orSame, orSame},
    {u"3:5", orSame, orSame},
    {u"$A$1:$B$2", orSame, orSame},
    {u"$B$3", orSame, orDollarSigns},
    {u"B2:A1", orSame, orSame},
    {u"A70000", orSame, orSame},
    {u"Sheet1!B2:C5", orSheetPrefix, orSame},
    {u"", orPartial, orSame},
    {u"A", orPartial, orSame},
    {u"1", orPartial, orSame},
    {u"A1:", orSame, orSame},
    {u":A1", orSame, orSame},
    {u"AAAA1", orSame, orSame},
    {u"A1048577", orNoSheetLimits, orNoSheetLimits},
    {u"XFD1048576", orSame, orSame},
    {u"A01", orSame, orSame},
    {u"A1:XFD1048576", orSame, orSame},
};

// openpyxl's bounds are 1-based with None for "all"; ours zero-based.
struct TOracleAnswer {
  bool Ok = false;
  int64_t V[4] = {0, 0, 0, 0};
  bool None[4] = {false, false, false, false};
};

TOracleAnswer ParseOracleLine(const std::string& ALine, const std::string& ATag, int ACount) {
  std::istringstream in(ALine);
  std::string tag, status;
  in >> tag >> status;
  EXPECT_EQ(tag, ATag) << ALine;
  TOracleAnswer a;
  a.Ok = status == "OK";
  if (!a.Ok) return a;
  for (int k = 0; k < ACount; ++k) {
    std::string v;
    in >> v;
    if (v == "-")
      a.None[k] = true;
    else
      a.V[k] = std::stoll(v);
  }
  return a;
}

TEST(XLSCellRef, AgreesWithOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const char* script = R"(
import sys
from openpyxl.utils.cell import get_column_letter, coordinate_to_tuple, range_boundaries
out = []
for i in range(1, 16385):
    letters = get_column_letter(i)
    row = (i * 7919) % 1048576 + 1
    r, c = coordinate_to_tuple(letters + str(row))
    out.append("C %s %d %d %d" % (letters, row, r, c))
for text in sys.argv[1:]:
    try:
        out.append("R OK " + " ".join("-" if v is None else str(v) for v in range_boundaries(text)))
    except Exception:
        out.append("R ERR")
    try:
        out.append("T OK %d %d" % coordinate_to_tuple(text))
    except Exception:
        out.append("T ERR")
print("\n".join(out))
)";
  std::vector<std::string> args;
  for (const auto& c : kOracleCases) args.push_back(U8(c.Text));
  const auto result = test::RunPython(script, args);
  ASSERT_EQ(result.ExitCode, 0) << result.Output;
  const auto lines = test::SplitLines(result.Output);
  ASSERT_EQ(lines.size(), 16384u + 2 * std::size(kOracleCases));

  // Every column's letters, and reading a cell of every column.
  for (int32_t col = 0; col <= XLS_MAXCOL; ++col) {
    std::istringstream in(lines[size_t(col)]);
    std::string tag, letters;
    int64_t row = 0, oRow = 0, oCol = 0;
    in >> tag >> letters >> row >> oRow >> oCol;
    ASSERT_EQ(U8(ColToA1Text(col, false)), letters) << "column " << col;
    const auto cell = ParseCell(U16(letters + std::to_string(row)));
    ASSERT_TRUE(cell.has_value()) << letters << row;
    ASSERT_EQ(cell->first, oCol - 1) << letters << row;
    ASSERT_EQ(cell->second, oRow - 1) << letters << row;
  }

  for (size_t i = 0; i < std::size(kOracleCases); ++i) {
    const auto& c = kOracleCases[i];
    const std::string label = "\"" + U8(c.Text) + "\"";
    const TOracleAnswer range = ParseOracleLine(lines[16384 + 2 * i], "R", 4);
    const TOracleAnswer tuple = ParseOracleLine(lines[16384 + 2 * i + 1], "T", 2);
    const auto ours = ParseArea(c.Text);
    // openpyxl's (min_col, min_row, max_col, max_row), None meaning all.
    const auto theirs = [&]() -> std::optional<TArea> {
      if (!range.Ok) return std::nullopt;
      TArea a;
      a.C1 = range.None[0] ? 0 : int32_t(range.V[0] - 1);
      a.R1 = range.None[1] ? 0 : int32_t(range.V[1] - 1);
      a.C2 = range.None[2] ? XLS_MAXCOL : int32_t(range.V[2] - 1);
      a.R2 = range.None[3] ? XLS_MAXROW : int32_t(range.V[3] - 1);
      return a;
    }();
    switch (c.Range) {
      case orSame:
        EXPECT_EQ(ours, theirs) << label;
        break;
      case orNoSheetLimits:
        EXPECT_FALSE(ours.has_value()) << label;
        ASSERT_TRUE(range.Ok) << label;
        EXPECT_TRUE(range.V[0] > XLS_MAXCOL + 1 || range.V[1] > XLS_MAXROW + 1 || range.V[1] < 1) << label;
        break;
      case orLowerCase:
        EXPECT_FALSE(ours.has_value()) << label;
        EXPECT_TRUE(theirs.has_value()) << label;
        EXPECT_EQ(ParseArea(Upper(c.Text)), theirs) << label;
        break;
      case orPartial:
        EXPECT_FALSE(ours.has_value()) << label;
        ASSERT_TRUE(range.Ok) << label;
        EXPECT_TRUE(range.None[0] || range.None[1]) << label;
        break;
      case orReversed:
        EXPECT_FALSE(ours.has_value()) << label;
        ASSERT_TRUE(range.Ok) << label;
        EXPECT_GT(range.V[0], range.V[2]) << label;
        break;
      case orSheetPrefix: {
        EXPECT_FALSE(range.Ok) << label;
        ASSERT_TRUE(ours.has_value()) << label;
        const std::u16string_view t(c.Text);
        EXPECT_EQ(ours, ParseArea(t.substr(t.rfind(u'!') + 1))) << label;
        break;
      }
      default:
        ADD_FAILURE() << "no such difference for areas: " << label;
    }

    const auto oursCell = ParseCell(c.Text);
    switch (c.Cell) {
      case orSame:
        EXPECT_EQ(oursCell.has_value(), tuple.Ok) << label;
        if (oursCell && tuple.Ok) {
          EXPECT_EQ(oursCell->first, tuple.V[1] - 1) << label;
          EXPECT_EQ(oursCell->second, tuple.V[0] - 1) << label;
        }
        break;
      case orNoSheetLimits:
        EXPECT_FALSE(oursCell.has_value()) << label;
        ASSERT_TRUE(tuple.Ok) << label;
        EXPECT_TRUE(tuple.V[1] > XLS_MAXCOL + 1 || tuple.V[0] > XLS_MAXROW + 1 || tuple.V[0] < 1) << label;
        break;
      case orLowerCase:
        EXPECT_FALSE(oursCell.has_value()) << label;
        ASSERT_TRUE(tuple.Ok) << label;
        EXPECT_EQ(ParseCell(Upper(c.Text)), std::make_pair(int32_t(tuple.V[1] - 1), int32_t(tuple.V[0] - 1)))
            << label;
        break;
      case orDollarSigns: {
        EXPECT_FALSE(tuple.Ok) << label;
        std::u16string plain;
        for (char16_t ch : std::u16string_view(c.Text))
          if (ch != u'$') plain += ch;
        EXPECT_EQ(oursCell, ParseCell(plain)) << label;
        EXPECT_TRUE(oursCell.has_value()) << label;
        break;
      }
      default:
        ADD_FAILURE() << "no such difference for single cells: " << label;
    }
  }
}

}  // namespace
}  // namespace xls
