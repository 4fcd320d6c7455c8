// The worksheet's range object: positioning by bounds and by A1 text, and
// its formatting setters checked on files read back by openpyxl and xlrd.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "ApiTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSRange.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {
namespace {

// The positioning tests move a range and compare its zero-based bounds, column before row, and its
// type through ExpectRange. The two read-back tests run FormatSheet on a new book, save it, have
// an oracle script print the styles of chosen cells, and compare them through CellStyles and
// ExpectFacts. A sheet hands out one range object, so a call to Range with arguments moves that
// object and a call without arguments shows where it stands now. The last test reads formats in
// memory, with no file between.
struct TBounds {
  int32_t C1, R1, C2, R2;
};

// EXPECT rather than ASSERT, so one wrong bound does not hide the others. The caller's
// SCOPED_TRACE tells which case failed.
void ExpectRange(const TXLSRange& ARange, TBounds AWant, TXLSRangeType AType) {
  EXPECT_EQ(ARange.Col1(), AWant.C1);
  EXPECT_EQ(ARange.Row1(), AWant.R1);
  EXPECT_EQ(ARange.Col2(), AWant.C2);
  EXPECT_EQ(ARange.Row2(), AWant.R2);
  EXPECT_EQ(ARange.RangeType(), AType);
}

TEST(Range, GetItemsClampsOrdersAndTypes) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  struct TCase {
    TBounds In, Want;
    TXLSRangeType Type;
  };
  // The type follows the clamped bounds. Row 2 from column -5 to 20000 becomes columns 0 to 16383
  // and counts as a row, while columns 0 to 2 over the full height stay an area, because more than
  // one column is covered.
  const TCase cases[] = {
      {{5, 5, 2, 2}, {2, 2, 5, 5}, xrtArea},                       // C3:F6, given reversed
      {{3, 0, 3, 1048575}, {3, 0, 3, 1048575}, xrtColumn},
      {{-5, 2, 20000, 2}, {0, 2, 16383, 2}, xrtRow},                // clamped to the sheet's columns
      {{4, 7, 4, 7}, {4, 7, 4, 7}, xrtCell},
      {{0, -3, 2, 2000000}, {0, 0, 2, 1048575}, xrtArea},
      {{16383, 1048575, 16383, 1048575}, {16383, 1048575, 16383, 1048575}, xrtCell},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.In.C1 << "," << c.In.R1 << "," << c.In.C2 << "," << c.In.R2);
    TXLSRange& r = ws.Range(c.In.C1, c.In.R1, c.In.C2, c.In.R2);
    EXPECT_EQ(&r, &ws.Range());  // the sheet's one range object
    ExpectRange(r, c.Want, c.Type);
  }
}

TEST(Range, GetItemsWhollyOutsideRaisesAndKeepsTheBounds) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  // Bounds are refused when both ends lie off the same side, as columns -3 to -1 do. A first
  // column or row past the end is refused too, even if the second is inside: row 1048576 is one
  // past the last, 1048575.
  const TBounds outside[] = {
      {20000, 0, 20001, 5},
      {20000, 0, 5, 5},  // the first column is tested before ordering
      {0, 1048576, 3, 3},
      {-3, 0, -1, 5},
      {0, -9, 5, -1},
  };
  for (const TBounds& b : outside) {
    SCOPED_TRACE(testing::Message() << b.C1 << "," << b.R1 << "," << b.C2 << "," << b.R2);
    // Puts the range at known bounds on each turn, so the check after the exception can show that
    // the failed call did not move it.
    ws.Range(1, 2, 3, 4);
    try {
      ws.Range(b.C1, b.R1, b.C2, b.R2);
      ADD_FAILURE() << "no exception";
    } catch (const EXLSException& E) {
      EXPECT_STREQ(E.what(), "Range is outside sheet limits");
    }
    ExpectRange(ws.Range(), {1, 2, 3, 4}, xrtArea);
  }
}

