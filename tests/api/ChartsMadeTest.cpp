// Charts of every kind made through a sheet drawing's make-chart operations
// over a block of cells, saved as .xlsx and shown to independent readers:
// every chart part is well-formed and valid against the published chart
// schema (chart_schema_check.py), openpyxl reads each chart with its kind,
// series count and references (openpyxl_charts.py), LibreOffice's .ods
// shows a chart object of the expected class over the expected ranges, 3-D
// where the kind is (lo_chart_facts.py), and its PDF draws each chart inside
// the chart's frame, a picture of its own for each kind
// (lo_chart_pages.py). An edited chart shows its title from a cell, its
// legend at the bottom, its fixed value axis, a series' colour and
// transparency and series names from cells in LibreOffice's .ods; charts
// given the default legend and title show them there too.
//
// The same checks run on charts python3-openpyxl and python3-xlsxwriter
// made in the same form (make_chart_matrix_openpyxl.py,
// make_chart_edits_xlsxwriter.py), which shows the checks find what they
// look for. LibreOffice converts the packages of a test in one pass per
// format. What a writer or LibreOffice does otherwise is listed in
// charts-made-known-differences.tsv.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/api/drawing/XLSDrawingCharts.h"
#include "workbook/chartml/XpgChartBuild.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

constexpr int kLibreOfficeSeconds = 300;
constexpr const char* kKnownDifferences = "tests/api/charts-made-known-differences.tsv";

// How a kind makes its series from the block B17:D25 of its sheet.
enum class TSeriesFrom {
  Columns,  // one per column, rows 17 to 25
  Named,    // one per column, named by row 17, values rows 18 to 25
  Scatter,  // x values column B, y values columns C and D
  Bubble,   // x values row 17, then y values and sizes in the pairs of rows below
};

using TMake = void (*)(TXLSDrawingCharts& ACharts, const TXLSRelCells& ASource);

struct TKind {
  const char* Sheet;    // the kind's sheet, named after it
  const char* Class;    // openpyxl's class of the chart group
  TSeriesFrom From;
  const char* LoClass;  // LibreOffice's chart:class
  TMake Make;           // the engine's make-chart at A1 over the block
  bool ThreeD = false;  // a 3-D plot area (LibreOffice's chart:three-dimensional)
};

const TKind kKinds[] = {
    {"Area", "AreaChart", TSeriesFrom::Columns, "chart:area",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeAreaChart(s, 0, 0); }},
    {"Area3D", "AreaChart3D", TSeriesFrom::Columns, "chart:area",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeAreaChart(s, 0, 0, true); }, true},
    {"Bar", "BarChart", TSeriesFrom::Columns, "chart:bar",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeBarChart(s, 0, 0); }},
    {"BarNames", "BarChart", TSeriesFrom::Named, "chart:bar",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeBarChart(s, 0, 0, true); }},
    {"Bar3D", "BarChart3D", TSeriesFrom::Columns, "chart:bar",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeBarChart(s, 0, 0, false, true); }, true},
    {"Line", "LineChart", TSeriesFrom::Columns, "chart:line",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeLineChart(s, 0, 0); }},
    {"Line3D", "LineChart3D", TSeriesFrom::Columns, "chart:line",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeLineChart(s, 0, 0, true); }, true},
    {"Radar", "RadarChart", TSeriesFrom::Columns, "chart:radar",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeRadarChart(s, 0, 0); }},
    {"Scatter", "ScatterChart", TSeriesFrom::Scatter, "chart:scatter",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeScatterChart(s, 0, 0); }},
    {"Doughnut", "DoughnutChart", TSeriesFrom::Columns, "chart:ring",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeDoughnutChart(s, 0, 0); }},
    {"Pie", "PieChart", TSeriesFrom::Columns, "chart:circle",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakePieChart(s, 0, 0); }},
    {"Pie3D", "PieChart3D", TSeriesFrom::Columns, "chart:circle",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakePieChart(s, 0, 0, true); }, true},
    {"OfPie", "ProjectedPieChart", TSeriesFrom::Columns, "chart:circle",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeOfPieChart(s, 0, 0); }},
    {"Surface", "SurfaceChart3D", TSeriesFrom::Columns, "chart:surface",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeSurfaceChart(s, 0, 0); }, true},
    {"Bubble", "BubbleChart", TSeriesFrom::Bubble, "chart:bubble",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeBubbleChart(s, 0, 0); }},
    {"Bubble3D", "BubbleChart", TSeriesFrom::Bubble, "chart:bubble",
     [](TXLSDrawingCharts& c, const TXLSRelCells& s) { c.MakeBubbleChart(s, 0, 0, true); }},
};

