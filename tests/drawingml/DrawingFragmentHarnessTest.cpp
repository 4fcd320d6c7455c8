// The pieces of the DrawingML fragment round trip (DrawingFragmentCorpusTest.cpp)
// on small fixtures: the comparison and its normalisation
// (tests/oracles/dml_compare.py), the cutting of fragments out of a package
// (tests/oracles/dml_fragments.py), and the program that reads a fragment
// into the model and writes it back (dml_fragment_roundtrip).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// The three namespaces the snippets are written in. The Python script of the extraction test
// spells the same URIs itself, and that test looks for kXdr and kA in a cut-out fragment, so a
// change here has to be made there too.
constexpr const char* kXdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kC = "http://schemas.openxmlformats.org/drawingml/2006/chart";

// Replaces the markers XDR, A and C of a text by the namespaces.
std::string Ns(std::string AText) {
  // Only the first pair names its type; the two bare brace pairs are converted to it. Each search
  // starts again at the beginning of the text, which ends because no URI contains a marker. Raw
  // strings can thus hold many markers: one text with {XDR} twice and {A} once takes three
  // replacements.
  for (const auto& [marker, uri] : {std::pair{"{XDR}", kXdr}, {"{A}", kA}, {"{C}", kC}})
    for (size_t at; (at = AText.find(marker)) != std::string::npos;) AText.replace(at, std::string(marker).size(), uri);
  return AText;
}

// One read and written pair for the comparison. Read and Written are put under the same file name
// in two folders, and Reports becomes the .reports file beside the written one. An empty Expected
// states that the comparison must print nothing for the pair.
struct TCompareCase {
  const char* Name;
  std::string Read;
  std::string Written;
  std::string Reports;
  // "what<TAB>where", or "what" alone where the place is a message
  std::set<std::string> Expected;
};

