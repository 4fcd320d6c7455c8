#pragma once
// Helpers of the tests of packages with unusual parts: the fixtures and
// facts of tests/oracles/unusual_parts.py (openpyxl workbooks with a
// legacy VML drawing that is no well-formed XML, or with dialog and macro
// sheets), the package checker's findings and the notes openpyxl reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace xls::test {

// Writes the fixture AKind ("vml" with a variant, or "kinds") as AFile;
// fails the test when python fails.
inline void MakeUnusualPackage(const std::filesystem::path& AFile, const std::string& AKind,
                               const std::string& AVariant = "") {
  std::vector<std::string> args = {AKind, AFile.string()};
  if (!AVariant.empty()) args.push_back(AVariant);
  const TCommandResult r = RunOracle("unusual_parts.py", args);
  ASSERT_EQ(r.ExitCode, 0) << "unusual_parts.py " << AKind << " " << AVariant << " failed:\n" << r.Output;
}

// The sheets, the parts of the sheets that are no worksheets and the VML
// drawings of a package, as unusual_parts.py prints them.
inline std::vector<std::string> UnusualPartFacts(const std::filesystem::path& AFile) {
  const TCommandResult r = RunOracle("unusual_parts.py", {"facts", AFile.string()});
  std::vector<std::string> lines = SplitLines(r.Output);
  if (r.ExitCode != 0) lines.insert(lines.begin(), "FACTS FAILED " + std::to_string(r.ExitCode));
  return lines;
}

// What the package checker finds, without the file name in front.
inline std::vector<std::string> CheckerFindings(const std::filesystem::path& AFile) {
  const TCommandResult r = RunOracle("xlsx_package_check.py", {AFile.string()});
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(r.Output)) lines.push_back(line.substr(AFile.string().size() + 2));
  if (r.ExitCode != 0) lines.push_back("checker exit code " + std::to_string(r.ExitCode));
  return lines;
}

// The notes openpyxl reads: "sheet!cell author: text", one a line.
inline std::vector<std::string> OpenpyxlNotes(const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "for ws in wb.worksheets:\n"
      "    for row in ws.iter_rows():\n"
      "        for c in row:\n"
      "            if c.comment: print('%s!%s %s: %s' % (ws.title, c.coordinate, c.comment.author, c.comment.text))\n",
      {AFile.string()});
  std::vector<std::string> lines = SplitLines(r.Output);
  if (r.ExitCode != 0) lines.insert(lines.begin(), "OPENPYXL FAILED " + std::to_string(r.ExitCode));
  return lines;
}

}  // namespace xls::test
