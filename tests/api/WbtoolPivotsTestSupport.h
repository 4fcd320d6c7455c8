#pragma once
// wbtool pivots against the package reader of pivot tables, and the
// engine's written copies of packages with pivot tables as LibreOffice
// reads them, for the tests on packages made at test time and on the
// corpus: the DataPilot tables of the copy and of the original are the
// same (tests/oracles/lo_pivot_facts.py on LibreOffice's .ods of each),
// and a refresh of each table in LibreOffice gives the same report against
// the cells the copy holds as against those the original holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "support/KnownDifferences.h"
#include "xlsx/PivotPackagesTestSupport.h"

namespace xls::test {

// wbtool pivots on a package prints what tests/oracles/package_pivots.py
// reads in the package's XML, line for line; answers wbtool's lines.
inline std::vector<std::string> ExpectPivotsAsTheXMLSays(const std::filesystem::path& APackage) {
  const TCommandResult oracle = RunOracle("package_pivots.py", {APackage.string()});
  const TCommandResult ours = Wbtool({"pivots", APackage.string()});
  EXPECT_EQ(oracle.ExitCode, 0);
  EXPECT_EQ(ours.ExitCode, 0);
  EXPECT_EQ(ours.Output, oracle.Output);
  return SplitLines(ours.Output);
}

// The same on each package and on the engine's written copy of it (wbtool
// copy into ADir), which holds the same tables; answers the tables seen.
inline int32_t ExpectPivotsAndCopiesAsTheXMLSays(const std::vector<TPivotPackage>& APackages,
                                                 const std::filesystem::path& ADir) {
  int32_t tables = 0;
  for (const TPivotPackage& p : APackages) {
    SCOPED_TRACE(p.Label);
    const std::vector<std::string> read = ExpectPivotsAsTheXMLSays(p.Path);
    tables += static_cast<int32_t>(read.size());
    const std::filesystem::path written = ADir / (p.Path.stem().string() + "-written.xlsx");
    const TCommandResult copy = Wbtool({"copy", p.Path.string(), written.string()}, true);
    EXPECT_EQ(copy.ExitCode, 0) << copy.Output;
    if (copy.ExitCode != 0) continue;
    SCOPED_TRACE("the engine's copy");
    EXPECT_EQ(ExpectPivotsAsTheXMLSays(written), read);
  }
  return tables;
}

// The lines of lo_pivot_facts.py --refresh, by file label, the label taken
// off each line.
inline std::map<std::string, std::vector<std::string>> RefreshLinesByFile(const std::string& AOutput) {
  std::map<std::string, std::vector<std::string>> out;
  for (const std::string& line : SplitLines(AOutput)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    out[line.substr(0, tab)].push_back(line.substr(tab + 1));
  }
  return out;
}

// The lines of lo_pivot_facts.py on an .ods; none when it is missing.
inline std::vector<std::string> DataPilotFacts(const std::filesystem::path& AOds) {
  if (!std::filesystem::exists(AOds)) return {};
  const TCommandResult r = RunOracle("lo_pivot_facts.py", {AOds.string()});
  EXPECT_EQ(r.ExitCode, 0) << AOds;
  return SplitLines(r.Output);
}

// Each package copied into ADir/originals and written by the engine
// (wbtool copy) into ADir/written as "<stem>-written.xlsx": the pairs of
// the two, the packages the engine fails to copy left out (and failed).
inline std::vector<std::pair<std::filesystem::path, std::filesystem::path>> CopiedPivotPackages(
    const std::vector<TPivotPackage>& APackages, const std::filesystem::path& ADir) {
  namespace fs = std::filesystem;
  fs::create_directories(ADir / "originals");
  fs::create_directories(ADir / "written");
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const TPivotPackage& p : APackages) {
    const fs::path original = ADir / "originals" / p.Path.filename();
    const fs::path written = ADir / "written" / (p.Path.stem().string() + "-written.xlsx");
    fs::copy_file(p.Path, original, fs::copy_options::overwrite_existing);
    const TCommandResult copy = Wbtool({"copy", original.string(), written.string()}, true);
    EXPECT_EQ(copy.ExitCode, 0) << p.Label << ": " << copy.Output;
    if (copy.ExitCode == 0) pairs.emplace_back(original, written);
  }
  return pairs;
}

