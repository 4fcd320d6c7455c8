// Charts of every kind made over a block of cells, saved as .xlsx and shown
// to independent readers: every chart part is well-formed and valid against
// the published chart schema (chart_schema_check.py), openpyxl reads each
// chart with its kind, series count and references (openpyxl_charts.py),
// LibreOffice's .ods shows a chart object of the expected class over the
// expected ranges (lo_chart_facts.py), and its PDF draws each chart inside
// the chart's frame, a picture of its own for each kind
// (lo_chart_pages.py). An edited chart shows its title from a cell, its
// legend at the bottom, its fixed value axis, a series' colour and
// transparency and series names from cells in LibreOffice's .ods.
//
// The same checks run on charts python3-openpyxl and python3-xlsxwriter
// made in the same form (make_chart_matrix_openpyxl.py,
// make_chart_edits_xlsxwriter.py), which shows the checks find what they
// look for. LibreOffice converts every package of the suite in one pass per
// format. What a writer or LibreOffice does otherwise is listed in
// charts-made-known-differences.tsv.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"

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

struct TKind {
  const char* Sheet;    // the kind's sheet, named after it
  const char* Class;    // openpyxl's class of the chart group
  TSeriesFrom From;
  const char* LoClass;  // LibreOffice's chart:class
};

const TKind kKinds[] = {
    {"Area", "AreaChart", TSeriesFrom::Columns, "chart:area"},
    {"Area3D", "AreaChart3D", TSeriesFrom::Columns, "chart:area"},
    {"Bar", "BarChart", TSeriesFrom::Columns, "chart:bar"},
    {"BarNames", "BarChart", TSeriesFrom::Named, "chart:bar"},
    {"Bar3D", "BarChart3D", TSeriesFrom::Columns, "chart:bar"},
    {"Line", "LineChart", TSeriesFrom::Columns, "chart:line"},
    {"Line3D", "LineChart3D", TSeriesFrom::Columns, "chart:line"},
    {"Radar", "RadarChart", TSeriesFrom::Columns, "chart:radar"},
    {"Scatter", "ScatterChart", TSeriesFrom::Scatter, "chart:scatter"},
    {"Doughnut", "DoughnutChart", TSeriesFrom::Columns, "chart:ring"},
    {"Pie", "PieChart", TSeriesFrom::Columns, "chart:circle"},
    {"Pie3D", "PieChart3D", TSeriesFrom::Columns, "chart:circle"},
    {"OfPie", "ProjectedPieChart", TSeriesFrom::Columns, "chart:circle"},
    {"Surface", "SurfaceChart3D", TSeriesFrom::Columns, "chart:surface"},
    {"Bubble", "BubbleChart", TSeriesFrom::Bubble, "chart:bubble"},
    {"Bubble3D", "BubbleChart", TSeriesFrom::Bubble, "chart:bubble"},
};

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
      for (int32_t c = 1; c < 3; ++c) series.push_back("-,-,-," + s + "B17:B25," + s + Col(c) + "17:" + Col(c) + "25,-");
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

// The packages of the suite and LibreOffice's .ods and .pdf of each, made
// once: one LibreOffice pass per format for all of them.
struct TBooks {
  fs::path Dir;
  std::map<std::string, fs::path> Matrix;  // writer -> package of every kind
  std::map<std::string, fs::path> Edits;   // writer -> package of the edited chart
  bool Converted = false;
  std::string Problem;  // why the packages could not be made

  fs::path Ods(const fs::path& AFile) const { return Dir / (AFile.stem().string() + ".ods"); }
  fs::path Pdf(const fs::path& AFile) const { return Dir / (AFile.stem().string() + ".pdf"); }
};

