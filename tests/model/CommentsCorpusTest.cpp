/*
 * Compares the anchor shift of kept note shapes with a separate calculation over real workbook
 * packages. A Python script writes the drawings to a temporary folder and prints one tab-separated
 * line per anchored shape. The test loads each drawing once, puts a comment at the shape's cell,
 * moves it, calls UpdateVML and compares the anchor text. Both sides number the shapes in document
 * order, which is what lets the printed number serve as an index here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/model/Xc12DataComments.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {
namespace {

// Python (the oracle) extracts every legacy VML drawing of the corpus
// packages into the folder given, parses it with its own XML reader and
// prints, per note shape with an anchor: file, shape number, column, row and
// the anchor expected after a move of 2 columns and 3 rows.
const char* kOracle = R"(
import sys, os, re, glob, zipfile
import xml.etree.ElementTree as ET
out = sys.argv[1]
X = '{urn:schemas-microsoft-com:office:excel}'
n = 0
for pkg in sorted(glob.glob(os.path.join(sys.argv[2], '**', '*.xls[xm]'), recursive=True)):
    try:
        z = zipfile.ZipFile(pkg)
        names = z.namelist()
    except Exception:
        continue
    for name in names:
        if 'vmlDrawing' not in name:
            continue
        data = z.read(name)
        text = data.decode('utf-8', 'replace')
        try:
            root = ET.fromstring(data)
        except Exception:
            continue
        shapes = [c for c in root.iter(X + 'ClientData') if c.find(X + 'Anchor') is not None]
        # The model finds the client data by the usual prefix only.
        if not shapes or text.count('<x:Anchor>') != len(shapes):
            continue
        path = os.path.join(out, 'vml%d.xml' % n)
        n += 1
        with open(path, 'wb') as f:
            f.write(data)
        for i, c in enumerate(shapes):
            col = int((c.findtext(X + 'Column') or '0').strip() or 0)
            row = int((c.findtext(X + 'Row') or '0').strip() or 0)
            values = re.split(r'\s*,\s*|\s+', c.findtext(X + 'Anchor').strip())
            if len(values) != 8:
                continue
            def num(v):
                try:
                    return int(v)
                except ValueError:
                    return 0
            v = [num(x) for x in values]
            v[0] += 2; v[4] += 2; v[2] += 3; v[6] += 3
            print('%s\t%d\t%d\t%d\t%s' % (path, i, col, row, ','.join(map(str, v))))
)";

// Walks the tree depth first and in document order, matching the order of root.iter in the script.
// It collects the parent of the client data, because that parent is the shape a comment keeps.
void CollectAnchoredShapes(TXpgDOMNode* ANode, std::vector<TXpgDOMNode*>& AShapes) {
  for (int32_t i = 0; i < ANode->Count(); ++i) {
    TXpgDOMNode* child = ANode->Items(i);
    if (child->QName() == u"x:ClientData" && child->Find(u"x:Anchor") != nullptr) AShapes.push_back(ANode);
    CollectAnchoredShapes(child, AShapes);
  }
}

TEST(CommentsCorpus, KeptNoteAnchorsFollowTheirComments) {
  XLS_REQUIRE_CORPUS();
  const std::filesystem::path dir = test::MakeTempDir("vml_anchors");
  // The order of the arguments matters: the script writes into the first folder and searches the
  // second for packages.
  const auto r = test::RunPython(kOracle, {dir.string(), test::CorpusDir().string()});
  ASSERT_EQ(r.ExitCode, 0);
  const auto lines = test::SplitLines(r.Output);
  ASSERT_GT(lines.size(), 20u) << "the corpus has dozens of note anchors";

  // The node pointers belong to the trees held in doms, so those trees stay loaded until the last
  // line has been handled.
  std::map<std::string, std::vector<TXpgDOMNode*>> shapesOf;
  std::vector<std::unique_ptr<TXpgSimpleDOM>> doms;
  TXc12DataStyleSheet styles;
  TXc12Comments notes(&styles);
  for (const std::string& line : lines) {
    std::vector<std::string> f;
    size_t start = 0;
    // Each turn stores the text before a tab; the part after the last tab is added behind the
    // loop. Empty fields are kept, so four tabs give five fields.
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    ASSERT_EQ(f.size(), 5u) << line;
    // Many lines may name the same drawing, which is parsed at the first of them only.
    if (!shapesOf.count(f[0])) {
      doms.push_back(std::make_unique<TXpgSimpleDOM>());
      doms.back()->LoadFromFile(f[0]);
      CollectAnchoredShapes(doms.back()->Root(), shapesOf[f[0]]);
    }
    const auto& shapes = shapesOf[f[0]];
    const size_t index = std::stoul(f[1]);
    ASSERT_LT(index, shapes.size()) << line;

    TXc12Comment* note = notes.Add();
    // The first column and row count as the original position. The second pair of calls makes the
    // distance of 2 and 3 that UpdateVML applies to the anchor.
    note->SetCol(std::stoi(f[2]));
    note->SetRow(std::stoi(f[3]));
    // The comment takes ownership of its shape, so it gets a clone and the parsed tree stays
    // whole.
    note->SetVML(shapes[index]->Clone());
    note->SetCol(note->Col() + 2);
    note->SetRow(note->Row() + 3);
    note->UpdateVML();
    const TXpgDOMNode* data = note->VML()->Find(u"x:ClientData");
    EXPECT_EQ(U8(data->GetContent(u"x:Anchor")), f[4]) << line;
    // A shape may lack the column element; the script then counts 0, and there is no text to
    // compare.
    if (data->Find(u"x:Column") != nullptr) {
      EXPECT_EQ(U8(data->GetContent(u"x:Column")), std::to_string(std::stoi(f[2]) + 2)) << line;
    }
  }
}

}  // namespace
}  // namespace xls