// All cases go through a single run of the script. The position of a case in the list is its file
// name, and the script's output lines are sorted back to their cases by that name.
TEST(DrawingFragmentCompare, NormalisesWhatTheDeclarationSaysAndFindsEachDifferenceOnce) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  // The first three cases expect no difference, for instance rot="0" and flipH="false" left out on
  // writing. The fourth marks the border: amt="100000" may be dropped as the default, while a
  // dropped amt="99999" is an attribute lost. In the last case the report holds two lines, and
  // only the one beginning with "error: " is expected as a difference; the "Row 0: " line gives
  // none.
  const std::vector<TCompareCase> cases = {
      {"prefixes, declarations, attribute order, defaults and blank text between elements do not count",
       Ns(R"(<p:pic xmlns:p="{XDR}"> <p:spPr xmlns:d="{A}"><d:xfrm rot="0" flipH="false"> <d:off x="1" y="2"/>
          </d:xfrm></p:spPr></p:pic>)"),
       Ns(R"(<xdr:pic xmlns:xdr="{XDR}" xmlns:a="{A}"><xdr:spPr><a:xfrm><a:off y="2" x="1"/></a:xfrm></xdr:spPr></xdr:pic>)"),
       "", {}},
      {"DrawingML as the default namespace reads as under a prefix",
       Ns(R"(<xdr:pic xmlns:xdr="{XDR}"><xdr:spPr><prstGeom xmlns="{A}" prst="rect"/></xdr:spPr></xdr:pic>)"),
       Ns(R"(<xdr:pic xmlns:xdr="{XDR}" xmlns:a="{A}"><xdr:spPr><a:prstGeom prst="rect"/></xdr:spPr></xdr:pic>)"),
       "", {}},
      {"boolean forms are one value; a default written out equals one left out, a percentage in either form",
       Ns(R"(<xdr:cNvPicPr xmlns:xdr="{XDR}" xmlns:a="{A}"><a:picLocks noChangeAspect="true" noGrp="0"/>)"
          R"(<a:alphaModFix amt="100000"/><a:srcRect l="0%" t="5000"/></xdr:cNvPicPr>)"),
       Ns(R"(<xdr:cNvPicPr xmlns:xdr="{XDR}" xmlns:a="{A}" preferRelativeResize="1"><a:picLocks noChangeAspect="1"/>)"
          R"(<a:alphaModFix/><a:srcRect t="5000" r="0"/></xdr:cNvPicPr>)"),
       "", {}},
      {"a value that only looks like a default is not one",
       Ns(R"(<c:spPr xmlns:c="{C}" xmlns:a="{A}"><a:alphaModFix amt="99999"/><a:headEnd w="med"/></c:spPr>)"),
       Ns(R"(<c:spPr xmlns:c="{C}" xmlns:a="{A}"><a:alphaModFix/><a:headEnd/></c:spPr>)"), "",
       {"a:alphaModFix/@amt: attribute lost\t/c:spPr[1]/a:alphaModFix[1]",
        "a:headEnd/@w: attribute lost\t/c:spPr[1]/a:headEnd[1]"}},
      {"a lost element is one difference, and the siblings after it are still compared",
       Ns(R"(<xdr:pic xmlns:xdr="{XDR}" xmlns:a="{A}"><xdr:spPr><a:xfrm/><a:prstGeom prst="rect"/><a:ln w="9525"/></xdr:spPr></xdr:pic>)"),
       Ns(R"(<xdr:pic xmlns:xdr="{XDR}" xmlns:a="{A}"><xdr:spPr><a:prstGeom prst="ellipse"/><a:ln w="9525"/></xdr:spPr></xdr:pic>)"),
       "",
       {"xdr:spPr/a:xfrm: element lost\t/xdr:pic[1]/xdr:spPr[1]/a:xfrm[1]",
        "a:prstGeom/@prst: value changed\t/xdr:pic[1]/xdr:spPr[1]/a:prstGeom[1]"}},
      {"added elements and attributes; the second of two same-named siblings is told apart",
       Ns(R"(<c:spPr xmlns:c="{C}" xmlns:a="{A}"><a:ln/><a:ln w="1"/></c:spPr>)"),
       Ns(R"(<c:spPr xmlns:c="{C}" xmlns:a="{A}" bwMode="auto"><a:ln/><a:ln w="2"><a:noFill/></a:ln></c:spPr>)"),
       "",
       {"c:spPr/@bwMode: attribute added\t/c:spPr[1]", "a:ln/@w: value changed\t/c:spPr[1]/a:ln[2]",
        "a:ln/a:noFill: element added\t/c:spPr[1]/a:ln[2]/a:noFill[1]"}},
      {"the text of an element without children counts, a single space too",
       Ns(R"(<c:txPr xmlns:c="{C}" xmlns:a="{A}"><a:p><a:r><a:t>One</a:t></a:r><a:r><a:t> </a:t></a:r></a:p></c:txPr>)"),
       Ns(R"(<c:txPr xmlns:c="{C}" xmlns:a="{A}"><a:p><a:r><a:t>Two</a:t></a:r><a:r><a:t/></a:r></a:p></c:txPr>)"),
       "",
       {"a:t: text changed\t/c:txPr[1]/a:p[1]/a:r[1]/a:t[1]", "a:t: text changed\t/c:txPr[1]/a:p[1]/a:r[2]/a:t[1]"}},
      {"a fragment written under another name", Ns(R"(<xdr:pic xmlns:xdr="{XDR}"/>)"),
       Ns(R"(<c:spPr xmlns:c="{C}"/>)"), "", {"xdr:pic: written as c:spPr\t/"}},
      {"written XML that does not parse, and an error of the round trip, are differences of their own",
       Ns(R"(<c:spPr xmlns:c="{C}"/>)"), "<c:spPr", "Row 0: Unknown Element a:x\nerror: Unexpected end of file\n",
       {"written XML not well-formed", "round trip error"}},
  };
  // The layout the script is given: fragments with index.tsv on one side, and on the other the
  // written files under equal names with their reports.
  const fs::path dir = MakeTempDir("dml_compare");
  fs::create_directories(dir / "fragments");
  fs::create_directories(dir / "written");
  std::string index;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Case 3, say, is 3.xml in both folders; the same name is the key when the results are looked
    // up below.
    const std::string file = std::to_string(i) + ".xml";
    WriteFileBytes(dir / "fragments" / file, cases[i].Read);
    WriteFileBytes(dir / "written" / file, cases[i].Written);
    // Written for every case, so a case without reports has an empty file here rather than none.
    WriteFileBytes(dir / "written" / (file + ".reports"), cases[i].Reports);
    // A row of the index has five columns: file, kind, package, part and path. The last four are
    // placeholders, as this test looks only at the file name and the two columns the script puts
    // after them.
    index += file + "\tkind\tpackage\tpart\t/path\n";
  }
  WriteFileBytes(dir / "fragments" / "index.tsv", index);
  const TCommandResult r = RunOracle("dml_compare.py", {(dir / "fragments").string(), (dir / "written").string()});
  // Differences are output, not failure: the script must end with 0 although several cases differ.
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::set<std::string>> found;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    // Stops the test before f[5] and f[6] are read from a line that is too short.
    ASSERT_EQ(f.size(), 7u) << line;
    // For these two the last column holds a message instead of a place, so only what differs is
    // compared and the wording of the message stays free. Other lines keep both, joined by a tab
    // as in Expected.
    const bool message = f[5] == "written XML not well-formed" || f[5] == "round trip error";
    found[f[0]].insert(message ? f[5] : f[5] + "\t" + f[6]);
  }
  // Looking up a file without any output line creates an empty set, which is just what the cases
  // without differences expect.
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(found[std::to_string(i) + ".xml"], cases[i].Expected) << cases[i].Name;
}

