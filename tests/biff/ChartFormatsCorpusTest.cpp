// The formatting objects bound to every chart of the corpus's BIFF8
// workbooks (and the chart fixture): each plot area, frame and legend
// binds without error, and the chart type and legend position read
// through them are those LibreOffice shows of the same file
// (tests/oracles/lo_chart_facts.py on its .ods), one LibreOffice pass for
// all files. The charts LibreOffice leaves out are listed in
// tests/api/chart-known-differences.tsv with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <cmath>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "ChartFormatsTestSupport.h"
#include "XLSWriteTestSupport.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/biff/chart/ChartGelFrame.h"

namespace xls::test {
namespace {

// The BIFF8 files of the corpus with charts that open without a password,
// and the fixture.
std::vector<std::filesystem::path> ChartFiles() {
  std::vector<std::filesystem::path> files;
  for (const TCatalogueEntry& e : Catalogue({"xls-biff8"}))
    if (e.Password.empty() && ("," + e.Features + ",").find(",chart,") != std::string::npos)
      files.push_back(CorpusDir() / e.Path);
  files.push_back(ChartFixture());
  return files;
}

std::string RelativeName(const std::filesystem::path& AFile) {
  const std::string corpus = CorpusDir().string() + "/";
  const std::string name = AFile.string();
  return name.rfind(corpus, 0) == 0 ? name.substr(corpus.size()) : AFile.filename().string();
}

// The charts a workbook shows through the objects, as "class<TAB>legend"
// lines, sorted; every binding error is added to AErrors.
std::vector<std::string> OurFacts(TReadWorkbook& AWb, std::vector<std::string>& AErrors) {
  std::vector<std::string> facts;
  int32_t n = 0;
  for (TChartRecord* root : ChartTrees(AWb)) {
    const std::string where = "chart " + std::to_string(n++);
    if (!root) {
      AErrors.push_back(where + ": kept raw");
      continue;
    }
    try {
      TChartRecord* chart = ChartRecordOf(*root);
      if (!chart) throw EXLSException("no CHART record");
      // Every frame of the chart, the plot areas with their legends.
      for (int32_t i = 0; i < chart->Count(); ++i) {
        TChartRecord& child = chart->GetItems(i);
        if (child.RecId() == kRecFRAME) {
          TPaintFrame frame;
          frame.AssignRecord(&child);
        }
        if (child.RecId() == kRecAXISPARENT) {
          TChartPlotArea plot;
          plot.AssignRecord(&child);
          if (plot.HasChartStyle() && plot.HasLegend()) (void)plot.ChartStyle().Legend().Frame().Valid();
        }
      }
      facts.push_back(ChartFacts(*chart));
    } catch (const EXLSException& e) {
      AErrors.push_back(where + ": " + e.what());
    }
  }
  std::sort(facts.begin(), facts.end());
  return facts;
}

// "class<TAB>legend" of each line of lo_chart_facts.py, sorted.
std::vector<std::string> TheirFacts(const std::filesystem::path& AOds) {
  std::vector<std::string> facts;
  if (!std::filesystem::exists(AOds)) return facts;
  const TCommandResult r = RunOracle("lo_chart_facts.py", {AOds.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() >= 3) facts.push_back(f[1] + "\t" + f.back());
  }
  std::sort(facts.begin(), facts.end());
  return facts;
}

TEST(ChartFormatsCorpus, ObjectsBindToEveryChart) {
  XLS_REQUIRE_CORPUS();
  int32_t charts = 0;
  for (const std::filesystem::path& file : ChartFiles()) {
    SCOPED_TRACE(RelativeName(file));
    TReadWorkbook wb;
    wb.ReadFile(file);
    std::vector<std::string> errors;
    charts += static_cast<int32_t>(OurFacts(wb, errors).size());
    EXPECT_EQ(errors, std::vector<std::string>{});
  }
  EXPECT_GT(charts, 0);
}

TEST(ChartFormatsCorpus, TypeAndLegendAsLibreOfficeShowsThem) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("chart-formats-corpus");
  std::vector<std::string> sources;
  std::map<std::string, std::filesystem::path> odsOf;
  int32_t n = 0;
  for (const std::filesystem::path& file : ChartFiles()) {
    // Copies under distinct names: LibreOffice names its .ods after the file.
    const std::filesystem::path copy = dir / ("c" + std::to_string(n++) + ".xls");
    std::filesystem::copy_file(file, copy);
    sources.push_back(copy.string());
    odsOf[file.string()] = dir / (copy.stem().string() + ".ods");
  }
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(sources, "ods", dir, 900));
  TKnownDifferences known = ChartKnownDifferences();
  std::set<std::string> compared;
  for (const std::filesystem::path& file : ChartFiles()) {
    const std::string name = RelativeName(file);
    SCOPED_TRACE(name);
    TReadWorkbook wb;
    wb.ReadFile(file);
    std::vector<std::string> errors;
    const std::vector<std::string> ours = OurFacts(wb, errors);
    const std::vector<std::string> theirs = TheirFacts(odsOf[file.string()]);
    compared.insert(name);
    // LibreOffice leaves out charts without a series range.
    if (const int32_t shown = ListedChartCount(known, name); shown >= 0) {
      EXPECT_EQ(static_cast<int32_t>(theirs.size()), shown) << "shown as listed in chart-known-differences.tsv";
      EXPECT_TRUE(std::includes(ours.begin(), ours.end(), theirs.begin(), theirs.end()))
          << Differences(theirs, ours, "LibreOffice", "ours", 8);
    } else {
      EXPECT_EQ(ours, theirs) << Differences(theirs, ours, "LibreOffice", "ours", 8);
    }
    std::cout << "chart formats\t" << name << "\t" << ours.size() << " ours\t" << theirs.size() << " LibreOffice\n";
  }
  // The series are the chart objects' tests' to compare.
  known.ExpectAllMet([&](const TKnownDifferences::TEntry& AEntry) {
    return IsChartCount(AEntry) && compared.count(AEntry.Fields[0]) != 0;
  });
}

}  // namespace
}  // namespace xls::test

