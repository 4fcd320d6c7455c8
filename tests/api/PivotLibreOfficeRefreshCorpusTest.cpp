// A refresh in LibreOffice against the cells the corpus's packages with
// pivot tables hold, and against the cells of the engine's read and written
// copy of each, value by value under the same labels
// (tests/api/PivotRefreshTestSupport.h).

#include <gtest/gtest.h>

#include "PivotRefreshTestSupport.h"

namespace xls::test {
namespace {

TEST(PivotLibreOfficeRefreshCorpus, CorpusReportsAndTheirCopiesMeetTheRefresh) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const std::vector<TPivotPackage> packages = CorpusPivotPackages();
  ASSERT_GE(packages.size(), 3u) << "the corpus holds fewer packages with pivot tables than it did";
  TPivotRefreshRun run = RunPivotRefreshes(packages, {}, MakeTempDir("api_pivot_refresh_corpus"));
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  // Three tables hold values (the others' caches have no records), each
  // met in the original and in the copy.
  EXPECT_GE(ExpectRefreshesMeetCells(run, kPivotRefreshKnown), 6);
}

}  // namespace
}  // namespace xls::test
