// The cell ranges a package's charts draw follow the workbook's edits: a
// sheet renamed and rows inserted above the data through the API change the
// references written into the chart parts as a spreadsheet user expects,
// and openpyxl and LibreOffice read the saved package so. A chart of a
// hundred thousand series is read, bound, edited, written and freed whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "xlsx/ChartPackageSupport.h"
#include "xlsx/WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// Sheet Data: keys in A1:A5, numbers in B1:B5 with a header in B1, and a
// bar chart over them; sheet Other: numbers in A1:A3 drawn by a line chart
// that lies on Data. Written by openpyxl.
constexpr const char* kMakeBook = R"(
import sys, openpyxl
from openpyxl.chart import BarChart, LineChart, Reference
wb = openpyxl.Workbook()
ws = wb.active; ws.title = 'Data'
ws['A1'] = 'key'; ws['B1'] = 'amount'
for r in range(2, 6):
    ws.cell(r, 1, 'k%d' % r); ws.cell(r, 2, r * 10)
other = wb.create_sheet('Other')
for r in range(1, 4):
    other.cell(r, 1, r)
bar = BarChart()
bar.add_data(Reference(ws, min_col=2, min_row=1, max_row=5), titles_from_data=True)
bar.set_categories(Reference(ws, min_col=1, min_row=2, max_row=5))
ws.add_chart(bar, 'D2')
line = LineChart()
line.add_data(Reference(other, min_col=1, min_row=1, max_row=3))
ws.add_chart(line, 'D20')
wb.save(sys.argv[1])
)";

// Per chart of the first sheet, in order: each series' values, categories
// and name reference as openpyxl reads them, "|"-separated, one line each.
constexpr const char* kChartRefs = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ch in wb.worksheets[0]._charts:
    for s in ch.series:
        val = s.val.numRef.f if s.val and s.val.numRef else '-'
        cat = '-'
        if s.cat is not None:
            ref = s.cat.numRef or s.cat.strRef
            cat = ref.f if ref is not None else '-'
        name = s.tx.strRef.f if s.tx is not None and s.tx.strRef is not None else '-'
        print('%s|%s|%s|%s' % (type(ch).__name__, val, cat, name))
)";

// The book of kMakeBook written into ADir, and its copy edited.xlsx there
// with its first sheet renamed to AName and two rows inserted at its top;
// the path of the book read, or empty when openpyxl failed (reported).
fs::path WriteEditedBook(const fs::path& ADir, const std::u16string& AName) {
  const fs::path source = ADir / "book.xlsx";
  const TCommandResult made = RunPython(kMakeBook, {source.string()});
  EXPECT_EQ(made.ExitCode, 0) << made.Output;
  if (made.ExitCode != 0) return {};
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(source));
  book[0]->SetName(AName);
  book[0]->InsertRows(0, 2);
  book.SaveToFile(PathToText(ADir / "edited.xlsx"), xvExcel2007);
  return source;
}

TEST(ChartReferencesFollow, ARenamedSheetAndRowsInsertedAboveMoveTheWrittenReferences) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = MakeTempDir("chart-refs-follow");
  const fs::path source = WriteEditedBook(dir, u"Data's 2"), out = dir / "edited.xlsx";
  ASSERT_FALSE(source.empty());

  const TCommandResult before = RunPython(kChartRefs, {source.string()});
  ASSERT_EQ(before.ExitCode, 0) << before.Output;
  EXPECT_EQ(before.Output,
            "BarChart|'Data'!$B$2:$B$5|'Data'!$A$2:$A$5|'Data'!B1\n"
            "LineChart|'Other'!$A$1:$A$3|-|-\n");
  const TCommandResult after = RunPython(kChartRefs, {out.string()});
  ASSERT_EQ(after.ExitCode, 0) << after.Output;
  // The data moved down two rows with its sheet's new name, each reference
  // with the "$" marks it was read with; the line chart's data on the
  // other sheet did not move, and its reference is written as read.
  EXPECT_EQ(after.Output,
            "BarChart|'Data''s 2'!$B$4:$B$7|'Data''s 2'!$A$4:$A$7|'Data''s 2'!B3\n"
            "LineChart|'Other'!$A$1:$A$3|-|-\n");
}

