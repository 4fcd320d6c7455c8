// The DrawingML fragments of real packages (the corpus's, and packages made
// at test time by python3-xlsxwriter, openpyxl and LibreOffice or derived
// from theirs) read into the model
// one by one and written back: the written fragment must have the infoset of
// the one read, after the normalisation tests/oracles/dml_compare.py
// declares, or its difference must be in fragment-known-differences.tsv.
// The kinds of fragment whose classes do not exist yet are listed in
// fragment-kinds-not-covered.tsv; the test prints them with their counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingFixturePackages.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

const fs::path kKnownDifferences = "tests/drawingml/fragment-known-differences.tsv";
const fs::path kNotCovered = "tests/drawingml/fragment-kinds-not-covered.tsv";

std::string Quoted(const std::vector<std::string>& AWords) {
  std::string line;
  for (const std::string& w : AWords) line += " " + ShellQuote(w);
  return line;
}

TEST(DrawingFragmentRoundTrip, EveryFragmentOfACoveredKindComesBackOrIsAKnownDifference) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  TDmlPackages found = DmlPackages();
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (testing::Test::HasFailure()) return;
  const std::vector<TDmlPackage>& packages = found.Packages;
  const std::vector<std::string>& absent = found.Absent;

  // The fragments, with their count per kind.
  const fs::path work = MakeTempDir("dml_fragments");
  const fs::path fragments = work / "fragments";
  std::vector<std::string> args = {fragments.string()};
  for (const TDmlPackage& p : packages) args.push_back(p.Label + "=" + p.Path.string());
  const TCommandResult extracted = RunOracle("dml_fragments.py", args);
  ASSERT_EQ(extracted.ExitCode, 0) << extracted.Output;
  std::map<std::string, int> counts;
  std::string problems;
  for (const std::string& line : SplitLines(extracted.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 2) continue;
    if (f[0] == "problem")
      problems += "  " + f[1] + "\n";
    else
      counts[f[0]] = std::stoi(f[1]);
  }
  ASSERT_FALSE(counts.empty()) << extracted.Output;

  // The kinds the round trip's root reads, and those listed as not yet
  // covered: every kind is the one or the other.
  const std::string tool = XLS_DML_FRAGMENT_ROUNDTRIP;
  const TCommandResult kinds = RunCommand(ShellQuote(tool) + " --kinds");
  ASSERT_EQ(kinds.ExitCode, 0);
  const std::vector<std::string> kindLines = SplitLines(kinds.Output);
  const std::set<std::string> covered(kindLines.begin(), kindLines.end());
  TKnownDifferences notCovered(kNotCovered, 1);
  std::ostringstream summary;
  summary << "Fragments per kind (" << packages.size() << " packages):\n";
  for (const auto& [kind, count] : counts) {
    const bool isCovered = covered.count(kind) > 0;
    const std::string reason = notCovered.Reason(kind);
    if (isCovered)
      EXPECT_TRUE(reason.empty()) << kind << " is read by the round trip now: take its line out of " << kNotCovered;
    else
      EXPECT_FALSE(reason.empty()) << kind << " is neither read by the round trip nor listed in " << kNotCovered;
    summary << "  " << kind << ": " << count << (isCovered ? "" : "  NOT YET COVERED: " + reason) << "\n";
  }
  notCovered.ExpectAllMet();
  if (!problems.empty()) summary << "Parts not searched:\n" << problems;
  for (const std::string& a : absent) summary << "Not searched: " << a << "\n";

  // The round trip of every fragment of a covered kind.
  std::vector<std::string> files;
  std::map<std::string, int> fragmentsOfKind;
  for (const std::string& line : SplitLines(ReadFileBytes(fragments / "index.tsv"))) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 2 || !covered.count(f[1])) continue;
    files.push_back(f[0]);
    ++fragmentsOfKind[f[1]];
  }
  const fs::path written = work / "written";
  if (!files.empty()) {
    const TCommandResult roundTrip = RunCommand("cd " + ShellQuote(fragments.string()) + " && " + ShellQuote(tool) +
                                                " --out-dir " + ShellQuote(written.string()) + Quoted(files) + " 2>&1");
    ASSERT_EQ(roundTrip.ExitCode, 0) << roundTrip.Output;
  }
  const TCommandResult compared = RunOracle("dml_compare.py", {fragments.string(), written.string()});
  ASSERT_EQ(compared.ExitCode, 0) << compared.Output;

  // Each difference is a known one, or a failure. Columns: file, kind,
  // package, part, path of the fragment, what differs, where.
  TKnownDifferences known(kKnownDifferences, 2);
  std::map<std::string, std::set<std::string>> differing;  // kind -> fragments with a difference
  std::map<std::string, int> unknownOfKind;
  std::map<std::string, int> timesOf;  // kind and what differs -> how often
  std::map<std::string, std::pair<int, std::string>> unknown;  // key -> count, first place
  for (const std::string& line : SplitLines(compared.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 7u) << line;
    differing[f[1]].insert(f[0]);
    const std::string key = f[1] + "\t" + f[5];
    ++timesOf[key];
    if (known.Has(key)) continue;
    ++unknownOfKind[f[1]];
    auto& [count, first] = unknown[key];
    if (count++ == 0)
      first = f[2] + " " + f[3] + " " + f[4] + " at " + f[6] + " (" + (fragments / f[0]).string() + ")";
  }
  summary << "Round trip per covered kind:\n";
  for (const auto& [kind, count] : fragmentsOfKind)
    summary << "  " << kind << ": " << count << " fragments, " << count - static_cast<int>(differing[kind].size())
            << " the same, " << differing[kind].size() << " with differences (" << unknownOfKind[kind]
            << " differences not listed)\n";
  summary << "Differences (kind, what differs, how often):\n";
  for (const auto& [key, times] : timesOf) summary << "  " << key << "\t" << times << "\n";
  std::printf("%s", summary.str().c_str());
  std::string unlisted;
  for (const auto& [key, place] : unknown)
    unlisted += "  " + key + "\t(" + std::to_string(place.first) + " times; first in " + place.second + ")\n";
  EXPECT_TRUE(unknown.empty()) << "differences that " << kKnownDifferences
                               << " does not list (kind, what differs):\n"
                               << unlisted;
  // The list only shrinks; a run without every source cannot tell that an
  // entry no longer occurs.
  if (absent.empty())
    known.ExpectAllMet();
  else
    std::printf("Entries of %s not checked for staleness: sources missing\n", kKnownDifferences.c_str());
}

}  // namespace
}  // namespace xls::test
