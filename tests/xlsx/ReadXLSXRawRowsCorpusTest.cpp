// Every package of the corpus read both ways (rows straight from the bytes,
// and every row through the model): the same cells, row headers and
// warnings, or the same error.

#include <gtest/gtest.h>

#include "tests/xlsx/RawRowsTestSupport.h"

namespace xls::test {
namespace {

TEST(ReadXLSXRawRowsCorpus, EveryPackageReadsTheSameBothWays) {
  XLS_REQUIRE_CORPUS();
  int64_t taken = 0;
  int32_t packages = 0;
  for (const std::string& name : CorpusPackages()) {
    SCOPED_TRACE(name);
    const TRawRowsReads reads = ReadBothWays(ReadFileBytes(CorpusDir() / name));
    EXPECT_TRUE(reads.Raw == reads.Model);
    if (reads.Raw != reads.Model) {
      // The first difference, rather than two dumps of thousands of lines.
      size_t i = 0;
      while (i < reads.Raw.size() && i < reads.Model.size() && reads.Raw[i] == reads.Model[i]) ++i;
      ADD_FAILURE() << "line " << i << ": " << (i < reads.Raw.size() ? reads.Raw[i] : "(end)") << " | "
                    << (i < reads.Model.size() ? reads.Model[i] : "(end)");
    }
    taken += reads.RawRowsTaken;
    ++packages;
  }
  EXPECT_GT(packages, 50);
  // Most rows of real files are plain values.
  EXPECT_GT(taken, 1000);
}

}  // namespace
}  // namespace xls::test
