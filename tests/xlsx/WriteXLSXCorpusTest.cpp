// Read -> write -> openpyxl on the packages of ../shared/corpus: what
// openpyxl reads from the package written (values, formulas and their
// cached values, number formats, fonts, fills, column widths, row heights,
// merged cells, hyperlinks, comments, defined names) equals what it reads
// from the original, and every package written passes the consistency
// check. Differences still caused by faults outside the writer are pinned
// by name below.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

std::vector<std::string> Facts(const std::filesystem::path& APath) {
  const TCommandResult r = RunOracle("xlsx_roundtrip_facts.py", {APath.string()});
  return SplitLines(r.Output);
}

// Differences that faults outside the writer still cause, each named with
// its fault: facts (or package faults) of that file matching the pattern
// are left out of the comparison on both sides, the rest of the file is
// compared as strictly as every other file. A pin that no longer matches
// anything is reported, so that it can go.
struct TPinnedDifference {
  const char* File;
  const char* Pattern;
  const char* Fault;
};

const TPinnedDifference kPinnedDifferences[] = {
    {"poi/VLookupFullColumn.xlsx", R"(^cell\tSheet1\tB\d+\tf\t'=VLOOKUP\(A\d+,\$D(1)?:\$E(1048576)?,2,0\)')",
     "a whole-column reference of a shared formula comes back as rows 1 to 1048576"},
    {"poi/FormulaEvalTestData_Copy.xlsx", R"(^cell\tEverythingTests\t(E252|F1192)\tf\t)",
     "a whole-row area (1:2) is written as A1:XFD2 by the formula decoder"},
};

// The lines of AFacts that no pin of AFile matches; AUsed collects the pins
// that matched.
std::vector<std::string> Unpinned(const std::string& AFile, const std::vector<std::string>& AFacts,
                                  std::set<const TPinnedDifference*>& AUsed) {
  std::vector<std::string> out;
  for (const std::string& line : AFacts) {
    bool pinned = false;
    for (const TPinnedDifference& pin : kPinnedDifferences)
      if (AFile == pin.File && std::regex_search(line, std::regex(pin.Pattern))) {
        pinned = true;
        AUsed.insert(&pin);
      }
    if (!pinned) out.push_back(line);
  }
  return out;
}

TEST(WriteXLSXCorpus, ReadWriteKeepsWhatOpenpyxlSees) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("write_corpus");
  int32_t written = 0, same = 0, skipped = 0;
  std::string report;
  std::set<const TPinnedDifference*> used;
  const char* only = std::getenv("XLS_WRITE_CORPUS_ONLY");
  for (const std::string& name : CorpusPackages()) {
    if (only && name.find(only) == std::string::npos) continue;
    const std::filesystem::path original = CorpusDir() / name;
    const std::vector<std::string> before = Facts(original);
    // What openpyxl cannot read gives nothing to compare with; what is
    // written of it still has to pass the package check.
    const bool compare = !before.empty() && !before[0].starts_with("ERROR");
    TXlsxWriteBook book;
    std::string bytes;
    try {
      book.Read(ReadFileBytes(original));
    } catch (const std::exception& e) {
      ++skipped;  // the reader's business, not the writer's
      if (only) std::cout << name << ": read error: " << e.what() << "\n";
      continue;
    }
    try {
      bytes = book.SaveBytes();
    } catch (const std::exception& e) {
      report += name + ": write error: " + e.what() + "\n";
      continue;
    }
    ++written;
    std::string stem = name;
    std::replace(stem.begin(), stem.end(), '/', '_');
    const std::filesystem::path file = dir / stem;
    WriteFileBytes(file, bytes);
    std::vector<std::string> faults = PackageFaults(file);
    for (std::string& fault : faults)
      if (fault.starts_with(file.string() + ": ")) fault = fault.substr(file.string().size() + 2);
    for (const std::string& fault : Unpinned(name, faults, used)) report += name + ": package: " + fault + "\n";
    if (!compare) {
      ++skipped;
      continue;
    }
    const std::vector<std::string> after = Unpinned(name, Facts(file), used);
    if (after == Unpinned(name, before, used))
      ++same;
    else
      report += name + ": openpyxl sees a difference:\n" + Differences(Unpinned(name, before, used), after, "original", "copy", 6);
  }
  std::cout << written << " packages written, " << same << " read alike, " << skipped
            << " not compared (unreadable to openpyxl or to the reader)\n";
  for (const TPinnedDifference& pin : kPinnedDifferences)
    if (!only && !used.count(&pin))
      std::cout << "pinned difference no longer seen: " << pin.File << ": " << pin.Fault << "\n";
  EXPECT_GT(written, 0);
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace xls::test
