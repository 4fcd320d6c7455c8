// The package reader of pivot tables that wbtool pivots is compared with
// (tests/oracles/package_pivots.py), against tables read by hand from the
// XML: openpyxl's package (the data pseudo-field among the columns, a data
// field without a name or a subtotal, a tab in a name, a cache of a defined
// name without records, twelve tables on a sheet whose relationships are
// listed last to first, and a table whose own cache relationship names
// another part than the workbook's entry of its cacheId) and the corpus's
// packages (a cache of a named range, the data pseudo-field among the
// columns with page fields, a table of page fields alone).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/xlsx/PivotPackagesTestSupport.h"

namespace xls::test {
namespace {

std::vector<std::string> PackagePivots(const std::filesystem::path& APackage) {
  const TCommandResult r = RunOracle("package_pivots.py", {APackage.string()});
  EXPECT_EQ(r.ExitCode, 0) << APackage;
  return SplitLines(r.Output);
}

TEST(PivotPackageReader, OpenpyxlPackage) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("pivot_package_reader");
  const std::filesystem::path package = dir / "pivot_openpyxl.xlsx";
  const TCommandResult made = RunOracle("make_pivot_openpyxl.py", {package.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  std::vector<std::string> expected = {
      "1\tA3:E9\tData!A1:C7\tRegion\tProduct,\xce\xa3\t\tSum\\tof Amount:sum,Product:sum\t6",
      "1\tH3:I7\tData!A1:C7\tRegion\t\tProduct\tMost:max\t6",
      "2\tA1:B5\tSales\tProduct\t\t\tAmount:average\t-"};
  // T1..T11 in the order of their relationship ids, rows cycling through
  // the fields Product, Amount, Region.
  const char* const rows[] = {"Region", "Product", "Amount"};
  for (int32_t i = 1; i <= 11; ++i)
    expected.push_back("2\tA" + std::to_string(10 * i) + ":B" + std::to_string(10 * i + 4) + "\tData!A1:C7\t" +
                       rows[i % 3] + "\t\t\tSum " + std::to_string(i) + ":sum\t6");
  EXPECT_EQ(PackagePivots(package), expected);
}

TEST(PivotPackageReader, CorpusPackages) {
  XLS_REQUIRE_CORPUS();
  struct TCase {
    const char* Package;
    size_t Tables;
    const char* Line;  // one of its lines, as read by hand
  };
  const TCase cases[] = {
      {"closedxml/ChartsheetAndPivotTable.xlsx", 1, "1\tA3:B6\tData!A1:B3\tName\t\t\tSum of Sold:sum\t2"},
      {"closedxml/TemplateWithTableSourcePivotTables.xlsx", 14,
       "11\tA4:D8\tStressedAssets\tMaturityDate,Code\tStep,\xce\xa3\tStressType,CurveType\t"
       "Sum of Stress:sum,Sum of StressedMarketValue:sum\t1"},
      {"closedxml/TemplateWithTableSourcePivotTables.xlsx", 14,
       "23\tC4\tStressedYieldCurveEntries\t\t\tEffectiveDate,CurveType\t\t-"},
      {"sheetjs-test_files/formula_stress_test.xlsx", 1,
       "0\tB32:O45\tDatabase!A24:E30\tFoo,Baz\tBar,Sna\t\tSum of Qux:sum\t6"},
  };
  std::vector<std::string> found;
  for (const TPivotPackage& p : CorpusPivotPackages()) found.push_back(p.Label);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Package);
    EXPECT_NE(std::find(found.begin(), found.end(), c.Package), found.end()) << "not among the pivot packages";
    const std::vector<std::string> lines = PackagePivots(CorpusDir() / c.Package);
    EXPECT_EQ(lines.size(), c.Tables);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.Line), lines.end()) << c.Line;
  }
}

}  // namespace
}  // namespace xls::test
