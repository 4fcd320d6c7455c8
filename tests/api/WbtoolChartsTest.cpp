// wbtool charts, which prints the chart groups, series references and
// titles of a workbook's charts, against independent readers: for a
// package the lines a small reader of the package's XML alone prints
// (tests/oracles/package_charts.py), on packages of every chart kind
// python3-xlsxwriter and openpyxl write, a chart sheet, and LibreOffice's
// packages of these and of an .xls workbook with charts; for an .xls
// workbook what that reader finds in LibreOffice's conversion of it to a
// package (chart kinds, series, references). A table pins the form of the
// fields: escaping, quoted sheet names, empty fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "WbtoolChartsTestSupport.h"
#include "biff/BiffReadTestSupport.h"
#include "platform/FileUtils.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/chart/DrwCharts.h"
#include "xlsx/ChartPackagesTestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// The packages made at test time (ChartPackagesTestSupport.h): every chart
// kind and subtype xlsxwriter writes, the kinds openpyxl adds (bubble,
// surface, 3-D, of-pie), a chart sheet between two worksheets.
struct TMadeCharts {
  fs::path Dir, Types, Kinds, Sheet;
  std::vector<TChartPackage> All;
};

TMadeCharts MakeChartPackages() {
  TMadeCharts made;
  made.Dir = MakeTempDir("api_wbtool_charts");
  std::string absent;
  made.All = MadeChartPackages(made.Dir, absent);
  EXPECT_EQ(absent, "");
  EXPECT_EQ(made.All.size(), 3u);
  if (made.All.size() == 3) {
    made.Types = made.All[0].Path;
    made.Kinds = made.All[1].Path;
    made.Sheet = made.All[2].Path;
  }
  return made;
}

TEST(WbtoolCharts, PackagesAsTheirXMLSays) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TMadeCharts made = MakeChartPackages();
  ASSERT_FALSE(testing::Test::HasFailure());
  std::set<std::string> kinds;
  int32_t charts = 0;
  for (const fs::path& package : {made.Types, made.Kinds, made.Sheet}) {
    SCOPED_TRACE(package.filename().string());
    const std::vector<std::string> ours = ExpectChartsAsTheXMLSays(package);
    for (const std::string& line : ours) {
      const std::vector<std::string> f = SplitTabs(line);
      if (f.size() == 6 && f[2] == "chart") {
        ++charts;
        kinds.insert(f[3]);
      }
    }
  }
  // Every kind of chart group, and a combination of two.
  for (const char* kind : {"area", "area3D", "bar", "bar3D", "line", "line3D", "pie", "pie3D", "doughnut", "ofPie",
                           "scatter", "bubble", "radar", "stock", "surface", "surface3D", "bar+line"})
    EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_GT(charts, 40);
}

// LibreOffice's packages of the made ones and of the .xls fixture with
// charts: LibreOffice writes its own chart XML (its kinds of chart group,
// its order of elements, its references), and wbtool charts prints what
// the package reader finds in it there too.
TEST(WbtoolCharts, LibreOfficePackagesAsTheirXMLSays) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TMadeCharts made = MakeChartPackages();
  ASSERT_FALSE(testing::Test::HasFailure());
  std::string absent;
  const std::vector<TChartPackage> written = LibreOfficeChartPackages(made.All, made.Dir, absent);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_FALSE(testing::Test::HasFailure());
  std::set<std::string> kinds;
  int32_t charts = 0;
  for (const TChartPackage& package : written) {
    SCOPED_TRACE(package.Label);
    for (const std::string& line : ExpectChartsAsTheXMLSays(package.Path)) {
      const std::vector<std::string> f = SplitTabs(line);
      if (f.size() == 6 && f[2] == "chart") {
        ++charts;
        kinds.insert(f[3]);
      }
    }
  }
  // LibreOffice has no surface charts (it writes 3-D bars) and writes an
  // of-pie as a pie.
  for (const char* kind : {"area", "area3D", "bar", "bar3D", "line", "line3D", "pie", "pie3D", "doughnut", "scatter",
                           "bubble", "radar", "stock", "bar+line"})
    EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_GT(charts, 40);
}

// The fields of the openpyxl package: texts escaped as "cells" escapes
// them (a tab in a title and a series name, paragraphs as line feeds, a
// backslash), sheet names quoted as the references hold them, and the
// fields of what a chart or series lacks empty (no title, an automatic
// title, a series without categories or name, a literal name).
TEST(WbtoolCharts, FieldsTable) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TMadeCharts made = MakeChartPackages();
  ASSERT_FALSE(testing::Test::HasFailure());
  const TCommandResult r = Wbtool({"charts", made.Kinds.string()});
  ASSERT_EQ(r.ExitCode, 0);
  const std::vector<std::string> lines = SplitLines(r.Output);
  const std::string data = "'Chart data'!";
  for (const std::string& expected : std::vector<std::string>{
           "0\tF2\tchart\tbar3D\t3\t3-D bars",
           "0\tF2\tseries\tbar3D\t" + data + "$B$2:$B$7\t" + data + "$A$2:$A$7\t" + data + "B1",
           "0\tF18\tchart\tline3D\t3\t",
           "0\tF34\tchart\tarea3D\t3\tArea\\tin 3-D",
           "0\tF130\tchart\tofPie\t1\tLine one\\nline two \\\\ back",
           "0\tF162\tseries\tbubble\t" + data + "$C$2:$C$7\t" + data + "$B$2:$B$7\tBubble\\t3",
           "0\tF178\tchart\tbar+line\t2\tCombined",
           "0\tF178\tseries\tline\t" + data + "$C$2:$C$7\t\t",
           "1\tF194\tseries\tbar\t" + data + "$C$2:$C$7\t\tliteral name",
           "1\tF210\tchart\tline\t2\t",
           "1\tF210\tseries\tline\t\t\t",
       }) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\nin\n" << r.Output;
  }
}

