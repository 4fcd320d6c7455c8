// The rows of a worksheet part as the writer formats them itself: the
// heights it writes and leaves out, the counts of the shared-strings part
// that the rows refer to, and the deflate level of the save.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WriteXLSXTestSupport.h"
#include "platform/NumberText.h"

namespace xls::test {
namespace {

// What lxml reads from a written package: the rows of each sheet part as
// "sheet row ht customHeight hidden" (- where an attribute is absent), then
// "sst count uniqueCount" of the shared-strings part with the cells that
// refer to it and the items it holds.
const char* const kRowsAndCounts = R"PY(
import sys, zipfile
from lxml import etree
m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
refs = 0
for name in sorted(n for n in z.namelist() if n.startswith('xl/worksheets/sheet')):
    sheet = etree.fromstring(z.read(name))
    refs += sum(1 for c in sheet.iter(m + 'c') if c.get('t') == 's')
    for row in sheet.iter(m + 'row'):
        print(name.split('/')[-1], row.get('r'), row.get('ht', '-'), row.get('customHeight', '-'),
              row.get('hidden', '-'))
if 'xl/sharedStrings.xml' in z.namelist():
    sst = etree.fromstring(z.read('xl/sharedStrings.xml'))
    print('sst', sst.get('count'), sst.get('uniqueCount'), 'refs', refs, 'items', len(sst.findall(m + 'si')))
)PY";

std::vector<std::string> RowsAndCounts(const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(kRowsAndCounts, {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return SplitLines(r.Output);
}

// A row's height as the workbook shows it: its own, or the sheet's default.
int32_t ShownHeight(TXc12DataWorksheet& ASheet, int32_t ARow) {
  const TXLSMMURowHeader* header = ASheet.Cells().FindRow(ARow);
  return header && header->Height() != 0xFFFF ? header->Height() : ASheet.SheetFormatPr().RowHeightTwips();
}

struct TRowCase {
  int32_t Sheet;
  int32_t Row;
  uint16_t Height;  // twips; 0xFFFF: none of its own
  bool Custom;
  bool Hidden;
  const char* Written;  // what lxml reads: "row ht customHeight hidden"
};

// A row at the sheet's default height needs no height: read back, it has
// that height anyway. Every other height, and one set by hand, is written,
// and every row shows the same height after the round trip.
TEST(WriteXLSXRows, HeightsAreWrittenWhereTheyDifferFromTheSheetDefault) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const std::vector<TRowCase> cases = {
      {0, 0, 300, false, false, "1 - - -"},       // a new row: the default 15 points
      {0, 1, 600, false, false, "2 30 - -"},
      {0, 2, 300, true, false, "3 15 1 -"},       // the default, but set by hand
      {0, 3, 0, false, true, "4 0 - 1"},          // hidden, zero high
      {0, 4, 0xFFFF, true, false, "5 - 1 -"},     // no height of its own
      {0, 5, 250, false, false, "6 12.5 - -"},
      {1, 0, 300, false, false, "1 15 - -"},      // other than this sheet's 20 points
      {1, 1, 400, false, false, "2 - - -"},
      {1, 2, 0xFFFF, false, false, "3 - - -"},
  };
  TXlsxWriteBook book;
  book.AddSheet(u"Default");
  book.AddSheet(u"Twenty").SheetFormatPr().SetDefaultRowHeight(400);
  for (const TRowCase& c : cases) {
    TXLSCellMMU& cells = book.Cells(c.Sheet);
    cells.StoreFloat(0, c.Row, 0, c.Row);
    TXLSMMURowHeader* header = cells.FindRow(c.Row);
    ASSERT_NE(header, nullptr);
    header->SetHeight(c.Height);
    TXLSRowOptions options;
    if (c.Custom) options.Include(xroCustomHeight);
    if (c.Hidden) options.Include(xroHidden);
    header->SetRowOptions(options);
  }
  std::vector<int32_t> shown;
  for (const TRowCase& c : cases) shown.push_back(ShownHeight(book.Sheet(c.Sheet), c.Row));

  const std::filesystem::path file = book.SaveFile(MakeTempDir("write_rows") / "heights.xlsx");
  std::vector<std::string> expected;
  for (const TRowCase& c : cases) expected.push_back("sheet" + std::to_string(c.Sheet + 1) + ".xml " + c.Written);
  std::vector<std::string> written = RowsAndCounts(file);
  std::erase_if(written, [](const std::string& ALine) { return ALine.starts_with("sst "); });
  EXPECT_EQ(written, expected);

  book.Read(ReadFileBytes(file));
  for (size_t i = 0; i < cases.size(); ++i) {
    const TRowCase& c = cases[i];
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(ShownHeight(book.Sheet(c.Sheet), c.Row), shown[i]);
    const TXLSMMURowHeader* header = book.Cells(c.Sheet).FindRow(c.Row);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->RowOptions().Contains(xroCustomHeight), c.Custom);
    EXPECT_EQ(header->RowOptions().Contains(xroHidden), c.Hidden);
  }
}

// count is every cell that refers to the table, over all sheets;
// uniqueCount the items the part holds.
TEST(WriteXLSXRows, SharedStringsCountTheCellsThatReferToThem) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  TXlsxWriteBook book;
  TXLSCellMMU& first = book.AddSheet(u"First").Cells();
  const std::u16string words[] = {u"alpha", u"beta", u"gamma"};
  for (int32_t r = 0; r < 5; ++r) {
    first.StoreString(0, r, 0, words[r % 3]);
    first.StoreFloat(1, r, 0, r);
    first.StoreString(2, r, 0, words[(r + 1) % 3]);
  }
  TXLSCellMMU& second = book.AddSheet(u"Second").Cells();
  for (int32_t c = 0; c < 3; ++c) second.StoreString(c, 0, 0, u"alpha");
  const std::filesystem::path file = book.SaveFile(MakeTempDir("write_rows") / "counts.xlsx");
  const std::vector<std::string> lines = RowsAndCounts(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "sst 13 3 refs 13 items 3");
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
}

