#pragma once
// The packages with pivot tables that the pivot tests read: the corpus's
// (its catalogue's packages with the feature "pivot-table"), and those
// the pivot oracles make at test time: openpyxl's pivot classes put
// together by hand, and LibreOffice's DataPilot tables saved as a package
// (with the .ods of the same workbook beside it).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace xls::test {

struct TPivotPackage {
  std::string Label;  // the corpus path, or the oracle that made it
  std::filesystem::path Path;
};

// The corpus packages with pivot tables, labelled by their path below the
// corpus folder; none without the corpus (the caller asks HaveCorpus first).
inline std::vector<TPivotPackage> CorpusPivotPackages() {
  std::vector<TPivotPackage> out;
  for (const TCatalogueEntry& e : Catalogue({"xlsx", "xlsm"})) {
    if (!e.Password.empty()) continue;
    std::istringstream features(e.Features);
    for (std::string f; std::getline(features, f, ',');) {
      if (f == "pivot-table") {
        out.push_back({e.Path, CorpusDir() / e.Path});
        break;
      }
    }
  }
  return out;
}

// The packages the pivot oracles make into ADir, in this order:
// make_pivot_openpyxl.py's pivot_openpyxl.xlsx (a table with the data
// pseudo-field among its columns, a cache of a defined name without
// records, a sheet of twelve tables whose relationships are listed last to
// first) and make_pivot_libreoffice.py's lo_pivots.xlsx (three DataPilot
// tables of a 300-row source on two caches: page, row and column fields,
// six functions, a date grouping by months; the number grouping in bands
// only in the .ods), whose lo_pivots.ods lies beside it. An oracle whose module or program is absent is named in
// AAbsent instead (which fails the running test in CI, see
// OracleAvailable); one that fails fails the running test.
inline std::vector<TPivotPackage> MadePivotPackages(const std::filesystem::path& ADir, std::string& AAbsent) {
  std::vector<TPivotPackage> out;
  std::filesystem::create_directories(ADir);
  if (OracleAvailable(HavePythonModule("openpyxl"), "python3-openpyxl (make_pivot_openpyxl.py) is not installed")) {
    const std::filesystem::path path = ADir / "pivot_openpyxl.xlsx";
    const TCommandResult r = RunOracle("make_pivot_openpyxl.py", {path.string()});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    if (r.ExitCode == 0) out.push_back({"make_pivot_openpyxl.py", path});
  } else {
    AAbsent += "make_pivot_openpyxl.py (openpyxl); ";
  }
  if (OracleAvailable(HaveLibreOffice() && HavePythonModule("uno"),
                      "LibreOffice or python3-uno (make_pivot_libreoffice.py) is not installed")) {
    const TCommandResult r = RunOracle("make_pivot_libreoffice.py",
                                       {ADir.string(), LibreOfficeProfile(ADir).string()}, 600);
    // An office that gave up makes no package: a caller that needs it skips.
    if (!NoteOfficeGaveUp(OfficeGaveUp(r))) {
      EXPECT_EQ(r.ExitCode, 0) << r.Output;
    }
    if (r.ExitCode == 0) out.push_back({"make_pivot_libreoffice.py", ADir / "lo_pivots.xlsx"});
  } else {
    AAbsent += "make_pivot_libreoffice.py (soffice, python3-uno); ";
  }
  return out;
}

}  // namespace xls::test