// Writes each package through the engine (wbtool copy) into ADir/written
// and compares, with one LibreOffice conversion to .ods of all originals
// and copies and one LibreOffice refresh of all: every DataPilot table of
// the original is in the copy alike, and the refresh of the copy's tables
// differs from the copy's cells where (and as) that of the original's
// differs from the original's cells. Tables are known by where they lie
// (LibreOffice renames one whose name another has, in the order it reads
// them; the names of all are compared together). A difference of the first kind listed in AKnown (file name, the
// table's target range as lo_pivot_facts.py prints it, reason) is
// accepted. Answers the number of tables compared.
inline int32_t ExpectWrittenPivotsAsLibreOfficeReadsThem(const std::vector<TPivotPackage>& APackages,
                                                         const std::filesystem::path& ADir,
                                                         const std::filesystem::path& AKnown) {
  namespace fs = std::filesystem;
  const std::vector<std::pair<fs::path, fs::path>> pairs = CopiedPivotPackages(APackages, ADir);
  std::vector<std::string> files;
  for (const auto& [original, written] : pairs) {
    files.push_back(original.string());
    files.push_back(written.string());
  }
  const TConversion ods = ConvertWithLibreOffice(files, "ods", ADir / "ods", 600);
  if (NoteOfficeGaveUp(ods.GaveUp)) return 0;  // the caller's test skips
  EXPECT_TRUE(ods) << "LibreOffice fails to write the .ods: " << ods.Said;
  std::vector<std::string> refresh = {"--refresh", LibreOfficeProfile(ADir / "refresh").string()};
  refresh.insert(refresh.end(), files.begin(), files.end());
  const TCommandResult refreshed = RunOracle("lo_pivot_facts.py", refresh, 600);
  if (NoteOfficeGaveUp(OfficeGaveUp(refreshed))) return 0;
  EXPECT_EQ(refreshed.ExitCode, 0) << refreshed.Output;
  std::map<std::string, std::vector<std::string>> byFile = RefreshLinesByFile(refreshed.Output);

  TKnownDifferences known(AKnown, 2);
  int32_t tables = 0;
  for (const auto& [original, written] : pairs) {
    const std::string label = original.filename().string();
    SCOPED_TRACE(label);
    const std::vector<std::string> before = DataPilotFacts(ADir / "ods" / (original.stem().string() + ".ods"));
    const std::vector<std::string> after = DataPilotFacts(ADir / "ods" / (written.stem().string() + ".ods"));
    EXPECT_FALSE(before.empty()) << "LibreOffice finds no DataPilot table in the original";
    // A table's name is compared apart: of two tables of one name
    // LibreOffice renames the one it reads second, which need not be the
    // same one in the copy; the names of all tables are the same.
    std::map<std::string, std::string> ours;
    std::multiset<std::string> namesBefore, namesAfter;
    for (std::string line : after) {
      std::vector<std::string> f = SplitTabs(line);
      namesAfter.insert(f[1]);
      ours[f[0]] = line.erase(f[0].size() + 1, f[1].size() + 1);
    }
    for (std::string line : before) {
      std::vector<std::string> f = SplitTabs(line);
      namesBefore.insert(f[1]);
      line.erase(f[0].size() + 1, f[1].size() + 1);
      const std::string& where = f[0];
      ++tables;
      const auto found = ours.find(where);
      const std::string got = found == ours.end() ? "(no such table)" : found->second;
      if (got != line && !known.Has(label + "\t" + where))
        ADD_FAILURE() << "the DataPilot table at " << where << " differs:\n  original: " << line
                      << "\n  copy:     " << got;
      if (found != ours.end()) ours.erase(found);
    }
    EXPECT_EQ(namesAfter, namesBefore) << "the DataPilot tables' names";
    for (const auto& [name, line] : ours) ADD_FAILURE() << "the copy has a DataPilot table more: " << line;
    EXPECT_EQ(byFile[written.filename().string()], byFile[label])
        << "a refresh in LibreOffice sets other cells than in the original";
    EXPECT_FALSE(byFile[label].empty()) << "LibreOffice refreshes no table";
  }
  known.ExpectAllMet([&](const TKnownDifferences::TEntry& AEntry) {
    for (const auto& [original, written] : pairs)
      if (AEntry.Fields[0] == original.filename().string()) return true;
    return false;
  });
  return tables;
}

}  // namespace xls::test
