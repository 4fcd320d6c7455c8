#pragma once
// A refresh in LibreOffice against the cells a package holds, compared as
// values keyed by labels (row member path, column member path, data field)
// rather than as cell grids: LibreOffice lays a refreshed report out in its
// own way (its captions, its offsets), so only the values each label path
// selects can be compared. tests/oracles/lo_pivot_refresh.py gives
// LibreOffice's map, tests/oracles/pivot_report_cells.py the package's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "WbtoolPivotsTestSupport.h"
#include "support/KnownDifferences.h"
#include "xlsx/PivotPackagesTestSupport.h"

namespace xls::test {

// Tables whose report LibreOffice's refresh computes otherwise, each with
// its reason.
inline constexpr const char* kPivotRefreshKnown = "tests/xlsx/pivot-refresh-known-differences.tsv";

// One table's report as one of the oracles gives it.
struct TPivotReport {
  std::string Sheet;
  std::string Name;
  std::string Corner;  // the top-left cell the oracle names, to pair renamed tables
  std::string Note;    // "no items", "no report", ... when there is no map
  std::map<std::string, std::string> Values;  // row path \t column path \t data field -> value
  std::vector<std::string> Twice;             // keys that name two cells
};

// The tables of one file, in the order the oracle gives them; a note for
// the whole file ("not opened").
struct TPivotReports {
  std::vector<TPivotReport> Tables;
  std::string Note;
};

// A row or column path (a JSON list) with its blank members as one text:
// a package's shared items and LibreOffice's position data give the blank
// item as "", while its caption reads "(empty)" in LibreOffice's cells and
// "(blank)" in a builder's, so that a member taken from a caption is the
// same member too.
inline std::string BlankMembersAlike(std::string APath) {
  for (const std::string caption : {"\"(empty)\"", "\"(blank)\""})
    for (size_t at = APath.find(caption); at != std::string::npos; at = APath.find(caption, at + 1)) {
      const size_t end = at + caption.size();
      if (at > 0 && (APath[at - 1] == '[' || APath[at - 1] == ' ') && end < APath.size() &&
          (APath[end] == ',' || APath[end] == ']'))
        APath.replace(at, caption.size(), "\"\"");
    }
  return APath;
}

// The lines of either oracle, by file label.
inline std::map<std::string, TPivotReports> ParsePivotReports(const std::string& AOutput) {
  std::map<std::string, TPivotReports> out;
  for (const std::string& line : SplitLines(AOutput)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 3) continue;
    TPivotReports& file = out[f[0]];
    if (f[1].empty()) {
      file.Note = f[2];
    } else if (f.size() == 6 && f[3] == "cells") {
      file.Tables.push_back({f[1], f[2], f[5], "", {}, {}});
    } else if (f.size() == 5) {  // a table without a map: "no items", "no report", ...
      file.Tables.push_back({f[1], f[2], f[4], f[3], {}, {}});
    } else if (f.size() == 7 && !file.Tables.empty()) {
      TPivotReport& table = file.Tables.back();
      const std::string key = BlankMembersAlike(f[3]) + "\t" + BlankMembersAlike(f[4]) + "\t" + f[5];
      if (!table.Values.emplace(key, f[6]).second) table.Twice.push_back(key);
    }
  }
  return out;
}

// Two values of a report alike: numbers within 1e-9 relatively, texts as
// they are.
inline bool SameReportValue(const std::string& A, const std::string& B) {
  char* endA = nullptr;
  char* endB = nullptr;
  const double a = std::strtod(A.c_str(), &endA);
  const double b = std::strtod(B.c_str(), &endB);
  if (!A.empty() && !B.empty() && *endA == '\0' && *endB == '\0')
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
  return A == B;
}

// What differs between two maps of one table ("" when alike), the first
// few keys of each kind named.
inline std::string ReportMapDifference(const TPivotReport& AShown, const TPivotReport& AHeld) {
  if (!AShown.Note.empty() || !AHeld.Note.empty())
    return "LibreOffice: " + (AShown.Note.empty() ? "a map" : AShown.Note) +
           "; the file: " + (AHeld.Note.empty() ? "a map" : AHeld.Note);
  std::ostringstream out;
  int32_t named = 0;
  const auto name = [&](const std::string& AWhat, const std::string& AKey) {
    if (named++ < 6) out << "\n    " << AWhat << " [" << AKey << "]";
  };
  for (const std::string& key : AShown.Twice) name("LibreOffice gives twice", key);
  for (const std::string& key : AHeld.Twice) name("the file holds twice", key);
  for (const auto& [key, value] : AShown.Values) {
    const auto held = AHeld.Values.find(key);
    if (held == AHeld.Values.end())
      name("only LibreOffice gives " + value + " at", key);
    else if (!SameReportValue(value, held->second))
      name("LibreOffice gives " + value + ", the file holds " + held->second + " at", key);
  }
  for (const auto& [key, value] : AHeld.Values)
    if (!AShown.Values.contains(key)) name("only the file holds " + value + " at", key);
  if (named > 6) out << "\n    and " << named - 6 << " more";
  return out.str();
}

