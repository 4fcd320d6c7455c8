#pragma once
// The round trip of DrawingML elements of real packages (DmlPackages): the
// elements of the kinds named are cut out of the packages' parts
// (tests/oracles/dml_fragments.py), each is read on its own through the
// snippet document TDoc and written back, and the infosets are compared
// after the normalisation tests/oracles/dml_compare.py declares. What a read
// reports ("report: <text>") or raises ("error: <text>") is a difference of
// its own. A difference that AKnown does not list fails the test; the list
// only shrinks when every source was at hand.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DrawingFixturePackages.h"
#include "platform/Exception.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"

namespace xls::test {

// Elements and differences per kind.
struct TDmlRoundTrip {
  std::map<std::string, int> OfKind, Differing;
};

// AExtract: the options of dml_fragments.py ("--kinds", "a:ln", ...);
// AFound: the packages searched; AEach, when given, is called with every
// document read and the path of its fragment, for what a test checks in
// the model itself.
template <class TDoc>
TDmlRoundTrip ExpectDmlElementsRoundTrip(const std::string& AWork, std::vector<std::string> AExtract,
                                         const std::filesystem::path& AKnown, const TDmlPackages& AFound,
                                         const std::function<void(TDoc&, const std::string&)>& AEach = {}) {
  namespace fs = std::filesystem;
  TDmlRoundTrip out;
  const TDmlPackages& found = AFound;
  const fs::path work = MakeTempDir(AWork);
  const fs::path fragments = work / "fragments";
  AExtract.push_back(fragments.string());
  for (const TDmlPackage& p : found.Packages) AExtract.push_back(p.Label + "=" + p.Path.string());
  const TCommandResult extracted = RunOracle("dml_fragments.py", AExtract);
  EXPECT_EQ(extracted.ExitCode, 0) << extracted.Output;
  if (extracted.ExitCode != 0) return out;

  TKnownDifferences known(AKnown, 2);
  std::string unlisted;
  const auto note = [&](const std::vector<std::string>& AFragment, const std::string& AWhat, const std::string& AWhere) {
    ++out.Differing[AFragment[1]];
    if (!known.Has(AFragment[1] + "\t" + AWhat))
      unlisted += "  " + AFragment[1] + "\t" + AWhat + "\t(" + AFragment[2] + " " + AFragment[3] + " " +
                  AFragment[4] + AWhere + ", " + (fragments / AFragment[0]).string() + ")\n";
  };
  const fs::path written = work / "written";
  fs::create_directories(written);
  for (const std::string& line : SplitLines(ReadFileBytes(fragments / "index.tsv"))) {
    const std::vector<std::string> f = SplitTabs(line);
    EXPECT_EQ(f.size(), 5u) << line;
    if (f.size() != 5) continue;
    ++out.OfKind[f[1]];
    TDoc doc;
    TXpgWarnings warnings;
    warnings.Attach(doc);
    try {
      doc.LoadFromFile((fragments / f[0]).string());
      if (AEach) AEach(doc, (fragments / f[0]).string());
      doc.SaveToFile((written / f[0]).string());
    } catch (const EXLSException& e) {
      note(f, std::string("error: ") + e.what(), "");
      continue;
    }
    for (std::string report : SplitLines(warnings.Text)) {
      if (report.starts_with("Row ")) report.erase(0, report.find(": ") + 2);
      note(f, "report: " + report, "");
    }
  }
  const TCommandResult compared = RunOracle("dml_compare.py", {fragments.string(), written.string()});
  EXPECT_EQ(compared.ExitCode, 0) << compared.Output;
  // Columns: file, kind, package, part, path of the fragment, what differs, where.
  for (const std::string& line : SplitLines(compared.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    EXPECT_EQ(f.size(), 7u) << line;
    if (f.size() == 7) note(f, f[5], " at " + f[6]);
  }
  for (const auto& [kind, count] : out.OfKind)
    std::printf("%s: %d elements, %d differences\n", kind.c_str(), count, out.Differing[kind]);
  for (const std::string& absent : found.Absent) std::printf("Not searched: %s\n", absent.c_str());
  EXPECT_TRUE(unlisted.empty()) << "differences that " << AKnown << " does not list:\n" << unlisted;
  if (found.Absent.empty()) known.ExpectAllMet();
  fs::remove_all(work);
  return out;
}

// The round trip over every package at hand (DmlPackages); none when an
// office gave up making one (noted: the caller's test skips).
template <class TDoc>
TDmlRoundTrip ExpectDmlElementsRoundTrip(const std::string& AWork, std::vector<std::string> AExtract,
                                         const std::filesystem::path& AKnown) {
  const TDmlPackages found = DmlPackages();
  if (testing::Test::HasFailure() || !OfficeGaveUpInTest().empty()) return {};
  return ExpectDmlElementsRoundTrip<TDoc>(AWork, std::move(AExtract), AKnown, found);
}

}  // namespace xls::test
