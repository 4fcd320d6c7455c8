// Charts made and edited through the chart objects, saved, and shown to
// independent readers: LibreOffice's .ods of our file has the charts with
// the series ranges, names and title set (lo_chart_facts.py), its PDF of
// the sheet draws the chart's bars inside the chart's anchor, xlrd and
// biffdump read the file, and our own read of it binds the charts again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "biff/BiffReadTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/chart/DrwCharts.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

std::string U8(const std::u16string& AText) { return Utf16ToUtf8(AText); }

// A workbook of two sheets, "Sheet1" empty and "Sheet2" with the numbers
// 10, 20 .. 90 in B2:B10, written as ADir/base.xls.
fs::path WriteBase(const fs::path& ADir) {
  TReadWorkbook wb;
  wb.Manager.Worksheets().Add(-1)->SetName(u"Sheet1");
  TXc12DataWorksheet& data = *wb.Manager.Worksheets().Add(-1);
  data.SetName(u"Sheet2");
  for (int32_t row = 1; row <= 9; ++row) data.Cells().UpdateFloat(1, row, row * 10.0, 0);
  while (wb.XLS->Sheets().Count() < 2) wb.XLS->Sheets().Add();
  wb.XLS->SetFilename(PathToText(ADir / "base.xls"));
  wb.XLS->Write();
  return ADir / "base.xls";
}

// The base with a new chart on Sheet1 over Sheet2!B2:B10 at B2:H17.
void AddColumnChart(TReadWorkbook& AWb) {
  TDrwChart& chart = *AWb.XLS->Sheets().GetSheet(0).DrawingObjects().Charts().Add(1);
  chart.SetCol1(1);
  chart.SetRow1(1);
  chart.SetCol2(7);
  chart.SetRow2(16);
  chart.Series()[0].SetValues(u"Sheet2!$B$2:$B$10");
}

// The base with a chart on Sheet2 edited through its objects: two series
// added, the default one deleted, a name by reference and a literal one,
// and a title.
void AddEditedChart(TReadWorkbook& AWb) {
  TDrwChart& chart = *AWb.XLS->Sheets().GetSheet(1).DrawingObjects().Charts().Add(1);
  chart.SetCol1(3);
  chart.SetRow1(1);
  chart.SetCol2(9);
  chart.SetRow2(16);
  chart.Series().Add().SetValues(u"Sheet2!$B$2:$B$5");
  chart.Series().Add().SetValues(u"Sheet2!$B$6:$B$10");
  chart.Series().Delete(0);
  chart.Series()[0].SetSerieName(u"Sheet2!$B$1");
  chart.Series()[1].SetSerieName(u"\"Late\"");
  chart.Labels().Add(cllChartTitle).SetText(u"Monthly totals");
}

// Reads ABase, lets AEdit change it and writes it to AOut.
template <class TEdit>
void WriteEdited(const fs::path& ABase, TEdit AEdit, const fs::path& AOut) {
  TReadWorkbook wb;
  wb.ReadFile(ABase);
  AEdit(wb);
  wb.XLS->SetFilename(PathToText(AOut));
  wb.XLS->Write();
}

// The coloured pixels (not grey) of a binary PPM image: their count and
// bounding box, in fractions of the image.
struct TColoured {
  int64_t Count = 0;
  double Left = 1, Top = 1, Right = 0, Bottom = 0;
};

TColoured ColouredPixels(const fs::path& APpm) {
  std::ifstream in(APpm, std::ios::binary);
  std::string magic;
  int32_t width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  TColoured c;
  if (magic != "P6" || width <= 0 || height <= 0 || maxval != 255) {
    ADD_FAILURE() << APpm << " is no 8-bit PPM image";
    return c;
  }
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 60) continue;
      ++c.Count;
      c.Left = std::min(c.Left, double(x) / width);
      c.Right = std::max(c.Right, double(x) / width);
      c.Top = std::min(c.Top, double(y) / height);
      c.Bottom = std::max(c.Bottom, double(y) / height);
    }
  return c;
}

TEST(ChartObjectsWritten, OtherReadersReadTheChartsMadeAndEdited) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const fs::path dir = MakeTempDir("chart-objects-written");
  const fs::path base = WriteBase(dir);
  WriteEdited(base, AddColumnChart, dir / "chart.xls");
  WriteEdited(base, AddEditedChart, dir / "edited.xls");
  for (const char* name : {"chart.xls", "edited.xls"}) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    const TCommandResult xlrd = RunPython(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "print(b.sheet_by_name('Sheet2').cell_value(9, 1))\n",
        {file.string()});
    EXPECT_EQ(xlrd.ExitCode, 0) << xlrd.Output;
    EXPECT_EQ(xlrd.Output, "90.0\n");
    const TCommandResult dump = RunCommand(ShellQuote(SystemPython()) + " " +
                                           ShellQuote((ToolsDir() / "biffdump").string()) + " " + ShellQuote(file.string()));
    EXPECT_EQ(dump.ExitCode, 0) << dump.Output.substr(0, 2000);
  }
  // Our read binds them again, as they were written.
  TReadWorkbook back;
  back.Errors.SetSaveToList(true);
  back.ReadFile(dir / "edited.xls");
  EXPECT_EQ(back.Errors.ErrorList()->Count(), 0);
  TDrwCharts& charts = back.XLS->Sheets().GetSheet(1).DrawingObjects().Charts();
  ASSERT_EQ(charts.Count(), 1);
  TDrwChart& chart = charts[0];
  ASSERT_EQ(chart.Series().Count(), 2);
  EXPECT_EQ(U8(chart.Series()[0].Values()), "Sheet2!$B$2:$B$5");
  EXPECT_EQ(U8(chart.Series()[0].SerieName()), "Sheet2!$B$1");
  EXPECT_EQ(U8(chart.Series()[1].Values()), "Sheet2!$B$6:$B$10");
  EXPECT_EQ(U8(chart.Series()[1].SerieName()), "\"Late\"");
  ASSERT_EQ(chart.Labels().Count(), 1);
  EXPECT_EQ(U8(chart.Labels()[0].Text()), "Monthly totals");
  EXPECT_EQ(chart.Col1(), 3);
  EXPECT_EQ(chart.Row2(), 16);
}