// Pairs the tables of two oracles' reports of one file: by sheet and name,
// then those left on a sheet in the order of their top-left cells
// (LibreOffice renames a table whose name another table has, in the order
// it reads them). A table without a partner is paired with nullptr.
inline std::vector<std::pair<const TPivotReport*, const TPivotReport*>> PairPivotReports(
    const TPivotReports& AShown, const TPivotReports& AHeld) {
  std::vector<std::pair<const TPivotReport*, const TPivotReport*>> out;
  std::set<const TPivotReport*> taken;
  std::map<std::string, std::vector<const TPivotReport*>> leftShown, leftHeld;
  for (const TPivotReport& held : AHeld.Tables) {
    const auto same = std::find_if(AShown.Tables.begin(), AShown.Tables.end(), [&](const TPivotReport& AShownTable) {
      return AShownTable.Sheet == held.Sheet && AShownTable.Name == held.Name && !taken.contains(&AShownTable);
    });
    if (same == AShown.Tables.end()) {
      leftHeld[held.Sheet].push_back(&held);
      continue;
    }
    taken.insert(&*same);
    out.emplace_back(&*same, &held);
  }
  for (const TPivotReport& shown : AShown.Tables)
    if (!taken.contains(&shown)) leftShown[shown.Sheet].push_back(&shown);
  // A1 cells in the order of their rows, then columns.
  const auto byCorner = [](const TPivotReport* A, const TPivotReport* B) {
    const auto key = [](const std::string& AA1) {
      const size_t digits = AA1.find_first_of("0123456789");
      const std::string letters = AA1.substr(0, digits);
      return std::make_tuple(digits == std::string::npos ? 0 : std::atoi(AA1.c_str() + digits), letters.size(), letters);
    };
    return key(A->Corner) < key(B->Corner);
  };
  for (auto& [sheet, held] : leftHeld) {
    std::vector<const TPivotReport*>& shown = leftShown[sheet];
    std::sort(held.begin(), held.end(), byCorner);
    std::sort(shown.begin(), shown.end(), byCorner);
    for (size_t i = 0; i < std::max(held.size(), shown.size()); ++i)
      out.emplace_back(i < shown.size() ? shown[i] : nullptr, i < held.size() ? held[i] : nullptr);
    shown.clear();
  }
  for (const auto& [sheet, shown] : leftShown)
    for (const TPivotReport* table : shown) out.emplace_back(table, nullptr);
  return out;
}

// The file's and LibreOffice's maps of each table of one file compared:
// each difference not listed in AKnown (by AKnownFile, the sheet and the
// table's name in the file) fails the running test. Answers the number of
// tables whose maps met with values in them.
inline int32_t ExpectRefreshMeetsCells(const std::string& AKnownFile, const TPivotReports& AShown,
                                       const TPivotReports& AHeld, TKnownDifferences& AKnown) {
  EXPECT_EQ(AShown.Note, "") << "LibreOffice";
  EXPECT_EQ(AHeld.Note, "") << "the file";
  EXPECT_FALSE(AHeld.Tables.empty()) << "the file has no pivot table";
  int32_t met = 0;
  for (const auto& [shown, held] : PairPivotReports(AShown, AHeld)) {
    const TPivotReport& table = held != nullptr ? *held : *shown;
    const std::string what = held == nullptr   ? "the file has no such table"
                             : shown == nullptr ? "LibreOffice has no such table"
                                                : ReportMapDifference(*shown, *held);
    if (what.empty()) {
      if (!held->Values.empty()) ++met;
      continue;
    }
    if (!AKnown.Has(AKnownFile + "\t" + table.Sheet + "\t" + table.Name))
      ADD_FAILURE() << "a refresh in LibreOffice does not give the cells the file holds: " << table.Sheet << " / "
                    << table.Name << ": " << what;
  }
  return met;
}

// Two maps of the same tables alike (the engine's copy against the
// original, by one oracle); the tables are paired as above.
inline void ExpectSameReports(const TPivotReports& ACopy, const TPivotReports& AOriginal, const std::string& AWhat) {
  EXPECT_EQ(ACopy.Note, AOriginal.Note) << AWhat;
  for (const auto& [copy, original] : PairPivotReports(ACopy, AOriginal)) {
    if (copy == nullptr || original == nullptr) {
      ADD_FAILURE() << AWhat << ": a table is in one only: " << (copy != nullptr ? copy : original)->Name;
      continue;
    }
    const std::string what = ReportMapDifference(*copy, *original);
    EXPECT_EQ(copy->Note, original->Note) << AWhat << ": " << original->Name;
    if (copy->Note.empty() && original->Note.empty() && !what.empty())
      ADD_FAILURE() << AWhat << " of the copy and the original differ: " << original->Sheet << " / "
                    << original->Name << ": " << what;
  }
}

