// wbtool charts on the corpus: on every package the lines a small reader of
// the package's XML alone prints (tests/oracles/package_charts.py); on the
// .xls workbooks with charts (the smaller ones: LibreOffice is slow) the
// chart kinds, series and references that reader finds in LibreOffice's
// conversion of the workbook to a package, or the workbook is in
// wbtool-charts-known-differences.tsv with the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "WbtoolChartsTestSupport.h"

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

// The BIFF8 workbooks of the catalogue with charts and under 200 KB (the
// facade reads the sheet drawings of no earlier version).
std::vector<fs::path> SmallXlsWithCharts() {
  std::vector<fs::path> books;
  for (const TCatalogueEntry& e : Catalogue({"xls-biff8"})) {
    if (!e.Password.empty()) continue;
    std::istringstream features(e.Features);
    bool chart = false;
    for (std::string f; std::getline(features, f, ',');) chart = chart || f == "chart";
    const fs::path path = CorpusDir() / e.Path;
    std::error_code error;
    if (chart && fs::file_size(path, error) < 200 * 1024 && !error) books.push_back(path);
  }
  return books;
}

TEST(WbtoolChartsCorpus, BiffChartsAsLibreOfficeReadsThem) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_TOOL(HaveLibreOffice(), "LibreOffice (soffice) is not installed");
  const std::vector<fs::path> books = SmallXlsWithCharts();
  ASSERT_FALSE(books.empty());
  ExpectBiffChartsAsLibreOfficeReadsThem(books, MakeTempDir("api_wbtool_charts_corpus"),
                                         "tests/api/wbtool-charts-known-differences.tsv");
}

}  // namespace
}  // namespace xls::test
