// The corpus's packages with pivot tables, lines inserted above and left of
// every sheet's cells: each table written moves with its cells.

#include <gtest/gtest.h>

#include "PivotLocationTestSupport.h"

namespace xls::test {
namespace {

TEST(PivotLocationCorpus, TablesMoveWithLinesInserted) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::vector<TPivotPackage> packages = CorpusPivotPackages();
  ASSERT_GE(packages.size(), 3u) << "the corpus holds fewer packages with pivot tables than it did";
  EXPECT_GE(ExpectTablesMoveWithInsertedLines(packages, MakeTempDir("api_pivot_location_corpus")), 16);
}

}  // namespace
}  // namespace xls::test
