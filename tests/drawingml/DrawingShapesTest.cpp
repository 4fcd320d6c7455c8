// Shapes, connectors, groups and pictures read from small snippets and
// written back: non-visual properties with hyperlinks and locks, style
// references with their colours, a shape with a text body, connector ends,
// group members in document order; the parts of a drawn object in the
// namespace of the document that holds it (xdr: in a sheet drawing, cdr: in
// chart user shapes), whatever prefix the file binds it to; required values
// never given written as valid ones and reported; copies.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gen/tests/drawingml/XpgShapesSnippets.h"
#include "platform/Stream.h"
#include "support/XpgModelTestSupport.h"

namespace xls::shapes_test {

using namespace xls::drawingml;
using xls::shapessnippets::TXPGDocShapesSnippets;
using test::XpgLoad;

// Drawn objects are read from short XML literals, saved and compared as text, mostly against
// another literal. The literals carry no namespace declarations: Snippet puts them in before the
// read and Saved takes the same ones out after the write, both getting them from Declarations, so
// the two must stay in step. Whether an object belongs to a sheet drawing or to chart user shapes
// is decided by its first characters alone, and that choice sets both the declarations and the
// document's prefix. The table of cases runs through ExpectRoundTrip; the tests after it cover
// copies, foreign prefixes and shapes built in code.
constexpr std::string_view kXdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
// Differs from kXdr only in its last path segment, yet it makes the parts of one kind of document
// unknown content in the other.
constexpr std::string_view kCdr = "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";
// Has no blank at either end and exactly one between its two declarations; Declarations adds the
// blank in front, and Saved cuts the joined text at each quote followed by a blank.
constexpr std::string_view kCommon = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Chart user shapes: a snippet whose object is a cdr: one.
bool InChart(std::string_view AXml) { return AXml.starts_with("<cdr:"); }

// Only the start of AXml counts, so a caller with no whole snippet can pass just "<xdr:sp". The
// result is three declarations parted by single blanks, the object's own namespace first, then a
// and r.
std::string Declarations(std::string_view AXml) {
  return (InChart(AXml) ? "xmlns:cdr=\"" + std::string(kCdr) : "xmlns:xdr=\"" + std::string(kXdr)) + "\" " +
         std::string(kCommon);
}

// A snippet: the object with its own namespace and DrawingML's declared.
// A case whose Out is empty is written as it was read.
std::string Snippet(std::string_view AXml) {
  std::string xml(AXml);
  // The first blank, slash or closing bracket ends the element's name, so the declarations land
  // right behind it, ahead of any attributes: <xdr:sp macro="m"/> becomes <xdr:sp xmlns:xdr=...
  // macro="m"/>, and <xdr:sp> gets them just before its bracket. The text must therefore begin
  // with the object's start tag, with no XML declaration or blank before it.
  xml.insert(xml.find_first_of(" />", 1), " " + Declarations(AXml));
  return xml;
}

// The written part without the declarations Snippet added (the document
// element writes them one to a line).
std::string Saved(TXPGDocument& ADoc, std::string_view AXml) {
  TMemoryStream stream;
  ADoc.SaveToStream(stream);
  std::string text(stream.Bytes());
  // Drops the XML declaration, which the snippets do not have, so that the text starts at the
  // document element; the search for the end of the start tag further down counts on that.
  text.erase(0, text.find("?>") + 2);
  const std::string declarations = Declarations(AXml);
  // Takes the declarations one by one, since the writer may part them with line breaks where
  // Declarations uses blanks. A piece runs up to and including its closing quote, and the next
  // starts after the blank; for the last one no quote and blank follow, so it takes the rest and
  // from passes the end, which stops the loop.
  for (size_t from = 0; from < declarations.size();) {
    size_t to = declarations.find("\" ", from);
    to = to == std::string::npos ? declarations.size() : to + 1;
    const std::string one = declarations.substr(from, to - from);
    // The separator goes together with the declaration, the line break tried first. Just one
    // occurrence of each is removed, the first in the text, and a declaration the writer did not
    // put out is passed over without complaint.
    for (const std::string_view lead : {"\r\n", " "})
      if (const size_t at = text.find(std::string(lead) + one); at != std::string::npos) {
        text.erase(at, lead.size() + one.size());
        break;
      }
    // Steps over the blank between two declarations; without it the next piece would start with a
    // blank and not match after a line break.
    from = to + 1;
  }
  // With its declarations gone, a start tag without attributes can be left as <xdr:sp >. Only the
  // first blank or bracket after the opening one is looked at, so a tag that still has attributes,
  // where a letter follows the blank, stays as it is.
  if (const size_t at = text.find_first_of(" >", 1); text.compare(at, 2, " >") == 0) text.erase(at, 1);
  std::erase(text, '\r');
  std::erase(text, '\n');
  // The blank the writer puts before the end of a tag with attributes.
  for (size_t at; (at = text.find(" />")) != std::string::npos;) text.erase(at, 1);
  // Erases at + 1 to keep the quote and drop the blank behind it. Each pass shortens the text by
  // one character and searches again from the start, so the loop ends when no such place is left.
  for (size_t at; (at = text.find("\" >")) != std::string::npos;) text.erase(at + 1, 1);
  return text;
}

// A document of a sheet drawing, or of chart user shapes for a cdr: object.
void ReadSnippet(TXPGDocShapesSnippets& ADoc, std::string_view AXml) {
  // Must come before the load: the document's prefix decides which namespace its parts are
  // recognised in, and under the default one the parts of a cdr: object are reported as unknown
  // elements.
  if (InChart(AXml)) ADoc.SetDocumentPrefix("cdr");
  // The document element's own namespace comes from the declarations Snippet adds, so the same
  // literal can also be loaded into a document of the other kind, as a test below does.
  XpgLoad(ADoc, Snippet(AXml));
}

// Makes two trips. The first compares the written text with Out, or with In when Out is the empty
// string. The second reads that text into a new document and expects it back unchanged, so
// whatever the first write dropped or filled in must have settled: a default left out stays out,
// and an index written as 0 is read and written as 0.
void ExpectRoundTrip(const test::TXpgCase& ACase) {
  TXPGDocShapesSnippets doc;
  test::TXpgWarnings warnings;
  // Attached before the read and compared after the save, so that reports from either step end up
  // in the same text.
  warnings.Attach(doc);
  ReadSnippet(doc, ACase.In);
  const std::string first = Saved(doc, ACase.In);
  EXPECT_EQ(first, *ACase.Out ? ACase.Out : ACase.In) << ACase.Name;
  EXPECT_EQ(warnings.Text, ACase.Warnings) << ACase.Name;
  TXPGDocShapesSnippets again;
  // The text from Saved has lost its declarations, which makes it a snippet like any other;
  // ReadSnippet adds them again.
  ReadSnippet(again, first);
  EXPECT_EQ(Saved(again, first), first) << ACase.Name;
}

// Each row gives the name, the text read, the text expected and, where there are any, the reports
// in order, one to a line. Missing values are treated in two ways: a numeric idx is written as 0
// without a report, as for lnRef or stCxn, while the font reference's enumeration is written as
// "major" and reported. A missing cNvPr is not made up, though the element around it is written
// with its cNvSpPr.
const test::TXpgCase kShapeCases[] = {
    {"a text box with hyperlinks, locks, transform, fill, style references and two paragraphs",
     R"(<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="2" name="TextBox 1" descr="note" title="T">)"
     R"(<a:hlinkClick r:id="rId1" tooltip="go"/><a:hlinkHover r:id="" action="ppaction://noaction"/></xdr:cNvPr>)"
     R"(<xdr:cNvSpPr txBox="1"><a:spLocks noGrp="1" noChangeArrowheads="1"/></xdr:cNvSpPr></xdr:nvSpPr>)"
     R"(<xdr:spPr><a:xfrm rot="5400000" flipH="1"><a:off x="0" y="0"/><a:ext cx="1905000" cy="762000"/></a:xfrm>)"
     R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val="lt1"/></a:solidFill>)"
     R"(</xdr:spPr><xdr:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr>)"
     R"(</a:lnRef><a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef><a:effectRef idx="0">)"
     R"(<a:schemeClr val="accent1"/></a:effectRef><a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef>)"
     R"(</xdr:style><xdr:txBody><a:bodyPr vertOverflow="clip" rtlCol="0" anchor="t"/><a:lstStyle/>)"
     R"(<a:p><a:r><a:rPr lang="fr-FR" sz="1100" b="1"/><a:t>Ventes</a:t></a:r></a:p>)"
     R"(<a:p><a:pPr algn="ctr"/><a:r><a:rPr lang="fr-FR" sz="1100"/><a:t>2026</a:t></a:r></a:p></xdr:txBody></xdr:sp>)",
     ""},
    {"text locking off and published are written, their defaults are not",
     R"(<xdr:sp fLocksText="0" fPublished="1"><xdr:nvSpPr><xdr:cNvPr id="3" name="S" hidden="1"/><xdr:cNvSpPr/>)"
     R"(</xdr:nvSpPr><xdr:spPr/></xdr:sp>)", ""},
    {"defaults read are not written back", R"(<xdr:sp fLocksText="1" fPublished="0"><xdr:nvSpPr><xdr:cNvPr id="4" )"
     R"(name="S" hidden="0"/><xdr:cNvSpPr txBox="0"/></xdr:nvSpPr><xdr:spPr/></xdr:sp>)",
     R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="4" name="S"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>)"},
    {"the required parts are written when a file lacks them", R"(<xdr:sp macro="m"/>)",
     R"(<xdr:sp macro="m"><xdr:nvSpPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>)"},
    {"a lock element without flags and an empty extension list are kept",
     R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="1" name="S"><a:extLst><a:ext uri="{X}"><b/></a:ext></a:extLst>)"
     R"(</xdr:cNvPr><xdr:cNvSpPr><a:spLocks/></xdr:cNvSpPr></xdr:nvSpPr><xdr:spPr/></xdr:sp>)", ""},
    {"a style lacking references writes them with valid indexes, the replaced enumeration reported",
     R"(<xdr:sp><xdr:nvSpPr/><xdr:spPr/><xdr:style><a:fillRef idx="3"><a:prstClr val="red"/></a:fillRef>)"
     R"(</xdr:style></xdr:sp>)",
     R"(<xdr:sp><xdr:nvSpPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/><xdr:style><a:lnRef idx="0"/><a:fillRef idx="3">)"
     R"(<a:prstClr val="red"/>)"
     R"(</a:fillRef><a:effectRef idx="0"/><a:fontRef idx="major"/></xdr:style></xdr:sp>)",
     "Row 0: Missing Attribute idx \"major\"\n"},
    {"a font collection index outside the schema is reported and written as a valid one",
     R"(<xdr:sp><xdr:nvSpPr/><xdr:spPr/><xdr:style><a:lnRef idx="1"/><a:fillRef idx="1"/><a:effectRef idx="1"/>)"
     R"(<a:fontRef idx="body"><a:srgbClr val="112233"/></a:fontRef></xdr:style></xdr:sp>)",
     R"(<xdr:sp><xdr:nvSpPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/><xdr:style><a:lnRef idx="1"/><a:fillRef idx="1"/>)"
     R"(<a:effectRef idx="1"/>)"
     R"(<a:fontRef idx="major"><a:srgbClr val="112233"/></a:fontRef></xdr:style></xdr:sp>)",
     "Row 0: Unknown Attribute idx \"body\"\nRow 0: Missing Attribute idx \"major\"\n"},
    {"a part of the other drawing namespace is unknown content, with everything in it",
     R"(<xdr:sp><xdr:nvSpPr><cdr:cNvPr xmlns:cdr="http://schemas.openxmlformats.org/drawingml/2006/chartDrawing" )"
     R"(id="9" name="X"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/><xdr:bogus><a:ln/></xdr:bogus></xdr:sp>)",
     R"(<xdr:sp><xdr:nvSpPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>)",
     "Row 0: Unknown Element cdr:cNvPr\nRow 0: Unknown Element xdr:bogus\n"},
    {"a connector glued at both ends, with locks and a style",
     R"(<xdr:cxnSp macro=""><xdr:nvCxnSpPr><xdr:cNvPr id="5" name="Connector 4"/><xdr:cNvCxnSpPr>)"
     R"(<a:cxnSpLocks noChangeShapeType="1"/><a:stCxn id="2" idx="3"/><a:endCxn id="3" idx="0"/></xdr:cNvCxnSpPr>)"
     R"(</xdr:nvCxnSpPr><xdr:spPr><a:xfrm flipV="1"><a:off x="10" y="20"/><a:ext cx="30" cy="0"/></a:xfrm>)"
     R"(<a:prstGeom prst="straightConnector1"><a:avLst/></a:prstGeom><a:ln w="9525"><a:tailEnd type="triangle"/>)"
     R"(</a:ln></xdr:spPr><xdr:style><a:lnRef idx="1"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="0"/>)"
     R"(<a:effectRef idx="0"/><a:fontRef idx="minor"/></xdr:style></xdr:cxnSp>)", ""},
    {"a connector end without its index writes index 0",
     R"(<xdr:cxnSp><xdr:nvCxnSpPr><xdr:cNvPr id="5" name="C"/><xdr:cNvCxnSpPr><a:stCxn id="2"/></xdr:cNvCxnSpPr>)"
     R"(</xdr:nvCxnSpPr><xdr:spPr/></xdr:cxnSp>)",
     R"(<xdr:cxnSp><xdr:nvCxnSpPr><xdr:cNvPr id="5" name="C"/><xdr:cNvCxnSpPr><a:stCxn id="2" idx="0"/>)"
     R"(</xdr:cNvCxnSpPr></xdr:nvCxnSpPr><xdr:spPr/></xdr:cxnSp>)",
     ""},
    {"group members keep their document order, a nested group too",
     R"(<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id="6" name="Group 5"/><xdr:cNvGrpSpPr><a:grpSpLocks noUngrp="1"/>)"
     R"(</xdr:cNvGrpSpPr></xdr:nvGrpSpPr><xdr:grpSpPr><a:xfrm><a:off x="1" y="2"/><a:ext cx="3" cy="4"/>)"
     R"(<a:chOff x="0" y="0"/><a:chExt cx="30" cy="40"/></a:xfrm><a:noFill/></xdr:grpSpPr>)"
     R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="7" name="A"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>)"
     R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="8" name="P"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill/>)"
     R"(<xdr:spPr/></xdr:pic><xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/><xdr:cxnSp>)"
     R"(<xdr:nvCxnSpPr><xdr:cNvCxnSpPr/></xdr:nvCxnSpPr><xdr:spPr/></xdr:cxnSp></xdr:grpSp><xdr:sp><xdr:nvSpPr>)"
     R"(<xdr:cNvPr id="9" name="B"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp></xdr:grpSp>)",
     ""},
    {"the required parts of connectors, groups and pictures are written when a file lacks them",
     R"(<xdr:grpSp><xdr:cxnSp/><xdr:pic/></xdr:grpSp>)",
     R"(<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/><xdr:cxnSp><xdr:nvCxnSpPr>)"
     R"(<xdr:cNvCxnSpPr/></xdr:nvCxnSpPr><xdr:spPr/></xdr:cxnSp><xdr:pic><xdr:nvPicPr><xdr:cNvPicPr/></xdr:nvPicPr>)"
     R"(<xdr:blipFill/><xdr:spPr/></xdr:pic></xdr:grpSp>)"},
    {"a picture's style is kept",
     R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="P"/><xdr:cNvPicPr><a:picLocks noChangeAspect="1"/>)"
     R"(</xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill/><xdr:spPr/><xdr:style><a:lnRef idx="0"/><a:fillRef idx="0"/>)"
     R"(<a:effectRef idx="0"/><a:fontRef idx="minor"/></xdr:style></xdr:pic>)", ""},
    {"chart user shapes: the parts are read and written in their own namespace",
     R"(<cdr:sp macro="" textlink=""><cdr:nvSpPr><cdr:cNvPr id="2" name="TextBox 1"/><cdr:cNvSpPr txBox="1"/>)"
     R"(</cdr:nvSpPr><cdr:spPr><a:xfrm><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></a:xfrm></cdr:spPr>)"
     R"(<cdr:style><a:lnRef idx="0"/><a:fillRef idx="0"/><a:effectRef idx="0"/><a:fontRef idx="minor"/></cdr:style>)"
     R"(<cdr:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></cdr:txBody></cdr:sp>)", ""},
};

