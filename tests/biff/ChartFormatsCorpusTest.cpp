// The formatting objects bound to every chart of the corpus's BIFF8
// workbooks (and the chart fixture): each plot area, frame and legend
// binds without error, and the chart type and legend position read
// through them are those LibreOffice shows of the same file
// (tests/oracles/lo_chart_facts.py on its .ods), one LibreOffice pass for
// all files. The charts LibreOffice leaves out are listed in
// tests/api/chart-known-differences.tsv with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "ChartFormatsTestSupport.h"
#include "support/TestSupport.h"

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
        if (child.RecId() == kChartFRAME) {
          TPaintFrame frame;
          frame.AssignRecord(&child);
        }
        if (child.RecId() == kChartAXISPARENT) {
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
  ASSERT_TRUE(ConvertWithLibreOffice(sources, "ods", dir, 900));
  const std::map<std::string, int32_t> known = KnownChartCounts();
  for (const std::filesystem::path& file : ChartFiles()) {
    const std::string name = RelativeName(file);
    SCOPED_TRACE(name);
    TReadWorkbook wb;
    wb.ReadFile(file);
    std::vector<std::string> errors;
    const std::vector<std::string> ours = OurFacts(wb, errors);
    const std::vector<std::string> theirs = TheirFacts(odsOf[file.string()]);
    // LibreOffice leaves out charts without a series range.
    if (const auto it = known.find(name); it != known.end()) {
      EXPECT_EQ(static_cast<int32_t>(theirs.size()), it->second);
      EXPECT_TRUE(std::includes(ours.begin(), ours.end(), theirs.begin(), theirs.end()))
          << Differences(theirs, ours, "LibreOffice", "ours", 8);
    } else {
      EXPECT_EQ(ours, theirs) << Differences(theirs, ours, "LibreOffice", "ours", 8);
    }
    std::cout << "chart formats\t" << name << "\t" << ours.size() << " ours\t" << theirs.size() << " LibreOffice\n";
  }
}

}  // namespace
}  // namespace xls::test