// A package with a group holding a picture and a shape with text, a picture
// whose relationship namespace is declared on its anchor, chart user shapes,
// a chart with a title, shape and text properties, a part that is not XML,
// and parts that are not searched.
constexpr const char* kMakePackage = R"(
import sys, zipfile
XDR = 'http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing'
A = 'http://schemas.openxmlformats.org/drawingml/2006/main'
C = 'http://schemas.openxmlformats.org/drawingml/2006/chart'
CDR = 'http://schemas.openxmlformats.org/drawingml/2006/chartDrawing'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
drawing = ('<xdr:wsDr xmlns:xdr="%s" xmlns:a="%s">'
  '<xdr:twoCellAnchor><xdr:grpSp><xdr:pic/><xdr:sp><xdr:txBody><a:bodyPr/></xdr:txBody></xdr:sp></xdr:grpSp>'
  '</xdr:twoCellAnchor>'
  '<xdr:twoCellAnchor xmlns:r="%s"><xdr:pic><xdr:blipFill><a:blip r:embed="rId1"/></xdr:blipFill></xdr:pic>'
  '<xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>') % (XDR, A, R)
user = ('<c:userShapes xmlns:c="%s" xmlns:cdr="%s"><cdr:relSizeAnchor><cdr:sp/></cdr:relSizeAnchor>'
  '</c:userShapes>') % (C, CDR)
chart = ('<c:chartSpace xmlns:c="%s" xmlns:a="%s"><c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p/></c:rich>'
  '</c:tx></c:title><c:plotArea><c:spPr><a:noFill/></c:spPr>'
  '</c:plotArea></c:chart><c:txPr><a:bodyPr/></c:txPr></c:chartSpace>') % (C, A)
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('xl/drawings/drawing1.xml', drawing)
    z.writestr('xl/drawings/drawing2.xml', user)
    z.writestr('xl/drawings/_rels/drawing1.xml.rels', '<Relationships/>')
    z.writestr('xl/drawings/vmlDrawing1.vml', '<xml/>')
    z.writestr('xl/charts/chart1.xml', chart)
    z.writestr('xl/charts/chart2.xml', '<c:chartSpace')
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet/>')
)";