// Every kind on a sheet of its own, made by the engine as
// make_chart_matrix_openpyxl.py makes them: the block B17:D25 of numbers
// (row 17 the series' names on "BarNames") and the chart at A1 over it.
void MakeEngineMatrix(const fs::path& AFile) {
  TXLSSpreadsheet book;
  book.Clear(static_cast<int32_t>(std::size(kKinds)));
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    const TKind& k = kKinds[i];
    TXLSWorksheet& ws = *book[static_cast<int32_t>(i)];
    ws.SetName(Utf8ToUtf16(k.Sheet));
    for (int32_t r = 17; r <= 25; ++r)
      for (int32_t c = 0; c < 3; ++c) ws.SetAsFloat(1 + c, r - 1, (r - 16) * (c + 1) + (r * 7 + c * 3) % 5);
    if (k.From == TSeriesFrom::Named)
      for (int32_t c = 0; c < 3; ++c) ws.SetAsString(1 + c, 16, c == 0 ? u"North" : c == 1 ? u"South" : u"West");
    k.Make(ws.Drawing().Charts(), *ws.CreateRelativeCells(u"B17:D25"));
  }
  book.SaveToFile(PathToText(AFile), xvExcel2007);
}

// The edited chart of make_chart_edits_xlsxwriter.py, made and edited by
// the engine: a bar chart whose series take their names from the row above
// the numbers, then through the chart model a title from a cell, the legend
// at the bottom, the value axis from 5 to 40 and the first series red at
// 60 % opacity, and through the chart editor the first series' categories.
void MakeEngineEdits(const fs::path& AFile) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.SetName(u"Edit");
  ws.SetAsString(1, 15, u"North");
  ws.SetAsString(2, 15, u"South");
  ws.SetAsString(3, 15, u"West");
  ws.SetAsString(5, 15, u"Totals by region");
  for (int32_t r = 0; r < 8; ++r) {
    ws.SetAsFloat(0, 16 + r, 2000 + r);
    ws.SetAsFloat(1, 16 + r, (r + 1) * 3);
    ws.SetAsFloat(2, 16 + r, 30 - 2 * r);
    ws.SetAsFloat(3, 16 + r, 10 + (r % 4) * 5);
  }
  TXLSDrawingCharts& charts = ws.Drawing().Charts();
  chartml::TCT_Chart& chart = *charts.MakeBarChart(*ws.CreateRelativeCells(u"B16:D24"), 0, 0, true)->Chart();
  chartml::AddTitleRef(chart, ws.CreateRelativeCells(u"F16"));
  chartml::TCT_Legend* legend = chart.Legend() ? chart.Legend() : chart.Create_Legend();
  (legend->LegendPos() ? legend->LegendPos() : legend->Create_LegendPos())->SetVal(chartml::stlpB);
  chartml::TCT_PlotArea& plot = *chart.PlotArea();
  chartml::TCT_ValAx* values = nullptr;
  for (int32_t i = 0; i < plot.Axes()->Count() && !values; ++i) values = plot.Axes_ValAx(i);
  if (!values) throw std::runtime_error("the bar chart has no value axis");
  chartml::SetMinMax(*values, 5, 40);
  chartml::TEG_SerShared& first = *plot.Charts_BarChart(0)->BarChartShared()->SerXpgList()->Items(0)->SerShared();
  chartml::SetFillColor(first, 0xFF0000);
  chartml::SetTransparency(first, 0.6);
  ws.Drawing().EditChart(charts.Items(0))->SetCategories(u"Edit!$A$17:$A$24");
  book.SaveToFile(PathToText(AFile), xvExcel2007);
}

