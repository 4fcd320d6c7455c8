// Clipboard blocks made from real workbooks, checked against independent
// readers: a BIFF8 block holding the workbook stream of a file LibreOffice
// wrote, pasted and saved again, must give the source's values and formats
// to xlrd (through cellsdump); the BIFF12 block of a corpus .xlsb must paste
// the values LibreOffice reads from it, except the shared-string cells,
// which are counted in the paste's warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "ApiTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSClipboard.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"

namespace xls {
namespace {

// "C3" moved by whole columns and rows.
std::string ClipShiftRef(const std::string& ARef, int32_t ADCol, int32_t ADRow) {
  int32_t col = 0, row = 0;
  if (!A1TextToCell(U16(ARef), col, row)) return "?" + ARef;
  return U8(CellToA1Text(col + ADCol, row + ADRow));
}

// The first used column and row of cellsdump-style lines (A1 in field 2).
std::pair<int32_t, int32_t> ClipOrigin(const std::vector<std::vector<std::string>>& ACells, size_t ARefField) {
  int32_t c0 = INT32_MAX, r0 = INT32_MAX;
  for (const auto& f : ACells) {
    int32_t col = 0, row = 0;
    if (A1TextToCell(U16(f[ARefField]), col, row)) {
      c0 = std::min(c0, col);
      r0 = std::min(r0, row);
    }
  }
  return {c0, r0};
}

TEST(TClipboardCorpus, ABIFF8BlockFromLibreOfficePastesTheSameValuesAndFormats) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = test::MakeTempDir("clipboard_biff8");
  const test::TCommandResult made = test::RunPython(R"(
import sys, datetime, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook(); ws = wb.active
ws['B3'] = 1.5; ws['B3'].font = Font(name='Arial', size=14, bold=True)
ws['C3'] = 'text'; ws['C3'].font = Font(italic=True, color='FF0000')
ws['D3'] = True
ws['B4'] = datetime.datetime(2020, 12, 31); ws['B4'].number_format = 'yyyy-mm-dd'
ws['C4'] = datetime.datetime(2021, 1, 2, 13, 45); ws['C4'].number_format = 'dd/mm/yyyy hh:mm'
ws['D4'] = 0.125; ws['D4'].number_format = '0.00%'
ws['B5'] = '=B3*2'; ws['C5'] = '="a"&"b"'; ws['D5'] = '=1/0'
ws['B6'] = 123456789; ws['C6'] = -2.5e-7; ws['C6'].number_format = '0.00E+00'
ws['D6'] = 1234.5; ws['D6'].number_format = '#,##0.00 [$EUR]'
ws['E7'] = 'corner'; ws['E7'].fill = PatternFill('solid', fgColor='FFFF00')
wb.save(sys.argv[1])
)",
                                                    {(dir / "source.xlsx").string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({(dir / "source.xlsx").string()}, "xls", dir));
  const std::filesystem::path source = dir / "source.xls";
  // The clipboard holds a compound file with the workbook stream alone.
  const std::unique_ptr<TCompoundFile> file = TCompoundFile::FromBytes(test::ReadFileBytes(source));
  const TCompoundEntry* stream = file->Root().OpenStream(u"Workbook");
  ASSERT_NE(stream, nullptr);
  TCompoundFile block;
  block.Root().CreateStream(u"Workbook")->SetData(std::string(stream->Data()));
  TListClipboardSource clipboard;
  clipboard.AddData(u"application/x-openoffice-biff-8;windows_formatname=\"Biff8\"", block.SaveToBytes());

  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  book.Clipboard().SetSource(&clipboard);
  const int32_t destCol = 5, destRow = 10;
  ASSERT_EQ(book.Clipboard().PasteFromClipboard(0, destCol, destRow), TClipboardKind::BIFF8);
  const std::filesystem::path pasted = dir / "pasted.xls";
  book.SaveToFile(PathToText(pasted));