namespace xls::test {
namespace {

// The plot area of a workbook's chart AIndex (file order), bound with the
// workbook's palette.
struct TPlot {
  TChartPlotArea Area;
  TPlot(TReadWorkbook& AWb, size_t AIndex) {
    const std::vector<TChartRecord*> trees = ChartTrees(AWb);
    EXPECT_LT(AIndex, trees.size());
    if (AIndex >= trees.size() || !trees[AIndex]) return;
    TChartRecord* chart = ChartRecordOf(*trees[AIndex]);
    TChartRecord* parent = chart ? PrimaryAxisParent(*chart) : nullptr;
    EXPECT_NE(parent, nullptr);
    Area.SetPalette(&AWb.Manager.Palette());
    Area.AssignRecord(parent);
  }
};

// Reads AFrom, changes its charts with AChange and writes ATo.
void ChangeCharts(const std::filesystem::path& AFrom, const std::filesystem::path& ATo,
                  const std::function<void(TReadWorkbook&)>& AChange) {
  TReadWorkbook wb;
  wb.ReadFile(AFrom);
  AChange(wb);
  wb.XLS->SetFilename(PathToText(ATo));
  wb.XLS->Write();
}

// The records of each chart substream of a workbook stream, in order.
std::vector<std::vector<std::pair<uint16_t, std::string>>> ChartSubstreams(const std::string& AStream) {
  std::vector<std::vector<std::pair<uint16_t, std::string>>> charts;
  bool open = false;
  for (const auto& [id, body] : Records(AStream)) {
    if (id == 0x0809 && body.size() >= 4 && Word(body, 2) == 0x0020) {
      charts.emplace_back();
      open = true;
    }
    if (!open) continue;
    charts.back().emplace_back(id, body);
    if (id == 0x000A) open = false;
  }
  return charts;
}

// Per chart substream, the ids of the records only the original has
// ("-1015") and only the copy has ("+1018"), by id and body.
std::vector<std::set<std::string>> ChartChanges(const std::filesystem::path& AOriginal,
                                                const std::filesystem::path& ACopy) {
  const auto before = ChartSubstreams(WorkbookStreamOf(AOriginal));
  const auto after = ChartSubstreams(WorkbookStreamOf(ACopy));
  EXPECT_EQ(after.size(), before.size());
  std::vector<std::set<std::string>> changes;
  for (size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
    std::multiset<std::pair<uint16_t, std::string>> a(before[i].begin(), before[i].end());
    std::multiset<std::pair<uint16_t, std::string>> b(after[i].begin(), after[i].end());
    std::set<std::string> ids;
    char text[8];
    for (const auto& r : a)
      if (b.count(r) < a.count(r)) ids.insert((std::snprintf(text, sizeof text, "-%.4X", r.first), text));
    for (const auto& r : b)
      if (a.count(r) < b.count(r)) ids.insert((std::snprintf(text, sizeof text, "+%.4X", r.first), text));
    changes.push_back(ids);
  }
  return changes;
}

// The lines of biffdiff that tell of a change outside the chart
// substreams, those every copy has (its own BOF, no RECALCID) left out.
std::vector<std::string> ChangesBesideCharts(const std::filesystem::path& AOriginal, const std::filesystem::path& ACopy) {
  std::string all;
  BiffDiff(AOriginal, ACopy, kWriterRegenerated, &all);
  std::vector<std::string> changes;
  for (const std::string& line : SplitLines(all)) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos || line.find("regenerated") != std::string::npos) continue;
    const std::string where = line.substr(0, colon);
    if (where.size() > 7 && where.compare(where.size() - 7, 7, ":0x0020") == 0) continue;
    if (line.find("] BOF -> ") != std::string::npos || line.find("] RECALCID -> ") != std::string::npos) continue;
    if (line.find(" -> ") != std::string::npos) changes.push_back(line);
  }
  return changes;
}

