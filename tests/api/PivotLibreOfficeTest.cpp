// The engine's written copies of the packages with pivot tables that the
// pivot oracles make (openpyxl's pivot classes; LibreOffice's DataPilot
// tables with page, row, column and data fields, six functions and a date
// grouping) as LibreOffice reads them: the same DataPilot tables as the
// originals, and a refresh in LibreOffice that meets the copy's cells as it
// meets the original's.

#include <gtest/gtest.h>

#include "WbtoolPivotsTestSupport.h"

namespace xls::test {
namespace {

TEST(PivotLibreOffice, WrittenCopiesOfMadePackages) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const std::filesystem::path dir = MakeTempDir("api_pivot_libreoffice");
  std::string absent;
  const std::vector<TPivotPackage> made = MadePivotPackages(dir / "made", absent);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_EQ(absent, "");
  ASSERT_EQ(made.size(), 2u);
  // openpyxl's fourteen tables and LibreOffice's three.
  const int32_t tables =
      ExpectWrittenPivotsAsLibreOfficeReadsThem(made, dir, "tests/xlsx/pivot-libreoffice-known-differences.tsv");
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  EXPECT_EQ(tables, 17);
}

}  // namespace
}  // namespace xls::test