// The compressed size of one member of a package.
int64_t MemberCompressedSize(const std::filesystem::path& AFile, const std::string& AName) {
  const TCommandResult r = RunPython("import sys, zipfile\n"
                                     "print(zipfile.ZipFile(sys.argv[1]).getinfo(sys.argv[2]).compress_size)\n",
                                     {AFile.string(), AName});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return std::stoll("0" + r.Output);
}

// The level is zlib's: 6 unless set, 0 stores, 9 packs tightest; every
// level reads back to the same cells, and a level outside 0..9 is refused
// without changing the one set.
TEST(WriteXLSXRows, DeflateLevelIsAnOptionOfTheSave) {
  TXlsxWriteBook book;
  TXLSCellMMU& cells = book.AddSheet(u"Data").Cells();
  for (int32_t r = 0; r < 2000; ++r)
    for (int32_t c = 0; c < 6; ++c)
      if (c % 2 == 0)
        cells.StoreFloat(c, r, 0, r * 10.25 + c);
      else
        cells.StoreString(c, r, 0, u"W" + IntToText((r * 7 + c * 13) % 500));
  EXPECT_EQ(book.Manager.DeflateLevel(), 6);
  const std::filesystem::path dir = MakeTempDir("write_rows");
  const std::filesystem::path byDefault = book.SaveFile(dir / "default.xlsx");
  std::vector<int64_t> sizes;
  for (const int32_t level : {0, 1, 6, 9}) {
    SCOPED_TRACE(level);
    book.Manager.SetDeflateLevel(level);
    EXPECT_EQ(book.Manager.DeflateLevel(), level);
    const std::filesystem::path file = book.SaveFile(dir / ("level" + std::to_string(level) + ".xlsx"));
    sizes.push_back(MemberCompressedSize(file, "xl/worksheets/sheet1.xml"));
    TXlsxWriteBook copy;
    copy.Read(ReadFileBytes(file));
    TXLSCellMMU& read = copy.Cells();
    EXPECT_EQ(read.GetFloat(4, 1999), 1999 * 10.25 + 4);
    std::u16string text;
    EXPECT_TRUE(read.GetString(3, 1999, text));
    EXPECT_EQ(text, u"W" + IntToText((1999 * 7 + 3 * 13) % 500));
  }
  EXPECT_EQ(MemberCompressedSize(byDefault, "xl/worksheets/sheet1.xml"), sizes[2]);
  EXPECT_GT(sizes[0], sizes[1]);
  EXPECT_GT(sizes[1], sizes[2]);
  EXPECT_GE(sizes[2], sizes[3]);
  for (const int32_t bad : {-1, 10, 100}) {
    EXPECT_THROW(book.Manager.SetDeflateLevel(bad), EXLSException) << bad;
    EXPECT_EQ(book.Manager.DeflateLevel(), 9);
  }
}

}  // namespace
}  // namespace xls::test
