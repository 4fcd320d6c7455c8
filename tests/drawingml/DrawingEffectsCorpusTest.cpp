// The effects and picture references of real packages (the corpus's, and
// the fixture packages of the fragment round trip): every a:effectLst,
// a:effectDag and a:blip of their drawing and chart parts read into the
// model on its own and written back must have the infoset of the one read,
// after the normalisation tests/oracles/dml_compare.py declares, and be read
// without a report; or the difference is in effects-known-differences.tsv.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DrawingFixturePackages.h"
#include "gen/tests/drawingml/XpgEffectsSnippets.h"
#include "platform/Exception.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

const fs::path kEffectsKnownDifferences = "tests/drawingml/effects-known-differences.tsv";

TEST(DrawingEffectsRoundTrip, EveryEffectAndPictureReferenceComesBackOrIsAKnownDifference) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const TDmlPackages sources = DmlPackages();
  if (testing::Test::HasFailure()) return;

  const fs::path work = MakeTempDir("dml_effects");
  const fs::path fragments = work / "fragments";
  std::vector<std::string> args = {"--kinds", "a:effectLst,a:effectDag,a:blip", fragments.string()};
  for (const TDmlPackage& p : sources.Packages) args.push_back(p.Label + "=" + p.Path.string());
  const TCommandResult extracted = RunOracle("dml_fragments.py", args);
  ASSERT_EQ(extracted.ExitCode, 0) << extracted.Output;
  std::printf("Elements per kind (%zu packages):\n%s", sources.Packages.size(), extracted.Output.c_str());
  for (const std::string& a : sources.Absent) std::printf("Not searched: %s\n", a.c_str());
  if (HaveCorpus()) {
    EXPECT_NE(extracted.Output.find("a:effectLst\t"), std::string::npos);
  }

  // Each element read on its own and written back; what the read reports
  // is a difference of its own.
  TKnownDifferences known(kEffectsKnownDifferences, 2);
  std::map<std::string, std::pair<int, std::string>> unknown;  // kind and what differs -> count, first place
  std::map<std::string, int> timesOf;
  auto note = [&](const std::string& AKind, const std::string& AWhat, const std::string& APlace) {
    const std::string key = AKind + "\t" + AWhat;
    ++timesOf[key];
    if (known.Has(key)) return;
    auto& [count, first] = unknown[key];
    if (count++ == 0) first = APlace;
  };
  const fs::path written = work / "written";
  fs::create_directories(written);
  for (const std::string& line : SplitLines(ReadFileBytes(fragments / "index.tsv"))) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 5u) << line;
    const std::string place = f[2] + " " + f[3] + " " + f[4] + " (" + (fragments / f[0]).string() + ")";
    effectssnippets::TXPGDocEffectsSnippets doc;
    TXpgWarnings warnings;
    warnings.Attach(doc);
    try {
      doc.LoadFromFile((fragments / f[0]).string());
      doc.SaveToFile((written / f[0]).string());
    } catch (const EXLSException& e) {
      note(f[1], std::string("error: ") + e.what(), place);
      continue;
    }
    for (const std::string& report : SplitLines(warnings.Text)) note(f[1], "report: " + report, place);
  }
  const TCommandResult compared = RunOracle(
      "dml_compare.py", {fragments.string(), written.string(), (SourceDir() / "tests/drawingml/dml-attribute-defaults.tsv").string()});
  ASSERT_EQ(compared.ExitCode, 0) << compared.Output;
  for (const std::string& line : SplitLines(compared.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 7u) << line;
    note(f[1], f[5], f[2] + " " + f[3] + " " + f[4] + " at " + f[6] + " (" + (fragments / f[0]).string() + ")");
  }

  std::printf("Differences (kind, what differs, how often):\n");
  for (const auto& [key, times] : timesOf) std::printf("  %s\t%d\n", key.c_str(), times);
  std::string unlisted;
  for (const auto& [key, place] : unknown)
    unlisted += "  " + key + "\t(" + std::to_string(place.first) + " times; first in " + place.second + ")\n";
  EXPECT_TRUE(unknown.empty()) << "differences that " << kEffectsKnownDifferences
                               << " does not list (kind, what differs):\n"
                               << unlisted;
  // The list only shrinks; a run without every source cannot tell that an
  // entry no longer occurs.
  if (sources.Absent.empty())
    known.ExpectAllMet();
  else
    std::printf("Entries of %s not checked for staleness: sources missing\n", kEffectsKnownDifferences.c_str());
  fs::remove_all(work);
}

}  // namespace
}  // namespace xls::test
