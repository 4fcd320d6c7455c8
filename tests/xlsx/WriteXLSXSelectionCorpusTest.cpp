// The sheet views' selections of the packages of ../shared/corpus, read and
// written again: the package written holds the same selections (pane,
// active cell, areas) as the original, each worksheet found through the
// workbook's relationships. A pane left out is the default one, topLeft; an area
// left out, A1.

#include <gtest/gtest.h>

#include <algorithm>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

TEST(WriteXLSXSelectionCorpus, SelectionsComeBackAsTheyWereRead) {
  XLS_REQUIRE_CORPUS();
  const std::filesystem::path dir = MakeTempDir("write_selection_corpus");
  std::vector<std::string> originals, written;
  for (const std::string& name : CorpusPackages()) {
    TXlsxWriteBook book;
    std::string bytes;
    try {
      bytes = book.ReadAndWrite(ReadFileBytes(CorpusDir() / name));
    } catch (const std::exception&) {
      continue;  // what cannot be read or written is the business of other tests
    }
    std::string stem = name;
    std::replace(stem.begin(), stem.end(), '/', '_');
    WriteFileBytes(dir / stem, bytes);
    originals.insert(originals.end(), {name, (CorpusDir() / name).string()});
    written.insert(written.end(), {name, (dir / stem).string()});
  }
  ASSERT_FALSE(originals.empty());
  const std::vector<std::string> before = SplitLines(RunOracle("sheet_selections.py", originals).Output);
  const std::vector<std::string> after = SplitLines(RunOracle("sheet_selections.py", written).Output);
  // The file that showed an extra A1 area is among them.
  EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                          [](const std::string& ALine) { return ALine.starts_with("closedxml/DrawingSizeInPx.xlsx\t"); }));
  // Files that cannot be opened give nothing to compare.
  std::vector<std::string> a, b;
  for (const std::string& line : before)
    if (!line.ends_with("\tERROR")) a.push_back(line);
  for (const std::string& line : after)
    if (std::find(before.begin(), before.end(), line.substr(0, line.find('\t')) + "\tERROR") == before.end())
      b.push_back(line);
  EXPECT_EQ(Differences(a, b, "original", "copy", a.size() + b.size()), "");
  EXPECT_EQ(b.size(), a.size());
}

}  // namespace
}  // namespace xls::test
