// Sheet-level records of workbooks that other programs write in the test:
// LibreOffice's .xls of a workbook with validations, conditional formats,
// an autofilter and merged cells (made with openpyxl, which then also reads
// the source as the oracle), and merged cells written by xlwt and read by
// xlrd.

#include <gtest/gtest.h>

#include <set>

#include "SheetStateOracle.h"
#include "SheetStateTestSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

using test::TSheetState;

// The merged cells of every sheet as "sheet rlo rhi clo chi" (upper bounds
// exclusive), as xlrd prints them.
std::set<std::string> MergedLines(const std::vector<std::unique_ptr<TSheetState>>& ASheets) {
  // A set, because the order in which the two readers list the areas does not matter.
  std::set<std::string> lines;
  for (const auto& s : ASheets)
    for (int32_t i = 0; i < s->Merged.Count(); ++i) {
      const TCellArea97& a = *s->Merged[i];
      // H1:J2 on sheet Rules covers rows 0 to 1 and columns 7 to 9 and gives "Rules 0 2 7 10". The
      // single spaces match what Python's print puts between its arguments.
      lines.insert(U8(s->Name) + " " + std::to_string(a.Row1()) + " " + std::to_string(a.Row2() + 1) + " " +
                   std::to_string(a.Col1()) + " " + std::to_string(a.Col2() + 1));
    }
  return lines;
}

// The counterpart of MergedLines, made by xlrd from the file itself. The workbook is opened with
// formatting_info, since xlrd leaves merged_cells empty for an .xls without it.
std::set<std::string> XlrdMergedLines(const std::filesystem::path& AFile) {
  const auto result = test::RunPython(R"(
import sys, xlrd
bk = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sh in bk.sheets():
    for rlo, rhi, clo, chi in sh.merged_cells:
        print(sh.name, rlo, rhi, clo, chi)
)",
                                      {AFile.string()});
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used in
  // a function that returns one.
  EXPECT_EQ(result.ExitCode, 0);
  std::set<std::string> lines;
  for (const auto& line : test::SplitLines(result.Output))
    if (!line.empty()) lines.insert(line);
  return lines;
}

