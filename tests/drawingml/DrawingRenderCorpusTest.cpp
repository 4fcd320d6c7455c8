// Packages with drawings made by python3-xlsxwriter and LibreOffice
// (pictures of four kinds, text boxes with formatted runs, rotated,
// flipped and grouped shapes, connectors, fills, dashes and arrow ends, all
// under two-cell anchors), by openpyxl (charts under one-cell, absolute and
// two-cell anchors), and derived from the first two with pictures, text
// boxes and shapes under one-cell and absolute anchors too
// (tests/oracles/make_dml_anchors.py; the test checks that those anchors
// are there), read by the engine and written again (wbtool copy): the
// written package holds the same objects (wbtool objects) under anchors of
// the same kinds at the same places (their XML), and LibreOffice prints the
// package read and the package written to PDF, pdftoppm renders every page
// at 40 dpi, and the pages agree: at most kTolerance of a page's pixels
// differ by more than a faint shade from every pixel within one pixel of
// their place in the other page (an edge that a rounding moves by a pixel
// is no difference; an object missing, moved or filled otherwise is).
// LibreOffice places the lower objects of its own shapes package a third
// of a millimetre higher in the package written (the rows are the same;
// the written package has a theme part, the one read none), which leaves
// about 0.2 % of such pixels; so it does with the objects anchored to
// cells in the package derived from it.

#include <gtest/gtest.h>

#include <set>

#include "DrawingFixturePackages.h"

namespace xls::render_corpus_test {

using namespace xls::test;
namespace fs = std::filesystem;

constexpr double kTolerance = 0.005;

// Fractions of differing pixels, one line per page: "PAGE FRACTION", or
// "pages A B" when the page counts differ.
const char* const kCompare = R"(
import glob, os, sys
def ppm(path):
    data = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace(): at += 1
        end = at
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[at:end]); at = end
    return int(fields[1]), int(fields[2]), data[at + 1:]
read, written = sorted(glob.glob(sys.argv[1] + '-*.ppm')), sorted(glob.glob(sys.argv[2] + '-*.ppm'))
if len(read) != len(written):
    print('pages', len(read), len(written)); sys.exit()
for n, (a, b) in enumerate(zip(read, written)):
    wa, ha, pa = ppm(a); wb, hb, pb = ppm(b)
    if (wa, ha) != (wb, hb):
        print(n + 1, 1.0); continue
    def near(p, q, i):
        return max(abs(p[i] - q[i]), abs(p[i + 1] - q[i + 1]), abs(p[i + 2] - q[i + 2])) <= 48
    def matched(p, q, x, y):
        # a pixel of p that q shows within one pixel of its place
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if 0 <= x + dx < wa and 0 <= y + dy < ha:
                    j = 3 * ((y + dy) * wa + x + dx)
                    if max(abs(p[3 * (y * wa + x) + k] - q[j + k]) for k in range(3)) <= 48:
                        return True
        return False
    diff = 0
    for i in range(0, len(pa), 3):
        if near(pa, pb, i):
            continue
        x, y = (i // 3) % wa, (i // 3) // wa
        if not (matched(pa, pb, x, y) and matched(pb, pa, x, y)):
            diff += 1
    print(n + 1, diff / float(wa * ha))
)";

TEST(DrawingRenderCorpus, PackagesReadAndWrittenPrintAsLibreOfficePrintsThem) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_TOOL(RunCommand("command -v pdftoppm >/dev/null 2>&1").ExitCode == 0,
                   "pdftoppm (poppler-utils) is not installed");
  TDmlPackages packages = DmlPackages();
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  const fs::path dir = MakeTempDir("dml_render");
  std::vector<TDmlPackage> made;
  // The anchors of a package's drawings, from its XML: kind, object and place.
  const auto anchors = [](const fs::path& APackage) {
    const TCommandResult listed = RunOracle("make_dml_anchors.py", {"--list", APackage.string()});
    EXPECT_EQ(listed.ExitCode, 0) << listed.Output;
    return listed.Output;
  };
  for (const TDmlPackage& p : packages.Packages)
    if (p.Label == "xlsxwriter" || p.Label == "openpyxl" || p.Label.starts_with("libreoffice/") ||
        p.Label.starts_with("anchors/"))
      made.push_back(p);
  for (TDmlPackage& p : XlsxwriterDrawings(dir)) made.push_back(p);
  std::set<std::string> anchored;  // "ANCHOR OBJECT" of the packages made
  for (const TDmlPackage& p : made)
    if (p.Label.starts_with("anchors/") || p.Label == "openpyxl")
      for (const std::string& line : SplitLines(anchors(p.Path))) {
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() > 2) anchored.insert(fields[1] + " " + fields[2]);
      }
  // What the header above claims: pictures, text boxes, shapes and charts
  // under one-cell and under absolute anchors.
  for (const char* anchor : {"oneCellAnchor", "absoluteAnchor"})
    for (const char* object : {"picture", "textbox", "shape", "frame"})
      EXPECT_TRUE(anchored.contains(std::string(anchor) + " " + object)) << "no " << object << " under an " << anchor;
  ASSERT_FALSE(made.empty()) << "no package of python3-xlsxwriter or LibreOffice at hand";
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(made[i].Label);
    const std::string n = std::to_string(i);
    const fs::path read = dir / ("read" + n + ".xlsx"), written = dir / ("written" + n + ".xlsx");
    fs::copy_file(made[i].Path, read);
    const TCommandResult copy =
        RunCommand(ShellQuote(XLS_WBTOOL) + " copy " + ShellQuote(read.string()) + " " + ShellQuote(written.string()));
    ASSERT_EQ(copy.ExitCode, 0) << copy.Output;
    // Every object is there, of its kind, at its cell, with its text and
    // picture: a small object lost would change too few pixels to show.
    const auto objects = [](const fs::path& APackage) {
      return RunCommand(ShellQuote(XLS_WBTOOL) + " objects " + ShellQuote(APackage.string()) + " 2>&1").Output;
    };
    EXPECT_EQ(objects(written), objects(read));
    // and under an anchor of its kind, at its place.
    EXPECT_EQ(anchors(written), anchors(read));
    XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({read.string(), written.string()}, "pdf", dir / ("pdf" + n), 300));
    for (const char* which : {"read", "written"}) {
      const fs::path pdf = dir / ("pdf" + n) / (std::string(which) + n + ".pdf");
      ASSERT_TRUE(fs::exists(pdf)) << pdf;
      ASSERT_EQ(RunCommand("pdftoppm -r 40 " + ShellQuote(pdf.string()) + " " +
                           ShellQuote((dir / (std::string(which) + n)).string()))
                    .ExitCode,
                0);
    }
    const TCommandResult compared =
        RunPython(kCompare, {(dir / ("read" + n)).string(), (dir / ("written" + n)).string()});
    ASSERT_EQ(compared.ExitCode, 0) << compared.Output;
    const std::vector<std::string> pages = SplitLines(compared.Output);
    ASSERT_FALSE(pages.empty());
    for (const std::string& page : pages) {
      ASSERT_FALSE(page.starts_with("pages")) << page;
      const size_t blank = page.find(' ');
      ASSERT_NE(blank, std::string::npos) << page;
      EXPECT_LE(std::stod(page.substr(blank + 1)), kTolerance) << "page " << page.substr(0, blank);
    }
  }
}

}  // namespace xls::render_corpus_test
