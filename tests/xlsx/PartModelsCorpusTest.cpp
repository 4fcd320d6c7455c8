// The styles, shared-strings, comments, workbook, table and external-link
// parts of every .xlsx and .xlsm file of the corpus give the same model after
// read, write and read again, and the second write is byte-identical to the
// first.

#include "tests/xlsx/XLSXPartTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;

TEST(PartModelsCorpus, RoundTripsAreStable) {
  XLS_REQUIRE_CORPUS();
  std::map<std::string, int> counts;
  int packages = 0;
  for (const std::string& path : CorpusPackages()) {
    std::vector<TPackagePart> parts;
    try {
      parts = PackageParts(CorpusDir() / path);
    } catch (const EXLSException&) {
      continue;  // a damaged container: the package tests deal with it
    }
    ++packages;
    for (const TPackagePart& part : parts) {
      SCOPED_TRACE(path + " " + part.Name);
      TRoundTrip r;
      try {
        r = RoundTripPart(part.Kind, part.Bytes);
      } catch (const EXLSException& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      EXPECT_EQ(r.Dump1, r.Dump2);
      EXPECT_EQ(r.Write1, r.Write2);
      ++counts[PartKindName(part.Kind)];
    }
  }
  EXPECT_GT(packages, 50);
  EXPECT_GT(counts["styles"], 50);
  EXPECT_GT(counts["workbook"], 50);
  EXPECT_GT(counts["sharedStrings"], 30);
  for (const auto& [kind, count] : counts) RecordProperty(kind, count);
}

}  // namespace
}  // namespace xls
