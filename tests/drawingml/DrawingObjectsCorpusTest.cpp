// wbtool objects, which lists the drawn objects of a package as the engine
// reads them into its drawing model, against a small reader of the
// package's XML alone (tests/oracles/package_objects.py): for every package
// at hand with a sheet drawing (the corpus's, those python3-xlsxwriter,
// openpyxl and LibreOffice make for the drawing tests and those derived
// from theirs with one-cell and absolute anchors, and xlsxwriter's
// pictures, chart and text box), the same lines in the same order, or the
// package is in objects-known-differences.tsv with the reason.

#include <gtest/gtest.h>

#include "DrawingFixturePackages.h"
#include "support/KnownDifferences.h"

namespace xls::objects_corpus_test {

using namespace xls::test;

bool HasSheetDrawing(const std::filesystem::path& APackage) {
  const TCommandResult r =
      RunPython("import sys, zipfile\n"
                "try:\n"
                "    names = zipfile.ZipFile(sys.argv[1]).namelist()\n"
                "except Exception:\n"
                "    names = []\n"
                "print(any(n.startswith('xl/drawings/drawing') for n in names))\n",
                {APackage.string()});
  return r.Output.find("True") != std::string::npos;
}

TEST(DrawingObjectsCorpus, WbtoolListsWhatThePackagesXMLHolds) {
  TDmlPackages packages = DmlPackages();
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  for (TDmlPackage& made : XlsxwriterDrawings(MakeTempDir("dml_objects"))) packages.Packages.push_back(made);
  TKnownDifferences known("tests/drawingml/objects-known-differences.tsv", 1);
  int32_t compared = 0, objects = 0;
  for (const TDmlPackage& package : packages.Packages) {
    if (!HasSheetDrawing(package.Path)) continue;
    SCOPED_TRACE(package.Label);
    const TCommandResult oracle = RunOracle("package_objects.py", {package.Path.string()});
    const TCommandResult ours =
        RunCommand(ShellQuote(XLS_WBTOOL) + " objects " + ShellQuote(package.Path.string()) + " 2>/dev/null");
    if (oracle.ExitCode != 0 && ours.ExitCode != 0) continue;  // a package neither reads
    ++compared;
    objects += static_cast<int32_t>(SplitLines(oracle.Output).size());
    if (ours.Output == oracle.Output && ours.ExitCode == oracle.ExitCode) continue;
    if (known.Has(package.Label)) continue;
    ADD_FAILURE() << "wbtool objects (exit " << ours.ExitCode << "):\n"
                  << ours.Output << "the package's XML (exit " << oracle.ExitCode << "):\n"
                  << oracle.Output;
  }
  known.ExpectAllMet();
  // The committed fixture always takes part; xlsxwriter's packages alone
  // hold a dozen objects, the corpus about a hundred.
  EXPECT_GT(compared, 0);
  if (HavePythonModule("xlsxwriter")) {
    EXPECT_GT(objects, 10);
  }
}

}  // namespace xls::objects_corpus_test