struct TLoChart {
  // The series as value and label ranges, sorted: LibreOffice lists the
  // series of an area chart last to first.
  std::string Class;
  std::vector<std::string> Series;
  std::string Legend, Minimum, ThreeD, Axes, WallFill;
};

// lo_chart_facts.py --scales of an .ods, chart by chart.
std::vector<TLoChart> LoCharts(const std::filesystem::path& AOds) {
  std::vector<TLoChart> charts;
  const TCommandResult r = RunOracle("lo_chart_facts.py", {"--scales", AOds.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 8) continue;
    std::vector<std::string> series;
    for (size_t i = 3; i + 6 < f.size(); i += 2) series.push_back(f[i] + " " + f[i + 1]);
    std::sort(series.begin(), series.end());
    const size_t last = f.size() - 1;
    charts.push_back({f[1], series, f[last - 4], f[last - 3], f[last - 2], f[last - 1], f[last]});
  }
  return charts;
}

// The angle in degrees between the x axes of two turned_axes fields
// whose y axes are the same; -1 when they are not.
double TurnedBy(const std::string& AFirst, const std::string& ASecond) {
  auto numbers = [](const std::string& AText) {
    std::vector<double> v;
    std::string item;
    for (char c : AText + ",") {
      if (c == ',' || c == ';') {
        if (!item.empty()) v.push_back(std::stod(item));
        item.clear();
      } else {
        item += c;
      }
    }
    return v;
  };
  const std::vector<double> a = numbers(AFirst), b = numbers(ASecond);
  if (a.size() != 6 || b.size() != 6) return -1;
  for (size_t i = 3; i < 6; ++i)
    if (std::abs(a[i] - b[i]) > 1e-3) return -1;
  const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return std::acos(std::clamp(dot, -1.0, 1.0)) * 180 / 3.14159265358979;
}

