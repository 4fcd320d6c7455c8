// The external-link part model: cached data of another workbook, DDE and
// OLE links.

#include "tests/xlsx/XLSXPartTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;

// Bound to the prefix r in the parts both tests load, so that r:id is read as a relationship
// attribute. The first test compares link markup with the root element stripped off. The second
// keeps the root, and so expects this same string again in the written declaration.
const std::string kLinkRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The external links' model is named inside functions only: the other part
// models define the same names (FindEnumOrdinalDef, kModel).
std::string RewriteLink(const std::string& AContent, std::string* AWarnings = nullptr) {
  using namespace xls::xlink;
  // A new document for each call, so nothing read for one case can show up in the output of the
  // next.
  TXPGDocXLink doc;
  // The collector has to be attached before LoadPart, since the warnings arise while the part is
  // read.
  if (AWarnings) CollectWarnings(doc, *AWarnings);
  LoadPart(doc, "<externalLink xmlns:r=\"" + kLinkRelNs + "\">" + AContent + "</externalLink>");
  // The root would otherwise be written with the xmlns:r declaration it was read with, and the
  // bare head below would not match.
  doc.Root()->RootAttributes()->Clear();
  std::string body = Body(SavePart(doc));
  const std::string head = "<externalLink>\r", tail = "</externalLink>\r";
  // Head is 15 characters and tail 16, so the link's own markup is what remains after dropping 31.
  // Output of another shape is returned whole, which makes the caller's comparison fail with the
  // full text in view.
  if (body.starts_with(head) && body.ends_with(tail)) body = body.substr(head.size(), body.size() - head.size() - tail.size());
  return body;
}

