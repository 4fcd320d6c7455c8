// wbtool pivots, which prints the pivot tables a package's sheets hold
// (location, cache source, row, column, page and data fields, records),
// against the package reader of their XML (tests/oracles/package_pivots.py)
// on the packages the pivot oracles make (openpyxl's pivot classes:
// escaped names, the data pseudo-field, a named source without records,
// tables whose relationship ids alone give their order; LibreOffice's
// DataPilot tables on two caches) and on the engine's written copies of
// them; and on pivot parts a reader cannot take, which are left out.

#include <gtest/gtest.h>

#include "WbtoolPivotsTestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

TEST(WbtoolPivots, MadePackagesAndTheirCopiesAsTheirXMLSays) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = MakeTempDir("api_wbtool_pivots");
  std::string absent;
  const std::vector<TPivotPackage> made = MadePivotPackages(dir, absent);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_FALSE(testing::Test::HasFailure());
  ASSERT_FALSE(made.empty());
  // openpyxl's fourteen tables, and LibreOffice's three where it is.
  EXPECT_EQ(ExpectPivotsAndCopiesAsTheXMLSays(made, dir), made.size() == 2 ? 17 : 14) << absent;
}

// A table part cut short: the engine keeps it as a part it could not read
// and leaves it out of the sheet's tables, as the package reader leaves it
// out; the others are listed as ever, in the written copy too. A cache with
// a table kept so is kept as read with all its tables (the kept part names
// it by its id): cutting a table of the cache the others share leaves only
// the table of the other cache.
TEST(WbtoolPivots, DamagedPivotParts) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = MakeTempDir("api_wbtool_pivots_damaged");
  const fs::path made = dir / "pivot_openpyxl.xlsx";
  ASSERT_EQ(RunOracle("make_pivot_openpyxl.py", {made.string()}).ExitCode, 0);
  const fs::path ownCache = dir / "own_cache_cut.xlsx";
  CopyWithPartCutShort(made, ownCache, "xl/pivotTables/pivotTable3.xml");  // "Named"
  const fs::path sharedCache = dir / "shared_cache_cut.xlsx";
  CopyWithPartCutShort(made, sharedCache, "xl/pivotTables/pivotTable2.xml");  // "Pages"
  ASSERT_FALSE(testing::Test::HasFailure());

  const std::vector<std::string> lines = ExpectPivotsAsTheXMLSays(ownCache);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "1\tA3:E9\tData!A1:C7\tRegion\tProduct,\xce\xa3\t\tSum\\tof Amount:sum,Product:sum\t6");
  EXPECT_EQ(lines[2], "2\tA10:B14\tData!A1:C7\tProduct\t\t\tSum 1:sum\t6");
  EXPECT_EQ(ExpectPivotsAndCopiesAsTheXMLSays({{"own cache cut", ownCache}}, dir), 13);

  const TCommandResult shared = Wbtool({"pivots", sharedCache.string()});
  EXPECT_EQ(shared.ExitCode, 0);
  EXPECT_EQ(shared.Output, "2\tA1:B5\tSales\tProduct\t\t\tAmount:average\t-\n");
}

// Caches a reader meets less often (make_pivot_cache_kinds.py): one whose
// relationships part holds a relationship with neither Id nor Target, one
// of an external source (a connection), one over a range of another
// workbook (an external relationship of the cache part), one without a
// source at all and one whose worksheet source names no area.
// Every table is listed as the XML says, in the package and in the
// engine's copy, which openpyxl loads with all its tables as it loads the
// package (it refuses a cache without a source in both) and LibreOffice
// opens.
TEST(WbtoolPivots, CachesOfOtherSourcesAndDamagedRelationships) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const fs::path dir = MakeTempDir("api_wbtool_pivot_cache_kinds");
  const TCommandResult made = RunOracle("make_pivot_cache_kinds.py", {dir.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  for (const std::string name : {"damaged_rels", "external_source", "other_book", "no_source", "no_area"}) {
    SCOPED_TRACE(name);
    const fs::path package = dir / (name + ".xlsx");
    EXPECT_EQ(ExpectPivotsAndCopiesAsTheXMLSays({{name, package}}, dir), 14);
    const fs::path written = dir / (name + "-written.xlsx");
    const auto tables = [](const fs::path& AFile) {
      return RunPython(
                 "import sys, openpyxl\n"
                 "try:\n"
                 "  wb = openpyxl.load_workbook(sys.argv[1])\n"
                 "  print(sum(len(ws._pivots) for ws in wb))\n"
                 "except TypeError as e:\n"
                 "  print('refused')\n",
                 {AFile.string()})
          .Output;
    };
    EXPECT_EQ(tables(written), name == "no_source" ? "refused\n" : "14\n");
    EXPECT_EQ(tables(written), tables(package));
    XLS_EXPECT_CONVERTED(ConvertWithLibreOffice({written.string()}, "ods", dir / "ods")) << "LibreOffice does not open the copy";
    EXPECT_TRUE(fs::exists(dir / "ods" / (name + "-written.ods")));
  }
}

}  // namespace
}  // namespace xls::test
