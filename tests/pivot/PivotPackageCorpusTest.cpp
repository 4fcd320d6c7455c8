// The pivot tables of real packages read into the workbook and written from
// it: every package of the corpus with pivot tables, and those packages as
// LibreOffice writes them, read and written through the workbook. Each
// pivot part of the rewrite, paired with the part it came from
// (tests/oracles/pivot_package_parts.py), has the same infoset after the
// normalisation of tests/oracles/dml_compare.py (the ids the package gives
// anew aside), or its difference is in pivot-part-known-differences.tsv;
// the records keep every value in its place; openpyxl reads the same
// tables (names, locations, fields) from both; and the rewrite read and
// written again gives the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PivotCorpusPackages.h"
#include "support/KnownDifferences.h"
#include "tests/xlsx/WriteXLSXTestSupport.h"

namespace xls::pivot_package_test {

using namespace xls::test;
namespace fs = std::filesystem;

TEST(PivotPackageRoundTrip, EveryPivotTableComesBackThroughTheWorkbook) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TDmlPackages found = PivotPackages();
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (testing::Test::HasFailure()) return;
  const fs::path work = MakeTempDir("pivot_packages");
  const fs::path fragments = work / "fragments", written = work / "written";
  int32_t tables = 0, packages = 0;
  std::string problems;
  for (const TDmlPackage& p : found.Packages) {
    const std::string input = ReadFileBytes(p.Path);
    if (input.find("xl/pivotTables/") == std::string::npos) continue;
    SCOPED_TRACE(p.Label);
    ++packages;
    TXlsxWriteBook book;
    std::string first;
    try {
      book.Read(input);
      first = book.SaveBytes();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "read or write fails: " << e.what();
      continue;
    }
    const fs::path copy = work / (std::to_string(packages) + ".xlsx");
    WriteFileBytes(copy, first);
    const TCommandResult r = RunOracle(
        "pivot_package_parts.py", {p.Path.string(), copy.string(), fragments.string(), written.string(), p.Label});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    for (const std::string& line : SplitLines(r.Output)) {
      int32_t t = 0, c = 0, n = 0;
      if (std::sscanf(line.c_str(), "pairs: %d tables, %d caches, %d records", &t, &c, &n) == 3)
        tables += t;
      else
        problems += "  " + p.Label + ": " + line + "\n";
    }
    // Written once, the package is what the writer writes (the core
    // properties hold the time of the write).
    TXlsxWriteBook again;
    const fs::path second = work / (std::to_string(packages) + "-again.xlsx");
    WriteFileBytes(second, again.ReadAndWrite(first));
    const TCommandResult same = RunPython(
        "import sys, zipfile\n"
        "a, b = (zipfile.ZipFile(f) for f in sys.argv[1:])\n"
        "if a.namelist() != b.namelist(): print('members', a.namelist(), b.namelist())\n"
        "for n in a.namelist():\n"
        "  if n != 'docProps/core.xml' and n in b.namelist() and a.read(n) != b.read(n): print(n)\n",
        {copy.string(), second.string()});
    for (const std::string& line : SplitLines(same.Output))
      problems += "  " + p.Label + ": the second write differs: " + line + "\n";
  }
  EXPECT_EQ(problems, "");

  const TCommandResult compared = RunOracle("dml_compare.py", {fragments.string(), written.string()});
  EXPECT_EQ(compared.ExitCode, 0) << compared.Output;
  TKnownDifferences known(SourceDir() / "tests/pivot/pivot-part-known-differences.tsv", 2);
  std::string unlisted;
  for (const std::string& line : SplitLines(compared.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 7 || !known.Has(f[1] + "\t" + f[5])) unlisted += "  " + line + "\n";
  }
  EXPECT_EQ(unlisted, "") << "differences of the pivot parts written through the workbook";
  if (found.Absent.empty()) {
    EXPECT_GE(packages, 6) << "fewer packages with pivot tables than there were";
    EXPECT_GE(tables, 30);
  }
}

}  // namespace xls::pivot_package_test