// Both oracles' maps of the files, with one LibreOffice for all of them
// (its profile in ADir); by file label (the file's name).
struct TPivotRefreshMaps {
  std::map<std::string, TPivotReports> Shown;  // LibreOffice's refresh
  std::map<std::string, TPivotReports> Held;   // the files' cells
};

inline TPivotRefreshMaps PivotRefreshMaps(const std::vector<std::string>& AFiles, const std::filesystem::path& ADir) {
  TPivotRefreshMaps out;
  const TCommandResult held = RunOracle("pivot_report_cells.py", AFiles, 600);
  EXPECT_EQ(held.ExitCode, 0) << held.Output;
  out.Held = ParsePivotReports(held.Output);
  std::vector<std::string> args = {LibreOfficeProfile(ADir / "refresh").string()};
  args.insert(args.end(), AFiles.begin(), AFiles.end());
  const TCommandResult shown = RunOracle("lo_pivot_refresh.py", args, 900);
  if (NoteOfficeGaveUp(OfficeGaveUp(shown))) return out;  // the caller's test skips
  EXPECT_EQ(shown.ExitCode, 0) << shown.Output;
  out.Shown = ParsePivotReports(shown.Output);
  return out;
}

// For workbooks with pivot tables whose reports are in their cells (ones a
// builder of pivot tables saved), all refreshed by one LibreOffice: a
// refresh of each table gives the values the cells hold, label path by
// label path, but for the differences listed in AKnown (file name, sheet,
// table, reason). Answers, file by file, the number of tables whose maps
// met with values in them.
inline std::vector<int32_t> ExpectLibreOfficeRefreshesMeetCells(const std::vector<std::filesystem::path>& AFiles,
                                                                const std::filesystem::path& AKnown) {
  std::vector<std::string> files, labels;
  for (const std::filesystem::path& f : AFiles) {
    files.push_back(f.string());
    labels.push_back(f.filename().string());
  }
  TPivotRefreshMaps maps = PivotRefreshMaps(files, AFiles.front().parent_path());
  if (!OfficeGaveUpInTest().empty()) return {};
  TKnownDifferences known(AKnown, 3);
  std::vector<int32_t> met;
  for (const std::string& label : labels) {
    SCOPED_TRACE(label);
    met.push_back(ExpectRefreshMeetsCells(label, maps.Shown[label], maps.Held[label], known));
  }
  known.ExpectAllMet([&](const TKnownDifferences::TEntry& AEntry) {
    return std::find(labels.begin(), labels.end(), AEntry.Fields[0]) != labels.end();
  });
  return met;
}


// The packages and the engine's read and written copy of each (wbtool copy
// into ADir/written), with both oracles' maps of all of them and of
// AMoreFiles, from one LibreOffice.
struct TPivotRefreshRun {
  std::vector<std::pair<std::string, std::string>> Pairs;  // the original's label and its copy's
  TPivotRefreshMaps Maps;
};

inline TPivotRefreshRun RunPivotRefreshes(const std::vector<TPivotPackage>& APackages,
                                          const std::vector<std::filesystem::path>& AMoreFiles,
                                          const std::filesystem::path& ADir) {
  TPivotRefreshRun out;
  std::vector<std::string> files;
  for (const auto& [original, written] : CopiedPivotPackages(APackages, ADir)) {
    out.Pairs.emplace_back(original.filename().string(), written.filename().string());
    files.push_back(original.string());
    files.push_back(written.string());
  }
  for (const std::filesystem::path& f : AMoreFiles) files.push_back(f.string());
  out.Maps = PivotRefreshMaps(files, ADir);
  return out;
}

// For each package of a run and for the engine's copy of it: a refresh in
// LibreOffice gives the values the cells hold, but for the differences
// listed in AKnown (the original's file name, sheet, table, reason; a
// listed table is let pass for both); and the copy's maps, LibreOffice's
// and the cells', are the original's. Answers the number of tables whose
// maps met with values in them, originals and copies counted.
inline int32_t ExpectRefreshesMeetCells(TPivotRefreshRun& ARun, const std::filesystem::path& AKnown) {
  TKnownDifferences known(AKnown, 3);
  int32_t met = 0;
  for (const auto& [original, written] : ARun.Pairs) {
    SCOPED_TRACE(original);
    met += ExpectRefreshMeetsCells(original, ARun.Maps.Shown[original], ARun.Maps.Held[original], known);
    SCOPED_TRACE("the engine's copy");
    met += ExpectRefreshMeetsCells(original, ARun.Maps.Shown[written], ARun.Maps.Held[written], known);
    ExpectSameReports(ARun.Maps.Held[written], ARun.Maps.Held[original], "the cells");
    ExpectSameReports(ARun.Maps.Shown[written], ARun.Maps.Shown[original], "LibreOffice's refresh");
  }
  known.ExpectAllMet([&](const TKnownDifferences::TEntry& AEntry) {
    return std::any_of(ARun.Pairs.begin(), ARun.Pairs.end(),
                       [&](const auto& APair) { return APair.first == AEntry.Fields[0]; });
  });
  return met;
}

}  // namespace xls::test
