// The red-font case on a workbook written by python3-xlwt: one cell of a
// declaration-like sheet turns red after an .xls save and nothing else of
// any cell changes (read back by python3-xlrd); a second cell of the same
// format reuses the red format. The same on a package written by
// python3-openpyxl, saved as .xlsx and read back by openpyxl.

#include <gtest/gtest.h>

#include <map>

#include "ApiTestSupport.h"
#include "FormatTestSupport.h"

namespace xls::test {
namespace {

// A title, a header row with a fill, borders and centred wrapped text, and
// data rows whose quantities have a number format, a fill, thin borders (a
// blue bottom line), right alignment with an indent.
constexpr const char* kDeclaration = R"PY(
ws = wb.add_sheet('Declaration')
title = xlwt.easyxf('font: bold on, height 280')
head = xlwt.easyxf('font: bold on; pattern: pattern solid, fore_colour gray25; '
                   'borders: left thin, right thin, top medium, bottom medium; '
                   'align: horiz center, vert center, wrap on')
num = xlwt.easyxf('font: name Arial, height 200; '
                  'borders: left thin, right thin, top thin, bottom thin, bottom_colour blue; '
                  'pattern: pattern solid, fore_colour light_yellow; align: horiz right, vert top, indent 1',
                  num_format_str='#,##0.00')
txt = xlwt.easyxf('borders: left thin, right thin; align: wrap on')
ws.write(0, 0, 'Declaration', title)
for c, h in enumerate(['Code', 'Designation', 'Quantity']):
    ws.write(3, c, h, head)
for r in range(4, 8):
    ws.write(r, 0, 'P%03d' % r, txt)
    ws.write(r, 1, 'Item %d' % r, txt)
    ws.write(r, 2, r * 1234.5, num)
ws.write(9, 2, None, num)
ws.col(1).width = 6000
)PY";

TEST(FormatRoundTrip, RedFontOnAnXlwtDeclarationChangesOnlyThatCellsFontColour) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("format_xlwt");
  WriteXlwtBook(dir / "declaration.xls", kDeclaration);
  CheckRedRoundTrip(dir / "declaration.xls", dir, 2, 4, 2, 6);
}

TEST(FormatRoundTrip, RedFontOnAStyledBlankKeepsItsFormat) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("format_xlwt_blank");
  WriteXlwtBook(dir / "declaration.xls", kDeclaration);
  CheckRedRoundTrip(dir / "declaration.xls", dir, 2, 9, 2, 5);
}

std::map<std::string, std::vector<std::string>> OpenpyxlFormats(const std::filesystem::path& AFile) {
  std::map<std::string, std::vector<std::string>> cells;
  const TCommandResult r = RunOracle("openpyxl_dump.py", {"cell-formats", AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  for (const std::string& l : SplitLines(r.Output)) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t tab; (tab = l.find('\t', start)) != std::string::npos; start = tab + 1)
      parts.push_back(l.substr(start, tab - start));
    parts.push_back(l.substr(start));
    if (parts.size() == 4) cells[parts[0]] = {parts[1], parts[2], parts[3]};
  }
  return cells;
}

TEST(FormatRoundTrip, RedFontOnAnOpenpyxlPackageChangesOnlyThatCellsFontColour) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("format_openpyxl");
  const std::filesystem::path source = dir / "declaration.xlsx", once = dir / "red.xlsx";
  ASSERT_EQ(RunPython(R"PY(
import sys, openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
wb = openpyxl.Workbook()
ws = wb.active
thin = Side(style='thin')
for r in range(1, 5):
    ws.cell(row=r, column=1, value='P%d' % r).border = Border(left=thin, right=thin)
    q = ws.cell(row=r, column=2, value=r * 1234.5)
    q.number_format = '#,##0.00'
    q.font = Font(name='Arial', size=10, bold=True)
    q.fill = PatternFill('solid', fgColor='FFFFFF99')
    q.border = Border(left=thin, right=thin, top=thin, bottom=Side(style='medium', color='FF0000FF'))
    q.alignment = Alignment(horizontal='right', vertical='top', indent=1)
wb.save(sys.argv[1])
)PY",
                      {source.string()})
                .ExitCode,
            0);
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(source));
  TXLSCmdFormat cmd(book.Manager());
  cmd.BeginEdit(book[0]);
  cmd.Font().Color().SetRGB(0xFF0000);
  cmd.Apply(1, 1);  // B2
  const int32_t formats = CellFormatCount(book);
  cmd.Apply(1, 2);  // B3, the same format: reused
  EXPECT_EQ(CellFormatCount(book), formats);
  book.SaveToFile(PathToText(once), xvExcel2007);

  const auto before = OpenpyxlFormats(source), after = OpenpyxlFormats(once);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [cell, fields] : before) {
    SCOPED_TRACE(cell);
    ASSERT_TRUE(after.count(cell));
    EXPECT_EQ(after.at(cell)[0], fields[0]);
    EXPECT_EQ(after.at(cell)[2], fields[2]);
    EXPECT_EQ(after.at(cell)[1], cell == "B2" || cell == "B3" ? "color=FFFF0000" : fields[1]);
  }
}

}  // namespace
}  // namespace xls::test