TEST(Range, GetItemsRefReadsA1Text) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  struct TCase {
    const char16_t* Ref;
    TBounds Want;
    TXLSRangeType Type;
  };
  // Letters and one-based row numbers become zero-based bounds: in B2:D4, B is 1, D is 3, and rows
  // 2 and 4 are 1 and 3. A sheet name in front does not change the bounds, and the test creates no
  // sheet called Data or My sheet. B3:B9 shows that a range one column wide is typed as a column
  // without reaching the full height.
  const TCase cases[] = {
      {u"B2:D4", {1, 1, 3, 3}, xrtArea},
      {u"Data!C:C", {2, 0, 2, 1048575}, xrtColumn},
      {u"2:2", {0, 1, 16383, 1}, xrtRow},
      {u"A:C", {0, 0, 2, 1048575}, xrtArea},
      {u"1:5", {0, 0, 16383, 4}, xrtArea},
      {u"$E$7", {4, 6, 4, 6}, xrtCell},
      {u"'My sheet'!B3:B9", {1, 2, 1, 8}, xrtColumn},
      {u"XFD1048576", {16383, 1048575, 16383, 1048575}, xrtCell},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Ref));
    ExpectRange(ws.Range(c.Ref), c.Want, c.Type);
  }
}

TEST(Range, GetItemsRefRefusesTextThatIsNoReference) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  // XFE is one column past the last, XFD, and row 1048577 is one past the last row. C:A is refused
  // although reversed numeric bounds are put in order, and b2 because lower-case letters are not
  // accepted.
  for (const char16_t* bad : {u"", u"B2:", u"nonsense", u"XFE1", u"A0", u"A1048577", u"C:A", u"Sheet!", u"b2"}) {
    SCOPED_TRACE(U8(bad));
    ws.Range(u"B2:D4");
    EXPECT_THROW(ws.Range(bad), EXLSException);
    ExpectRange(ws.Range(), {1, 1, 3, 3}, xrtArea);
  }
}

TEST(Range, SetterWithoutASheetRaisesTheCommandsError) {
  TXLSSpreadsheet book;
  TXLSRange range(book.Manager(), nullptr);
  // Positioning works with no sheet behind the range; the error comes only when a setter has to
  // apply a format.
  range.GetItems(0, 0, 1, 1);
  try {
    range.SetFontSize(12);
    ADD_FAILURE() << "no exception";
  } catch (const EXLSException& E) {
    EXPECT_STREQ(E.what(), "No worksheet defined fo Apply");
  }
}

// "B2 font.name" -> "Arial", from one of the cell-style oracles.
std::map<std::string, std::string> CellStyles(const std::string& AOracle, const std::filesystem::path& AFile,
                                              const std::vector<std::string>& ARefs) {
  std::vector<std::string> args{AFile.string()};
  // The script takes the file first and the cell references after it.
  args.insert(args.end(), ARefs.begin(), ARefs.end());
  const TCommandResult r = RunOracle(AOracle, args);
  // An ASSERT cannot stand here, because it returns without a value and this function returns a
  // map. Callers check for an empty result instead.
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::string> facts;
  for (const std::string& l : SplitLines(r.Output)) {
    // Splits at the first equals sign, so a value that contains another one stays whole. Lines
    // without any are skipped.
    const size_t eq = l.find('=');
    if (eq != std::string::npos) facts[l.substr(0, eq)] = l.substr(eq + 1);
  }
  return facts;
}

// Looks only at the wanted keys; further facts from the script are ignored. A missing key ends the
// function at once, which also keeps at() from throwing.
void ExpectFacts(const std::map<std::string, std::string>& AFacts, const std::map<std::string, std::string>& AWant) {
  for (const auto& [key, value] : AWant) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(AFacts.count(key));
    EXPECT_EQ(AFacts.at(key), value);
  }
}