// Charts changed through the objects, saved, and shown by LibreOffice as
// changed: type, legend, a fixed axis minimum and a 3-D rotation, on
// LibreOffice's own chart fixture and on a chart of another writer. The
// series stay as the originals show them, and only chart records change.
TEST(ChartFormatsChanges, LibreOfficeShowsTheChangedCharts) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("chart-formats-changes");
  const std::filesystem::path fixture = dir / "fixture.xls", corpusChart = dir / "twocharts.xls";
  std::filesystem::copy_file(ChartFixture(), fixture);
  std::filesystem::copy_file(CorpusDir() / "poi/44010-TwoCharts.xls", corpusChart);
  // Column to line with its legend at the bottom, a fixed minimum of 0 and
  // its wall a gradient from red to blue; line to area without a legend.
  ChangeCharts(fixture, dir / "typed.xls", [](TReadWorkbook& AWb) {
    TPlot first(AWb, 0);
    first.Area.SetChartType(TXLSChartType::xctLine);
    first.Area.Frame().SetHasFillEffects(true);
    first.Area.Frame().FillEffects().FillEffectGradient(xcRed, xcBlue, gfsVertical);
    first.Area.ChartStyle().Legend().SetLegendType(cltBottom);
    first.Area.ValueAxis().ValueAxisScaling().SetMinValue(0);
    TPlot second(AWb, 1);
    second.Area.SetChartType(TXLSChartType::xctArea);
    second.Area.SetHasLegend(false);
  });
  // 3-D turned by 40 degrees; a pie with its legend on the left.
  ChangeCharts(fixture, dir / "turned.xls", [](TReadWorkbook& AWb) {
    TPlot first(AWb, 0);
    first.Area.SetIs3D(true);
    first.Area.ChartStyle().Chart3D().SetRotation(40);

    TPlot second(AWb, 1);
    second.Area.SetChartType(TXLSChartType::xctPie);
    second.Area.ChartStyle().Legend().SetLegendType(cltLeft);
  });
  // A chart of another writer: its legend removed and added again at the
  // top, a fixed minimum; the other one in 3-D turned by 60 degrees.
  ChangeCharts(corpusChart, dir / "corpus.xls", [](TReadWorkbook& AWb) {
    TPlot first(AWb, 0);
    first.Area.SetHasLegend(false);
    first.Area.SetHasLegend(true);
    first.Area.ChartStyle().Legend().SetLegendType(cltTop);
    first.Area.ValueAxis().ValueAxisScaling().SetMinValue(0);
    TPlot second(AWb, 1);
    second.Area.SetIs3D(true);
    second.Area.ChartStyle().Chart3D().SetRotation(60);
  });
  std::vector<std::string> files;
  for (const char* name : {"fixture", "twocharts", "typed", "turned", "corpus"})
    files.push_back((dir / (std::string(name) + ".xls")).string());
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(files, "ods", dir, 600));

  const std::vector<TLoChart> fixtureCharts = LoCharts(dir / "fixture.ods");
  const std::vector<TLoChart> corpusCharts = LoCharts(dir / "twocharts.ods");
  const std::vector<TLoChart> typed = LoCharts(dir / "typed.ods");
  const std::vector<TLoChart> turned = LoCharts(dir / "turned.ods");
  const std::vector<TLoChart> corpus = LoCharts(dir / "corpus.ods");
  ASSERT_EQ(fixtureCharts.size(), 2u);
  ASSERT_EQ(corpusCharts.size(), 2u);
  ASSERT_EQ(typed.size(), 2u);
  ASSERT_EQ(turned.size(), 2u);
  ASSERT_EQ(corpus.size(), 2u);
  // The originals as LibreOffice shows them.
  EXPECT_EQ(fixtureCharts[0].Class, "chart:bar");
  EXPECT_EQ(fixtureCharts[0].Legend, "end");
  EXPECT_EQ(fixtureCharts[0].Minimum, "-");
  EXPECT_EQ(fixtureCharts[1].Class, "chart:line");
  EXPECT_EQ(corpusCharts[0].Legend, "end");
  EXPECT_EQ(corpusCharts[1].ThreeD, "-");

  EXPECT_EQ(typed[0].Class, "chart:line");
  EXPECT_EQ(typed[0].Legend, "bottom");
  EXPECT_EQ(typed[0].Minimum, "0");
  EXPECT_EQ(fixtureCharts[0].WallFill, "solid");
  EXPECT_EQ(typed[0].WallFill, "gradient #0000ff #ff0000");
  EXPECT_EQ(typed[1].Class, "chart:area");
  EXPECT_EQ(typed[1].Legend, "none");
  EXPECT_EQ(turned[0].Class, "chart:bar");
  EXPECT_EQ(turned[0].ThreeD, "true");

  EXPECT_EQ(turned[1].Class, "chart:circle");
  EXPECT_EQ(turned[1].Legend, "start");
  EXPECT_EQ(corpus[0].Class, corpusCharts[0].Class);
  EXPECT_EQ(corpus[0].Legend, "top");
  EXPECT_EQ(corpus[0].Minimum, "0");
  EXPECT_EQ(corpus[1].Class, corpusCharts[1].Class);
  EXPECT_EQ(corpus[1].ThreeD, "true");
  // Both 3-D views tilted alike, turned 20 degrees apart.
  EXPECT_NEAR(TurnedBy(turned[0].Axes, corpus[1].Axes), 20.0, 0.5) << turned[0].Axes << " " << corpus[1].Axes;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(typed[i].Series, fixtureCharts[i].Series);
    EXPECT_EQ(turned[i].Series, fixtureCharts[i].Series);
    EXPECT_EQ(corpus[i].Series, corpusCharts[i].Series);
  }

  // Only chart records change: the chart groups replaced by the new
  // type's, the legends and value ranges set, the 3-D views added.
  for (const char* name : {"typed", "turned"})
    EXPECT_EQ(ChangesBesideCharts(fixture, dir / (std::string(name) + ".xls")), std::vector<std::string>{}) << name;
  EXPECT_EQ(ChangesBesideCharts(corpusChart, dir / "corpus.xls"), std::vector<std::string>{});
  const std::vector<std::set<std::string>> typedChanges = ChartChanges(fixture, dir / "typed.xls");
  const std::vector<std::set<std::string>> turnedChanges = ChartChanges(fixture, dir / "turned.xls");
  const std::vector<std::set<std::string>> corpusChanges = ChartChanges(corpusChart, dir / "corpus.xls");
  using TIds = std::vector<std::set<std::string>>;
  // Column to line: the chart group's records (BAR, the link, the legend
  // with its text, frame and font) replaced by the line table's, the value
  // range, the fill effects; line to area: the default data point of the
  // area table.
  EXPECT_EQ(typedChanges,
            (TIds{{"+1015", "+1018", "+101F", "+1066", "+1022", "+1025", "+104F", "+1051", "-1007", "-100A", "-1015", "-1017",
                   "-101F", "-1025", "-1026", "-1032", "-1033", "-1034"},
                  {"+1006", "+1007", "+1009", "+100A", "+100B", "+101A", "+1022", "+1033", "+1034", "+105F", "-1018"}}));
  // The 3-D view alone; line to pie: the pie table with its legend.
  EXPECT_EQ(turnedChanges, (TIds{{"+103A"}, {"+1015", "+1019", "+1022", "+1025", "+1033", "+1034", "+104F", "+1051", "-1018"}}));
  // The legend made anew, the value range; the 3-D view alone.
  EXPECT_EQ(corpusChanges,
            (TIds{{"+1015", "+101F", "+1025", "+104F", "-1015", "-101F", "-1025", "-104F"}, {"+103A"}}));
}

}  // namespace
}  // namespace xls::test