const TBooks& Books() {
  static const TBooks books = [] {
    TBooks b;
    b.Dir = MakeTempDir("charts-made");
    const fs::path matrix = b.Dir / "openpyxl_matrix.xlsx";
    const fs::path edits = b.Dir / "xlsxwriter_edits.xlsx";
    if (RunOracle("make_chart_matrix_openpyxl.py", {matrix.string()}).ExitCode != 0)
      b.Problem += "make_chart_matrix_openpyxl.py failed; ";
    else
      b.Matrix["openpyxl"] = matrix;
    if (RunOracle("make_chart_edits_xlsxwriter.py", {edits.string()}).ExitCode != 0)
      b.Problem += "make_chart_edits_xlsxwriter.py failed; ";
    else
      b.Edits["xlsxwriter"] = edits;
    if (HaveLibreOffice()) {
      std::vector<std::string> files;
      for (const auto& [writer, file] : b.Matrix) files.push_back(file.string());
      for (const auto& [writer, file] : b.Edits) files.push_back(file.string());
      // The same folder for both passes: the second reuses the first's
      // profile.
      b.Converted = ConvertWithLibreOffice(files, "ods", b.Dir, kLibreOfficeSeconds) &&
                    ConvertWithLibreOffice(files, "pdf", b.Dir, kLibreOfficeSeconds);
    }
    return b;
  }();
  return books;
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
// references.
void ExpectOpenpyxlView(const std::string& AWriter, const fs::path& AFile) {
  const TCommandResult r = RunOracle("openpyxl_charts.py", {"--classes", AFile.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> expected;
  for (const TKind& k : kKinds)
    expected.push_back(std::string(k.Sheet) + "\t1\t" + k.Class + "\t" + OpenpyxlReferences(k));
  std::vector<std::string> seen;
  for (const std::string& line : SplitLines(r.Output)) seen.push_back(WithoutQuotesAndDollars(line));
  EXPECT_EQ(seen, expected) << AWriter << "\n" << Differences(seen, expected, "openpyxl", "expected", 8);
}

// (3) LibreOffice's .ods shows a chart object of the kind's class over the
// kind's ranges.
void ExpectLibreOfficeCharts(const std::string& AWriter, const fs::path& AOds, TKnownDifferences& AKnown) {
  const TCommandResult r = RunOracle("lo_chart_facts.py", {AOds.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  const std::vector<std::string> lines = SplitLines(r.Output);
  ASSERT_EQ(lines.size(), std::size(kKinds)) << r.Output;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TKind& k = kKinds[i];
    const std::vector<std::string> f = SplitTabs(lines[i]);
    ASSERT_GE(f.size(), 3u) << lines[i];
    EXPECT_EQ(f[0], k.Sheet);
    if (f[1] != k.LoClass && !AKnown.Has(AWriter + "\t" + k.Sheet + "\tlo-class"))
      ADD_FAILURE() << AWriter << " " << k.Sheet << ": LibreOffice shows " << f[1] << ", not " << k.LoClass;
    std::string series;
    for (size_t j = 2; j + 1 < f.size(); ++j) series += (j > 2 ? "\t" : "") + f[j];
    EXPECT_EQ(series, LibreOfficeSeries(k)) << AWriter << " " << k.Sheet;
    EXPECT_EQ(f.back(), "end") << AWriter << " " << k.Sheet << ": legend";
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
    EXPECT_GT(std::stoi(f[4]), 300) << "no coloured series drawn";
    EXPECT_NEAR(Field(f[5], 0), Field(box, 0), kInchTolerance) << "the page's drawing does not start at the frame";
    EXPECT_NEAR(Field(f[5], 1), Field(box, 1), kInchTolerance) << "the page's drawing does not start at the frame";
    const auto [it, fresh] = byHash.emplace(f[6], k.Sheet);
    if (!fresh && !AKnown.Has(AWriter + "\t" + k.Sheet + "\tpicture"))
      ADD_FAILURE() << "drawn exactly as " << it->second;
  }
}

TEST(ChartsMade, OtherWritersChartsPassTheChecks) {
  XLS_REQUIRE_CHART_ORACLES();
  XLS_REQUIRE_LIBREOFFICE_PAGES();
  const TBooks& b = Books();
  ASSERT_TRUE(b.Problem.empty()) << b.Problem;
  ASSERT_TRUE(b.Converted) << "LibreOffice did not convert the packages";
  TKnownDifferences known(kKnownDifferences, 3);
  for (const char* writer : {"openpyxl"}) {
    const fs::path& file = b.Matrix.at(writer);
    ExpectValidChartParts(writer, file, known, std::size(kKinds));
    ExpectOpenpyxlView(writer, file);
    ExpectLibreOfficeCharts(writer, b.Ods(file), known);
    ExpectDrawnCharts(writer, b.Ods(file), b.Pdf(file), known);
  }
  known.ExpectAllMet([](const TKnownDifferences::TEntry& e) { return e.Fields[0] == "openpyxl"; });
}

// The edited chart as LibreOffice shows it: title, legend, the value axis's
// ends, the first series' fill and the series' names.
void ExpectEditsShown(const std::string& AWriter, const fs::path& AOds) {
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
  EXPECT_EQ(f[10], "Totals by region") << AWriter;
  EXPECT_EQ(f[11] + " " + f[12], "5 40") << AWriter;
  EXPECT_EQ(f[13], "#ff0000 60%") << AWriter;
}

// openpyxl reads the edited chart's series with their names from cells and
// the categories the first series was given.
void ExpectEditedReferences(const std::string& AWriter, const fs::path& AFile) {
  const TCommandResult r = RunOracle("openpyxl_charts.py", {"--classes", AFile.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(WithoutQuotesAndDollars(r.Output),
            "Edit\t1\tBarChart\t3\tEdit!B16,Edit!A17:A24,Edit!B17:B24,-,-,- Edit!C16,-,Edit!C17:C24,-,-,- "
            "Edit!D16,-,Edit!D17:D24,-,-,-\n")
      << AWriter;
}

TEST(ChartsMade, OtherWritersEditsShowInLibreOffice) {
  XLS_REQUIRE_CHART_ORACLES();
  XLS_REQUIRE_LIBREOFFICE();
  const TBooks& b = Books();
  ASSERT_TRUE(b.Problem.empty()) << b.Problem;
  ASSERT_TRUE(b.Converted) << "LibreOffice did not convert the packages";
  const fs::path& file = b.Edits.at("xlsxwriter");
  TKnownDifferences known(kKnownDifferences, 3);
  ExpectValidChartParts("xlsxwriter", file, known, 1);
  ExpectEditedReferences("xlsxwriter", file);
  ExpectEditsShown("xlsxwriter", b.Ods(file));
}

}  // namespace
}  // namespace xls::test
