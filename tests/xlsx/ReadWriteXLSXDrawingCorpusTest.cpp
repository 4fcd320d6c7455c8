// Every package of ../shared/corpus with sheet drawings, read (drawings
// into the drawing model) and written by the engine: each relationship id
// an anchor names leads to the same picture, chart (with its own parts),
// diagram or hyperlink as in the original, whatever the parts are now
// called (tests/oracles/xlsx_drawing_parts.py); openpyxl reloads the same
// pictures at the same anchors; the copy passes the package checks
// (tests/oracles/xlsx_package_check.py); a second read and write gives the
// same drawing, chart and picture parts; no drawing is kept as read. An
// oracle that fails fails the package. A difference of a package listed in
// tests/xlsx/drawing-known-differences.tsv is reported, not failed.

#include <gtest/gtest.h>

#include <iostream>

#include "WriteXLSXTestSupport.h"
#include "support/KnownDifferences.h"

namespace xls::test {
namespace {

// What the oracle prints, or with AFailed set what it said when it failed.
std::string DrawingOracle(const std::string& AScript, const std::filesystem::path& AFile, bool& AFailed) {
  const TCommandResult r = RunOracle(AScript, {AFile.string()});
  AFailed = r.ExitCode != 0;
  return r.Output;
}

// The drawing, chart and picture parts, by name.
std::string DrawingPartDigests(const std::string& APackage) {
  std::string out;
  for (const auto& [name, bytes] : ZipParts(APackage))
    if (name.starts_with("xl/drawings/") || name.starts_with("xl/charts/") || name.starts_with("xl/media/") ||
        name.starts_with("xl/diagrams/"))
      out += name + " " + std::to_string(std::hash<std::string>{}(bytes)) + "\n";
  return out;
}

TEST(ReadWriteXLSXDrawingCorpus, ObjectsLeadToTheSamePartsAndASecondWriteChangesNothing) {
  XLS_REQUIRE_CORPUS();
  const bool openpyxl =
      OracleAvailable(HavePythonModule("openpyxl"), "python3-openpyxl is not installed: its pictures are not compared");
  TKnownDifferences listed("tests/xlsx/drawing-known-differences.tsv", 1);
  const std::filesystem::path dir = MakeTempDir("xlsx_drawing_corpus");
  int32_t compared = 0;
  std::string report, known;
  for (const std::string& name : CorpusPackages()) {
    const std::filesystem::path original = CorpusDir() / name;
    const std::string input = ReadFileBytes(original);
    std::vector<std::string> names;
    try {
      names = ZipNames(input);
    } catch (const std::exception&) {
      continue;
    }
    if (std::none_of(names.begin(), names.end(),
                     [](const std::string& AName) { return AName.starts_with("xl/drawings/drawing"); }))
      continue;
    // Every drawing and chart is read into the model, none kept as read.
    const TTwoWrites writes = ReadAndWriteTwice(input, "it is kept as read");
    std::string problems = writes.Problems;
    const std::string& first = writes.First;
    const std::string& second = writes.Second;
    if (!first.empty() && !second.empty()) {
      ++compared;
      const std::filesystem::path out = dir / "out.xlsx";
      WriteFileBytes(out, first);
      bool failedBefore = false, failedAfter = false;
      const std::string before = DrawingOracle("xlsx_drawing_parts.py", original, failedBefore);
      const std::string after = DrawingOracle("xlsx_drawing_parts.py", out, failedAfter);
      if (failedBefore || failedAfter)
        problems += "the drawing oracle fails on the " + std::string(failedBefore ? "original" : "copy") + ": " +
                    (failedBefore ? before : after) + "\n";
      else if (after != before)
        problems += "objects lead elsewhere:\n- " + before + "+ " + after;
      for (const std::string& fault : PackageFaults(out)) problems += "package fault: " + fault + "\n";
      if (openpyxl) {
        // openpyxl refuses some originals of the corpus; only what it reads
        // is compared, but the copy of a package it reads must read too.
        const std::string pictures = DrawingOracle("openpyxl_pictures.py", original, failedBefore);
        const std::string copied = DrawingOracle("openpyxl_pictures.py", out, failedAfter);
        if (!failedBefore && (failedAfter || copied != pictures)) problems += "openpyxl reads other pictures\n";
      }
      if (DrawingPartDigests(second) != DrawingPartDigests(first)) problems += "a second read and write changes the parts\n";
    }
    if (!problems.empty()) (listed.Has(name) ? known : report) += name + ": " + problems;
  }
  std::cout << "compared " << compared << " packages with drawings\nknown differences:\n" << known;
  EXPECT_GT(compared, 0);
  EXPECT_EQ(report, "");
  listed.ExpectAllMet();
}

}  // namespace
}  // namespace xls::test