// A package built by the script above is cut up once, and the result is checked from three sides:
// the counts and problems printed, the rows of index.tsv, and the text of single fragment files.
TEST(DrawingFragmentExtract, TakesTheOutermostFragmentsOfEachKindWithTheirNamespacesInScope) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const fs::path dir = MakeTempDir("dml_extract");
  const fs::path package = dir / "book.xlsx";
  ASSERT_EQ(RunPython(kMakePackage, {package.string()}).ExitCode, 0);
  // The word before the equals sign is the package's label. It comes back as the third column of
  // the index and at the start of a problem's message.
  const TCommandResult r = RunOracle("dml_fragments.py", {(dir / "out").string(), "book=" + package.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::string> counts;
  std::vector<std::string> problems;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 2u) << line;
    // A line has two columns in either case: a kind with its count, or the word "problem" with a
    // message. The counts stay text, as they are only compared.
    if (f[0] == "problem")
      problems.push_back(f[1]);
    else
      counts[f[0]] = f[1];
  }
  // The package holds two xdr:pic elements but counts one, because the other lies inside the group
  // and is cut out with it; the group's xdr:sp counts 0 for the same reason. Kinds that do not
  // occur are printed with 0, so a kind added to the script or taken from it changes this map.
  EXPECT_EQ(counts, (std::map<std::string, std::string>{{"c:rich", "1"}, {"c:spPr", "1"}, {"c:txPr", "1"},
                                                        {"cdr:cxnSp", "0"}, {"cdr:grpSp", "0"}, {"cdr:pic", "0"},
                                                        {"cdr:sp", "1"}, {"xdr:cxnSp", "0"}, {"xdr:grpSp", "1"},
                                                        {"xdr:pic", "1"}, {"xdr:sp", "0"}, {"xdr:txBody", "1"}}));
  // Only the truncated chart2.xml is a problem; the relationships, the VML part and the worksheet
  // are passed over without one. The check must stop the test, since problems[0] is read next.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("book xl/charts/chart2.xml: not read"), std::string::npos) << problems[0];

  const std::vector<std::string> index = SplitLines(ReadFileBytes(dir / "out" / "index.tsv"));
  // The numbering runs on across the parts. Charts come before drawings although the package
  // stores them later, and within a part the fragments follow the document. The number in brackets
  // counts siblings of one name: the second picture is pic[1] of twoCellAnchor[2].
  EXPECT_EQ(index, (std::vector<std::string>{
                       "00000.xml\tc:rich\tbook\txl/charts/chart1.xml\t/c:chartSpace[1]/c:chart[1]/c:title[1]/c:tx[1]/c:rich[1]",
                       "00001.xml\tc:spPr\tbook\txl/charts/chart1.xml\t/c:chartSpace[1]/c:chart[1]/c:plotArea[1]/c:spPr[1]",
                       "00002.xml\tc:txPr\tbook\txl/charts/chart1.xml\t/c:chartSpace[1]/c:txPr[1]",
                       "00003.xml\txdr:grpSp\tbook\txl/drawings/drawing1.xml\t/xdr:wsDr[1]/xdr:twoCellAnchor[1]/xdr:grpSp[1]",
                       // a text body is also taken inside the fragment that holds it
                       "00004.xml\txdr:txBody\tbook\txl/drawings/drawing1.xml\t/xdr:wsDr[1]/xdr:twoCellAnchor[1]/xdr:grpSp[1]/xdr:sp[1]/xdr:txBody[1]",
                       "00005.xml\txdr:pic\tbook\txl/drawings/drawing1.xml\t/xdr:wsDr[1]/xdr:twoCellAnchor[2]/xdr:pic[1]",
                       "00006.xml\tcdr:sp\tbook\txl/drawings/drawing2.xml\t/c:userShapes[1]/cdr:relSizeAnchor[1]/cdr:sp[1]"}));
  // Each fragment is a document of its own: the picture keeps the anchor's
  // declaration of its relationship prefix and the part's of DrawingML, and
  // the text properties keep the DrawingML declaration they do not use.
  const std::string picture = ReadFileBytes(dir / "out" / "00005.xml");
  for (const std::string& declared : {std::string("xmlns:r=\"") + "http://schemas.openxmlformats.org/officeDocument/2006/relationships\"",
                                      std::string("xmlns:a=\"") + kA + "\"", std::string("xmlns:xdr=\"") + kXdr + "\""})
    EXPECT_NE(picture.find(declared), std::string::npos) << picture;
  // The element is matched without any declaration on it, so the prefixes a and r must be declared
  // further up in the fragment.
  EXPECT_NE(picture.find("<a:blip r:embed=\"rId1\"/>"), std::string::npos) << picture;
  EXPECT_NE(ReadFileBytes(dir / "out" / "00002.xml").find(std::string("xmlns:a=\"") + kA + "\""), std::string::npos);
  // The group still has its text body, although that was also written to 00004.xml: cutting out
  // copies and does not remove.
  EXPECT_NE(ReadFileBytes(dir / "out" / "00003.xml").find("<xdr:pic/><xdr:sp><xdr:txBody><a:bodyPr/></xdr:txBody></xdr:sp>"
                                                          "</xdr:grpSp>"),
            std::string::npos);
}

// One fragment for the round trip program. The texts are searched for, not compared as a whole,
// but an empty list is a claim of its own: empty Written means no element was written, empty
// Reports means nothing was reported.
struct TToolCase {
  const char* Name;
  std::string Fragment;
  std::vector<std::string> Written;  // texts the written fragment holds
  std::vector<std::string> Reports;  // texts of its reports
};

