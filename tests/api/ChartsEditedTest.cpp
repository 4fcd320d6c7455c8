// Charts made and edited through the API as a program that meets them
// first would: the first series' values given alone through the chart
// editor, categories given over cells of text and of numbers, charts made
// beside a picture and charts read, and made again after one was deleted;
// and the edits the API refuses. The saved packages are shown to
// independent readers: every chart part is checked against the published
// chart schema (chart_schema_check.py), openpyxl reads each chart with the
// kinds and caches of its references (openpyxl_charts.py --kinds),
// LibreOffice's .ods shows each chart's series and categories
// (lo_chart_facts.py --categories), and the sheet drawing's object ids are
// read from the package's XML.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gen/workbook/chartml/XpgChart.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/chartml/XpgChartBuild.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// Every chart part of the package follows the chart schema.
void ExpectValidChartParts(const fs::path& AFile, size_t AParts) {
  const TCommandResult r = RunOracle("chart_schema_check.py", {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(SplitLines(r.Output).size(), AParts) << r.Output;
}

// The cNvPr ids of the objects of the package's sheet drawing AMember, in
// document order, read from its XML.
std::vector<std::string> DrawingIds(const fs::path& APackage, const std::string& AMember, const fs::path& ADir) {
  const std::vector<std::string> files = ExtractZipMembers(APackage, AMember, ADir);
  if (files.size() != 1) return {"no " + AMember};
  const std::string xml = ReadFileBytes(files[0]);
  static const std::regex id("<xdr:cNvPr id=\"(\\d+)\"");
  std::vector<std::string> ids;
  for (std::sregex_iterator i(xml.begin(), xml.end(), id), end; i != end; ++i) ids.push_back((*i)[1].str());
  return ids;
}

// The chart part the document writes, its apostrophes unescaped.
std::string ChartXml(chartml::TXPGDocXLSXChart& ADoc) {
  std::string xml = XpgSavedFlat(ADoc);
  for (size_t at = xml.find("&apos;"); at != std::string::npos; at = xml.find("&apos;", at)) xml.replace(at, 6, "'");
  return xml;
}

bool AllDifferent(const std::vector<std::string>& AIds) {
  return std::set<std::string>(AIds.begin(), AIds.end()).size() == AIds.size();
}

// A sheet "Sales" of region names in A2:A5, numbers in B2:C5, years in
// D2:D5 and a total's label in D6.
void FillSales(TXLSWorksheet& AWs) {
  AWs.SetName(u"Sales");
  const char16_t* regions[] = {u"North", u"South", u"East", u"West"};
  for (int32_t r = 0; r < 4; ++r) {
    AWs.SetAsString(0, 1 + r, regions[r]);
    AWs.SetAsFloat(1, 1 + r, 3 + r * 2);
    AWs.SetAsFloat(2, 1 + r, 9 - r);
    AWs.SetAsFloat(3, 1 + r, 2021 + r);
  }
  AWs.SetAsString(3, 5, u"Total");
}

// Four charts over "Sales" whose first series' sources are given through
// the chart editor, saved to AFile: a bar chart given its values alone,
// a line chart given categories over the region names, a bar chart over
// the years, a pie chart over the years and the total's label.
void SaveEditedSources(const fs::path& AFile) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  FillSales(ws);
  TXLSDrawing& drawing = ws.Drawing();
  TXLSDrawingCharts& charts = drawing.Charts();
  charts.MakeBarChart(*ws.CreateRelativeCells(u"B2:C5"), 5, 0);
  drawing.EditChart(charts[0])->SetValues(u"Sales!$C$2:$C$5");
  charts.MakeLineChart(*ws.CreateRelativeCells(u"B2:B5"), 5, 15);
  drawing.EditChart(charts[1])->SetCategories(u"Sales!$A$2:$A$5");
  charts.MakeBarChart(*ws.CreateRelativeCells(u"C2:C5"), 5, 30);
  drawing.EditChart(charts[2])->SetCategories(u"Sales!$D$2:$D$5");
  charts.MakePieChart(*ws.CreateRelativeCells(u"B2:B6"), 5, 45);
  drawing.EditChart(charts[3])->SetCategories(u"Sales!$D$2:$D$6");
  // The chart's part in memory: no c:cat in the first chart.
  EXPECT_EQ(ChartXml(*charts[0]->Document()).find("<c:cat>"), std::string::npos);
  book.SaveToFile(PathToText(AFile), xvExcel2007);
}

// A series' values given alone are written without categories (an empty
// c:cat breaks the schema, and openpyxl then refuses the whole workbook);
// categories given over text cells are a text reference whose cache holds
// the cells' texts, over numbers a number reference, over numbers and a
// text a text reference of every cell's text.
TEST(ChartsEdited, SourcesGivenThroughTheEditorAreReadByOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const fs::path file = MakeTempDir("charts-edited-sources") / "sources.xlsx";
  SaveEditedSources(file);
  ExpectValidChartParts(file, 4);
  const TCommandResult r = RunOracle("openpyxl_charts.py", {"--classes", "--kinds", file.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output,
            "Sales\t1\tBarChart\t2\t-,-,num:Sales!$C$2:$C$5,-,-,- -,-,num:Sales!$C$2:$C$5,-,-,-\n"
            "Sales\t2\tLineChart\t1\t-,str:Sales!$A$2:$A$5[North|South|East|West],num:Sales!$B$2:$B$5,-,-,-\n"
            "Sales\t3\tBarChart\t1\t-,num:Sales!$D$2:$D$5,num:Sales!$C$2:$C$5,-,-,-\n"
            "Sales\t4\tPieChart\t1\t-,str:Sales!$D$2:$D$6[2021|2022|2023|2024|Total],num:Sales!$B$2:$B$6,-,-,-\n");
}

// LibreOffice draws the same charts with the same series, each chart's
// categories over the cells given, none for the chart given only values.
TEST(ChartsEdited, SourcesGivenThroughTheEditorShowInLibreOffice) {
  XLS_REQUIRE_LIBREOFFICE();
  const fs::path dir = MakeTempDir("charts-edited-lo");
  const fs::path file = dir / "sources.xlsx";
  SaveEditedSources(file);
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({file.string()}, "ods", dir, 300));
  const TCommandResult r = RunOracle("lo_chart_facts.py", {"--categories", (dir / "sources.ods").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output,
            "Sales\tchart:bar\t2\tSales.C2:Sales.C5\t-\tSales.C2:Sales.C5\t-\tnone\t-\n"
            "Sales\tchart:line\t1\tSales.B2:Sales.B5\t-\tnone\tSales.A2:Sales.A5\n"
            "Sales\tchart:bar\t1\tSales.C2:Sales.C5\t-\tnone\tSales.D2:Sales.D5\n"
            "Sales\tchart:circle\t1\tSales.B2:Sales.B6\t-\tnone\tSales.D2:Sales.D6\n");
}

// A number reference of categories becomes a text reference when it is
// pointed at text cells, its number reference gone.
TEST(ChartsEdited, NumberCategoriesBecomeTextOverTextCells) {
  TXLSSpreadsheet book;
  FillSales(*book[0]);
  TXLSDrawingCharts& charts = book[0]->Drawing().Charts();
  charts.MakeBarChart(*book[0]->CreateRelativeCells(u"B2:B5"), 5, 0);
  const std::unique_ptr<TXLSDrawingEditorChart> editor = book[0]->Drawing().EditChart(charts[0]);
  editor->SetCategories(u"Sales!$D$2:$D$5");
  EXPECT_NE(ChartXml(*charts[0]->Document()).find("<c:cat><c:numRef><c:f>Sales!$D$2:$D$5</c:f>"),
            std::string::npos);
  editor->SetCategories(u"Sales!$A$2:$A$5");
  const std::string xml = ChartXml(*charts[0]->Document());
  EXPECT_NE(xml.find("<c:cat><c:strRef><c:f>Sales!$A$2:$A$5</c:f><c:strCache><c:ptCount val=\"4\"/>"
                     "<c:pt idx=\"0\"><c:v>North</c:v></c:pt>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("<c:numRef><c:f>Sales!$D"), std::string::npos) << xml;
  EXPECT_EQ(U8(editor->Categories()), "Sales!$A$2:$A$5");
}

// A chart made in a package whose sheet drawing holds a picture and two
// charts (xlsxwriter's ids 2, 3 and 4) takes an id none of them has; so
// does one made in a new book after the first of two charts was deleted.
// openpyxl reads every chart of both packages.
TEST(ChartsEdited, ANewChartTakesAnIdNoObjectOfTheDrawingHas) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = MakeTempDir("charts-edited-ids");
  const fs::path in = dir / "in.xlsx", read = dir / "read.xlsx", fresh = dir / "fresh.xlsx";
  ASSERT_EQ(RunOracle("make_chart_ids_xlsxwriter.py", {in.string()}).ExitCode, 0);
  EXPECT_EQ(DrawingIds(in, "xl/drawings/drawing1.xml", dir / "in"), (std::vector<std::string>{"2", "3", "4"}));
  {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(in));
    book[0]->Drawing().Charts().MakeBarChart(*book[0]->CreateRelativeCells(u"B2:C5"), 14, 10);
    book.SaveToFile(PathToText(read), xvExcel2007);
  }
  {
    TXLSSpreadsheet book;
    FillSales(*book[0]);
    TXLSDrawing& drawing = book[0]->Drawing();
    const std::unique_ptr<TXLSRelCellsImpl> source = book[0]->CreateRelativeCells(u"B2:C5");
    drawing.Charts().MakeBarChart(*source, 5, 0);
    drawing.Charts().MakeLineChart(*source, 5, 20);
    drawing.Delete(0, 0, 20, 19);
    ASSERT_EQ(drawing.Charts().Count(), 1);
    drawing.Charts().MakePieChart(*source, 5, 40);
    book.SaveToFile(PathToText(fresh), xvExcel2007);
  }
  const std::vector<std::string> readIds = DrawingIds(read, "xl/drawings/drawing1.xml", dir / "read");
  EXPECT_EQ(readIds.size(), 4u);
  EXPECT_TRUE(AllDifferent(readIds)) << ::testing::PrintToString(readIds);
  const std::vector<std::string> freshIds = DrawingIds(fresh, "xl/drawings/drawing1.xml", dir / "fresh");
  EXPECT_EQ(freshIds.size(), 2u);
  EXPECT_TRUE(AllDifferent(freshIds)) << ::testing::PrintToString(freshIds);
  for (const fs::path& file : {read, fresh}) {
    const TCommandResult r = RunOracle("openpyxl_charts.py", {"--classes", file.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(r.Output.find("unreadable"), std::string::npos) << r.Output;
    EXPECT_EQ(SplitLines(r.Output).size(), file == read ? 3u : 2u) << r.Output;
  }
}

// What the API refuses raises EXLSException with a clear message and
// leaves the chart's XML and the workbook's ranges as they were: an axis
// range whose minimum lies above its maximum or with a bound that is no
// finite number, and references that name a sheet the workbook does not
// have. A range of equal bounds, a single bound, another workbook's
// reference and a defined name are taken.
TEST(ChartsEdited, RefusedEditsChangeNothing) {
  TXLSSpreadsheet book;
  FillSales(*book[0]);
  TXLSDrawing& drawing = book[0]->Drawing();
  chartml::TCT_Chart& chart = *drawing.Charts().MakeBarChart(*book[0]->CreateRelativeCells(u"B2:C5"), 5, 0)->Chart();
  chartml::TCT_ValAx* axis = nullptr;
  chartml::TCT_PlotArea& plot = *chart.PlotArea();
  for (int32_t i = 0; i < plot.Axes()->Count() && !axis; ++i) axis = plot.Axes_ValAx(i);
  ASSERT_NE(axis, nullptr);
  chartml::SetMinMax(*axis, 0, 10);
  const std::unique_ptr<TXLSDrawingEditorChart> editor = drawing.EditChart(drawing.Charts()[0]);
  editor->SetCategories(u"Sales!$A$2:$A$5");
  chartml::TXPGDocXLSXChart& doc = *drawing.Charts()[0]->Document();

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  using std::nullopt;
  struct TCase {
    const char* Name;
    std::function<void()> Edit;
    const char* Message;  // nullptr: taken
  };
  const TCase cases[] = {
      {"minimum above maximum", [&] { chartml::SetMinMax(*axis, 20, 10); },
       "The minimum of a value axis (20) must not lie above its maximum (10)"},
      {"NaN minimum", [&] { chartml::SetMinMax(*axis, kNaN, 10); }, "minimum of a value axis must be a finite number"},
      {"infinite maximum", [&] { chartml::SetMinMax(*axis, 0, kInf); }, "maximum of a value axis must be a finite"},
      {"minus infinite minimum alone", [&] { chartml::SetMinMax(*axis, -kInf, nullopt); }, "must be a finite"},
      {"NaN maximum alone", [&] { chartml::SetMinMax(*axis, nullopt, kNaN); }, "must be a finite"},
      {"values on a missing sheet", [&] { editor->SetValues(u"Nowhere!$B$2:$B$5"); },
       "The chart reference Nowhere!$B$2:$B$5 names the sheet 'Nowhere', which the workbook does not have"},
      {"categories on a missing quoted sheet", [&] { editor->SetCategories(u"'Sales 2020'!$A$2:$A$5"); },
       "names the sheet 'Sales 2020'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string before = XpgSavedFlat(doc);
    const int32_t ranges = book.Manager()->Ranges().Listed().Count();
    EXPECT_NE(MessageOf<EXLSException>(c.Edit).find(c.Message), std::string::npos) << MessageOf<EXLSException>(c.Edit);
    EXPECT_EQ(XpgSavedFlat(doc), before);
    EXPECT_EQ(book.Manager()->Ranges().Listed().Count(), ranges);
  }
  // The axis kept its range.
  const std::string xml = XpgSavedFlat(doc);
  EXPECT_NE(xml.find("<c:max val=\"10\"/><c:min val=\"0\"/>"), std::string::npos) << xml;

  // Taken: equal bounds, one bound, a sheet named in another letter case,
  // another workbook's reference and a defined name.
  chartml::SetMinMax(*axis, 5, 5);
  chartml::SetMinMax(*axis, -3.5, nullopt);
  EXPECT_NE(XpgSavedFlat(doc).find("<c:scaling><c:orientation val=\"minMax\"/><c:min val=\"-3.5\"/></c:scaling>"),
            std::string::npos)
      << XpgSavedFlat(doc);
  editor->SetValues(u"sales!$C$2:$C$5");
  EXPECT_EQ(U8(editor->Values()), "sales!$C$2:$C$5");
  editor->SetValues(u"[1]Other!$A$1:$A$3");
  EXPECT_EQ(U8(editor->Values()), "[1]Other!$A$1:$A$3");
  editor->SetCategories(u"Regions");
  EXPECT_EQ(U8(editor->Categories()), "Regions");
}

}  // namespace
}  // namespace xls::test