TEST(ExternalLinkModel, LinksReadAndWriteBack) {
  struct TCase {
    const char* Name;
    std::string Input;
    // The exact text written, not merely equivalent XML: a \r follows each tag, and attributes
    // equal to their default disappear, as val="" and t="n" do in the book case. The DDE item's
    // name is the exception, being written as "0" even when the input had none.
    std::string Output;
  };
  const TCase cases[] = {
      {"book",
       "<externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"Data\"/><sheetName val=\"\"/></sheetNames>"
       "<definedNames><definedName name=\"Rate\" refersTo=\"=Data!$A$1\" sheetId=\"0\"/><definedName name=\"G\"/>"
       "</definedNames><sheetDataSet><sheetData sheetId=\"0\"/><sheetData sheetId=\"1\" refreshError=\"1\"><row "
       "r=\"1\"><cell r=\"A1\"><v>1.5</v></cell><cell r=\"B1\" t=\"s\"><v>x</v></cell><cell r=\"C1\" t=\"n\"/>"
       "</row></sheetData></sheetDataSet></externalBook>",
       "<externalBook r:id=\"rId1\">\r<sheetNames>\r<sheetName val=\"Data\"/>\r<sheetName/>\r</sheetNames>\r"
       "<definedNames>\r<definedName name=\"Rate\" refersTo=\"=Data!$A$1\" sheetId=\"0\"/>\r"
       "<definedName name=\"G\"/>\r</definedNames>\r<sheetDataSet>\r<sheetData sheetId=\"0\"/>\r"
       "<sheetData sheetId=\"1\" refreshError=\"1\">\r<row r=\"1\">\r<cell r=\"A1\">\r<v>1.5</v>\r</cell>\r"
       "<cell r=\"B1\" t=\"s\">\r<v>x</v>\r</cell>\r<cell r=\"C1\"/>\r</row>\r</sheetData>\r</sheetDataSet>\r"
       "</externalBook>\r"},
      // A DDE item's name defaults to "0"; each value starts as a number.
      {"dde",
       "<ddeLink ddeService=\"WinWord\" ddeTopic=\"doc\"><ddeItems><ddeItem/><ddeItem name=\"R1C1\" advise=\"1\">"
       "<values rows=\"2\"><value t=\"str\"><val>a</val></value><value><val>2</val></value></values></ddeItem>"
       "</ddeItems></ddeLink>",
       "<ddeLink ddeService=\"WinWord\" ddeTopic=\"doc\">\r<ddeItems>\r<ddeItem name=\"0\"/>\r"
       "<ddeItem name=\"R1C1\" advise=\"1\">\r<values rows=\"2\">\r<value t=\"str\">\r<val>a</val>\r</value>\r"
       "<value>\r<val>2</val>\r</value>\r</values>\r</ddeItem>\r</ddeItems>\r</ddeLink>\r"},
      {"ole",
       "<oleLink r:id=\"rId2\" progId=\"Word.Document\"><oleItems><oleItem name=\"'\" icon=\"1\"/></oleItems>"
       "</oleLink>",
       "<oleLink r:id=\"rId2\" progId=\"Word.Document\">\r<oleItems>\r<oleItem name=\"&apos;\" icon=\"1\"/>\r"
       "</oleItems>\r</oleLink>\r"},
      {"extension list", "<extLst><ext uri=\"{A}\"><x:y xmlns:x=\"urn:x\"/></ext></extLst>",
       "<extLst>\r<ext uri=\"{A}\">\r<x:y xmlns:x=\"urn:x\"/>\r</ext>\r</extLst>\r"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string warnings;
    // The text alone would not tell whether the reader also complained, so the warnings are
    // compared too and must stay empty.
    EXPECT_EQ(RewriteLink(c.Input, &warnings), c.Output);
    EXPECT_EQ(warnings, "");
  }
}

// Checks what the written text can't show: typed values, defaults, the state after Clear and the
// handling of a foreign root. A book and a DDE link share one part here, so a single load fills
// both branches of the tree.
TEST(ExternalLinkModel, DocumentAndValues) {
  using namespace xls::xlink;
  TXPGDocXLink doc;
  const std::string part = "<externalLink xmlns=\"" + std::string(kPartMainNs) + "\" xmlns:r=\"" + kLinkRelNs +
                           "\"><externalBook r:id=\"rId1\"><sheetDataSet><sheetData sheetId=\"2\"><row r=\"3\">"
                           "<cell r=\"A3\" t=\"e\" vm=\"1\"><v>#N/A</v></cell></row></sheetData></sheetDataSet>"
                           "</externalBook><ddeLink ddeService=\"S\" ddeTopic=\"T\"><ddeItems><ddeItem><values><value "
                           "t=\"str\"/><value/></values></ddeItem></ddeItems></ddeLink></externalLink>";
  LoadPart(doc, part);
  // Points into doc's tree, as values does below, so both are read before Clear empties the root.
  TCT_ExternalCell* cell = doc.ExternalLink()->ExternalBook()->SheetDataSet()->SheetDataXpgList()->Items(0)
                               ->RowXpgList()->Items(0)->CellXpgList()->Items(0);
  EXPECT_EQ(cell->T(), stectE);
  EXPECT_EQ(cell->Vm(), 1);
  // The error type doesn't turn the value into a code: it stays the text of the v element.
  EXPECT_EQ(cell->V(), u"#N/A");
  auto* values = doc.ExternalLink()->DdeLink()->DdeItems()->DdeItemXpgList()->Items(0)->Values()->ValueXpgList();
  EXPECT_EQ(values->Items(0)->T(), stdvtStr);
  EXPECT_EQ(values->Items(1)->T(), stdvtN);  // not the type of the value before
  EXPECT_EQ(doc.ExternalLink()->DdeLink()->DdeItems()->DdeItemXpgList()->Items(0)->Name(), u"0");
  // The namespace declarations of the document element are written back.
  const std::string written = SavePart(doc);
  // Unlike in RewriteLink the root attributes are kept here. They come back in the order read,
  // with a line break between them.
  EXPECT_TRUE(Body(written).starts_with("<externalLink xmlns=\"" + std::string(kPartMainNs) + "\"\r\nxmlns:r=\"" +
                                        kLinkRelNs + "\">\r<externalBook r:id=\"rId1\">"))
      << written;
  TXPGDocXLink again;
  LoadPart(again, written);
  // Comparing the dumps of both trees also covers values that the checks above don't name.
  EXPECT_EQ(DumpTree(*again.ExternalLink()), DumpTree(*doc.ExternalLink()));

  // Registry of this model.
  EXPECT_EQ(xlink::FindEnumOrdinalDef(u"stectInlineStr"), stectInlineStr);
  // The lookup ignores case: the upper-case spelling still finds stdvtNil.
  EXPECT_EQ(xlink::FindEnumOrdinalDef(u"STDVTNIL"), stdvtNil);
  // Without the e of the stect prefix the name gives 0, not an exception.
  EXPECT_EQ(xlink::FindEnumOrdinalDef(u"stctN"), 0);

  // A fresh document writes only the declaration; Clear returns to it.
  TXPGDocXLink fresh;
  EXPECT_EQ(SavePart(fresh), kXmlDeclaration);
  doc.Root()->Clear();
  EXPECT_EQ(SavePart(doc), kXmlDeclaration);
  // Clear has to drop the namespace declarations read with the root as well as its child elements.
  EXPECT_EQ(doc.Root()->RootAttributes()->Count(), 0);

  // Another document element, or one of another namespace, is unknown.
  TXPGDocXLink other;
  std::string warnings;
  CollectWarnings(other, warnings);
  LoadPart(other, "<x:externalLink xmlns:x=\"urn:x\"><x:externalBook/></x:externalLink>");
  // One warning for two foreign elements: the unknown root is reported and x:externalBook inside
  // it is not reported separately.
  EXPECT_EQ(warnings, "Row 0: Unknown Element x:externalLink\n");
  EXPECT_EQ(SavePart(other), kXmlDeclaration);
}

}  // namespace
}  // namespace xls