// Carries nothing but the parameter; each case builds its own documents, so the order of the rows
// does not matter.
class ShapeCase : public testing::TestWithParam<test::TXpgCase> {};

TEST_P(ShapeCase, ReadsAndWritesBack) {
  ExpectRoundTrip(GetParam());
}

// A row added to the table becomes a test of its own, with its name derived from the case by
// TXpgCaseName.
INSTANTIATE_TEST_SUITE_P(Cases, ShapeCase, testing::ValuesIn(kShapeCases), test::TXpgCaseName());

}  // namespace xls::shapes_test

namespace xls::shapes_test {

// Begins with <cdr:, so the helpers treat it as chart user shapes. It has a text body because that
// part, too, has to change namespace with the document.
constexpr std::string_view kChartShape =
    R"(<cdr:sp><cdr:nvSpPr><cdr:cNvPr id="2" name="S"/><cdr:cNvSpPr/></cdr:nvSpPr><cdr:spPr/>)"
    R"(<cdr:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></cdr:txBody></cdr:sp>)";

// One class serves both documents: what a shape's parts are written under
// is the document's namespace, not what the shape was read from.
TEST(DrawingShapes, AShapeIsWrittenInTheNamespaceOfTheDocumentThatHoldsIt) {
  TXPGDocShapesSnippets chart;
  ReadSnippet(chart, kChartShape);
  // Fatal checks, because the shape is dereferenced for the copy below and a copy without a text
  // body would prove too little.
  ASSERT_NE(chart.CdrSp(), nullptr);
  ASSERT_NE(chart.CdrSp()->TxBody(), nullptr);

  TXPGDocShapesSnippets sheet;
  // The target shape is created by the sheet's document first and then filled, so it belongs to
  // that document and is written under its prefix, while the source stays in the chart's document.
  sheet.Root()->Create_Sp()->Assign(*chart.CdrSp());
  // Nothing was read into this document, so there is no snippet to pass; the opening characters
  // are enough to select the xdr: declarations to strip.
  const std::string copied = Saved(sheet, "<xdr:sp");
  EXPECT_EQ(copied,
            R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="2" name="S"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/>)"
            R"(<xdr:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></xdr:txBody></xdr:sp>)");

