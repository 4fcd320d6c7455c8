// The lines and 3-D elements of real packages (the corpus's, and the
// packages the fragment round trip makes with python3-xlsxwriter and
// LibreOffice): every a:ln, a:scene3d and a:sp3d of their drawing, chart and
// theme parts (the themes hold the 3-D styles) reads into the model on its
// own without a report and is written back with the same infoset, after the
// normalisation of tests/oracles/dml_compare.py, or its difference is in
// lines3d-known-differences.tsv.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DrawingFixturePackages.h"
#include "gen/tests/drawingml/XpgLinesSnippets.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"

namespace xls::lines_corpus_test {

using namespace xls::test;

namespace fs = std::filesystem;

const fs::path kLines3DKnownDifferences = "tests/drawingml/lines3d-known-differences.tsv";
const fs::path kLines3DDefaults = "tests/drawingml/dml-attribute-defaults.tsv";

TEST(DrawingLinesRoundTrip, EveryLineAndSceneOfRealPackagesComesBack) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const TDmlPackages found = DmlPackages();
  if (testing::Test::HasFailure()) return;

  const fs::path work = MakeTempDir("dml_lines3d");
  const fs::path fragments = work / "fragments";
  std::vector<std::string> args = {"--kinds", "a:ln,a:scene3d,a:sp3d", "--themes", fragments.string()};
  for (const TDmlPackage& p : found.Packages) args.push_back(p.Label + "=" + p.Path.string());
  const TCommandResult extracted = RunOracle("dml_fragments.py", args);
  ASSERT_EQ(extracted.ExitCode, 0) << extracted.Output;

  // Each fragment read through the snippet document and written back; what
  // its read reports is a difference of its own ("report: <text>").
  TKnownDifferences known(kLines3DKnownDifferences, 2);
  std::string unlisted;
  const auto check = [&](const std::vector<std::string>& AFragment, const std::string& AWhat,
                         const std::string& AWhere) {
    if (!known.Has(AFragment[1] + "\t" + AWhat))
      unlisted += "  " + AFragment[1] + "\t" + AWhat + "\t(" + AFragment[2] + " " + AFragment[3] + " " +
                  AFragment[4] + AWhere + ", " + (fragments / AFragment[0]).string() + ")\n";
  };
  const fs::path written = work / "written";
  fs::create_directories(written);
  std::map<std::string, int> ofKind;
  for (const std::string& line : SplitLines(ReadFileBytes(fragments / "index.tsv"))) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_GE(f.size(), 5u) << line;
    ++ofKind[f[1]];
    linessnippets::TXPGDocLinesSnippets doc;
    TXpgWarnings warnings;
    warnings.Attach(doc);
    doc.LoadFromFile((fragments / f[0]).string());
    for (std::string report : SplitLines(warnings.Text)) {
      if (report.starts_with("Row ")) report.erase(0, report.find(": ") + 2);
      check(f, "report: " + report, "");
    }
    doc.SaveToFile((written / f[0]).string());
  }
  // The corpus alone holds lines of charts and shapes in the hundreds.
  if (HaveCorpus()) {
    EXPECT_GT(ofKind["a:ln"], 100) << "the packages hold fewer lines than they did";
  }

  const TCommandResult compared = RunOracle(
      "dml_compare.py", {fragments.string(), written.string(), (SourceDir() / kLines3DDefaults).string()});
  ASSERT_EQ(compared.ExitCode, 0) << compared.Output;
  // Columns: file, kind, package, part, path of the fragment, what differs,
  // where.
  std::map<std::string, int> differing;
  for (const std::string& line : SplitLines(compared.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 7u) << line;
    ++differing[f[1]];
    check(f, f[5], " at " + f[6]);
  }
  for (const auto& [kind, count] : ofKind)
    std::printf("%s: %d fragments, %d differences\n", kind.c_str(), count, differing[kind]);
  for (const std::string& absent : found.Absent) std::printf("Not searched: %s\n", absent.c_str());
  EXPECT_TRUE(unlisted.empty()) << "differences that " << kLines3DKnownDifferences << " does not list:\n" << unlisted;
  if (found.Absent.empty()) known.ExpectAllMet();
}

}  // namespace xls::lines_corpus_test