  // Both read by xlrd: the source's cells moved by the paste's distance.
  std::vector<std::vector<std::string>> want, got;
  for (const std::string& line : test::CellsDumpLines(source, true)) want.push_back(test::SplitTabs(line));
  for (const std::string& line : test::CellsDumpLines(pasted, true)) got.push_back(test::SplitTabs(line));
  ASSERT_GE(want.size(), 13u);
  const auto [c0, r0] = ClipOrigin(want, 2);
  std::vector<std::string> expected, actual;
  for (const auto& f : want) {
    if (f[3] == "-") continue;  // a formatted blank of the source carries no value
    std::string line = ClipShiftRef(f[2], destCol - c0, destRow - r0);
    for (size_t i = 3; i < f.size(); ++i) line += "\t" + f[i];
    expected.push_back(line);
  }
  for (const auto& f : got) {
    if (f[3] == "-") continue;
    std::string line = f[2];
    for (size_t i = 3; i < f.size(); ++i) line += "\t" + f[i];
    actual.push_back(line);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  EXPECT_EQ(expected, actual) << test::Differences(expected, actual, "source", "pasted", 12);
}

// The values of every cell of the first sheet, as openpyxl reads
// LibreOffice's .xlsx copy of the workbook: A1, kind, value.
std::vector<std::vector<std::string>> ClipOracleCells(const std::filesystem::path& AXlsx) {
  const test::TCommandResult r = test::RunPython(R"(
import sys, datetime, warnings, openpyxl
from openpyxl.utils.datetime import to_excel
warnings.simplefilter('ignore')
ws = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]
for row in ws.iter_rows():
    for c in row:
        v = c.value
        if v is None: continue
        if isinstance(v, bool): print(c.coordinate, 'b', 'TRUE' if v else 'FALSE', sep='\t')
        elif isinstance(v, (int, float)): print(c.coordinate, 'n', repr(float(v)), sep='\t')
        elif isinstance(v, (datetime.datetime, datetime.date, datetime.time)): print(c.coordinate, 'n', repr(float(to_excel(v))), sep='\t')
        elif isinstance(v, datetime.timedelta): print(c.coordinate, 'n', repr(v.total_seconds() / 86400), sep='\t')
        elif isinstance(v, str) and c.data_type == 'e': print(c.coordinate, 'e', v, sep='\t')
        else: print(c.coordinate, 's', v.replace('\n', '\\n').replace('\t', '\\t'), sep='\t')
)",
                                                 {AXlsx.string()});
  std::vector<std::vector<std::string>> cells;
  if (r.ExitCode != 0) return cells;
  for (const std::string& line : test::SplitLines(r.Output))
    if (!line.empty()) cells.push_back(test::SplitTabs(line));
  return cells;
}

class TClipboardCorpusBIFF12 : public ::testing::TestWithParam<std::string> {};

TEST_P(TClipboardCorpusBIFF12, AnXlsbPackagePastesItsFirstSheetsValues) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path xlsb = test::CorpusDir() / GetParam();
  if (!std::filesystem::exists(xlsb)) GTEST_SKIP() << xlsb << " is absent";
  const std::filesystem::path dir = test::MakeTempDir("clipboard_biff12");
  std::filesystem::copy_file(xlsb, dir / "book.xlsb");
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({(dir / "book.xlsb").string()}, "xlsx", dir));
  const std::vector<std::vector<std::string>> oracle = ClipOracleCells(dir / "book.xlsx");
  ASSERT_FALSE(oracle.empty());

  // The binary format comes first, as desktop spreadsheets offer it; the
  // text after it is not looked at.
  TListClipboardSource ordered;
  ordered.AddFile(u"Biff12", (dir / "book.xlsb").string(), 49300);
  ordered.AddData(u"", "ignored", kClipboardCodeText);
  TXLSSpreadsheet book;
  book.Errors().SetSaveToList(true);
  book.Clipboard().SetSource(&ordered);
  const int32_t destCol = 1, destRow = 2;
  ASSERT_EQ(book.Clipboard().PasteFromClipboard(0, destCol, destRow), TClipboardKind::BIFF12);
  const auto [c0, r0] = ClipOrigin(oracle, 0);
  TXLSWorksheet& sheet = *book[0];
  int32_t leftOut = 0;
  for (const auto& f : oracle) {
    int32_t col = 0, row = 0;
    ASSERT_TRUE(A1TextToCell(U16(f[0]), col, row));
    col += destCol - c0;
    row += destRow - r0;
    const std::string where = GetParam() + " " + f[0];
    if (f[1] == "s" && sheet.AsEmpty(col, row)) {
      ++leftOut;  // a shared string
      continue;
    }
    ASSERT_FALSE(sheet.AsEmpty(col, row)) << where;
    if (f[1] == "n") {
      EXPECT_EQ(sheet.CellType(col, row), xctFloat) << where;
      // LibreOffice writes its .xlsx copy's numbers with 15 significant
      // digits (and recalculates formulas), so the oracle is exact to that.
      const double expected = std::stod(f[2]);
      EXPECT_NEAR(sheet.AsFloat(col, row), expected, std::abs(expected) * 1e-14) << where;
    } else if (f[1] == "b") {
      EXPECT_EQ(sheet.CellType(col, row), xctBoolean) << where;
      EXPECT_EQ(sheet.AsBoolean(col, row), f[2] == "TRUE") << where;
    } else {
      EXPECT_EQ(U8(sheet.AsString(col, row)), f[2]) << where;
    }
  }
  // Nothing beyond the oracle's cells was written.
  sheet.CalcDimensions();
  EXPECT_EQ(sheet.FirstCol(), destCol);
  EXPECT_EQ(sheet.FirstRow(), destRow);
  // Shared-string cells are not lost silently: the warning counts them.
  const std::vector<std::string> recorded = test::TakeRecorded(book);
  if (leftOut == 0) {
    EXPECT_TRUE(recorded.empty());
  } else {
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NE(recorded[0].find("W2150: Paste: " + std::to_string(leftOut) + " cells"), std::string::npos)
        << recorded[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, TClipboardCorpusBIFF12,
                         ::testing::Values("calamine/date.xlsb", "poi/62815.xlsb"));

}  // namespace
}  // namespace xls