// The setters over several ranges of a new sheet, in the order a caller
// would use them; the cells' values are kept.
void FormatSheet(TXLSWorksheet& ws) {
  ws.SetAsFloat(1, 1, 0.25);  // B2
  ws.SetAsString(7, 1, u"kept");  // H2

  TXLSRange& r = ws.Range(u"B2:D4");
  r.SetFontName(u"Arial");
  // Twentieths of a point: 240 / 20 = 12 points.
  r.SetFontSize20(240);
  r.SetFontStyle(TXc12FontStyles{xfsBold, xfsItalic});
  r.SetFontColor(0xFF0000);
  r.SetFontUnderline(xulSingle);
  r.SetFontFamily(2);
  r.SetFillPatternPattern(efpSolid);
  r.SetFillPatternForeColor(0x00FF00);
  r.SetNumberFormat(u"0.00%");
  r.SetHorizAlignment(chaCenter);
  r.SetVertAlignment(cvaTop);
  r.SetWrapText(true);
  // Names only the hidden flag, yet both read-back tests expect B2 to stay locked as well: the set
  // is added to the cell's protection.
  r.SetProtection(TXc12CellProtections{cpHidden});
  // The style has to come before the colour, since a colour without a line leaves nothing to see.
  r.SetBorderOutlineStyle(cbsThin);
  r.SetBorderOutlineColor(0x0000FF);  // recolours the thin outline
  // Three rows have two lines between them, below row 2 and below row 3. The bottom edge of row 4
  // belongs to the outline and stays thin.
  r.SetBorderInsideHorizStyle(cbsDotted);

  // This moves the sheet's one range object, so r now stands on F6 too. Formatting meant for B2:D4
  // has to be finished before this line.
  TXLSRange& one = ws.Range(5, 5, 5, 5);  // F6
  // Changes one property of the font; the name stays the default, which is read back as Calibri.
  one.SetFontSubSuperScript(xssSuperscript);
  one.SetRotation(45);
  one.SetShrinkToFit(true);
  one.SetHorizAlignment(chaLeft);
  one.SetIndent(3);
  // A foreground colour alone makes the fill solid, so the pattern comes
  // after it.
  one.SetFillPatternForeColor(0xFF0000);
  one.SetFillPatternPattern(efpDarkGrid);
  // One style serves both diagonals: up and down are both expected in the file.
  one.SetBorderDiagStyle(cbsThin);
  one.SetBorderTopColor(0x00FF00);  // no line there yet: nothing visible
  one.SetBorderBottomStyle(cbsDouble);
  one.SetBorderBottomColor(0x00FF00);

  // A colour alone draws no line.
  ws.Range(u"H2:I3").SetBorderOutlineColor(0xFF0000);
}

TEST(Range, SettersReadBackByOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path out = MakeTempDir("range_openpyxl") / "range.xlsx";
  TXLSSpreadsheet book;
  FormatSheet(*book[0]);
  book.SaveToFile(PathToText(out), xvExcel2007);

  // B2 and D4 are opposite corners of the formatted block and C3 is its middle, so together they
  // tell outline from inside lines. H2 and I3 are the corners of the area that got a colour but no
  // line style.
  const auto f = CellStyles("openpyxl_cell_styles.py", out, {"B2", "C3", "D4", "F6", "H2", "I3"});
  ASSERT_FALSE(f.empty());
  // Colours come back with an alpha pair in front, so 0xFF0000 is read as FFFF0000.
  const std::map<std::string, std::string> want = {
      {"B2 font.name", "Arial"}, {"B2 font.size", "12.0"}, {"B2 font.bold", "True"}, {"B2 font.italic", "True"},
      {"B2 font.underline", "single"}, {"B2 font.color", "FFFF0000"},
      {"D4 font.name", "Arial"}, {"D4 font.size", "12.0"}, {"D4 font.color", "FFFF0000"},
      {"B2 fill.type", "solid"}, {"B2 fill.fg", "FF00FF00"}, {"C3 fill.fg", "FF00FF00"},
      {"B2 numfmt", "0.00%"}, {"C3 numfmt", "0.00%"},
      {"B2 align.h", "center"}, {"B2 align.v", "top"}, {"B2 align.wrap", "True"},
      {"B2 prot.locked", "True"}, {"B2 prot.hidden", "True"},
      // The outline: thin and blue on the rectangle's outer edges only.
      {"B2 border.top", "thin"}, {"B2 border.top.color", "FF0000FF"},
      {"B2 border.left", "thin"}, {"B2 border.left.color", "FF0000FF"},
      {"B2 border.right", "None"},
      {"D4 border.bottom", "thin"}, {"D4 border.bottom.color", "FF0000FF"},
      {"D4 border.right", "thin"}, {"D4 border.right.color", "FF0000FF"},
      {"C3 border.left", "None"}, {"C3 border.right", "None"},
      // The inside horizontal lines: dotted, kept once, on the upper cell.
      {"B2 border.bottom", "dotted"}, {"C3 border.bottom", "dotted"}, {"C3 border.top", "None"},
      {"D4 border.top", "None"}, {"C3 border.bottom.color", "auto:True"},
      {"F6 font.vertAlign", "superscript"}, {"F6 font.name", "Calibri"}, {"F6 align.rotation", "45"},
      {"F6 align.shrink", "True"}, {"F6 align.h", "left"}, {"F6 align.indent", "3"},
      {"F6 fill.type", "darkGrid"}, {"F6 fill.fg", "FFFF0000"},
      {"F6 border.diagonal", "thin"}, {"F6 border.diagUp", "True"}, {"F6 border.diagDown", "True"},
      {"F6 border.top", "None"},
      {"F6 border.bottom", "double"}, {"F6 border.bottom.color", "FF00FF00"},
      {"F6 prot.locked", "True"}, {"F6 prot.hidden", "False"},
      {"H2 border.top", "None"}, {"H2 border.left", "None"}, {"I3 border.bottom", "None"},
      {"I3 border.right", "None"},
  };
  ExpectFacts(f, want);
}

