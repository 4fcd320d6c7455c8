#pragma once
// The packages whose DrawingML the round-trip tests read: the corpus's, a
// committed fixture, packages made at test time by python3-xlsxwriter,
// openpyxl and LibreOffice from committed scripts and documents, packages
// derived from those with one-cell and absolute anchors, and charts with
// user shapes (a script's, and LibreOffice's writing of them). The made
// ones are kept in a cache folder named after their inputs, so that they
// are made once and not on every run.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "support/TestSupport.h"

namespace xls::test {

struct TDmlPackage {
  std::string Label;
  std::filesystem::path Path;
};

struct TDmlPackages {
  std::vector<TDmlPackage> Packages;
  std::vector<std::string> Absent;  // sources of packages this run lacks
};

// The folder of the fixture packages: a new one whenever one of their
// inputs changes.
inline std::filesystem::path DmlFixtureCache() {
  std::string stamp;
  for (const std::filesystem::path& input :
       {OraclesDir() / "make_dml_xlsxwriter.py", OraclesDir() / "make_dml_openpyxl.py",
        OraclesDir() / "make_dml_anchors.py", OraclesDir() / "make_chart_user_shapes.py",
        SourceDir() / "tests/fixtures/dml/shapes.fods"})
    stamp += ReadFileBytes(input);
  char name[32];
  std::snprintf(name, sizeof(name), "%016zx", std::hash<std::string>{}(stamp));
  return std::filesystem::path(XLS_DML_FIXTURE_CACHE) / name;
}

// A fixture package, made by AMake unless a run before made it. Tests of
// this folder run side by side and may all find the package missing: each
// makes it in a folder of its own (AMake writes the file named like APackage
// into the folder it is given) and links it into place, so that no test
// reads a package another one is still writing, and the first made stays.
inline bool DmlFixture(const std::filesystem::path& APackage,
                       const std::function<bool(const std::filesystem::path& AFolder)>& AMake) {
  namespace fs = std::filesystem;
  if (fs::exists(APackage)) return true;
  const fs::path folder = MakeTempDir("dml_fixture");
  bool made = AMake(folder) && fs::exists(folder / APackage.filename());
  if (made) {
    fs::create_directories(APackage.parent_path());
    // A link, not a rename: when another test made the package meanwhile,
    // its file stays. Replacing it would hand the tests that read it first
    // and look at it again later another package (LibreOffice names its
    // pivot tables in no fixed order).
    std::error_code error;
    fs::create_hard_link(folder / APackage.filename(), APackage, error);
    made = fs::exists(APackage);
  }
  fs::remove_all(folder);
  return made;
}

// The package APackage labelled ALabel, made by AMake (see DmlFixture),
// added to AFound. Without its maker's oracle (AHave false: AMissing says
// which) it is absent, which fails the running test in CI (see
// OracleAvailable); a maker that is there and fails is the running test's
// failure anywhere. Both go to AFound.Absent, so that no count that needs
// every package is checked. An office that gave up making a package (noted
// by its maker, LibreOfficeXlsxMaker) leaves it absent and no package after
// it is made: the caller's test skips.
inline void AddMadePackage(TDmlPackages& AFound, const std::string& ALabel, const std::filesystem::path& APackage,
                           bool AHave, const std::string& AMissing,
                           const std::function<bool(const std::filesystem::path& AFolder)>& AMake) {
  if (!OracleAvailable(AHave, AMissing)) {
    AFound.Absent.push_back(ALabel + ": " + AMissing);
  } else if (OfficeGaveUpInTest().empty() && DmlFixture(APackage, AMake)) {
    AFound.Packages.push_back({ALabel, APackage});
  } else if (!OfficeGaveUpInTest().empty()) {
    AFound.Absent.push_back(ALabel + ": LibreOffice failed on its own");
  } else {
    ADD_FAILURE() << "the maker of the package " << ALabel << " (" << APackage.filename().string()
                  << ") failed: its oracle is there, so that is no absence";
    AFound.Absent.push_back(ALabel + ": its maker failed");
  }
}

// The maker (see AddMadePackage) of LibreOffice's .xlsx of ASource; an
// office that gave up is noted for the running test, which skips.
inline std::function<bool(const std::filesystem::path& AFolder)> LibreOfficeXlsxMaker(
    const std::filesystem::path& ASource) {
  return [ASource](const std::filesystem::path& AFolder) {
    return ConvertedOrNoted(ConvertWithLibreOffice({ASource.string()}, "xlsx", AFolder, 300));
  };
}

// Every package at hand, and what is missing (an office that gave up making
// one is noted: the caller's test skips). In CI every source but the
// corpus must be there: the test fails otherwise.
inline TDmlPackages DmlPackages() {
  TDmlPackages found;
  if (HaveCorpus()) {
    for (const std::string& p : CorpusPackages()) found.Packages.push_back({p, CorpusDir() / p});
  } else {
    found.Absent.push_back("the corpus (" + CorpusDir().string() + ")");
  }
  found.Packages.push_back(
      {"fixtures/drawings/shared_picture.xlsx", SourceDir() / "tests/fixtures/drawings/shared_picture.xlsx"});

  const std::filesystem::path cache = DmlFixtureCache();
  const std::filesystem::path xlsxwriter = cache / "xlsxwriter" / "dml_xlsxwriter.xlsx";
  AddMadePackage(found, "xlsxwriter", xlsxwriter, HavePythonModule("xlsxwriter"), "python3-xlsxwriter is not installed",
                 [&](const std::filesystem::path& AFolder) {
                   return RunOracle("make_dml_xlsxwriter.py", {(AFolder / xlsxwriter.filename()).string()})
                              .ExitCode == 0;
                 });
  // Charts under a one-cell, an absolute and a two-cell anchor.
  const std::filesystem::path openpyxl = cache / "openpyxl" / "dml_openpyxl.xlsx";
  AddMadePackage(found, "openpyxl", openpyxl, HavePythonModule("openpyxl"), "python3-openpyxl is not installed",
                 [&](const std::filesystem::path& AFolder) {
                   return RunOracle("make_dml_openpyxl.py", {(AFolder / openpyxl.filename()).string()}).ExitCode ==
                          0;
                 });
  // Charts with user shapes of every kind.
  const std::filesystem::path userShapes = cache / "user-shapes" / "chart_user_shapes.xlsx";
  AddMadePackage(found, "user-shapes", userShapes, HavePythonModule("xlsxwriter"),
                 "python3-xlsxwriter is not installed", [&](const std::filesystem::path& AFolder) {
                   return RunOracle("make_chart_user_shapes.py", {(AFolder / userShapes.filename()).string()})
                              .ExitCode == 0;
                 });
  const std::filesystem::path loShapes = cache / "lo-shapes" / "shapes.xlsx";
  const std::filesystem::path loResaved = cache / "lo-resaved" / "dml_xlsxwriter.xlsx";
  const std::filesystem::path loUserShapes = cache / "lo-user-shapes" / "chart_user_shapes.xlsx";
  // The committed document's shapes as LibreOffice writes them, and the
  // xlsxwriter package's charts, text boxes and pictures as LibreOffice
  // writes them back. A conversion of a package that is not there (its
  // maker's absence or failure is told above) is left out.
  const bool office = HaveLibreOffice();
  AddMadePackage(found, "libreoffice/shapes.fods", loShapes, office, "LibreOffice (soffice) is not installed",
                 LibreOfficeXlsxMaker(SourceDir() / "tests/fixtures/dml/shapes.fods"));
  for (const auto& [label, from, to] : {std::tuple<std::string, std::filesystem::path, std::filesystem::path>{
                                            "libreoffice/xlsxwriter", xlsxwriter, loResaved},
                                        {"libreoffice/user-shapes", userShapes, loUserShapes}}) {
    const std::filesystem::path source = from, package = to;
    if (office && std::filesystem::exists(source))
      AddMadePackage(found, label, package, true, "", LibreOfficeXlsxMaker(source));
    else
      found.Absent.push_back(label + ": LibreOffice or its source package is missing");
  }
  // Neither writer makes a one-cell or an absolute anchor (they mark how a
  // two-cell anchor moves instead): these packages are theirs with some
  // anchors of pictures, text boxes and shapes rewritten into those kinds.
  for (const auto& [label, source] : {std::pair<std::string, std::filesystem::path>{"xlsxwriter", xlsxwriter},
                                      {"libreoffice/shapes.fods", loShapes}}) {
    // Clang before 16 refuses a lambda that captures a structured binding:
    // the lambda captures a copy.
    const std::filesystem::path from = source;
    const std::filesystem::path derived = cache / "anchors" / label / from.filename();
    if (std::filesystem::exists(from))
      AddMadePackage(found, "anchors/" + label, derived, true, "", [&](const std::filesystem::path& AFolder) {
        return RunOracle("make_dml_anchors.py", {from.string(), (AFolder / derived.filename()).string()}).ExitCode ==
               0;
      });
    else
      found.Absent.push_back("the package with one-cell and absolute anchors derived from " + label);
  }
  return found;
}

// xlsxwriter's pictures of four kinds, chart and text box
// (make_xlsxwriter_drawings.py, made into AFolder on every call), and the
// same package with some of them under one-cell and absolute anchors;
// none without python3-xlsxwriter.
inline std::vector<TDmlPackage> XlsxwriterDrawings(const std::filesystem::path& AFolder) {
  std::vector<TDmlPackage> made;
  if (!OracleAvailable(HavePythonModule("xlsxwriter"), "python3-xlsxwriter is not installed")) return made;
  const std::filesystem::path drawings = AFolder / "xlsxwriter_drawings.xlsx";
  const std::filesystem::path derived = AFolder / "anchors_xlsxwriter_drawings.xlsx";
  const TCommandResult make = RunOracle("make_xlsxwriter_drawings.py", {drawings.string()});
  EXPECT_EQ(make.ExitCode, 0) << make.Output;
  if (make.ExitCode != 0) return made;
  made.push_back({"xlsxwriter drawings", drawings});
  const TCommandResult derive = RunOracle("make_dml_anchors.py", {drawings.string(), derived.string()});
  EXPECT_EQ(derive.ExitCode, 0) << derive.Output;
  if (derive.ExitCode == 0) made.push_back({"anchors/xlsxwriter drawings", derived});
  return made;
}

}  // namespace xls::test