// .xls charts: the committed fixture (LibreOffice's embedded charts) and
// the openpyxl package saved as .xls by LibreOffice, whose charts carry
// BIFF records of the kinds the package has, in a sheet whose name needs
// quotes. wbtool charts on the .xls gives the kinds, series and references
// the package reader finds in LibreOffice's .xlsx of the same .xls.
TEST(WbtoolCharts, BiffChartsAsLibreOfficeReadsThem) {
  XLS_REQUIRE_TOOL(HaveLibreOffice(), "LibreOffice (soffice) is not installed");
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TMadeCharts made = MakeChartPackages();
  ASSERT_FALSE(testing::Test::HasFailure());
  XLS_ASSERT_CONVERTED(
      ConvertWithLibreOffice({made.Kinds.string(), made.Types.string()}, "xls:MS Excel 97", made.Dir / "xls"));
  const std::vector<fs::path> books = {SourceDir() / "tests/fixtures/charts/embedded_charts.xls",
                                       made.Dir / "xls" / "chart_kinds.xls", made.Dir / "xls" / "chart_types.xls"};
  ExpectBiffChartsAsLibreOfficeReadsThem(books, made.Dir / "lo", "tests/api/wbtool-charts-known-differences.tsv");
  // The stock chart is a line group with high-low lines in BIFF.
  const TCommandResult types = Wbtool({"charts", books[2].string()});
  EXPECT_NE(types.Output.find("\tchart\tstock\t3\t"), std::string::npos) << types.Output;
  // Titles (literal texts of TEXT records) escaped, sheet names quoted.
  const TCommandResult kinds = Wbtool({"charts", books[1].string()});
  const std::vector<std::string> lines = SplitLines(kinds.Output);
  const std::string data = "'Chart data'!";
  for (const std::string& expected : std::vector<std::string>{
           "0\tF2\tchart\tbar3D\t3\t3-D bars",
           "0\tF2\tseries\tbar3D\t" + data + "$B$2:$B$7\t" + data + "$A$2:$A$7\t" + data + "B1",
           "0\tF34\tchart\tarea3D\t3\tArea\\tin 3-D",
           "0\tF130\tchart\tpie\t1\tLine one\\nline two \\\\ back",
           "0\tF162\tseries\tbubble\t" + data + "$C$2:$C$7\t" + data + "$B$2:$B$7\t#N/A",
       }) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\nin\n" << kinds.Output;
  }
}

// A chart part cut short (no XML): the chart is listed without kinds and
// series, as the package reader lists it, and the other charts as ever.
TEST(WbtoolCharts, DamagedChartParts) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TMadeCharts made = MakeChartPackages();
  ASSERT_FALSE(testing::Test::HasFailure());
  const fs::path damaged = made.Dir / "damaged.xlsx";
  CopyWithPartCutShort(made.Kinds, damaged, "xl/charts/chart1.xml");
  ASSERT_FALSE(testing::Test::HasFailure());
  const std::vector<std::string> lines = ExpectChartsAsTheXMLSays(damaged);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0\tF2\tchart\t\t0\t");
  EXPECT_EQ(lines[1], "0\tF18\tchart\tline3D\t3\t");
}

// A chart the engine makes in an .xls workbook: a literal series name (a
// SERIESTEXT after its AI record) and a title with characters that are
// escaped, references to a sheet whose name needs quotes.
TEST(WbtoolCharts, BiffLiteralNameAndTitle) {
  const fs::path dir = MakeTempDir("api_wbtool_biff_chart");
  {
    TReadWorkbook wb;
    TXc12DataWorksheet& data = *wb.Manager.Worksheets().Add(-1);
    data.SetName(u"My data");
    for (int32_t row = 1; row <= 4; ++row) data.Cells().UpdateFloat(1, row, row * 10.0, 0);
    while (wb.XLS->Sheets().Count() < 1) wb.XLS->Sheets().Add();
    wb.XLS->SetFilename(PathToText(dir / "base.xls"));
    wb.XLS->Write();
  }
  TReadWorkbook wb;
  wb.ReadFile(dir / "base.xls");
  TDrwChart& chart = *wb.XLS->Sheets().GetSheet(0).DrawingObjects().Charts().Add(0);
  chart.SetCol1(3);
  chart.SetRow1(1);
  chart.SetCol2(9);
  chart.SetRow2(16);
  chart.Series()[0].SetValues(u"'My data'!$B$2:$B$5");
  chart.Series()[0].SetCategory(u"'My data'!$A$2:$A$5");
  chart.Series()[0].SetSerieName(u"\"Tab\tname\"");
  chart.Labels().Add(cllChartTitle).SetText(u"Back\\slash");
  wb.XLS->SetFilename(PathToText(dir / "chart.xls"));
  wb.XLS->Write();

  const TCommandResult r = Wbtool({"charts", (dir / "chart.xls").string()});
  ASSERT_EQ(r.ExitCode, 0);
  EXPECT_EQ(SplitLines(r.Output),
            (std::vector<std::string>{"0\tD2\tchart\tbar\t1\tBack\\\\slash",
                                      "0\tD2\tseries\tbar\t'My data'!$B$2:$B$5\t'My data'!$A$2:$A$5\tTab\\tname"}));
}

}  // namespace
}  // namespace xls::test