// The cases share one run of the program, so a truncated fragment or one of an unknown kind must
// neither end the run nor change its exit code.
TEST(DrawingFragmentRoundTripTool, WritesTheFragmentUnderTheCanonicalPrefixesAndReportsWhatItCannotRead) {
  // In the first case p and d come back as xdr and a, and the report also names the lost element
  // a:unknown, not d:unknown as it was read. The expected text closes xdr:spPr right after
  // a:prstGeom, which shows that the unknown element left nothing behind.
  const std::vector<TToolCase> cases = {
      {"another prefix of each namespace",
       Ns(R"(<p:pic xmlns:p="{XDR}" xmlns:d="{A}"><p:nvPicPr><p:cNvPr id="3" name="P"/><p:cNvPicPr/></p:nvPicPr>)"
          R"(<p:blipFill/><p:spPr><d:prstGeom prst="ellipse"/><d:unknown/></p:spPr></p:pic>)"),
       {"<xdr:pic xmlns:xdr=", "<xdr:cNvPr id=\"3\" name=\"P\"", "<xdr:spPr><a:prstGeom prst=\"ellipse\"/></xdr:spPr></xdr:pic>",
        std::string("xmlns:a=\"") + kA + "\""},
       {"Unknown Element a:unknown"}},
      {"an empty fragment is written empty", Ns(R"(<k:spPr xmlns:k="{C}"/>)"), {"<c:spPr xmlns:c="}, {}},
      {"a fragment of only unknown content is written empty",
       Ns(R"(<c:spPr xmlns:c="{C}" xmlns:a="{A}"><a:lines><a:noFill/></a:lines></c:spPr>)"), {"<c:spPr xmlns:c="},
       {"Unknown Element a:lines"}},
      {"truncated XML is an error and the fragment is written as far as it was read",
       Ns(R"(<c:spPr xmlns:c="{C}" xmlns:a="{A}"><a:prstGeom prst="rect"/><a:lines>)"),
       {"<a:prstGeom prst=\"rect\"/></c:spPr>"}, {"error: "}},
      {"a kind the root does not take is reported and nothing is written", Ns(R"(<xdr:graphicFrame xmlns:xdr="{XDR}"/>)"),
       {}, {"Unknown Element xdr:graphicFrame"}},
  };
  const fs::path dir = MakeTempDir("dml_tool");
  std::vector<std::string> files;
  std::string args;
  for (size_t i = 0; i < cases.size(); ++i) {
    files.push_back((dir / (std::to_string(i) + ".xml")).string());
    WriteFileBytes(files.back(), cases[i].Fragment);
    args += " " + ShellQuote(files.back());
  }
  const TCommandResult r =
      RunCommand(ShellQuote(XLS_DML_FRAGMENT_ROUNDTRIP) + " --out-dir " + ShellQuote((dir / "out").string()) + args + " 2>&1");
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = std::to_string(i) + ".xml";
    // Line breaks are taken out of this copy so that an expected text may run over several
    // elements wherever the writer breaks lines.
    std::string written = ReadFileBytes(dir / "out" / name);
    std::erase(written, '\r');  // the writer's line breaks
    std::erase(written, '\n');
    const std::string reports = ReadFileBytes(dir / "out" / (name + ".reports"));
    for (const std::string& text : cases[i].Written)
      EXPECT_NE(written.find(text), std::string::npos) << cases[i].Name << ": " << text << " not in\n" << written;
    if (cases[i].Written.empty()) {
      // After the end of the XML declaration no further tag may open. A file without a
      // declaration, such as an empty one, passes too: the inner search then gives npos, and a
      // search from there finds nothing.
      EXPECT_EQ(written.find('<', written.find("?>")), std::string::npos) << written;
    }
    for (const std::string& text : cases[i].Reports)
      EXPECT_NE(reports.find(text), std::string::npos) << cases[i].Name << ": " << text << " not in\n" << reports;
    // The loop above checks nothing when the list is empty, so the absence of reports needs this
    // check.
    if (cases[i].Reports.empty()) {
      EXPECT_EQ(reports, "") << cases[i].Name;
    }
  }
  // One fragment: the written XML on stdout.
  const TCommandResult single = RunCommand(ShellQuote(XLS_DML_FRAGMENT_ROUNDTRIP) + " " + ShellQuote(files[0]) + " 2>/dev/null");
  EXPECT_EQ(single.ExitCode, 0);
  // Compared byte for byte with the file of the first case, line breaks included. Standard error
  // is discarded in that call, so only what goes to stdout counts.
  EXPECT_EQ(single.Output, ReadFileBytes(dir / "out" / "0.xml"));
  // The option without its folder must be refused; the redirection is the shell's and is not taken
  // for the missing argument.
  EXPECT_NE(RunCommand(ShellQuote(XLS_DML_FRAGMENT_ROUNDTRIP) + " --out-dir 2>/dev/null").ExitCode, 0);
}

}  // namespace
}  // namespace xls::test