TEST(ChartReferencesFollow, LibreOfficeDrawsTheMovedRanges) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const fs::path dir = MakeTempDir("chart-refs-follow-lo");
  ASSERT_FALSE(WriteEditedBook(dir, u"Moved").empty());
  const fs::path out = dir / "edited.xlsx";
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({out.string()}, "ods", dir, 300));
  const TCommandResult facts = RunOracle("lo_chart_facts.py", {(dir / "edited.ods").string()});
  ASSERT_EQ(facts.ExitCode, 0) << facts.Output;
  // TABLE CLASS SERIES VALUES LABEL LEGEND: the bar chart's data moved
  // down with its sheet's new name; the line chart's did not move.
  EXPECT_EQ(facts.Output,
            "Moved\tchart:bar\t1\tMoved.B4:Moved.B7\tMoved.B3:Moved.B3\tend\n"
            "Moved\tchart:line\t1\tOther.A1:Other.A3\t-\tend\n");
}

// Cells moved through the API take the chart ranges wholly inside the block
// with them, on the chart's sheet and on another; a range the block takes
// only part of stays where it is, as a formula's reference does, and a copy
// moves nothing.
TEST(ChartReferencesFollow, RangesWhollyInsideMovedCellsGoWithThem) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = MakeTempDir("chart-refs-move");
  const fs::path source = dir / "book.xlsx", out = dir / "moved.xlsx";
  const TCommandResult made = RunPython(kMakeBook, {source.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(source));
  // The amounts with their header go to F11:F15; the keys' block A1:A3
  // holds only half of the categories A2:A5.
  book[0]->MoveCells(1, 0, 1, 4, 5, 10, {});
  book[0]->MoveCells(0, 0, 0, 2, 8, 0, {});
  // The line chart's data on the other sheet moves to C11:C13; a copy of it
  // back leaves the reference there.
  book[1]->MoveCells(0, 0, 0, 2, 2, 10, {});
  book[1]->CopyCells(2, 10, 2, 12, 0, 0, {});
  book.SaveToFile(PathToText(out), xvExcel2007);
  const TCommandResult after = RunPython(kChartRefs, {out.string()});
  ASSERT_EQ(after.ExitCode, 0) << after.Output;
  EXPECT_EQ(after.Output,
            "BarChart|Data!$F$12:$F$15|'Data'!$A$2:$A$5|Data!F11\n"
            "LineChart|Other!$C$11:$C$13|-|-\n");
}

// 100,000 series of one chart: each reference read takes a range of the
// workbook's list, the load binds those that name cells of the workbook,
// rows inserted move them all, the write gives each its moved text (the
// others as read), and the workbook and its chart go with every range.
// Binding, following, writing and freeing go once over the ranges each
// (the time a build takes is in bench/).
TEST(ChartReferencesFollow, AHundredThousandSeriesAreBoundMovedWrittenAndFreed) {
  constexpr int kSeries = 100000;
  constexpr int kUnbound = 2 * (kSeries / 1000);  // series of "=SUM(" or Sheet9!A1
  TMemoryStream in(OneChartPackage(ManySeriesChart(kSeries)));
  auto book = std::make_unique<TXLSSpreadsheet>();
  book->LoadFromStream(in);
  EXPECT_EQ(book->Errors().WarningCount(), 0);
  EXPECT_EQ(book->Manager()->Ranges().Listed().Count(), 2 * kSeries);
  EXPECT_EQ((*book)[0]->AsFloat(0, 0), 7);
  (*book)[0]->InsertRows(0, 1);
  TMemoryStream out;
  book->SaveToStream(out, xvExcel2007);
  const std::string part = ZipMember(std::string(out.Bytes()), "xl/charts/chart1.xml");
  EXPECT_EQ(CountOf(part, "<c:ser>"), kSeries);
  EXPECT_EQ(CountOf(part, "<c:f>Data!$"), 2 * (kSeries - kUnbound));
  EXPECT_EQ(CountOf(part, "<c:f>=SUM(</c:f>"), kUnbound);
  EXPECT_EQ(CountOf(part, "<c:f>Sheet9!A1</c:f>"), kUnbound);
  for (const std::string written : {"$A$2<", "$B$2:$C$2<", "$A$100001<", "$B$100001:$C$100001<"})
    EXPECT_NE(part.find("<c:f>Data!" + written), std::string::npos) << written;
  book->Clear(1);
  EXPECT_EQ(book->Manager()->Ranges().Listed().Count(), 0);
  // Read again and freed with the workbook, its ranges still bound.
  in.SetPosition(0);
  book->LoadFromStream(in);
  EXPECT_EQ(book->Manager()->Ranges().Listed().Count(), 2 * kSeries);
  book.reset();
}

}  // namespace
}  // namespace xls::test