// The size LibreOffice gives a chart anchored over 7 columns and 14 rows
// of the default sizes, in inches, and how far its picture may be off.
constexpr double kFrameWidth = 7 * 64 / 96.0;
constexpr double kFrameHeight = 14 * 20 / 96.0;
constexpr double kInchTolerance = 0.12;

std::string Col(int32_t AIndex) { return std::string(1, char('B' + AIndex)); }

// The series' references as openpyxl_charts.py --classes prints them, with
// the quotes and dollar signs taken out: name, categories, values, x
// values, y values, bubble sizes.
std::string OpenpyxlReferences(const TKind& AKind) {
  const std::string s = std::string(AKind.Sheet) + "!";
  std::vector<std::string> series;
  switch (AKind.From) {
    case TSeriesFrom::Columns:
      for (int32_t c = 0; c < 3; ++c) series.push_back("-,-," + s + Col(c) + "17:" + Col(c) + "25,-,-,-");
      break;
    case TSeriesFrom::Named:
      for (int32_t c = 0; c < 3; ++c)
        series.push_back(s + Col(c) + "17,-," + s + Col(c) + "18:" + Col(c) + "25,-,-,-");
      break;
    case TSeriesFrom::Scatter:
      for (int32_t c = 1; c < 3; ++c)
        series.push_back("-,-,-," + s + "B17:B25," + s + Col(c) + "17:" + Col(c) + "25,-");
      break;
    case TSeriesFrom::Bubble:
      for (int32_t r = 18; r <= 24; r += 2)
        series.push_back("-,-,-," + s + "B17:D17," + s + "B" + std::to_string(r) + ":D" + std::to_string(r) + "," + s +
                         "B" + std::to_string(r + 1) + ":D" + std::to_string(r + 1));
      break;
  }
  std::string joined;
  for (const std::string& one : series) joined += (joined.empty() ? "" : " ") + one;
  return std::to_string(series.size()) + "\t" + joined;
}

// The series fields of lo_chart_facts.py: values and label ranges (a bubble
// series shows its sizes as its values).
std::string LibreOfficeSeries(const TKind& AKind) {
  const std::string s = std::string(AKind.Sheet) + ".";
  std::vector<std::string> series;
  switch (AKind.From) {
    case TSeriesFrom::Columns:
      for (int32_t c = 0; c < 3; ++c) series.push_back(s + Col(c) + "17:" + s + Col(c) + "25\t-");
      break;
    case TSeriesFrom::Named:
      for (int32_t c = 0; c < 3; ++c)
        series.push_back(s + Col(c) + "18:" + s + Col(c) + "25\t" + s + Col(c) + "17:" + s + Col(c) + "17");
      break;
    case TSeriesFrom::Scatter:
      for (int32_t c = 1; c < 3; ++c) series.push_back(s + Col(c) + "17:" + s + Col(c) + "25\t-");
      break;
    case TSeriesFrom::Bubble:
      for (int32_t r = 19; r <= 25; r += 2)
        series.push_back(s + "B" + std::to_string(r) + ":" + s + "D" + std::to_string(r) + "\t-");
      break;
  }
  std::string joined = std::to_string(series.size());
  for (const std::string& one : series) joined += "\t" + one;
  return joined;
}

std::string WithoutQuotesAndDollars(std::string AText) {
  std::erase(AText, '\'');
  std::erase(AText, '$');
  return AText;
}

