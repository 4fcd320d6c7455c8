// wbtool pivots on the corpus's packages with pivot tables and on the
// engine's written copies of them, against the package reader of their
// XML (tests/oracles/package_pivots.py).

#include <gtest/gtest.h>

#include "WbtoolPivotsTestSupport.h"

namespace xls::test {
namespace {

TEST(WbtoolPivotsCorpus, CorpusPackagesAndTheirCopiesAsTheirXMLSays) {
  XLS_REQUIRE_CORPUS();
  const std::vector<TPivotPackage> packages = CorpusPivotPackages();
  ASSERT_GE(packages.size(), 3u) << "the corpus holds fewer packages with pivot tables than it did";
  EXPECT_GE(ExpectPivotsAndCopiesAsTheXMLSays(packages, MakeTempDir("api_wbtool_pivots_corpus")), 16);
}

}  // namespace
}  // namespace xls::test