  // The same objects, their document now a sheet drawing.
  chart.SetDocumentPrefix("xdr");
  // The document element keeps the name cdr:sp and only the parts below it follow the new prefix.
  // Hence kChartShape is passed here, to strip the cdr: declaration, although the parts searched
  // for are xdr: ones.
  const std::string moved = Saved(chart, kChartShape);
  EXPECT_NE(moved.find("<cdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"S\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/>"
                       "<xdr:txBody>"),
            std::string::npos)
      << moved;
}

// Parts are recognised by their namespace, whatever prefix the file binds
// it to; a sheet drawing's parts are unknown in chart user shapes.
TEST(DrawingShapes, PartsAreReadByNamespaceNotByPrefix) {
  const std::string ns = std::string(kCdr);
  const std::string common = std::string(kCommon);
  const std::string expected =
      R"(<cdr:nvSpPr><cdr:cNvPr id="2" name="S"/><cdr:cNvSpPr/></cdr:nvSpPr><cdr:spPr><a:noFill/></cdr:spPr>)";
  // The same shape twice, once with an unusual prefix and once with the namespace as the default
  // and no prefix at all. Both have to come out with cdr:, the prefix of the document and not of
  // the file. Snippet is not used, since these texts bring their own declarations.
  for (const std::string& xml :
       {"<q:sp xmlns:q=\"" + ns + "\" " + common +
            R"(><q:nvSpPr><q:cNvPr id="2" name="S"/><q:cNvSpPr/></q:nvSpPr><q:spPr><a:noFill/></q:spPr></q:sp>)",
        "<sp xmlns=\"" + ns + "\" " + common +
            R"(><nvSpPr><cNvPr id="2" name="S"/><cNvSpPr/></nvSpPr><spPr><a:noFill/></spPr></sp>)"}) {
    TXPGDocShapesSnippets doc;
    test::TXpgWarnings warnings;
    warnings.Attach(doc);
    doc.SetDocumentPrefix("cdr");
    XpgLoad(doc, xml);
    EXPECT_EQ(warnings.Text, "") << xml;
    // Searches for the run of parts only, which leaves the document element's tag and its
    // declarations out of the comparison.
    EXPECT_NE(test::XpgSavedFlat(doc).find(expected), std::string::npos) << xml << "\n" << test::XpgSavedFlat(doc);
  }

  TXPGDocShapesSnippets sheet;  // a sheet drawing's document: cdr: parts are not its own
  test::TXpgWarnings warnings;
  warnings.Attach(sheet);
  // Goes around ReadSnippet on purpose, as that would set the prefix to cdr and the parts would be
  // known. Snippet still declares the cdr: namespace, so the text is well formed. The document
  // element itself is accepted; its three direct children are reported once each, and nothing is
  // reported for cNvPr or the paragraphs inside them, because an unknown element is skipped with
  // its content.
  XpgLoad(sheet, Snippet(kChartShape));
  EXPECT_EQ(warnings.Text,
            "Row 0: Unknown Element cdr:nvSpPr\nRow 0: Unknown Element cdr:spPr\nRow 0: Unknown Element cdr:txBody\n");
}