// The packages of one test, each writer's, in a folder of their own with
// LibreOffice's conversions of them: one LibreOffice pass per format for
// all of them.
struct TBooks {
  fs::path Dir;
  std::map<std::string, fs::path> Files;  // writer -> package
  std::string Problem;                    // what could not be made or converted

  fs::path Ods(const fs::path& AFile) const { return Dir / (AFile.stem().string() + ".ods"); }
  fs::path Pdf(const fs::path& AFile) const { return Dir / (AFile.stem().string() + ".pdf"); }
};

// The engine's package made by AMakeEngine and the other writer's by the
// oracle script AScript, converted to each of AFormats (an office that gave
// up is noted: the caller's test skips).
TBooks MakeBooks(const std::string& ATag, void (*AMakeEngine)(const fs::path&), const std::string& AWriter,
                 const std::string& AScript, const std::vector<std::string>& AFormats) {
  TBooks b;
  b.Dir = MakeTempDir("charts-made-" + ATag);
  const fs::path engine = b.Dir / ("engine_" + ATag + ".xlsx");
  try {
    AMakeEngine(engine);
    b.Files["engine"] = engine;
  } catch (const std::exception& e) {
    b.Problem += std::string("the engine failed: ") + e.what() + "; ";
  }
  const fs::path other = b.Dir / (AWriter + "_" + ATag + ".xlsx");
  if (RunOracle(AScript, {other.string()}).ExitCode == 0)
    b.Files[AWriter] = other;
  else
    b.Problem += AScript + " failed; ";
  std::vector<std::string> files;
  for (const auto& [writer, file] : b.Files) files.push_back(file.string());
  // The same folder for every pass: the later ones reuse the first's
  // profile.
  for (const std::string& format : AFormats) {
    const TConversion converted = ConvertWithLibreOffice(files, format, b.Dir, kLibreOfficeSeconds);
    if (NoteOfficeGaveUp(converted.GaveUp)) break;
    if (!converted) b.Problem += "LibreOffice did not convert the packages to " + format + ": " + converted.Said + "; ";
  }
  return b;
}

#define XLS_REQUIRE_CHART_ORACLES()                                                      \
  do {                                                                                   \
    XLS_REQUIRE_PYTHON_MODULE("openpyxl");                                               \
    XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");                                             \
    XLS_REQUIRE_PYTHON_MODULE("lxml");                                                   \
  } while (0)

#define XLS_REQUIRE_LIBREOFFICE_PAGES()                                                  \
  do {                                                                                   \
    XLS_REQUIRE_LIBREOFFICE();                                                           \
    XLS_REQUIRE_TOOL(RunCommand("command -v pdftoppm >/dev/null").ExitCode == 0,         \
                     "pdftoppm (poppler-utils) is not installed");                       \
  } while (0)

// (1) Every chart part is well-formed and valid against the schema, or its
// failure is listed for the writer.
void ExpectValidChartParts(const std::string& AWriter, const fs::path& AFile, TKnownDifferences& AKnown,
                           size_t AParts) {
  const TCommandResult r = RunOracle("chart_schema_check.py", {AFile.string()});
  const std::vector<std::string> lines = SplitLines(r.Output);
  std::set<std::string> parts;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_GE(f.size(), 3u) << line;
    parts.insert(f[1]);
    if (f[2] == "valid") continue;
    if (AKnown.Has(AWriter + "\t" + f[1] + "\tschema")) continue;
    ADD_FAILURE() << AWriter << ": " << line;
  }
  EXPECT_EQ(parts.size(), AParts) << r.Output;
}

