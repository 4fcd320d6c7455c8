// The geometry of the corpus packages: every a:custGeom, a:prstGeom and
// a:prstTxWarp of their drawing and chart parts reads into the model without
// a report and is written back with the same infoset (lxml).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gen/tests/drawingml/XpgGeometrySnippets.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"

namespace xls::geometry_corpus_test {

TEST(GeometryCorpus, EveryGeometryRoundTrips) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const auto dir = test::MakeTempDir("geometry-corpus");
  const test::TCommandResult extracted = test::RunOracle(
      "dml_custgeom.py", {"extract", test::CorpusDir().string(), dir.string(), "custGeom", "prstGeom", "prstTxWarp"});
  ASSERT_EQ(extracted.ExitCode, 0) << extracted.Output;
  const std::vector<std::string> files = test::SplitLines(extracted.Output);
  EXPECT_GT(files.size(), 50u) << "the corpus holds fewer geometries than it did";
  for (const std::string& file : files) {
    drawingml_test::TXPGDocGeometrySnippets doc;
    test::TXpgWarnings warnings;
    warnings.Attach(doc);
    doc.LoadFromFile(file);
    EXPECT_EQ(warnings.Text, "") << file << "\n" << test::ReadFileBytes(file);
    const std::string written = file + ".written.xml";
    doc.SaveToFile(written);
    const test::TCommandResult same = test::RunOracle("dml_custgeom.py", {"compare", file, written});
    EXPECT_EQ(same.Output, "same\n") << test::ReadFileBytes(file) << "\n" << test::ReadFileBytes(written);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace xls::geometry_corpus_test