// A shape built through the accessors writes what the schema requires, with
// valid values where none were given.
TEST(DrawingShapes, ABuiltShapeWritesItsRequiredParts) {
  TXPGDocShapesSnippets doc;
  test::TXpgWarnings warnings;
  warnings.Attach(doc);
  TCT_Shape* shape = doc.Root()->Create_Sp();
  shape->Create_NvSpPr();
  shape->Create_SpPr();
  // An empty nvSpPr gets its cNvSpPr on writing but no cNvPr, since none was created.
  EXPECT_EQ(Saved(doc, "<xdr:sp"), "<xdr:sp><xdr:nvSpPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>");

  // Once the object exists it is written with its required attributes even though neither was set,
  // as id="0" and name="".
  shape->NvSpPr()->Create_CNvPr();
  TCT_ShapeStyle* style = shape->Create_Style();
  // Without this the font reference would be written as "major", the value used when none is
  // given.
  style->A_FontRef()->SetIdx(stfciMinor);
  // The fill and effect references are left untouched on purpose: they show up in the expected
  // text with idx="0" although nothing here asked for them.
  style->A_LnRef()->SetIdx(2);
  style->A_LnRef()->ColorChoice()->Create_SchemeClr()->SetVal(stscvAccent1);
  EXPECT_EQ(Saved(doc, "<xdr:sp"),
            R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="0" name=""/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/><xdr:style>)"
            R"(<a:lnRef idx="2"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="0"/><a:effectRef idx="0"/>)"
            R"(<a:fontRef idx="minor"/></xdr:style></xdr:sp>)");

  // Clear empties the shape but leaves it under the document element, so the save still writes an
  // xdr:sp, now without the cNvPr and the style set above.
  shape->Clear();  // a shape with nothing made still writes what the schema requires
  EXPECT_EQ(Saved(doc, "<xdr:sp"), "<xdr:sp><xdr:nvSpPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>");
}

