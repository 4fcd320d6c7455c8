// The sheet views' selections of the packages of ../shared/corpus, read and
// written again: openpyxl reads the same selections (pane, active cell,
// areas) from the package written as from the original. A pane left out
// is the default one, topLeft.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "WriteXLSXTestSupport.h"
#include "workbook/xlsx/XLSReadXLSX.h"

namespace xls::test {
namespace {

// One line per selection of every sheet view, "<label>\t<sheet>\t<pane>
// \t<active cell>\t<sqref>", for each pair of label and file given.
const char* kSelectionsScript = R"PY(
import sys, openpyxl
args = sys.argv[1:]
for label, path in zip(args[0::2], args[1::2]):
    try:
        wb = openpyxl.load_workbook(path)
    except Exception as e:
        print('%s\tERROR' % label)
        continue
    for ws in wb.worksheets:
        for view in ws.views.sheetView:
            for s in view.selection:
                # topLeft is the pane of a selection that names none
                print('%s\t%s\t%s\t%s\t%s' % (label, ws.title, s.pane or 'topLeft', s.activeCell, s.sqref))
)PY";

std::vector<std::string> CorpusPackages() {
  std::vector<std::string> files;
  std::ifstream in(CorpusDir() / "CATALOGUE.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (f.size() >= 6 && (f[4] == "xlsx" || f[4] == "xlsm")) files.push_back(f[2]);
  }
  return files;
}

TEST(WriteXLSXSelectionCorpus, SelectionsComeBackAsTheyWereRead) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("write_selection_corpus");
  std::vector<std::string> originals, written;
  for (const std::string& name : CorpusPackages()) {
    TXlsxWriteBook book;
    std::string bytes;
    try {
      TMemoryStream stream(ReadFileBytes(CorpusDir() / name));
      book.Manager.Clear();
      book.Manager.BeforeRead();
      TXLSReadXLSX reader(&book.Manager, book.Formulas.get());
      reader.LoadFromStream(stream, true);
      book.Manager.AfterRead();
      bytes = book.SaveBytes();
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
  const std::vector<std::string> before = SplitLines(RunPython(kSelectionsScript, originals).Output);
  const std::vector<std::string> after = SplitLines(RunPython(kSelectionsScript, written).Output);
  // The file that showed an extra A1 area is among them.
  EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                          [](const std::string& ALine) { return ALine.starts_with("closedxml/DrawingSizeInPx.xlsx\t"); }));
  // Files openpyxl cannot read give nothing to compare.
  std::vector<std::string> a, b;
  for (const std::string& line : before)
    if (!line.ends_with("\tERROR")) a.push_back(line);
  for (const std::string& line : after)
    if (std::find(before.begin(), before.end(), line.substr(0, line.find('\t')) + "\tERROR") == before.end())
      b.push_back(line);
  std::string report;
  for (const std::string& line : a)
    if (std::find(b.begin(), b.end(), line) == b.end()) report += "  - " + line + "\n";
  for (const std::string& line : b)
    if (std::find(a.begin(), a.end(), line) == a.end()) report += "  + " + line + "\n";
  EXPECT_EQ(report, "");
  EXPECT_EQ(b.size(), a.size());
}

}  // namespace
}  // namespace xls::test
