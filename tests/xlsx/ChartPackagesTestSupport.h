#pragma once
// The packages with charts that the chart tests read: the corpus's, those
// the chart oracles make at test time, and LibreOffice's own writing of
// workbooks with charts (its chart XML rather than the oracles').

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "WriteXLSXTestSupport.h"

namespace xls::test {

struct TChartPackage {
  std::string Label;
  std::filesystem::path Path;
};

// The corpus packages with chart parts; none without the corpus (the
// caller asks HaveCorpus first).
inline std::vector<TChartPackage> CorpusChartPackages() {
  std::vector<TChartPackage> out;
  for (const std::string& name : CorpusPackages()) {
    const std::filesystem::path path = CorpusDir() / name;
    std::vector<std::string> names;
    try {
      names = ZipNames(ReadFileBytes(path));
    } catch (const std::exception&) {
      continue;
    }
    if (std::any_of(names.begin(), names.end(),
                    [](const std::string& AName) { return AName.starts_with("xl/charts/chart"); }))
      out.push_back({name, path});
  }
  return out;
}

// An oracle that makes a package of charts (Script, into a file named
// File), with the Python module it needs.
struct TChartMaker {
  const char *Script, *Module, *File;
};

// The packages AMakers make into ADir, in that order, labelled by the
// oracle. An oracle whose module is absent is named in AAbsent instead
// (which fails the running test in CI, see OracleAvailable); one that fails
// fails the running test.
inline std::vector<TChartPackage> PackagesMadeBy(const std::vector<TChartMaker>& AMakers,
                                                 const std::filesystem::path& ADir, std::string& AAbsent) {
  std::vector<TChartPackage> out;
  for (const TChartMaker& maker : AMakers) {
    if (!OracleAvailable(HavePythonModule(maker.Module),
                         "python3-" + std::string(maker.Module) + " (" + maker.Script + ") is not installed")) {
      AAbsent += std::string(maker.Script) + " (" + maker.Module + "); ";
      continue;
    }
    const std::filesystem::path path = ADir / maker.File;
    const TCommandResult r = RunOracle(maker.Script, {path.string()});
    EXPECT_EQ(r.ExitCode, 0) << maker.Script << ": " << r.Output;
    if (r.ExitCode == 0) out.push_back({maker.Script, path});
  }
  return out;
}

// The packages the chart oracles make into ADir: every chart kind and
// subtype xlsxwriter writes (chart_types.xlsx), the kinds openpyxl adds,
// bubble, surface, 3-D and of-pie (chart_kinds.xlsx), and a chart sheet
// between two worksheets (chart_sheet.xlsx), in that order (PackagesMadeBy).
inline std::vector<TChartPackage> MadeChartPackages(const std::filesystem::path& ADir, std::string& AAbsent) {
  return PackagesMadeBy({{"make_chart_types_xlsxwriter.py", "xlsxwriter", "chart_types.xlsx"},
                         {"make_chart_kinds_openpyxl.py", "openpyxl", "chart_kinds.xlsx"},
                         {"make_chart_sheet.py", "openpyxl", "chart_sheet.xlsx"}},
                        ADir, AAbsent);
}

// Charts with shapes drawn over them, of every kind (chart_user_shapes.xlsx:
// text boxes, shapes, a picture, a group, connectors, under both anchors).
inline std::vector<TChartPackage> UserShapesChartPackages(const std::filesystem::path& ADir, std::string& AAbsent) {
  return PackagesMadeBy({{"make_chart_user_shapes.py", "xlsxwriter", "chart_user_shapes.xlsx"}}, ADir, AAbsent);
}

// The BIFF8 workbooks of the corpus catalogue with charts, without a
// password, of at most AMaxBytes; none without the corpus.
inline std::vector<std::filesystem::path> CorpusXlsWithCharts(std::uintmax_t AMaxBytes) {
  std::vector<std::filesystem::path> books;
  for (const TCatalogueEntry& e : Catalogue({"xls-biff8"})) {
    if (!e.Password.empty()) continue;
    std::istringstream features(e.Features);
    bool chart = false;
    for (std::string f; std::getline(features, f, ',');) chart = chart || f == "chart";
    const std::filesystem::path path = CorpusDir() / e.Path;
    std::error_code error;
    if (chart && std::filesystem::file_size(path, error) <= AMaxBytes && !error) books.push_back(path);
  }
  return books;
}

// LibreOffice's packages of AFrom (packages or .xls workbooks) and of the
// committed .xls fixture of embedded charts, written by one LibreOffice
// pass into ADir/libreoffice and labelled "LibreOffice's " and the
// source's label. A source LibreOffice writes no package of is left out
// (the tests count the charts they compare); LibreOffice's absence is
// named in AAbsent. An office that gave up is noted: the caller's test
// skips.
inline std::vector<TChartPackage> LibreOfficeChartPackages(const std::vector<TChartPackage>& AFrom,
                                                           const std::filesystem::path& ADir, std::string& AAbsent) {
  if (!OracleAvailable(HaveLibreOffice(), "LibreOffice (soffice) is not installed: its packages are left out")) {
    AAbsent += "LibreOffice's packages (soffice); ";
    return {};
  }
  std::vector<TChartPackage> sources = AFrom;
  sources.push_back({"embedded_charts.xls", SourceDir() / "tests/fixtures/charts/embedded_charts.xls"});
  std::vector<std::string> files;
  for (const TChartPackage& p : sources) files.push_back(p.Path.string());
  const std::filesystem::path dir = ADir / "libreoffice";
  const TConversion conversion = ConvertWithLibreOffice(files, "xlsx", dir, 600);
  if (NoteOfficeGaveUp(conversion.GaveUp)) return {};
  EXPECT_TRUE(conversion.Ok) << "LibreOffice fails to write the packages: " << conversion.Said;
  std::vector<TChartPackage> out;
  for (const TChartPackage& p : sources) {
    const std::filesystem::path converted = dir / (p.Path.stem().string() + ".xlsx");
    if (std::filesystem::exists(converted)) out.push_back({"LibreOffice's " + p.Label, converted});
  }
  return out;
}

// All of them: the corpus's, the oracles' (with user shapes too), and
// LibreOffice's of these and of the corpus's .xls workbooks with charts of
// at most 40 KB (each costs LibreOffice seconds). An office that gave up
// is noted: the caller's test skips.
inline std::vector<TChartPackage> ChartPackages(const std::filesystem::path& ADir, std::string& AAbsent) {
  std::vector<TChartPackage> out, books;
  if (HaveCorpus()) {
    out = CorpusChartPackages();
    for (const std::filesystem::path& book : CorpusXlsWithCharts(40 * 1024))
      books.push_back({book.filename().string(), book});
  } else {
    AAbsent += "the corpus; ";
  }
  std::vector<TChartPackage> made = MadeChartPackages(ADir, AAbsent);
  const std::vector<TChartPackage> shapes = UserShapesChartPackages(ADir, AAbsent);
  made.insert(made.end(), shapes.begin(), shapes.end());
  books.insert(books.begin(), made.begin(), made.end());
  const std::vector<TChartPackage> written = LibreOfficeChartPackages(books, ADir, AAbsent);
  out.insert(out.end(), made.begin(), made.end());
  out.insert(out.end(), written.begin(), written.end());
  return out;
}

}  // namespace xls::test