// A copy of a group is a group that writes the same: members of every kind
// in their order, nested groups included.
TEST(DrawingShapes, ACopiedGroupWritesTheSame) {
  const std::string_view group =
      R"(<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id="1" name="G"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/>)"
      R"(<xdr:cxnSp><xdr:nvCxnSpPr><xdr:cNvPr id="2" name="C"/><xdr:cNvCxnSpPr><a:stCxn id="3" idx="1"/>)"
      R"(</xdr:cNvCxnSpPr></xdr:nvCxnSpPr><xdr:spPr/></xdr:cxnSp><xdr:sp><xdr:nvSpPr><xdr:cNvPr id="3" name="S"/>)"
      R"(<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp><xdr:grpSp><xdr:nvGrpSpPr/><xdr:grpSpPr/><xdr:sp>)"
      R"(<xdr:nvSpPr/><xdr:spPr/></xdr:sp></xdr:grpSp></xdr:grpSp>)";
  TXPGDocShapesSnippets from;
  ReadSnippet(from, group);
  ASSERT_NE(from.GrpSp(), nullptr);
  // Counts direct members only: the connector, the shape and the nested group, but not the shape
  // inside that group. Fatal, since the lookups below use indexes up to 2.
  ASSERT_EQ(from.GrpSp()->Members()->Count(), 3);
  // The index is the position among members of all kinds, not among those of one kind: the only
  // nested group is found at 2, not at 0. A result that is not null shows that the member at that
  // place has the kind asked for.
  EXPECT_NE(from.GrpSp()->Members_CxnSp(0), nullptr);
  EXPECT_NE(from.GrpSp()->Members_Sp(1), nullptr);
  EXPECT_NE(from.GrpSp()->Members_GrpSp(2), nullptr);

  TXPGDocShapesSnippets to;
  to.Root()->Create_GrpSp()->Assign(*from.GrpSp());
  // Compared with what the source writes and not with the literal, because the nested group's
  // empty nvGrpSpPr and nvSpPr gain their required children on writing.
  EXPECT_EQ(Saved(to, group), Saved(from, group));
}

}  // namespace xls::shapes_test
