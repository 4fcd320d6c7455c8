// Cell values as the writer puts them into a worksheet part, read back by
// openpyxl: numbers at the edges of their text forms, texts with the
// characters XML cannot hold as they are, booleans and errors, rich text,
// and the 1904 date system.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

struct TValueCase {
  const char* Expected;  // what openpyxl reads
  double Number;
  std::u16string Text;
  int Kind;  // 0 number, 1 text, 2 boolean (Number != 0), 3 error (Number = code)
};

TEST(WriteXLSXCells, ValuesComeBackThroughOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<TValueCase> cases = {
      {"n 0.1", 0.1, u"", 0},
      {"n 0.30000000000000004", 0.1 + 0.2, u"", 0},
      {"n 1e-07", 1e-7, u"", 0},
      {"n -123.5", -123.5, u"", 0},
      {"n 4764268943834400.0", 4764268943834400.0, u"", 0},
      {"n 1.2345678901234568e+17", 123456789012345678.0, u"", 0},
      {"n 1e+16", 1e16, u"", 0},
      {"n 1e+300", 1e300, u"", 0},
      {"n 5e-324", 5e-324, u"", 0},
      {"n 0.0", -0.0, u"", 0},
      // No number text stands for these: the cell becomes #NUM!.
      {"e '#NUM!'", nan, u"", 0},
      {"e '#NUM!'", inf, u"", 0},
      {"s '0123456789012'", 0, u"0123456789012", 1},
      {"s '  blanks around  '", 0, u"  blanks around  ", 1},
      {"s 'tab\\tand\\nline'", 0, u"tab\tand\nline", 1},
      {"s 'cr\\r'", 0, u"cr\r", 1},
      {"s '\\r'", 0, u"\r", 1},
      {"s '_x0041_ stays'", 0, u"_x0041_ stays", 1},
      {"s '<&>\"\\''", 0, u"<&>\"'", 1},
      {"s 'é中😀'", 0, u"\u00e9\u4e2d\U0001F600", 1},
      {"s 'bell\\x07'", 0, u"bell\u0007", 1},
      {"b True", 1, u"", 2},
      {"b False", 0, u"", 2},
      {"e '#DIV/0!'", errDiv0, u"", 3},
      {"e '#N/A'", errNA, u"", 3},
      {"e '#REF!'", errRef, u"", 3},
  };
  TXlsxWriteBook book;
  TXLSCellMMU& cells = book.AddSheet(u"Values").Cells();
  for (size_t i = 0; i < cases.size(); ++i) {
    const TValueCase& c = cases[i];
    const int32_t row = static_cast<int32_t>(i);
    switch (c.Kind) {
      case 0: cells.StoreFloat(0, row, 0, c.Number); break;
      case 1: cells.StoreString(0, row, 0, c.Text); break;
      case 2: cells.StoreBoolean(0, row, 0, c.Number != 0); break;
      default: cells.StoreError(0, row, 0, static_cast<TXc12CellError>(static_cast<int>(c.Number))); break;
    }
  }
  const std::filesystem::path file = book.SaveFile(MakeTempDir("write_cells") / "values.xlsx");
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
  const TCommandResult r = RunOracle("openpyxl_dump.py", {"cells", file.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> expected = {"1900"};
  for (size_t i = 0; i < cases.size(); ++i) expected.push_back("A" + std::to_string(i + 1) + " " + cases[i].Expected);
  EXPECT_EQ(SplitLines(r.Output), expected);
}

// Tab and line feed are XML characters: written as themselves, openpyxl
// (which decodes no _xHHHH_ escape of shared strings) reads them as they
// were, at the ends of a text too.
TEST(WriteXLSXCells, TabsAndLineFeedsReadAsThemselvesByOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::vector<std::u16string> texts = {u"a\tb", u"\tlead", u"trail\t", u"\t", u"line\nfeed\n", u"\t\n\t"};
  TXlsxWriteBook book;
  TXLSCellMMU& cells = book.AddSheet(u"Tabs").Cells();
  for (size_t i = 0; i < texts.size(); ++i) cells.StoreString(0, static_cast<int32_t>(i), 0, texts[i]);
  const std::filesystem::path file = book.SaveFile(MakeTempDir("write_tabs") / "tabs.xlsx");
  EXPECT_EQ(ZipMember(ReadFileBytes(file), "xl/sharedStrings.xml").find("_x0009_"), std::string::npos);
  const TCommandResult r = RunOracle("first_column_values.py", {file.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(SplitLines(r.Output), (std::vector<std::string>{"'a\\tb'", "'\\tlead'", "'trail\\t'", "'\\t'",
                                                            "'line\\nfeed\\n'", "'\\t\\n\\t'"}));
}

TEST(WriteXLSXCells, DatesOf1904KeepTheirSerialNumbers) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  TXlsxWriteBook book;
  book.Manager.Workbook().WorkbookPr().SetDate1904(true);
  book.AddSheet(u"D").Cells().StoreFloat(0, 0, 0, 1.5);
  const std::string bytes = book.SaveBytes();
  EXPECT_NE(ZipMember(bytes, "xl/workbook.xml").find("date1904=\"1\""), std::string::npos);
  const std::filesystem::path file = MakeTempDir("write_1904") / "d.xlsx";
  WriteFileBytes(file, bytes);
  const TCommandResult r = RunOracle("openpyxl_dump.py", {"cells", file.string()});
  EXPECT_EQ(SplitLines(r.Output), (std::vector<std::string>{"1904", "A1 n 1.5"}));
}

TEST(WriteXLSXCells, RichTextRunsCoverTheWholeText) {
  TXlsxWriteBook book;
  TXc12Fonts& fonts = book.Manager.StyleSheet().Fonts();
  TXc12Font* bold = fonts.MakeCommentFont(true);
  TXc12Font* plain = fonts.MakeCommentFont(false);
  TXc12DataSST& sst = book.Manager.SST();
  // Runs that start late, out of the text or in the wrong order must not
  // lose or repeat any character.
  const int32_t late = sst.AddFormattedString(u"plain bold", {{6, bold}});
  const int32_t wild = sst.AddFormattedString(u"abcdef", {{2, bold}, {99, plain}});
  TXLSCellMMU& cells = book.AddSheet(u"R").Cells();
  cells.StoreString(0, 0, 0, late);
  cells.StoreString(0, 1, 0, wild);
  const std::string strings = ZipMember(book.SaveBytes(), "xl/sharedStrings.xml");
  std::string texts;
  for (size_t at = strings.find("<t"); at != std::string::npos; at = strings.find("<t", at + 1)) {
    if (strings.compare(at, 3, "<t>") != 0 && strings.compare(at, 3, "<t ") != 0) continue;
    const size_t open = strings.find('>', at) + 1;
    texts += strings.substr(open, strings.find("</t>", open) - open) + "|";
  }
  EXPECT_EQ(texts, "plain |bold|ab|cdef|") << strings;
  EXPECT_EQ(CountOf(strings, "<b/>"), 2) << strings;
}

}  // namespace
}  // namespace xls::test