TEST(ChartObjectsWritten, LibreOfficeShowsAndDrawsTheChartsMadeAndEdited) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_TOOL(RunCommand("command -v pdftoppm >/dev/null").ExitCode == 0, "pdftoppm is not installed");
  const fs::path dir = MakeTempDir("chart-objects-lo");
  const fs::path base = WriteBase(dir);
  WriteEdited(base, AddColumnChart, dir / "chart.xls");
  WriteEdited(base, AddEditedChart, dir / "edited.xls");
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "chart.xls").string(), (dir / "edited.xls").string()}, "ods", dir, 300));

  const TCommandResult made = RunOracle("lo_chart_facts.py", {"--title", (dir / "chart.ods").string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  EXPECT_EQ(made.Output, "Sheet1\tchart:bar\t1\tSheet2.B2:Sheet2.B10\t-\tend\t-\n");
  const TCommandResult edited = RunOracle("lo_chart_facts.py", {"--title", (dir / "edited.ods").string()});
  ASSERT_EQ(edited.ExitCode, 0) << edited.Output;
  EXPECT_EQ(edited.Output,
            "Sheet2\tchart:bar\t2\tSheet2.B2:Sheet2.B5\tSheet2.B1:Sheet2.B1\tSheet2.B6:Sheet2.B10\t-\tend\tMonthly totals\n");

  // The first page of the PDF is Sheet1: its coloured pixels are the bars,
  // inside the anchor (columns B to H, rows 2 to 17: the page's upper left).
  const fs::path pdfDir = dir / "pdf";
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "chart.xls").string()}, "pdf", pdfDir, 300));
  const TCommandResult render =
      RunCommand("pdftoppm -r 50 -f 1 -l 1 " + ShellQuote((pdfDir / "chart.pdf").string()) + " " +
                 ShellQuote((dir / "page").string()));
  ASSERT_EQ(render.ExitCode, 0) << render.Output;
  fs::path page;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".ppm") page = entry.path();
  ASSERT_FALSE(page.empty()) << "pdftoppm wrote no page";
  const TColoured c = ColouredPixels(page);
  EXPECT_GT(c.Count, 200) << "no bars drawn";
  EXPECT_LT(c.Right, 0.8);
  EXPECT_LT(c.Bottom, 0.5);
  EXPECT_GT(c.Right - c.Left, 0.1);
  EXPECT_GT(c.Bottom - c.Top, 0.05);
}

// Lines inserted or deleted through the workbook move the series of a chart
// read from an .xls when they change the sheet the series lies on, even
// from a chart on another sheet; a series whose cells are all deleted
// reads #REF!.
TEST(ChartObjectsWritten, SeriesOnAnotherSheetFollowLineChanges) {
  struct TCase {
    const char* Name;
    int32_t Sheet;  // the sheet changed
    bool Rows;
    int32_t At, Delta;  // lines inserted at At, or -Delta lines deleted from At
    const char* Values;
  };
  const TCase cases[] = {
      {"RowsInsertedAbove", 1, true, 0, 2, "Sheet2!$B$4:$B$12"},
      {"RowsInsertedInside", 1, true, 4, 3, "Sheet2!$B$2:$B$13"},
      {"RowsDeletedInside", 1, true, 2, -4, "Sheet2!$B$2:$B$6"},
      {"ColumnDeletedBefore", 1, false, 0, -1, "Sheet2!$A$2:$A$10"},
      {"ColumnsInsertedAfter", 1, false, 2, 3, "Sheet2!$B$2:$B$10"},
      {"ChartsOwnSheetChanged", 0, true, 0, 5, "Sheet2!$B$2:$B$10"},
      {"AllCellsDeleted", 1, false, 1, -1, "Sheet2!#REF!"},
  };
  const fs::path dir = MakeTempDir("chart-series-lines");
  const fs::path base = WriteBase(dir);
  WriteEdited(base, AddColumnChart, dir / "chart.xls");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(dir / "chart.xls"));
    TXLSWorksheet& ws = *book[c.Sheet];
    if (c.Delta > 0)
      c.Rows ? ws.InsertRows(c.At, c.Delta) : ws.InsertColumns(c.At, c.Delta);
    else
      c.Rows ? ws.DeleteRows(c.At, c.At - c.Delta - 1) : ws.DeleteColumns(c.At, c.At - c.Delta - 1);
    const fs::path out = dir / (std::string(c.Name) + ".xls");
    book.SaveToFile(PathToText(out), xvExcel97);
    TReadWorkbook back;
    back.ReadFile(out);
    TDrwCharts& charts = back.XLS->Sheets().GetSheet(0).DrawingObjects().Charts();
    ASSERT_EQ(charts.Count(), 1);
    ASSERT_EQ(charts[0].Series().Count(), 1);
    EXPECT_EQ(U8(charts[0].Series()[0].Values()), c.Values);
  }
}

}  // namespace
}  // namespace xls::test
