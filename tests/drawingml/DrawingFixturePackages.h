#pragma once
// The packages whose DrawingML the round-trip tests read: the corpus's, a
// committed fixture, and packages made at test time by python3-xlsxwriter
// and LibreOffice (cached under XLS_DML_FIXTURE_CACHE, which the test
// program defines, so that they are made once and not on every run).

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace xls::test {

struct TPackage {
  std::string Label;
  std::filesystem::path Path;
};

struct TDrawingPackages {
  std::vector<TPackage> Packages;
  std::vector<std::string> Absent;  // sources of DrawingML this run lacks
};

// The folder of the fixture packages made from the committed scripts and
// documents: a new one whenever one of them changes.
inline std::filesystem::path DrawingFixtureCache() {
  std::string stamp;
  for (const std::filesystem::path& input :
       {OraclesDir() / "make_dml_xlsxwriter.py", SourceDir() / "tests/fixtures/dml/shapes.fods"})
    stamp += ReadFileBytes(input);
  char name[32];
  std::snprintf(name, sizeof(name), "%016zx", std::hash<std::string>{}(stamp));
  return std::filesystem::path(XLS_DML_FIXTURE_CACHE) / name;
}

// A fixture package, made by AMake unless a run before made it.
inline bool DrawingFixture(const std::filesystem::path& APackage, const std::function<bool()>& AMake) {
  if (std::filesystem::exists(APackage)) return true;
  std::filesystem::create_directories(APackage.parent_path());
  return AMake() && std::filesystem::exists(APackage);
}

inline TDrawingPackages DrawingPackages() {
  TDrawingPackages out;
  std::vector<TPackage>& packages = out.Packages;
  std::vector<std::string>& absent = out.Absent;
  if (HaveCorpus()) {
    for (const std::string& p : CorpusPackages()) packages.push_back({p, CorpusDir() / p});
  } else {
    absent.push_back("the corpus (" + CorpusDir().string() + ")");
  }
  packages.push_back({"fixtures/drawings/shared_picture.xlsx", SourceDir() / "tests/fixtures/drawings/shared_picture.xlsx"});

  const std::filesystem::path cache = DrawingFixtureCache();
  const std::filesystem::path xlsxwriter = cache / "xlsxwriter" / "dml_xlsxwriter.xlsx";
  if (HavePythonModule("xlsxwriter") && DrawingFixture(xlsxwriter, [&] {
        return RunOracle("make_dml_xlsxwriter.py", {xlsxwriter.string()}).ExitCode == 0;
      }))
    packages.push_back({"xlsxwriter", xlsxwriter});
  else
    absent.push_back("the python3-xlsxwriter package");
  const std::filesystem::path loShapes = cache / "lo-shapes" / "shapes.xlsx";
  const std::filesystem::path loResaved = cache / "lo-resaved" / "dml_xlsxwriter.xlsx";
  if (HaveLibreOffice()) {
    // The committed document's shapes as LibreOffice writes them, and the
    // xlsxwriter package's charts, text boxes and pictures as LibreOffice
    // writes them back.
    if (DrawingFixture(loShapes, [&] {
          return ConvertWithLibreOffice({(SourceDir() / "tests/fixtures/dml/shapes.fods").string()}, "xlsx",
                                        loShapes.parent_path(), 300);
        }))
      packages.push_back({"libreoffice/shapes.fods", loShapes});
    else
      absent.push_back("LibreOffice's conversion of shapes.fods");
    if (std::filesystem::exists(xlsxwriter) && DrawingFixture(loResaved, [&] {
          return ConvertWithLibreOffice({xlsxwriter.string()}, "xlsx", loResaved.parent_path(), 300);
        }))
      packages.push_back({"libreoffice/xlsxwriter", loResaved});
    else
      absent.push_back("LibreOffice's conversion of the xlsxwriter package");
  } else {
    absent.push_back("LibreOffice (soffice)");
  }
  return out;
}

// What a CI run lacks of the sources (empty when nothing): CI must have
// every one but the corpus, and the corpus too where it is present.
inline std::string MissingInCI(const TDrawingPackages& APackages) {
  if (!InCI() || APackages.Absent.size() <= (HaveCorpus() ? 0u : 1u)) return {};
  std::string what;
  for (const std::string& a : APackages.Absent) what += " " + a + ";";
  return "missing sources of DrawingML:" + what + " (CI must have them: see scripts/install-deps)";
}

}  // namespace xls::test