// (2) openpyxl reads every kind's chart with its class, series count and
// references; a chart it refuses must be listed for the writer.
void ExpectOpenpyxlView(const std::string& AWriter, const fs::path& AFile, TKnownDifferences& AKnown) {
  const TCommandResult r = RunOracle("openpyxl_charts.py", {"--classes", AFile.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  const std::vector<std::string> lines = SplitLines(r.Output);
  ASSERT_EQ(lines.size(), std::size(kKinds)) << r.Output;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TKind& k = kKinds[i];
    const std::vector<std::string> f = SplitTabs(lines[i]);
    ASSERT_GE(f.size(), 3u) << lines[i];
    if (f[2].starts_with("unreadable") && AKnown.Has(AWriter + "\t" + k.Sheet + "\topenpyxl")) continue;
    EXPECT_EQ(WithoutQuotesAndDollars(lines[i]),
              std::string(k.Sheet) + "\t1\t" + k.Class + "\t" + OpenpyxlReferences(k))
        << AWriter;
  }
}

// (3) LibreOffice's .ods shows a chart object of the kind's class over the
// kind's ranges, with a 3-D plot area for the 3-D kinds (3-D bubbles are
// drawn in a flat plot area).
// A chart made by the engine has no legend (LibreOffice: "none"); the
// other writers give theirs one at the right ("end").
void ExpectLibreOfficeCharts(const std::string& AWriter, const fs::path& AOds, const std::string& ALegend,
                             TKnownDifferences& AKnown) {
  const TCommandResult r = RunOracle("lo_chart_facts.py", {"--scales", AOds.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  const std::vector<std::string> lines = SplitLines(r.Output);
  ASSERT_EQ(lines.size(), std::size(kKinds)) << r.Output;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TKind& k = kKinds[i];
    std::vector<std::string> f = SplitTabs(lines[i]);
    // The fields --scales adds after the legend: the y axis's minimum, the
    // plot area's three-dimensional, its turn, the wall's fill.
    ASSERT_GE(f.size(), 8u) << lines[i];
    EXPECT_EQ(f[f.size() - 3], k.ThreeD ? "true" : "-") << AWriter << " " << k.Sheet << ": 3-D plot area";
    f.resize(f.size() - 4);
    EXPECT_EQ(f[0], k.Sheet);
    if (f[1] != k.LoClass && !AKnown.Has(AWriter + "\t" + k.Sheet + "\tlo-class"))
      ADD_FAILURE() << AWriter << " " << k.Sheet << ": LibreOffice shows " << f[1] << ", not " << k.LoClass;
    std::string series;
    for (size_t j = 2; j + 1 < f.size(); ++j) series += (j > 2 ? "\t" : "") + f[j];
    EXPECT_EQ(series, LibreOfficeSeries(k)) << AWriter << " " << k.Sheet;
    EXPECT_EQ(f.back(), ALegend) << AWriter << " " << k.Sheet << ": legend";
  }
}

double Field(const std::string& ABox, size_t AIndex) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t comma; (comma = ABox.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(ABox.substr(start, comma - start));
  parts.push_back(ABox.substr(start));
  return AIndex < parts.size() ? std::stod(parts[AIndex]) : -1;
}

// (4) LibreOffice's PDF draws each chart in its frame, at the size of the
// anchor's cells, with coloured series, and no two kinds alike.
void ExpectDrawnCharts(const std::string& AWriter, const fs::path& AOds, const fs::path& APdf,
                       TKnownDifferences& AKnown) {
  const TCommandResult r = RunOracle("lo_chart_pages.py", {AOds.string(), APdf.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  const std::vector<std::string> lines = SplitLines(r.Output);
  ASSERT_EQ(lines.size(), std::size(kKinds)) << r.Output;
  std::map<std::string, std::string> byHash;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TKind& k = kKinds[i];
    SCOPED_TRACE(AWriter + " " + k.Sheet + ": " + lines[i]);
    const std::vector<std::string> f = SplitTabs(lines[i]);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[0], k.Sheet);
    EXPECT_EQ(f[1], std::to_string(i + 1)) << "each sheet prints on a page of its own";
    const std::string& box = f[2];
    EXPECT_NEAR(Field(box, 2) - Field(box, 0), kFrameWidth, kInchTolerance) << "frame width";
    EXPECT_NEAR(Field(box, 3) - Field(box, 1), kFrameHeight, kInchTolerance) << "frame height";
    // Ink inside the frame, coloured series among it, and the page's
    // drawing starting where the frame does.
    EXPECT_GT(std::stoi(f[3]), 1500) << "too little drawn inside the frame";
    // (A made scatter chart draws markers only: about 150 pixels at 40 dpi.)
    EXPECT_GT(std::stoi(f[4]), 100) << "no coloured series drawn";
    EXPECT_NEAR(Field(f[5], 0), Field(box, 0), kInchTolerance) << "the page's drawing does not start at the frame";
    EXPECT_NEAR(Field(f[5], 1), Field(box, 1), kInchTolerance) << "the page's drawing does not start at the frame";
    const auto [it, fresh] = byHash.emplace(f[6], k.Sheet);
    if (!fresh && !AKnown.Has(AWriter + "\t" + k.Sheet + "\tpicture"))
      ADD_FAILURE() << "drawn exactly as " << it->second;
  }
}

TEST(ChartsMade, EveryKindPassesTheChecks) {
  XLS_REQUIRE_CHART_ORACLES();
  XLS_REQUIRE_LIBREOFFICE_PAGES();
  const TBooks b = MakeBooks("matrix", MakeEngineMatrix, "openpyxl", "make_chart_matrix_openpyxl.py", {"ods", "pdf"});
  EXPECT_TRUE(b.Problem.empty()) << b.Problem;
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  TKnownDifferences known(kKnownDifferences, 3);
  for (const auto& [writer, file] : b.Files) {
    SCOPED_TRACE(writer);
    ExpectValidChartParts(writer, file, known, std::size(kKinds));
    ExpectOpenpyxlView(writer, file, known);
    ExpectLibreOfficeCharts(writer, b.Ods(file), writer == "engine" ? "none" : "end", known);
    ExpectDrawnCharts(writer, b.Ods(file), b.Pdf(file), known);
  }
  if (b.Problem.empty())
    known.ExpectAllMet([](const TKnownDifferences::TEntry& e) { return e.Fields[1] != "Edit"; });
}

// The edited chart as LibreOffice shows it: title, legend, the value axis's
// ends, the first series' fill and the series' names.
void ExpectEditsShown(const std::string& AWriter, const fs::path& AOds, TKnownDifferences& AKnown) {
  const TCommandResult r = RunOracle("lo_chart_facts.py", {"--title", "--edits", AOds.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  const std::vector<std::string> lines = SplitLines(r.Output);
  ASSERT_EQ(lines.size(), 1u) << r.Output;
  const std::vector<std::string> f = SplitTabs(lines[0]);
  // Edit, class, 3, three (values, label) pairs, legend, title, minimum,
  // maximum, three fills.
  ASSERT_EQ(f.size(), 16u) << lines[0];
  EXPECT_EQ(f[1], "chart:bar");
  EXPECT_EQ(f[2], "3");
  EXPECT_EQ(f[3] + " " + f[4], "Edit.B17:Edit.B24 Edit.B16:Edit.B16") << AWriter;
  EXPECT_EQ(f[5] + " " + f[6], "Edit.C17:Edit.C24 Edit.C16:Edit.C16") << AWriter;
  EXPECT_EQ(f[7] + " " + f[8], "Edit.D17:Edit.D24 Edit.D16:Edit.D16") << AWriter;
  EXPECT_EQ(f[9], "bottom") << AWriter;
  if (f[10] != "Totals by region" && !AKnown.Has(AWriter + "\tEdit\ttitle"))
    ADD_FAILURE() << AWriter << ": LibreOffice shows the title " << f[10];
  EXPECT_EQ(f[11] + " " + f[12], "5 40") << AWriter;
  EXPECT_EQ(f[13], "#ff0000 60%") << AWriter;
}

// openpyxl reads the edited chart's series with their names from cells and
// the categories the first series was given.
void ExpectEditedReferences(const std::string& AWriter, const fs::path& AFile, TKnownDifferences& AKnown) {
  const TCommandResult r = RunOracle("openpyxl_charts.py", {"--classes", AFile.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  if (r.Output.starts_with("Edit\t1\tunreadable") && AKnown.Has(AWriter + "\tEdit\topenpyxl")) return;
  EXPECT_EQ(WithoutQuotesAndDollars(r.Output),
            "Edit\t1\tBarChart\t3\tEdit!B16,Edit!A17:A24,Edit!B17:B24,-,-,- Edit!C16,-,Edit!C17:C24,-,-,- "
            "Edit!D16,-,Edit!D17:D24,-,-,-\n")
      << AWriter;
}

TEST(ChartsMade, EditsShowInLibreOffice) {
  XLS_REQUIRE_CHART_ORACLES();
  XLS_REQUIRE_LIBREOFFICE();
  const TBooks b = MakeBooks("edits", MakeEngineEdits, "xlsxwriter", "make_chart_edits_xlsxwriter.py", {"ods"});
  EXPECT_TRUE(b.Problem.empty()) << b.Problem;
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  TKnownDifferences known(kKnownDifferences, 3);
  for (const auto& [writer, file] : b.Files) {
    SCOPED_TRACE(writer);
    ExpectValidChartParts(writer, file, known, 1);
    ExpectEditedReferences(writer, file, known);
    ExpectEditsShown(writer, b.Ods(file), known);
  }
  if (b.Problem.empty())
    known.ExpectAllMet([](const TKnownDifferences::TEntry& e) { return e.Fields[1] == "Edit"; });
}

// Charts made through the sheet's drawing and given the default legend and
// title of the chart model: every part follows the schema, and LibreOffice
// shows the legend at the right ("end") and the title's paragraphs (as the
// lines of one text); a chart given neither has neither.
TEST(ChartsMade, DefaultLegendAndTitleShowInLibreOffice) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  XLS_REQUIRE_LIBREOFFICE();
  const fs::path dir = MakeTempDir("charts-made-legend-title");
  const fs::path file = dir / "legend_title.xlsx";
  {
    TXLSSpreadsheet book;
    TXLSWorksheet& ws = *book[0];
    ws.SetName(u"Legend");
    for (int32_t r = 16; r < 24; ++r)
      for (int32_t c = 1; c <= 3; ++c) ws.SetAsFloat(c, r, r * c % 7 + 1);
    TXLSDrawingCharts& charts = ws.Drawing().Charts();
    chartml::TCT_Chart& bar = *charts.MakeBarChart(*ws.CreateRelativeCells(u"B17:D24"), 0, 0)->Chart();
    chartml::CreateDefaultLegend(bar);
    chartml::CreateDefaultTitle(bar, u"Sales by region");
    // Given both twice: one legend, a title of two paragraphs.
    chartml::TCT_Chart& pie = *charts.MakePieChart(*ws.CreateRelativeCells(u"B17:B24"), 8, 0)->Chart();
    for (int32_t i = 0; i < 2; ++i) chartml::CreateDefaultLegend(pie);
    chartml::CreateDefaultTitle(pie, u"North");
    chartml::CreateDefaultTitle(pie, u"2024");
    charts.MakeLineChart(*ws.CreateRelativeCells(u"B17:D24"), 16, 0);
    book.SaveToFile(PathToText(file), xvExcel2007);
  }
  TKnownDifferences known(kKnownDifferences, 3);
  ExpectValidChartParts("engine", file, known, 3);
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({file.string()}, "ods", dir, kLibreOfficeSeconds));
  const TCommandResult r = RunOracle("lo_chart_facts.py", {"--title", (dir / "legend_title.ods").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> shown;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_GE(f.size(), 4u) << line;
    shown.push_back(f[1] + " " + f[f.size() - 2] + " " + f.back());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"chart:bar end Sales by region", "chart:circle end North\\n2024",
                                             "chart:line none -"}));
}

}  // namespace
}  // namespace xls::test
