#pragma once
// The packages whose pivot parts the corpus tests read: every corpus
// package, and the corpus's packages with pivot tables as LibreOffice writes
// them back (made once, in a cache folder named after their bytes).

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/drawingml/DrawingElementRoundTrip.h"
#include "tests/xlsx/PivotPackagesTestSupport.h"

namespace xls::test {

// Every corpus package, and the pivot packages as LibreOffice writes them
// (made once, in a cache folder named after their bytes); an office that
// gave up making one is noted: the caller's test skips.
inline TDmlPackages PivotPackages() {
  TDmlPackages found;
  if (!HaveCorpus()) {
    found.Absent.push_back("the corpus (" + CorpusDir().string() + ")");
    return found;
  }
  for (const std::string& p : CorpusPackages()) found.Packages.push_back({p, CorpusDir() / p});
  if (!OracleAvailable(HaveLibreOffice(), "LibreOffice (soffice) is not installed")) {
    found.Absent.push_back("LibreOffice (soffice)");
    return found;
  }
  // The corpus's packages with pivot tables, which LibreOffice writes again.
  const std::vector<TPivotPackage> pivots = CorpusPivotPackages();
  std::string bytes;
  for (const TPivotPackage& p : pivots) bytes += ReadFileBytes(p.Path);
  char stamp[40];
  std::snprintf(stamp, sizeof(stamp), "pivot-lo-%016zx", std::hash<std::string>{}(bytes));
  for (const TPivotPackage& p : pivots) {
    const std::filesystem::path& source = p.Path;
    const std::filesystem::path package = std::filesystem::path(XLS_DML_FIXTURE_CACHE) / stamp / source.filename();
    AddMadePackage(found, "libreoffice/" + p.Label, package, true, "", LibreOfficeXlsxMaker(source));
  }
  return found;
}

}  // namespace xls::test