// The data goes from an openpyxl workbook through LibreOffice to an .xls, is read by our code and
// then compared with the .xlsx it came from. A difference can therefore come from the converter as
// well as from our reader.
TEST(SheetStateFiles, LibreOfficeKeepsWhatTheSourceHolds) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = test::MakeTempDir("sheetstate_files");
  const auto made = test::RunPython(R"(
import sys, openpyxl
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.formatting.rule import CellIsRule, FormulaRule
from openpyxl.styles import PatternFill, Font
from openpyxl.worksheet.filters import CustomFilter, CustomFilters, FilterColumn
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Rules'
for r in range(1, 30):
    for c in range(1, 8):
        ws.cell(r, c, r * c)
def add(dv, *refs):
    for ref in refs:
        dv.add(ref)
    ws.add_data_validation(dv)
add(DataValidation(type='list', formula1='"Yes,No,Maybe"', allow_blank=True, showErrorMessage=True,
                   showInputMessage=True, promptTitle='Pick', prompt='Choose one', errorTitle='Bad',
                   error='Not in the list'), 'B2:B10', 'D4')
add(DataValidation(type='whole', operator='between', formula1='1', formula2='100', errorStyle='warning',
                   showErrorMessage=True), 'C2:C20')
add(DataValidation(type='decimal', operator='greaterThan', formula1='$A$1', showErrorMessage=True,
                   errorStyle='information'), 'E2:E5')
add(DataValidation(type='custom', formula1='A2>0', showErrorMessage=True), 'F2:F9')
add(DataValidation(type='textLength', operator='lessThanOrEqual', formula1='5', showErrorMessage=True,
                   prompt='At most five characters \u00e9\u4e2d', showInputMessage=True), 'G2')
add(DataValidation(type='date', operator='notBetween', formula1='36526', formula2='$A$3', showErrorMessage=True,
                   error='Line one\nline two'), 'A22:C23', 'E24')
ws.conditional_formatting.add('A1:A20', CellIsRule(operator='between', formula=['3', '9'],
                              fill=PatternFill('solid', start_color='FF0000', end_color='FF0000')))
ws.conditional_formatting.add('B1:C5', CellIsRule(operator='greaterThan', formula=['50'],
                              font=Font(bold=True, color='0000FF')))
ws.conditional_formatting.add('D1:D9', FormulaRule(formula=['MOD(D1,2)=0'], font=Font(italic=True)))
ws.conditional_formatting.add('E10:F12', CellIsRule(operator='notEqual', formula=['"x"'], font=Font(strike=True)))
ws.merge_cells('H1:J2')
ws.merge_cells('A25:C25')
ws.merge_cells('K5:K9')
ws2 = wb.create_sheet('Filter')
ws2.append(['a', 'b', 'c', 'd'])
for i in range(20):
    ws2.append([i, 'x%d' % i, i * 1.5, 'y'])
ws2.auto_filter.ref = 'A1:D21'
ws2.auto_filter.filterColumn.append(FilterColumn(colId=0, customFilters=CustomFilters(_and=True, customFilter=[
    CustomFilter(operator='greaterThanOrEqual', val='5'), CustomFilter(operator='lessThan', val='15')])))
ws2.auto_filter.filterColumn.append(FilterColumn(colId=2, customFilters=CustomFilters(customFilter=[
    CustomFilter(operator='notEqual', val='3')])))
ws2.merge_cells('F1:G1')
wb.save(sys.argv[1])
)",
                                    {(dir / "source.xlsx").string()});
  ASSERT_EQ(made.ExitCode, 0);
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({(dir / "source.xlsx").string()}, "xls", dir, 300));
  const std::filesystem::path xls = dir / "source.xls";
  ASSERT_TRUE(std::filesystem::exists(xls));

  test::TTestBook book{{}};
  std::vector<std::unique_ptr<TSheetState>> sheets;
  std::string why;
  ASSERT_TRUE(test::ReadSheetStates(xls, book, sheets, why)) << why;
  // Has to hold before sheets[0] and sheets[1] are used.
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0]->Validations.Count(), 6);
  EXPECT_EQ(sheets[0]->CondFmts.Count(), 4);
  // The list is indexed by column up to the last filtered one: C is index 2, so the count is 3,
  // and the unfiltered B at index 1 is null.
  EXPECT_EQ(sheets[1]->Filters.Count(), 3);  // columns A and C filtered
  EXPECT_EQ(sheets[1]->Filters[1], nullptr);

  // Everything against the source, as openpyxl reads it.
  int compared = 0;
  // Passing true brings autofilters, drop-downs and merged cells into the comparison, in addition
  // to the rules.
  for (const auto& line : test::CompareWithXlsx(dir / "source.xlsx", sheets, dir / "ours.json", true, compared))
    ADD_FAILURE() << line;
  // The 15 is the number of lines OurLines makes for this workbook: six validations, four
  // conditional formats, two filters, one drop-down count and one line of merged cells for each of
  // the two sheets.
  EXPECT_GE(compared, 15);
  // Merged cells also against xlrd's reading of the same .xls.
  EXPECT_EQ(MergedLines(sheets), XlrdMergedLines(xls));
  // The groups written back: the conditional formats byte for byte, the
  // rules and filters to the same meaning.
  for (const auto& s : sheets) {
    EXPECT_EQ(test::WrittenRecords([&](TXLSStream& AStream) { s->CondFmts.SaveToStream(AStream); }), s->CFRecords);
    const auto dv = test::WrittenRecords([&](TXLSStream& AStream) { s->Validations.SaveToStream(AStream); });
    ASSERT_EQ(dv.size(), s->DVRecords.size());
    // Skips the head record at 0. The Filter sheet has no validations, so its list is empty and
    // the loop does not run. Both sides are read and built again, which evens out different
    // storage of the same text.
    for (size_t i = 1; i < dv.size(); ++i) {
      TDataValidation a, b;
      a.ReadRecord(dv[i].Body);
      b.ReadRecord(s->DVRecords[i].Body);
      EXPECT_EQ(a.RecordBody(), b.RecordBody());
    }
    const auto af = test::WrittenRecords([&](TXLSStream& AStream) { s->Filters.SaveToStream(AStream); });
    ASSERT_EQ(af.size(), s->AFRecords.size());
    // Only the kind and order of the records are checked here; the conditions themselves were
    // compared with the source above.
    for (size_t i = 0; i < af.size(); ++i) EXPECT_EQ(af[i].Id, s->AFRecords[i].Id);
  }
}

// Checks merged cells in bulk, without LibreOffice: xlwt writes the file and xlrd is the second
// reader. Areas spread over several records must all arrive in one list.
TEST(SheetStateFiles, XlwtMergedCellsEqualXlrds) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path file = test::MakeTempDir("sheetstate_xlwt") / "merged.xls";
  // Enough merged areas on one sheet to need more than one record, areas at
  // the grid's edges, and a second sheet.
  const auto made = test::RunPython(R"(
import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('Many')
for i in range(1100):
    r = (i // 50) * 3
    c = (i % 50) * 2 + (i % 3 == 0)
    ws.write_merge(r, r + 1, c, c, 'm')
ws.write_merge(65530, 65535, 250, 255, 'corner')
ws2 = wb.add_sheet('Other \u00e9')
ws2.write_merge(0, 0, 0, 9, 'title')
ws2.write_merge(3, 10, 2, 2, 'tall')
wb.save(sys.argv[1])
)",
                                    {file.string()});
  ASSERT_EQ(made.ExitCode, 0);
  test::TTestBook book{{}};
  std::vector<std::unique_ptr<TSheetState>> sheets;
  std::string why;
  ASSERT_TRUE(test::ReadSheetStates(file, book, sheets, why)) << why;
  const std::set<std::string> ours = MergedLines(sheets);
  // 1100 areas from the loop, the corner and two on the second sheet. No two coincide: bands start
  // 3 rows apart and are 2 high, and each area keeps to its own pair of columns. For i = 51 the
  // row is 3 and the column 2 + 1 = 3, which gives "Many 3 5 3 4".
  EXPECT_EQ(ours.size(), 1103u);
  // The corner area reaches row 65535 and column 255, so its exclusive bounds are 65536 and 256.
  // These agree only if the + 1 in MergedLines is done in a type wider than 16 bits, as int is.
  EXPECT_EQ(ours, XlrdMergedLines(file));
}

}  // namespace
}  // namespace xls
