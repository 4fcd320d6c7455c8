// The engine's written copies of the corpus's packages with pivot tables
// as LibreOffice reads them: the same DataPilot tables as the originals,
// and a refresh in LibreOffice that meets the copy's cells as it meets the
// original's (tests/api/WbtoolPivotsTestSupport.h).

#include <gtest/gtest.h>

#include "WbtoolPivotsTestSupport.h"

namespace xls::test {
namespace {

TEST(PivotLibreOfficeCorpus, WrittenCopiesOfCorpusPackages) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const std::vector<TPivotPackage> packages = CorpusPivotPackages();
  ASSERT_GE(packages.size(), 3u) << "the corpus holds fewer packages with pivot tables than it did";
  const int32_t tables = ExpectWrittenPivotsAsLibreOfficeReadsThem(
      packages, MakeTempDir("api_pivot_libreoffice_corpus"), "tests/xlsx/pivot-libreoffice-known-differences.tsv");
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  EXPECT_GE(tables, 16);
}

}  // namespace
}  // namespace xls::test
