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

// One line per selection of every sheet view, "<label>\t<sheet>\t<pane>
// \t<active cell>\t<sqref>", for each pair of label and file given.
const char* kSelectionsScript = R"PY(
import posixpath, sys, zipfile
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id'
P = '{http://schemas.openxmlformats.org/package/2006/relationships}'
args = sys.argv[1:]
for label, path in zip(args[0::2], args[1::2]):
    try:
        z = zipfile.ZipFile(path)
        names = {n.lower(): n for n in z.namelist()}
        rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read(names['xl/_rels/workbook.xml.rels'])).iter(P + 'Relationship')}
        sheets = [(s.get('name'), rels[s.get(R)]) for s in ET.fromstring(z.read(names['xl/workbook.xml'])).iter(M + 'sheet')]
    except Exception:
        print('%s\tERROR' % label)
        continue
    for title, target in sheets:
        part = target.lstrip('/') if target.startswith('/') else posixpath.normpath(posixpath.join('xl', target))
        if part.lower() not in names or 'worksheets/' not in part:
            continue
        # The views come before the cells: stop at the cells.
        for event, el in ET.iterparse(z.open(names[part.lower()]), events=('start',)):
            if el.tag == M + 'sheetData':
                break
            if el.tag == M + 'selection':
                # topLeft is the pane of a selection that names none, A1 its
                # area
                print('%s\t%s\t%s\t%s\t%s' % (label, title, el.get('pane') or 'topLeft', el.get('activeCell'),
                                              el.get('sqref') or 'A1'))
)PY";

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
  const std::vector<std::string> before = SplitLines(RunPython(kSelectionsScript, originals).Output);
  const std::vector<std::string> after = SplitLines(RunPython(kSelectionsScript, written).Output);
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
