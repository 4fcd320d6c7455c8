// DrawingML text read from small fragments and written back: text bodies
// under each of their names, paragraphs with runs, breaks and fields in
// document order, bullets, spacing, tab stops, run properties with fonts,
// fills and hyperlinks, body properties with their autofit kinds; the text
// of a:t with its spaces; odd and unknown content reported and left out;
// then the routines that put plain text into a body and read it back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingSnippetSupport.h"
#include "gen/tests/drawingml/XpgTextSnippets.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/drawingml/XpgDrawingText.h"

namespace xls::text_test {

using namespace drawingml;
using drawingml_text_test::TXPGDocTextSnippets;
using TSnippet = test::TDrawingSnippet<TXPGDocTextSnippets>;

// Drives the DrawingML text model through small XML fragments: content is read under a root
// element, the model is written back, and both the written text and the collected reports are
// compared with what is expected. CheckRoundTrips runs the tables of read-and-write cases, and
// Changed runs those that edit a body between reading and writing. The later tests call the
// plain-text, font and conversion routines on the loaded objects themselves. The tests share only
// constants and helpers, as each one builds its own documents. The c: prefix is declared beside
// the others because c:rich and c:txPr serve as roots in two cases.
const std::string kChartNamespaces = std::string(test::kDrawingSnippetNamespaces) +
                                     " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"";

// One row of a table. In holds only what stands inside the root element, and so does Out. The last
// two members have defaults, so a row can stop after Out; a row that names a root must fill in
// Reports first, which is why many rows carry an empty {} before "a:p".
struct TRoundTripCase {
  const char* Name;
  const char* In;
  const char* Out;  // nullptr: written as read
  // Compared as a whole list, in order, so the empty default also demands that reading raises no
  // report at all.
  std::vector<std::string> Reports = {};
  const char* Root = "a:txBody";
};

// A failing row does not stop the ones after it, since both checks are EXPECTs; the trace names
// the row.
void CheckRoundTrips(const std::vector<TRoundTripCase>& ACases) {
  for (const TRoundTripCase& c : ACases) {
    SCOPED_TRACE(c.Name);
    // A new snippet for each row keeps the reports of one row out of the next.
    TSnippet snippet(c.Root, kChartNamespaces);
    // The round trip has to come before the look at Reports(), because reading is what fills them.
    EXPECT_EQ(snippet.RoundTrip(c.In), c.Out ? c.Out : c.In);
    EXPECT_EQ(snippet.Reports(), c.Reports);
  }
}

// Items of a paragraph are of three kinds in one sequence, so a model with one list per kind would
// fail the mixed rows. An empty a:p counts as a paragraph and must survive between its neighbours.
// A field differs from a run here: without a:t it is written back without one, and its empty id is
// still written.
TEST(TDrawingText, BodiesParagraphsRunsBreaksAndFieldsComeBackInDocumentOrder) {
  CheckRoundTrips({
      {"one paragraph with one run", "<a:bodyPr/><a:p><a:r><a:t>Total</a:t></a:r></a:p>", nullptr},
      {"a body without body properties gets the empty a:bodyPr the schema requires",
       "<a:p><a:r><a:t>x</a:t></a:r></a:p>", "<a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p>"},
      {"runs, breaks and fields keep their order, fields with their properties",
       "<a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>a</a:t></a:r><a:br/><a:fld id=\"{1D1F2E3A-0000-4000-8000-00000000000A}\" "
       "type=\"slidenum\"><a:rPr lang=\"fr-FR\"/><a:pPr algn=\"r\"/><a:t>2</a:t></a:fld><a:r><a:t>b</a:t></a:r>"
       "<a:br><a:rPr sz=\"1200\"/></a:br><a:r><a:t>c</a:t></a:r></a:p>",
       nullptr},
      {"several paragraphs, empty ones included, with their properties",
       "<a:bodyPr/><a:p><a:pPr algn=\"ctr\"/><a:r><a:t>one</a:t></a:r><a:endParaRPr lang=\"fr-FR\" sz=\"1100\"/></a:p>"
       "<a:p/><a:p><a:endParaRPr lang=\"en-US\"/></a:p><a:p><a:r><a:t>four</a:t></a:r></a:p>",
       nullptr},
      {"a field without a text and with an empty id",
       "<a:bodyPr/><a:p><a:fld id=\"\"/></a:p>", nullptr},
      {"a chart's rich text", "<a:bodyPr rot=\"-5400000\" vert=\"horz\"/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1400\" b=\"0\"/>"
       "</a:pPr><a:r><a:rPr lang=\"fr-FR\"/><a:t>Ventes</a:t></a:r></a:p>", nullptr, {}, "c:rich"},
      {"a chart element's text properties",
       "<a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"900\"><a:solidFill><a:schemeClr val=\"tx1\"><a:lumMod "
       "val=\"65000\"/><a:lumOff val=\"35000\"/></a:schemeClr></a:solidFill><a:latin typeface=\"+mn-lt\"/>"
       "</a:defRPr></a:pPr><a:endParaRPr lang=\"fr-FR\"/></a:p>",
       nullptr, {}, "c:txPr"},
  });
}

// A run holding a single space is the sharpest case: a reader that drops blank text between tags
// would lose it, and two words in neighbouring runs would join. On writing, a run gets an a:t even
// when the model has no text for it.
TEST(TDrawingText, TheTextOfARunKeepsItsSpaces) {
  CheckRoundTrips({
      {"one space", "<a:r><a:t> </a:t></a:r>", nullptr, {}, "a:p"},
      {"leading and trailing spaces", "<a:r><a:t>  deux  </a:t></a:r>", nullptr, {}, "a:p"},
      {"several spaces and a tab", "<a:r><a:t>a  \tb</a:t></a:r>", nullptr, {}, "a:p"},
      {"an empty text is written, as the schema requires it", "<a:r><a:t/></a:r>", "<a:r><a:t></a:t></a:r>", {},
       "a:p"},
      {"a run read without a:t gets an empty one", "<a:r><a:rPr b=\"1\"/></a:r>",
       "<a:r><a:rPr b=\"1\"/><a:t></a:t></a:r>", {}, "a:p"},
      {"escaped characters", "<a:r><a:t>a &lt;b&gt; &amp; &quot;c&quot;</a:t></a:r>", nullptr, {}, "a:p"},
  });
  // Line ends inside the text (the comparison above drops line breaks).
  TSnippet snippet("a:p", kChartNamespaces);
  // An XML reader turns each \r\n into \n before the text reaches the model, so these 7 characters
  // become 6. The line ends at the start and the end stay, as does the space after the first one.
  snippet.Read("<a:r><a:t>\n a\r\nb\n</a:t></a:r>");
  // Stops the test here when no paragraph was read, since the next line dereferences it.
  ASSERT_NE(snippet.Doc().P(), nullptr);
  EXPECT_EQ(snippet.Doc().P()->TextRuns_R(0)->T(), u"\n a\nb\n");
}

// Children of a:pPr are written in schema order whatever order they came in: a:buAutoNum goes
// before a:buChar, and a:spcPct before a:spcPts. Tab stops are a list instead and keep their own
// order, unsorted: 0, 1828800, 914400. When a paragraph has two a:pPr, as in the row on number
// schemes, only the values of the second are left. Percentages are in thousandths, so 90000 is 90
// %, and point sizes in hundredths, so 1200 is 12 points.
TEST(TDrawingText, BulletsSpacingAndTabStops) {
  CheckRoundTrips({
      {"no bullet with an indent", "<a:pPr marL=\"0\" indent=\"0\"><a:buNone/></a:pPr>", nullptr, {}, "a:p"},
      {"bullet colour, size and font following the text",
       "<a:pPr><a:buClrTx/><a:buSzTx/><a:buFontTx/><a:buChar char=\"&#8226;\"/></a:pPr>",
       "<a:pPr><a:buClrTx/><a:buSzTx/><a:buFontTx/><a:buChar char=\"\u2022\"/></a:pPr>", {}, "a:p"},
      {"bullet colour, size in percent, font and character",
       "<a:pPr marL=\"342900\" indent=\"-342900\"><a:buClr><a:srgbClr val=\"FF0000\"/></a:buClr>"
       "<a:buSzPct val=\"75000\"/><a:buFont typeface=\"Arial\" panose=\"020B0604020202020204\" pitchFamily=\"34\" "
       "charset=\"0\"/><a:buChar char=\"-\"/></a:pPr>",
       nullptr, {}, "a:p"},
      {"bullet size in points", "<a:pPr><a:buSzPts val=\"1200\"/></a:pPr>", nullptr, {}, "a:p"},
      {"automatic numbers of several schemes, one starting further",
       "<a:pPr><a:buAutoNum type=\"arabicPeriod\"/></a:pPr><a:pPr><a:buAutoNum type=\"romanUcParenR\" startAt=\"4\"/>"
       "</a:pPr>",
       "<a:pPr><a:buAutoNum type=\"romanUcParenR\" startAt=\"4\"/></a:pPr>", {}, "a:p"},
      {"the last automatic-number scheme", "<a:pPr><a:buAutoNum type=\"hindiAlpha1Period\"/></a:pPr>", nullptr, {},
       "a:p"},
      {"both an automatic number and a character are kept, the number first",
       "<a:pPr><a:buChar char=\"o\"/><a:buAutoNum type=\"alphaLcParenBoth\"/></a:pPr>",
       "<a:pPr><a:buAutoNum type=\"alphaLcParenBoth\"/><a:buChar char=\"o\"/></a:pPr>", {}, "a:p"},
      // The picture's relationship id is made by the save from the picture
      // the drawing bound to it; a snippet has no picture store.
      {"a picture bullet keeps its a:blip", "<a:pPr><a:buBlip><a:blip r:embed=\"rId3\"/></a:buBlip></a:pPr>",
       "<a:pPr><a:buBlip><a:blip/></a:buBlip></a:pPr>", {}, "a:p"},
      {"spacing in percent and in points; both kinds in one spacing, percent first",
       "<a:pPr><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"600\"/></a:spcBef>"
       "<a:spcAft><a:spcPts val=\"0\"/><a:spcPct val=\"0\"/></a:spcAft></a:pPr>",
       "<a:pPr><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"600\"/></a:spcBef>"
       "<a:spcAft><a:spcPct val=\"0\"/><a:spcPts val=\"0\"/></a:spcAft></a:pPr>",
       {}, "a:p"},
      {"tab stops in order, with and without alignment",
       "<a:pPr defTabSz=\"914400\"><a:tabLst><a:tab pos=\"0\" algn=\"l\"/><a:tab pos=\"1828800\" algn=\"dec\"/>"
       "<a:tab pos=\"914400\"/></a:tabLst></a:pPr>",
       nullptr, {}, "a:p"},
      {"paragraph values in schema order",
       "<a:pPr marL=\"1\" marR=\"2\" lvl=\"3\" indent=\"4\" algn=\"thaiDist\" defTabSz=\"5\" rtl=\"0\" eaLnBrk=\"1\" "
       "fontAlgn=\"base\" latinLnBrk=\"0\" hangingPunct=\"1\"/>",
       nullptr, {}, "a:p"},
      {"a list style with its levels",
       "<a:bodyPr/><a:lstStyle><a:defPPr><a:defRPr lang=\"fr-FR\"/></a:defPPr><a:lvl1pPr marL=\"0\"><a:buNone/>"
       "</a:lvl1pPr><a:lvl9pPr algn=\"r\"/></a:lstStyle><a:p/>",
       nullptr},
  });
}

// Unset and false are different states for these flags: b="0" switches off a bold that would be
// inherited, so dropping it would change the look of the text. The same goes for the empty r:id of
// a hyperlink, which is written back as it stands. Sizes are hundredths of a point, so sz="1050"
// is 10.5 points; spc and the charset of a font may be negative.
TEST(TDrawingText, RunPropertiesFontsFillsAndHyperlinks) {
  CheckRoundTrips({
      {"values in schema order, false ones kept",
       "<a:r><a:rPr kumimoji=\"0\" lang=\"fr-FR\" altLang=\"en-US\" sz=\"1050\" b=\"0\" i=\"1\" u=\"dotDotDashHeavy\" "
       "strike=\"dblStrike\" kern=\"1200\" cap=\"small\" spc=\"-20\" normalizeH=\"0\" baseline=\"30000\" "
       "noProof=\"1\" dirty=\"0\" err=\"1\" smtClean=\"0\" smtId=\"7\" bmk=\"x\"/><a:t>t</a:t></a:r>",
       nullptr, {}, "a:p"},
      {"fill, highlight, underline following the text, fonts",
       "<a:r><a:rPr><a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill><a:highlight><a:srgbClr val=\"FFFF00\"/>"
       "</a:highlight><a:uLnTx/><a:uFillTx/><a:latin typeface=\"Calibri\"/><a:ea typeface=\"+mn-ea\"/>"
       "<a:cs typeface=\"Arial\" pitchFamily=\"34\" charset=\"-78\"/><a:sym typeface=\"Wingdings\" charset=\"2\"/>"
       "</a:rPr><a:t>t</a:t></a:r>",
       nullptr, {}, "a:p"},
      {"an underline fill of its own", "<a:r><a:rPr u=\"sng\"><a:uFill><a:solidFill><a:schemeClr val=\"accent2\"/>"
       "</a:solidFill></a:uFill></a:rPr><a:t>t</a:t></a:r>", nullptr, {}, "a:p"},
      {"hyperlinks keep their attributes and sound",
       "<a:r><a:rPr><a:hlinkClick r:id=\"rId2\" tooltip=\"Aller\" history=\"0\" highlightClick=\"1\"/>"
       "<a:hlinkMouseOver r:id=\"\" action=\"ppaction://noaction\"><a:snd r:embed=\"rId5\" name=\"clic.wav\"/>"
       "</a:hlinkMouseOver></a:rPr><a:t>lien</a:t></a:r>",
       nullptr, {}, "a:p"},
      {"a right-to-left flag and extension content",
       "<a:r><a:rPr><a:rtl val=\"1\"/><a:extLst><a:ext uri=\"{X}\"><x:y xmlns:x=\"urn:x\"/></a:ext></a:extLst>"
       "</a:rPr><a:t>t</a:t></a:r>",
       nullptr, {}, "a:p"},
  });
}

// Most attributes here are written whenever they were read, even at zero or false, as
// anchorCtr="0" and forceAA="0" show. upright is the exception: its false value equals the default
// and is left out. An empty a:normAutofit must stay distinct from one with values and from no
// autofit child at all, as each row expects its own form back.
TEST(TDrawingText, BodyPropertiesAndAutofit) {
  CheckRoundTrips({
      {"anchor texts that share names with paragraph alignment", "<a:bodyPr anchor=\"dist\"/>", nullptr},
      {"anchor ctr", "<a:bodyPr anchor=\"ctr\" anchorCtr=\"1\"/>", nullptr},
      {"anchor just", "<a:bodyPr anchor=\"just\"/>", nullptr},
      {"every value in schema order",
       "<a:bodyPr rot=\"0\" spcFirstLastPara=\"1\" vertOverflow=\"ellipsis\" horzOverflow=\"clip\" vert=\"wordArtVertRtl\" "
       "wrap=\"square\" lIns=\"91440\" tIns=\"45720\" rIns=\"0\" bIns=\"0\" numCol=\"2\" spcCol=\"10\" rtlCol=\"0\" "
       "fromWordArt=\"0\" anchor=\"b\" anchorCtr=\"0\" forceAA=\"0\" upright=\"1\" compatLnSpc=\"1\"/>",
       nullptr},
      {"upright false is the default", "<a:bodyPr upright=\"0\" wrap=\"none\"/>", "<a:bodyPr wrap=\"none\"/>"},
      {"fitting the shape to the text", "<a:bodyPr wrap=\"square\"><a:spAutoFit/></a:bodyPr>", nullptr},
      {"no autofit", "<a:bodyPr><a:noAutofit/></a:bodyPr>", nullptr},
      {"shrinking on overflow, with and without its values",
       "<a:bodyPr><a:normAutofit fontScale=\"92500\" lnSpcReduction=\"10000\"/></a:bodyPr>", nullptr},
      {"shrinking on overflow at default values", "<a:bodyPr><a:normAutofit/></a:bodyPr>", nullptr},
      {"a text warp before the autofit",
       "<a:bodyPr><a:prstTxWarp prst=\"textArchUp\"><a:avLst/></a:prstTxWarp><a:spAutoFit/></a:bodyPr>", nullptr},
  });
}

// Odd input costs only the part it stands in. A word outside an enumeration leaves its attribute
// unset, so it is missing from the output, while text that is no number becomes 0 and is written
// as such: sz="big" comes back as sz="0". An unknown element is dropped and its neighbours close
// up in the same order. Reports are expected in document order, a:spcX before a:tabX.
TEST(TDrawingText, OddValuesAndUnknownContentAreReportedAndLeaveTheRest) {
  CheckRoundTrips({
      {"an anchor outside the schema is reported and left unset", "<a:bodyPr anchor=\"middle\" wrap=\"square\"/>",
       "<a:bodyPr wrap=\"square\"/>", {"Row 0: Unknown Attribute anchor \"middle\""}},
      {"an underline and an autonumber scheme outside the schema",
       "<a:r><a:rPr u=\"zigzag\" sz=\"1000\"/><a:t>t</a:t></a:r>", "<a:r><a:rPr sz=\"1000\"/><a:t>t</a:t></a:r>",
       {"Row 0: Unknown Attribute u \"zigzag\""}, "a:p"},
      {"an unknown paragraph child is reported and the items around it stay in order",
       "<a:r><a:t>a</a:t></a:r><a:foo/><a:br/><a:r><a:t>b</a:t></a:r>",
       "<a:r><a:t>a</a:t></a:r><a:br/><a:r><a:t>b</a:t></a:r>", {"Row 0: Unknown Element a:foo"}, "a:p"},
      {"an unknown element in spacing and tab stops",
       "<a:pPr><a:lnSpc><a:spcPct val=\"1\"/><a:spcX/></a:lnSpc><a:tabLst><a:tab pos=\"1\"/><a:tabX/></a:tabLst>"
       "</a:pPr>",
       "<a:pPr><a:lnSpc><a:spcPct val=\"1\"/></a:lnSpc><a:tabLst><a:tab pos=\"1\"/></a:tabLst></a:pPr>",
       {"Row 0: Unknown Element a:spcX", "Row 0: Unknown Element a:tabX"}, "a:p"},
      {"a number that does not convert reads as 0, reported", "<a:r><a:rPr sz=\"big\"/><a:t>t</a:t></a:r>",
       "<a:r><a:rPr sz=\"0\"/><a:t>t</a:t></a:r>", {"Row 0: Bad Value sz \"big\""}, "a:p"},
  });
}

// A body read from AContent (under a:txBody), changed by AChange, written.
template <class F>
std::string Changed(std::string_view AContent, F AChange) {
  // The body passed to AChange belongs to this snippet's document, so a callback must not keep the
  // reference after it returns.
  TSnippet snippet("a:txBody", kChartNamespaces);
  snippet.Read(AContent);
  TCT_TextBody* body = snippet.Doc().TxBody();
  // gtest's ASSERT macros need a function returning void, so a missing body is told through the
  // result: the caller's comparison fails and prints this text.
  if (!body) return "(no body)";
  AChange(*body);
  return snippet.Write();
}

// PlainText puts a line feed between paragraphs and one for each a:br, and adds the text of runs
// and fields as it goes. It is not reversible: a line feed from a break looks like one between
// paragraphs, and a body without paragraphs reads the same as one with a single empty paragraph.
TEST(TDrawingText, PlainTextReadAndWritten) {
  struct TCase {
    const char* In;
    std::u16string Text;
  };
  // In the last row the two runs join without a separator, the break adds \n, the first field adds
  // its date text, and the second field, which has no a:t, adds nothing.
  const TCase cases[] = {
      {"<a:bodyPr/>", u""},
      {"<a:bodyPr/><a:p/>", u""},
      {"<a:bodyPr/><a:p><a:r><a:t>ab</a:t></a:r></a:p><a:p><a:r><a:t>cd</a:t></a:r></a:p>", u"ab\ncd"},
      {"<a:bodyPr/><a:p><a:r><a:t>Chiffre </a:t></a:r><a:r><a:t>d'affaires</a:t></a:r><a:br/>"
       "<a:fld id=\"{0}\" type=\"datetime1\"><a:t>15/12/2026</a:t></a:fld><a:fld id=\"{1}\"/></a:p>",
       u"Chiffre d'affaires\n15/12/2026"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.In);
    TSnippet snippet("a:txBody", kChartNamespaces);
    snippet.Read(c.In);
    EXPECT_EQ(PlainText(*snippet.Doc().TxBody()), c.Text);
  }

  // Setting replaces every paragraph; body properties and list style stay.
  const char* three = "<a:bodyPr wrap=\"square\"/><a:lstStyle><a:lvl1pPr algn=\"ctr\"/></a:lstStyle>"
                      "<a:p><a:r><a:t>1</a:t></a:r></a:p><a:p/><a:p><a:pPr algn=\"r\"/><a:br/></a:p>";
  // Three paragraphs become one, and the right alignment of the old third paragraph goes with it.
  // The blanks at both ends are part of the text and are not trimmed.
  EXPECT_EQ(Changed(three, [](TCT_TextBody& b) { SetPlainText(b, u" Ventes 2026 "); }),
            "<a:bodyPr wrap=\"square\"/><a:lstStyle><a:lvl1pPr algn=\"ctr\"/></a:lstStyle>"
            "<a:p><a:r><a:t> Ventes 2026 </a:t></a:r></a:p>");
  // Each line feed starts a new paragraph, so "a\n\nb" gives three. The middle one holds a run
  // with an empty a:t, not a bare a:p. The body was read from empty content, yet a:bodyPr is
  // written, as in the round trips.
  EXPECT_EQ(Changed("", [](TCT_TextBody& b) { SetPlainText(b, u"a\n\nb"); }),
            "<a:bodyPr/><a:p><a:r><a:t>a</a:t></a:r></a:p><a:p><a:r><a:t></a:t></a:r></a:p>"
            "<a:p><a:r><a:t>b</a:t></a:r></a:p>");
  // Here the body is made in code and nothing is read or written, so this checks the two routines
  // against each other on the model alone: " x" and "y " become two paragraphs and are joined
  // again by one \n.
  TSnippet snippet("a:txBody", kChartNamespaces);
  TCT_TextBody& body = *snippet.Doc().Root()->Create_TxBody();
  SetPlainText(body, u" x\ny ");
  EXPECT_EQ(PlainText(body), u" x\ny ");
}

// The result is in points while sz is in hundredths of a point, so 1400 gives 14. Runs of all
// paragraphs are looked at, and a run without a size adds nothing.
TEST(TDrawingText, MaxFontHeightTakesTheLargestRunSize) {
  struct TCase {
    const char* In;
    double Points;
  };
  // With no run the answer is 0. In the last row the 4000 of the break and of the field do not
  // count, as neither is a run, and the run with 100000 is passed over too, which leaves 1050 and
  // so 10.5.
  const TCase cases[] = {
      {"<a:bodyPr/>", 0},
      {"<a:bodyPr/><a:p><a:r><a:rPr sz=\"1100\"/><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r></a:p>"
       "<a:p><a:r><a:rPr sz=\"1400\"/><a:t>c</a:t></a:r><a:r><a:rPr b=\"1\"/><a:t>d</a:t></a:r></a:p>",
       14},
      {"<a:bodyPr/><a:p><a:br><a:rPr sz=\"4000\"/></a:br><a:fld id=\"x\"><a:rPr sz=\"4000\"/></a:fld>"
       "<a:r><a:rPr sz=\"100000\"/><a:t>a</a:t></a:r><a:r><a:rPr sz=\"1050\"/><a:t>b</a:t></a:r></a:p>",
       10.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.In);
    TSnippet snippet("a:txBody", kChartNamespaces);
    snippet.Read(c.In);
    EXPECT_DOUBLE_EQ(MaxFontHeight(*snippet.Doc().TxBody()), c.Points);
  }
}

// A flag that is false leaves its attribute out, so the run can still inherit bold or italic;
// b="0" would forbid it. Underline is written as the single kind, sng.
TEST(TDrawingText, AppendTextWithAFont) {
  struct TCase {
    double Size;
    bool Bold, Italic, Underline;
    const char* RunProperties;
  };
  // Sizes are multiplied by 100 and rounded. 10.125 and 10.375 have exact binary forms, so their
  // products 1012.5 and 1037.5 are true ties: the first goes down to 1012 and the second up to
  // 1038, the even neighbour in each case. Rounding halves up would give 1013 for the first.
  const TCase cases[] = {
      {10.5, true, false, true, "<a:rPr sz=\"1050\" b=\"1\" u=\"sng\"/>"},
      {10.125, false, true, false, "<a:rPr sz=\"1012\" i=\"1\"/>"},  // halves to even
      {10.375, false, false, false, "<a:rPr sz=\"1038\"/>"},
      {8, false, false, false, "<a:rPr sz=\"800\"/>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Size);
    // The body starts empty, so the callback makes the paragraph list and its first paragraph
    // before appending. Capturing by reference is enough because Changed calls it before
    // returning.
    EXPECT_EQ(Changed("", [&](TCT_TextBody& b) {
                AppendText(*b.Create_Paras()->Add(), u"t", c.Size, c.Bold, c.Italic, c.Underline);
              }),
              std::string("<a:bodyPr/><a:p><a:r>") + c.RunProperties + "<a:t>t</a:t></a:r></a:p>");
  }
}

// AssignFont overwrites the font values as a group, including with "unset": in the second case the
// target's sz and b vanish because the source has neither. What is no font value, such as lang and
// kumimoji, stays the target's own. Of the fonts only the latin typeface is taken, without its
// charset, and the fill and the a:ea font are not copied. An empty typeface in the source counts
// as none, so Arial stays.
TEST(TDrawingText, AssignFontCopiesTheFontOnly) {
  const char* source =
      "<a:pPr><a:defRPr lang=\"de-DE\" sz=\"1800\" b=\"1\" i=\"0\" u=\"dbl\" strike=\"sngStrike\" kern=\"100\" "
      "cap=\"all\" spc=\"50\" normalizeH=\"1\" baseline=\"-25000\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
      "<a:latin typeface=\"Cambria\" charset=\"0\"/><a:ea typeface=\"MS Mincho\"/></a:defRPr></a:pPr>";
  struct TCase {
    const char* Name;
    const char* Target;  // a:endParaRPr
    const char* Source;  // a:pPr of the same paragraph, its a:defRPr the font
    const char* Out;
  };
  const TCase cases[] = {
      {"every font value and the latin typeface, nothing else", "<a:endParaRPr lang=\"fr-FR\" sz=\"900\"/>", source,
       "<a:endParaRPr lang=\"fr-FR\" sz=\"1800\" b=\"1\" i=\"0\" u=\"dbl\" strike=\"sngStrike\" kern=\"100\" cap=\"all\" "
       "spc=\"50\" normalizeH=\"1\" baseline=\"-25000\"><a:latin typeface=\"Cambria\"/></a:endParaRPr>"},
      {"unset values are copied unset; a latin font without typeface in the source leaves the target's",
       "<a:endParaRPr sz=\"900\" b=\"1\" kumimoji=\"1\"><a:latin typeface=\"Arial\"/></a:endParaRPr>",
       "<a:pPr><a:defRPr i=\"1\"><a:latin typeface=\"\"/></a:defRPr></a:pPr>",
       "<a:endParaRPr kumimoji=\"1\" i=\"1\"><a:latin typeface=\"Arial\"/></a:endParaRPr>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSnippet snippet("a:p", kChartNamespaces);
    // The source comes first because a:pPr stands before the other children of a paragraph and
    // a:endParaRPr after them.
    snippet.Read(std::string(c.Source) + c.Target);
    TCT_TextParagraph& p = *snippet.Doc().P();
    // Both objects hang in the same paragraph, one as source and one as target, which lets one
    // snippet supply the two.
    p.EndParaRPr()->AssignFont(*p.PPr()->DefRPr());
    // Removes the source so that only the target is written and compared. It has to follow
    // AssignFont, as the a:defRPr read there belongs to this a:pPr.
    p.Free_PPr();
    EXPECT_EQ(snippet.Write(), c.Out);
  }
}

// A conversion replaces one item at its place and keeps its run properties; the other items and
// their order do not change. Turning a run or field into a break loses its text, turning a field
// into a run keeps the text but loses the id, and a break turned into a run gets an empty text. An
// item that already has the wanted kind is left as it is.
TEST(TDrawingText, BreaksAndRunsConvertedIntoEachOther) {
  const char* in = "<a:r><a:rPr lang=\"fr-FR\" sz=\"1200\"/><a:t>x</a:t></a:r><a:br><a:rPr b=\"1\"/></a:br>"
                   "<a:fld id=\"f\"><a:rPr i=\"1\"/><a:t>3</a:t></a:fld><a:r><a:t>y</a:t></a:r>";
  struct TCase {
    const char* Name;
    // Both routines share this signature, so a row picks one by name.
    void (*Convert)(TCT_TextParagraph&, int32_t);
    // Counts from 0 over items of every kind together: in the input 0 is a run, 1 the break, 2 the
    // field and 3 the second run.
    int32_t Index;
    const char* Out;
  };
  const TCase cases[] = {
      {"a run becomes a break with its properties", ConvertToBreak, 0,
       "<a:br><a:rPr lang=\"fr-FR\" sz=\"1200\"/></a:br><a:br><a:rPr b=\"1\"/></a:br>"
       "<a:fld id=\"f\"><a:rPr i=\"1\"/><a:t>3</a:t></a:fld><a:r><a:t>y</a:t></a:r>"},
      {"a break stays a break", ConvertToBreak, 1, nullptr},
      {"a field becomes a break", ConvertToBreak, 2,
       "<a:r><a:rPr lang=\"fr-FR\" sz=\"1200\"/><a:t>x</a:t></a:r><a:br><a:rPr b=\"1\"/></a:br>"
       "<a:br><a:rPr i=\"1\"/></a:br><a:r><a:t>y</a:t></a:r>"},
      {"a run without properties becomes a break without them", ConvertToBreak, 3,
       "<a:r><a:rPr lang=\"fr-FR\" sz=\"1200\"/><a:t>x</a:t></a:r><a:br><a:rPr b=\"1\"/></a:br>"
       "<a:fld id=\"f\"><a:rPr i=\"1\"/><a:t>3</a:t></a:fld><a:br/>"},
      {"a break becomes an empty run with its properties", ConvertToRun, 1,
       "<a:r><a:rPr lang=\"fr-FR\" sz=\"1200\"/><a:t>x</a:t></a:r><a:r><a:rPr b=\"1\"/><a:t></a:t></a:r>"
       "<a:fld id=\"f\"><a:rPr i=\"1\"/><a:t>3</a:t></a:fld><a:r><a:t>y</a:t></a:r>"},
      {"a field becomes a run with its text", ConvertToRun, 2,
       "<a:r><a:rPr lang=\"fr-FR\" sz=\"1200\"/><a:t>x</a:t></a:r><a:br><a:rPr b=\"1\"/></a:br>"
       "<a:r><a:rPr i=\"1\"/><a:t>3</a:t></a:r><a:r><a:t>y</a:t></a:r>"},
      {"a run stays a run", ConvertToRun, 0, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSnippet snippet("a:p", kChartNamespaces);
    snippet.Read(in);
    c.Convert(*snippet.Doc().P(), c.Index);
    EXPECT_EQ(snippet.Write(), c.Out ? c.Out : in);
  }
  TSnippet snippet("a:p", kChartNamespaces);
  snippet.Read(in);
  // The paragraph has four items, so 4 is the first index past the end; it must raise the list's
  // own exception.
  EXPECT_THROW(ConvertToBreak(*snippet.Doc().P(), 4), EListError);
}

// The expected text is the input itself and not what the source writes, so a value lost by both
// reading and copying would still show. That works only while the input is in the form the writer
// uses, with children in schema order.
TEST(TDrawingText, ABodyCopiedWithAssignWritesTheSame) {
  const char* in = "<a:bodyPr wrap=\"square\" anchor=\"ctr\"><a:normAutofit/></a:bodyPr><a:lstStyle><a:lvl2pPr>"
                   "<a:buAutoNum type=\"arabicPlain\"/><a:tabLst><a:tab pos=\"5\"/></a:tabLst></a:lvl2pPr></a:lstStyle>"
                   "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"80000\"/></a:lnSpc><a:buChar char=\"*\"/></a:pPr>"
                   "<a:r><a:rPr b=\"0\"><a:hlinkClick r:id=\"rId1\"/></a:rPr><a:t> </a:t></a:r><a:br/>"
                   "<a:fld id=\"a\"/></a:p>";
  TSnippet source("a:txBody", kChartNamespaces);
  source.Read(in);
  TSnippet copy("a:txBody", kChartNamespaces);
  // Assign fills an existing body, so the target document has to create its own first.
  copy.Doc().Root()->Create_TxBody()->Assign(*source.Doc().TxBody());
  EXPECT_EQ(copy.Write(), in);
}

// Cuts the text after every possible byte, so the end falls inside tags, attribute values,
// entities and text alike. For each cut, loading may either throw the library's exception or
// return; any other exception leaves the loop and fails the test.
TEST(TDrawingText, EveryTruncationOfATextBodyFailsCleanly) {
  const std::string whole =
      "<a:txBody " + kChartNamespaces +
      "><a:bodyPr anchor=\"ctr\"><a:normAutofit fontScale=\"90000\"/></a:bodyPr><a:lstStyle><a:lvl1pPr>"
      "<a:buAutoNum type=\"arabicPeriod\"/></a:lvl1pPr></a:lstStyle><a:p><a:pPr><a:spcBef><a:spcPts val=\"600\"/>"
      "</a:spcBef><a:tabLst><a:tab pos=\"10\" algn=\"ctr\"/></a:tabLst></a:pPr><a:r><a:rPr sz=\"1100\"><a:solidFill>"
      "<a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"Calibri\"/><a:hlinkClick r:id=\"rId1\"/></a:rPr>"
      "<a:t> a &amp; b </a:t></a:r><a:br/><a:fld id=\"x\" type=\"slidenum\"><a:t>1</a:t></a:fld></a:p></a:txBody>";
  for (size_t n = 0; n < whole.size(); ++n) {
    // A new document each time, so that nothing from a load that broke off is left for the next
    // length.
    TXPGDocTextSnippets doc;
    TMemoryStream stream(whole.substr(0, n));
    try {
      doc.LoadFromStream(stream);
    } catch (const EXLSException&) {
      continue;  // a clear error is fine; a crash or another exception is not
    }
    // When a load did return, there may be no body, or one only partly filled. Walking it checks
    // that such a tree can still be read; the text itself does not matter.
    if (TCT_TextBody* body = doc.TxBody()) (void)PlainText(*body);
  }
  // The whole text must load, otherwise the loop above could pass on input that was wrong from the
  // start. The break gives the \n and the field the final 1.
  TXPGDocTextSnippets doc;
  TMemoryStream stream(whole);
  doc.LoadFromStream(stream);
  EXPECT_EQ(PlainText(*doc.TxBody()), u" a & b \n1");
}

// Elements are recognised by namespace URI, so d: bound to the DrawingML namespace must fill the
// same model without a report. The prefix is not remembered, and a: is used on output.
TEST(TDrawingText, ABodyUnderAnotherPrefixReadsTheSameAndIsWrittenUnderTheUsualOne) {
  TSnippet snippet("d:txBody", "xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/main\"");
  snippet.Read("<d:bodyPr wrap=\"none\"/><d:p><d:r><d:rPr b=\"1\"/><d:t>x</d:t></d:r><d:br/></d:p>");
  ASSERT_NE(snippet.Doc().TxBody(), nullptr);
  // The closing line feed comes from the a:br, as there is just one paragraph.
  EXPECT_EQ(PlainText(*snippet.Doc().TxBody()), u"x\n");
  EXPECT_TRUE(snippet.Reports().empty());
  TMemoryStream stream;
  snippet.Doc().SaveToStream(stream);
  const std::string written(stream.Bytes());
  // The searched text stops before the end of the tag, so the check holds whether the element is
  // closed at once or by an end tag. On failure the whole output is printed.
  EXPECT_NE(written.find("<a:bodyPr wrap=\"none\""), std::string::npos) << written;
  EXPECT_NE(written.find("<a:rPr b=\"1\""), std::string::npos) << written;
}

TEST(TDrawingText, ALongRunIsReadAndWrittenWhole) {
  // 10 × 1048576 = 10485760 characters, far more than a read buffer is likely to hold, so the text
  // has to be put together from many pieces.
  std::string text(10u << 20, 'x');
  // The first blank is at index 0, so the text starts with one. As 97 is odd, the others fall at
  // changing offsets within any block whose size is a power of two, and a blank lost where two
  // pieces meet would shorten the text.
  for (size_t i = 0; i < text.size(); i += 97) text[i] = ' ';
  TSnippet snippet("a:p", kChartNamespaces);
  const std::string in = "<a:r><a:t>" + text + "</a:t></a:r>";
  snippet.Read(in);
  ASSERT_NE(snippet.Doc().P(), nullptr);
  // Plain ASCII has one UTF-16 unit for each byte, so the two sizes can be compared directly.
  EXPECT_EQ(snippet.Doc().P()->TextRuns_R(0)->T().size(), text.size());
  EXPECT_EQ(snippet.Write(), in);
  EXPECT_TRUE(snippet.Reports().empty());
}

}  // namespace xls::text_test
