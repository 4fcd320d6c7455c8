// Whole pivot parts of real packages: every pivot table definition, cache
// definition and cache records part of the corpus's packages, and of those
// packages as LibreOffice writes them back (its own writing of the pivot
// tables it read), reads alone into the pivot document and is written back
// with the same infoset, after the normalisation of
// tests/oracles/dml_compare.py, or its difference is in
// pivot-part-known-differences.tsv. A second read and write of the written
// part gives the same bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "PivotCorpusPackages.h"
#include "gen/workbook/pivot/XpgPivotCache.h"
#include "tests/drawingml/DrawingElementRoundTrip.h"
#include "tests/support/XpgRoundTrip.h"

namespace xls::pivot_part_test {

using namespace xls::test;
namespace fs = std::filesystem;

TEST(PivotPartRoundTrip, EveryPivotPartOfRealPackagesComesBack) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const TDmlPackages found = PivotPackages();
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (testing::Test::HasFailure()) return;
  int32_t records = 0;
  std::string unstable;
  const fs::path again = MakeTempDir("pivot_part_again");
  const TDmlRoundTrip r = ExpectDmlElementsRoundTrip<TXPGDocPivot>(
      "pivot_parts",
      {"--kinds", "x:pivotTableDefinition,x:pivotCacheDefinition,x:pivotCacheRecords", "--parts",
       R"(^xl/(pivotTables|pivotCache)/[^/]+\.xml$)"},
      "tests/pivot/pivot-part-known-differences.tsv", found,
      [&](TXPGDocPivot& ADoc, const std::string& AFile) {
        if (ADoc.Root()->PivotCacheRecords()) records += ADoc.PivotCacheRecords()->RecordCount();
        // Written once, the part is what the model writes: a second round
        // trip changes no byte.
        if (!test::XpgSecondWriteSame(ADoc, again, fs::path(AFile).filename().string()))
          unstable += "  " + AFile + "\n";
      });
  EXPECT_TRUE(unstable.empty()) << "parts whose second read and write differs from the first:\n" << unstable;
  fs::remove_all(again);
  if (found.Absent.empty()) {
    EXPECT_GE(r.OfKind.at("x:pivotTableDefinition"), 30) << "the packages hold fewer pivot tables than they did";
    EXPECT_GE(r.OfKind.at("x:pivotCacheDefinition"), 20);
    EXPECT_GE(r.OfKind.at("x:pivotCacheRecords"), 14);
    EXPECT_GE(records, 20);
  }
}

}  // namespace xls::pivot_part_test
