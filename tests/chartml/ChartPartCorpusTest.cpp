// Whole chart parts of real packages (the corpus's, and the packages made at
// test time by python3-xlsxwriter and LibreOffice): every xl/charts/*.xml
// whose document element is c:chartSpace reads alone into the chart document
// and is written back with the same infoset, after the normalisation of
// tests/oracles/dml_compare.py, or its difference is in
// chart-part-known-differences.tsv. A second read and write of the written
// part gives the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/drawingml/DrawingElementRoundTrip.h"
#include "workbook/chartml/XPGDocXLSXChart.h"

namespace xls::chart_part_test {

using namespace xls::test;
namespace fs = std::filesystem;

TEST(ChartPartRoundTrip, EveryChartPartOfRealPackagesComesBack) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const TDmlPackages found = DmlPackages();
  if (testing::Test::HasFailure()) return;
  int32_t series = 0;
  std::string unstable;
  const fs::path again = MakeTempDir("chart_part_again");
  const TDmlRoundTrip r = ExpectDmlElementsRoundTrip<TXPGDocXLSXChart>(
      "chart_parts", {"--kinds", "c:chartSpace"}, "tests/chartml/chart-part-known-differences.tsv", found,
      [&](TXPGDocXLSXChart& ADoc, const std::string& AFile) {
        chartml::TCT_PlotArea* plot = ADoc.ChartSpace()->Chart()->PlotArea();
        for (int32_t i = 0; i < plot->Charts()->Count(); ++i)
          if (chartml::TCT_BarChart* bar = plot->Charts_BarChart(i))
            series += bar->BarChartShared()->SerXpgList()->Count();
        // Written once, the part is what the model writes: a second round
        // trip changes no byte.
        const fs::path first = again / (fs::path(AFile).filename().string() + ".1");
        const fs::path second = again / (fs::path(AFile).filename().string() + ".2");
        ADoc.SaveToFile(first);
        TXPGDocXLSXChart reread;
        reread.LoadFromFile(first);
        reread.SaveToFile(second);
        if (ReadFileBytes(first) != ReadFileBytes(second)) unstable += "  " + AFile + "\n";
      });
  EXPECT_TRUE(unstable.empty()) << "parts whose second read and write differs from the first:\n" << unstable;
  fs::remove_all(again);
  if (HaveCorpus()) {
    EXPECT_GT(r.OfKind.at("c:chartSpace"), 12) << "the packages hold fewer chart parts than they did";
    EXPECT_GT(series, 10);
  }
}

}  // namespace xls::chart_part_test
