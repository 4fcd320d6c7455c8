// wbtool charts on the corpus: on every package the lines a small reader of
// the package's XML alone prints (tests/oracles/package_charts.py); on the
// .xls workbooks with charts (the smaller ones: LibreOffice is slow) the
// chart kinds, series and references that reader finds in LibreOffice's
// conversion of the workbook to a package, or the workbook is in
// wbtool-charts-known-differences.tsv with the reason; and on that
// conversion the lines the package reader prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "WbtoolChartsTestSupport.h"
#include "xlsx/ChartPackagesTestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

TEST(WbtoolChartsCorpus, PackagesAsTheirXMLSays) {
  XLS_REQUIRE_CORPUS();
  int32_t charts = 0;
  for (const std::string& package : CorpusPackages()) {
    SCOPED_TRACE(package);
    for (const std::string& line : ExpectChartsAsTheXMLSays(CorpusDir() / package))
      charts += line.find("\tchart\t") != std::string::npos;
  }
  EXPECT_GE(charts, 10);
}

// A copy changes nothing of a chart no one edited: the same charts, series
// and references, each reference written as the package wrote it (quotes
// and $ marks included).
TEST(WbtoolChartsCorpus, CopiesKeepEveryReferenceAsRead) {
  XLS_REQUIRE_CORPUS();
  const fs::path dir = MakeTempDir("wbtool-chart-copies");
  int32_t packages = 0;
  for (const TChartPackage& package : CorpusChartPackages()) {
    SCOPED_TRACE(package.Label);
    const TCommandResult before = RunOracle("package_charts.py", {package.Path.string()});
    // A fuzzed package whose XML the reader refuses has nothing to compare.
    if (before.ExitCode != 0) continue;
    const fs::path copy = dir / ("copy" + std::to_string(packages++) + package.Path.extension().string());
    const TCommandResult copied = Wbtool({"copy", package.Path.string(), copy.string()});
    ASSERT_EQ(copied.ExitCode, 0) << copied.Output;
    const TCommandResult after = RunOracle("package_charts.py", {copy.string()});
    ASSERT_EQ(after.ExitCode, 0) << after.Output;
    EXPECT_EQ(after.Output, before.Output);
  }
  EXPECT_GT(packages, 0);
}

TEST(WbtoolChartsCorpus, BiffChartsAsLibreOfficeReadsThem) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_TOOL(HaveLibreOffice(), "LibreOffice (soffice) is not installed");
  // The BIFF8 ones under 200 KB (LibreOffice is slow; the facade reads the
  // sheet drawings of no earlier version).
  const std::vector<fs::path> books = CorpusXlsWithCharts(200 * 1024);
  ASSERT_FALSE(books.empty());
  ExpectBiffChartsAsLibreOfficeReadsThem(books, MakeTempDir("api_wbtool_charts_corpus"),
                                         "tests/api/wbtool-charts-known-differences.tsv");
}

}  // namespace
}  // namespace xls::test