TEST(Range, SettersReadBackByXlrd) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path out = MakeTempDir("range_xlrd") / "range.xls";
  TXLSSpreadsheet book;
  // Set before FormatSheet, so the cells are formatted in a book that already has the version it
  // is saved in.
  book.SetVersion(xvExcel97);
  FormatSheet(*book[0]);
  book.SaveToFile(PathToText(out), xvExcel97);

  // The font height stays in twentieths here, so 240 is read back as 240 where openpyxl gives
  // 12.0, and colours have no alpha pair.
  const auto f = CellStyles("xlrd_cell_styles.py", out, {"B2", "C3", "D4", "F6"});
  ASSERT_FALSE(f.empty());
  // xlrd's codes: alignment left 1, centre 2, top 0; lines thin 1,
  // double 6, dotted 4; underline single 1; escapement superscript 1.
  const std::map<std::string, std::string> want = {
      {"B2 font.name", "Arial"}, {"B2 font.height", "240"}, {"B2 font.weight", "700"},
      {"B2 font.italic", "True"}, {"B2 font.underline", "1"}, {"B2 font.color", "FF0000"},
      {"B2 fill.pattern", "1"}, {"B2 fill.fg", "00FF00"}, {"B2 numfmt", "0.00%"},
      {"B2 align.h", "2"}, {"B2 align.v", "0"}, {"B2 align.wrap", "True"},
      {"B2 prot.locked", "True"}, {"B2 prot.hidden", "True"},
      {"B2 border.top", "1"}, {"B2 border.top.color", "0000FF"}, {"B2 border.left", "1"},
      {"B2 border.right", "0"}, {"B2 border.bottom", "4"},
      {"C3 border.left", "0"}, {"C3 border.bottom", "4"},
      {"D4 border.right", "1"}, {"D4 border.bottom", "1"}, {"D4 border.bottom.color", "0000FF"},
      {"F6 font.escapement", "1"}, {"F6 align.rotation", "45"}, {"F6 align.shrink", "True"},
      {"F6 align.h", "1"}, {"F6 align.indent", "3"}, {"F6 fill.fg", "FF0000"},
      {"F6 border.diag", "1"}, {"F6 border.diagUp", "True"}, {"F6 border.diagDown", "True"},
      {"F6 border.bottom", "6"}, {"F6 border.bottom.color", "00FF00"}, {"F6 prot.hidden", "False"},
  };
  ExpectFacts(f, want);
}

// Sizes in twentieths, an empty protection set (no cell made either), and a whole column, seen
// through the sheet's own format accessor.
TEST(Range, FontSize20EmptyProtectionAndWholeColumns) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.SetAsFloat(0, 0, 1);
  ws.Range(u"A1").SetFontSize20(240);
  EXPECT_DOUBLE_EQ(ws.CellFormat(0, 0).XF()->Font()->Size(), 12.0);

  // An unchanged index shows that the cell still uses the very same format, which says more than
  // comparing single properties.
  const int32_t before = ws.CellFormat(0, 0).XF()->Index();
  ws.Range(u"A1:A2").SetProtection(TXc12CellProtections{});
  EXPECT_EQ(ws.CellFormat(0, 0).XF()->Index(), before);
  EXPECT_TRUE(ws.AsEmpty(0, 1));
  ws.Range(u"A1").SetProtection(TXc12CellProtections{cpHidden});
  EXPECT_TRUE(ws.CellFormat(0, 0).XF()->Protection().Contains(cpHidden));
  // Locked was not in the set just applied; it must survive from the format the cell had before.
  EXPECT_TRUE(ws.CellFormat(0, 0).XF()->Protection().Contains(cpLocked));
  EXPECT_DOUBLE_EQ(ws.CellFormat(0, 0).XF()->Font()->Size(), 12.0);  // merged, not replaced

  // A whole column: a cell written later in it keeps the column's font.
  ws.Range(u"C:C").SetFontStyle(TXc12FontStyles{xfsBold});
  // No cell existed in this row when the column was formatted, so the bold font can only come from
  // the column itself.
  ws.SetAsFloat(2, 500000, 3);
  EXPECT_TRUE(ws.CellFormat(2, 500000).XF()->Font()->Style().Contains(xfsBold));
}

}  // namespace
}  // namespace xls::test
