// DrawingML colours, their transforms and fills, read from small fragments
// and written back: the transforms in document order (repeated and
// valueless ones included), enumeration texts in any case written in the
// schema's, unknown content reported without touching what is known, the
// fills in schema order with every alternative a file gives, extension
// content kept; then the routines that build and compute colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DrawingSnippetSupport.h"
#include "gen/tests/drawingml/XpgDrawingSnippets.h"
#include "platform/Exception.h"

namespace xls {
namespace {

using namespace drawingml;
using TSnippet = test::TDrawingSnippet<drawingsnippets::TXPGDocDrawingSnippets>;

// One round trip of a fragment through the snippet document. Reports is compared as a complete
// list, in order, so the default empty list demands that nothing was reported; a case that drops
// or ignores content has to name each report it expects, including the "Row 0: " the messages
// start with.
struct TRoundTripCase {
  const char* Name;
  const char* In;
  const char* Out;  // nullptr: written as read
  std::vector<std::string> Reports = {};
};

// Each case gets a fresh snippet, so neither the model nor the error list carries anything into
// the next case. The checks are EXPECTs, so a failing case does not hide the ones after it, and
// the trace names the case that failed.
void CheckRoundTrips(const std::vector<TRoundTripCase>& ACases) {
  for (const TRoundTripCase& c : ACases) {
    SCOPED_TRACE(c.Name);
    TSnippet snippet;
    EXPECT_EQ(snippet.RoundTrip(c.In), c.Out ? c.Out : c.In);
    EXPECT_EQ(snippet.Reports(), c.Reports);
  }
}

// Two orders are at work here. Transforms inside a colour come back in document order, because the
// order changes the resulting colour. The colours of one choice come back in a fixed order
// instead: scrgbClr, srgbClr, hslClr, sysClr, schemeClr, prstClr. So schemeClr followed by srgbClr
// in the input is written with srgbClr first.
TEST(TDrawingColors, ColoursAndTheirTransformsComeBackInDocumentOrder) {
  CheckRoundTrips({
      {"two transforms in their order",
       "<a:clr><a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/><a:lumOff val=\"25000\"/></a:schemeClr></a:clr>",
       nullptr},
      {"the reverse order is another colour and stays",
       "<a:clr><a:schemeClr val=\"accent1\"><a:lumOff val=\"25000\"/><a:lumMod val=\"75000\"/></a:schemeClr></a:clr>",
       nullptr},
      {"a transform repeated, another between",
       "<a:clr><a:srgbClr val=\"336699\"><a:lumMod val=\"75000\"/><a:alpha val=\"50000\"/>"
       "<a:lumMod val=\"90000\"/></a:srgbClr></a:clr>",
       nullptr},
      {"transforms without a value keep their places",
       "<a:clr><a:srgbClr val=\"FF0000\"><a:gray/><a:comp/><a:alpha val=\"50000\"/><a:inv/><a:gamma/>"
       "<a:invGamma/></a:srgbClr></a:clr>",
       nullptr},
      {"a transform read without its value is written without one",
       "<a:clr><a:prstClr val=\"red\"><a:lumMod/><a:shade val=\"-5000\"/></a:prstClr></a:clr>", nullptr},
      {"every kind of colour",
       "<a:clr><a:scrgbClr r=\"0\" g=\"50000\" b=\"100000\"/><a:srgbClr val=\"0A0B0C\"/>"
       "<a:hslClr hue=\"14400000\" sat=\"100000\" lum=\"50000\"/>"
       "<a:sysClr val=\"windowText\" lastClr=\"000000\"/><a:schemeClr val=\"phClr\"/>"
       "<a:prstClr val=\"medPurple\"/></a:clr>",
       nullptr},
      {"two colours of one choice are both kept, in the choice's order",
       "<a:clr><a:schemeClr val=\"tx1\"/><a:srgbClr val=\"123456\"/></a:clr>",
       "<a:clr><a:srgbClr val=\"123456\"/><a:schemeClr val=\"tx1\"/></a:clr>"},
      {"black and the system colours whose names begin with a digit",
       "<a:clr><a:srgbClr val=\"000000\"/><a:sysClr val=\"3dDkShadow\"/></a:clr>", nullptr},
  });
}

// What is reported depends on what was wrong. A known attribute with an unreadable text is
// reported with that text quoted, as in val "much", while an attribute the element does not have
// is reported by name alone. Neither costs the element itself: lumMod with the value "much"
// remains as a valueless lumMod. A percentage text is converted to thousandths of a percent, so
// "12.5%" is stored as 12.5 * 1000 = 12500 and written as that number.
TEST(TDrawingColors, OddValuesAndUnknownContentAreReportedAndLeaveTheRest) {
  CheckRoundTrips({
      {"enumeration and hexadecimal texts in another case are written in the schema's",
       "<a:clr><a:schemeClr val=\"ACCENT1\"/><a:srgbClr val=\"ff80a0\"/><a:prstClr val=\"DKBLUE\"/></a:clr>",
       "<a:clr><a:srgbClr val=\"FF80A0\"/><a:schemeClr val=\"accent1\"/><a:prstClr val=\"dkBlue\"/></a:clr>"},
      {"an unknown transform is dropped, the others stay in order",
       "<a:clr><a:srgbClr val=\"FF0000\"><a:lumMod val=\"1\"/><a:foo val=\"1\"/><a:lumOff val=\"2\"/>"
       "</a:srgbClr></a:clr>",
       "<a:clr><a:srgbClr val=\"FF0000\"><a:lumMod val=\"1\"/><a:lumOff val=\"2\"/></a:srgbClr></a:clr>",
       {"Row 0: Unknown Element a:foo"}},
      {"a transform's name in another namespace is no transform",
       "<a:clr><a:srgbClr val=\"FF0000\"><x:lumMod xmlns:x=\"urn:x\" val=\"1\"/></a:srgbClr></a:clr>",
       "<a:clr><a:srgbClr val=\"FF0000\"/></a:clr>", {"Row 0: Unknown Element x:lumMod"}},
      {"a value on a transform that has none, an unknown attribute, content inside a transform",
       "<a:clr><a:srgbClr val=\"FF0000\"><a:gray val=\"1\"/><a:alpha foo=\"2\" val=\"3\"><a:tint val=\"4\"/>"
       "</a:alpha></a:srgbClr></a:clr>",
       "<a:clr><a:srgbClr val=\"FF0000\"><a:gray/><a:alpha val=\"3\"/></a:srgbClr></a:clr>",
       {"Row 0: Unknown Attribute val", "Row 0: Unknown Attribute foo", "Row 0: Unknown Element a:tint"}},
      {"a value that is no number keeps the transform without a value; a percentage text is read",
       "<a:clr><a:srgbClr val=\"FF0000\"><a:lumMod val=\"much\"/><a:lumOff val=\"12.5%\"/></a:srgbClr></a:clr>",
       "<a:clr><a:srgbClr val=\"FF0000\"><a:lumMod/><a:lumOff val=\"12500\"/></a:srgbClr></a:clr>",
       {"Row 0: Unknown Attribute val \"much\""}},
      {"an extension's attribute on a colour comes back after the modelled ones, with the declarations it needs; "
       "a transform keeps none",
       "<a:clr><a:srgbClr xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" "
       "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"a14\" "
       "a14:legacySpreadsheetColorIndex=\"64\" val=\"FF0000\"><a:alpha a14:x=\"1\" val=\"5\"/></a:srgbClr></a:clr>",
       "<a:clr><a:srgbClr val=\"FF0000\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
       "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" mc:Ignorable=\"a14\" "
       "a14:legacySpreadsheetColorIndex=\"64\"><a:alpha val=\"5\"/></a:srgbClr></a:clr>",
       {"Row 0: Unknown Attribute a14:x"}},
      {"extension content is kept and written back",
       "<a:extLst><a:ext uri=\"{28A0092B-C50C-407E-A947-70E740481C1C}\">"
       "<a14:useLocalDpi xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" val=\"0\"/>"
       "</a:ext><a:ext uri=\"{X}\"><x:a xmlns:x=\"urn:x\"><x:b>text</x:b></x:a></a:ext></a:extLst>",
       nullptr},
  });
}

// The round trips compare only text; this test looks into the model to see what a rejected
// enumeration text leaves behind.
TEST(TDrawingColors, AnEnumerationTextOutsideTheSchemaLeavesTheValueUnset) {
  TSnippet snippet;
  snippet.Read("<a:clr><a:schemeClr val=\"purple\"><a:lumMod val=\"50000\"/></a:schemeClr></a:clr>");
  EXPECT_EQ(snippet.Reports(), std::vector<std::string>{"Row 0: Unknown Attribute val \"purple\""});
  // The reference points into the snippet's document, so the snippet has to outlive it.
  const TCT_SchemeColor& colour = *snippet.Doc().Snippet()->Clr()->A_EG_ColorChoice()->SchemeClr();
  // An unset value is recognised by having no text in the type's table. Were the value left at a
  // valid ordinal, the writer would put out a colour name the file never held.
  EXPECT_TRUE(XpgEnumText(kTST_SchemeColorVal, colour.Val()).empty()) << "unset, not an ordinal of the type";
  EXPECT_EQ(colour.ColorTransform()->Count(), 1) << "the rest of the element is read";
}

// Reading keeps the alternatives of a choice side by side, unlike the Create_ methods, which leave
// just one. Presence matters as much as value: an empty tileRect, srcRect or fillRect is written
// back as an empty element, and zeros such as ang="0", tx="0" or dpi="0" stay. The gradient's
// flip="none" is different, being the default, and is left out when written.
TEST(TDrawingColors, FillsComeBackInSchemaOrderWithEveryAlternativeRead) {
  CheckRoundTrips({
      {"no fill, read and written", "<a:noFill/>", nullptr},
      {"group fill, read and written", "<a:grpFill/>", nullptr},
      {"a solid and a gradient fill in one choice are both kept, solid first",
       "<a:gradFill><a:lin ang=\"0\" scaled=\"1\"/></a:gradFill><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>",
       "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:gradFill><a:lin ang=\"0\" scaled=\"1\"/></a:gradFill>"},
      {"a gradient with three stops and a linear shade",
       "<a:gradFill flip=\"x\" rotWithShape=\"1\"><a:gsLst>"
       "<a:gs pos=\"0\"><a:schemeClr val=\"accent1\"><a:tint val=\"66000\"/><a:satMod val=\"160000\"/></a:schemeClr></a:gs>"
       "<a:gs pos=\"50000\"><a:schemeClr val=\"accent1\"><a:tint val=\"44500\"/></a:schemeClr></a:gs>"
       "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs>"
       "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>",
       nullptr},
      {"a gradient's children out of order are written in schema order",
       "<a:gradFill><a:tileRect r=\"-100000\"/><a:lin ang=\"2700000\"/>"
       "<a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs>"
       "</a:gsLst></a:gradFill>",
       "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs><a:gs pos=\"100000\">"
       "<a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst><a:lin ang=\"2700000\"/><a:tileRect r=\"-100000\"/></a:gradFill>"},
      {"a path gradient with its rectangles, an empty tile rectangle included",
       "<a:gradFill rotWithShape=\"0\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
       "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:path path=\"circle\">"
       "<a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path><a:tileRect/></a:gradFill>",
       nullptr},
      {"a gradient without stops has no stop list; the default flip is not written",
       "<a:gradFill flip=\"none\"><a:path path=\"rect\"/></a:gradFill>", "<a:gradFill><a:path path=\"rect\"/></a:gradFill>"},
      {"a pattern fill's colours come back foreground first; its preset in the schema's case",
       "<a:pattFill prst=\"DKDNDIAG\"><a:bgClr><a:srgbClr val=\"FFFFFF\"/></a:bgClr>"
       "<a:fgClr><a:schemeClr val=\"tx1\"/></a:fgClr></a:pattFill>",
       "<a:pattFill prst=\"dkDnDiag\"><a:fgClr><a:schemeClr val=\"tx1\"/></a:fgClr>"
       "<a:bgClr><a:srgbClr val=\"FFFFFF\"/></a:bgClr></a:pattFill>"},
      {"a pattern fill whose preset is unknown stays a pattern fill",
       "<a:pattFill prst=\"zigzag2\"/>", "<a:pattFill/>", {"Row 0: Unknown Attribute prst \"zigzag2\""}},
      {"a picture fill with a tile: tx and sy read into their own fields",
       "<a:blipFill dpi=\"0\" rotWithShape=\"1\"><a:srcRect l=\"10000\" b=\"-5000\"/>"
       "<a:tile tx=\"0\" ty=\"12700\" sx=\"50000\" sy=\"0\" flip=\"xy\" algn=\"ctr\"/></a:blipFill>",
       nullptr},
      {"a picture fill stretched, with an empty source and fill rectangle",
       "<a:blipFill><a:srcRect/><a:stretch><a:fillRect/></a:stretch></a:blipFill>", nullptr},
      {"a stretch without a fill rectangle, and an empty tile", "<a:blipFill><a:stretch/></a:blipFill>", nullptr},
      {"an unknown element in a gradient is skipped with everything inside it",
       "<a:gradFill><x:foo xmlns:x=\"urn:x\"><a:gsLst/></x:foo><a:lin ang=\"0\"/></a:gradFill>",
       "<a:gradFill><a:lin ang=\"0\"/></a:gradFill>", {"Row 0: Unknown Element x:foo"}},
      {"shape properties keep their fill and extension content",
       "<a:spPr><a:prstGeom prst=\"rect\"/><a:noFill/><a:extLst><a:ext uri=\"{U}\"/></a:extLst></a:spPr>", nullptr},
  });
}

// Hostile sizes: many transforms on one colour, deep content inside a
// transform; all read in one pass and written back, nothing lost unreported.
TEST(TDrawingColors, ManyTransformsAndDeepContentAreReadInBoundedTime) {
  // Odd positions hold a lumMod whose value is its own index and even positions a valueless gray,
  // so a transform that was lost or moved shows up as a wrong value at a known index.
  std::string transforms;
  for (int i = 0; i < 10000; ++i) transforms += "<a:" + std::string(i % 2 ? "lumMod" : "gray") + (i % 2 ? " val=\"" + std::to_string(i) + "\"/>" : "/>");
  // The 5,000 opening tags are matched by as many closing ones, so the fragment is well formed and
  // the reader has to get back out to the tint and the colour around it.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<x:d>";
  for (int i = 0; i < 5000; ++i) deep += "</x:d>";
  TSnippet snippet;
  // The prefix x is declared on the outer element so that the x:d elements need no declaration of
  // their own. With their content dropped the prefix has no use left, and the text expected from
  // Write below lacks the declaration.
  snippet.Read("<a:clr xmlns:x=\"urn:x\"><a:srgbClr val=\"FF0000\">" + transforms + "<a:tint val=\"1\">" + deep +
               "</a:tint></a:srgbClr></a:clr>");
  // The outermost x:d is reported and then skipped with all it holds. One report per level would
  // make the error list grow with the depth of the input.
  EXPECT_EQ(snippet.Reports(), std::vector<std::string>{"Row 0: Unknown Element x:d"});
  const TEG_ColorTransform& t = *snippet.Doc().Snippet()->Clr()->A_EG_ColorChoice()->SrgbClr()->ColorTransform();
  // The 10,000 generated transforms and the tint after them. This is an ASSERT because the indexed
  // access on the next line relies on the count.
  ASSERT_EQ(t.Count(), 10001);
  // Index 9999 is odd, so it is the last lumMod, whose value equals its index.
  EXPECT_EQ(t.Values(9999), 9999);
  EXPECT_EQ(snippet.Write(), "<a:clr><a:srgbClr val=\"FF0000\">" + transforms + "<a:tint val=\"1\"/></a:srgbClr></a:clr>");
}

// ---- Building fills and colours through the model ------------------------------------------------

TEST(TDrawingColors, CreatingAnAlternativeOfAChoiceFreesTheOthers) {
  // The snippet is never read into here: the model is built from nothing, and the writes in
  // between show its state after each change.
  TSnippet snippet;
  // The choice itself stays in place while its alternatives come and go, so this reference serves
  // the whole test.
  TEG_FillProperties& fill = *snippet.Doc().Snippet()->Fill();
  // The gradient gets a child first, so that the switch to a solid fill has to drop a filled
  // alternative and not just an empty one.
  fill.Create_GradFill()->Create_GsLst();
  TCT_SolidColorFillProperties* solid = fill.Create_SolidFill();
  EXPECT_EQ(fill.GradFill(), nullptr);
  // Asking again for the alternative in place must not rebuild it. Code that calls
  // Create_SolidFill just to reach the fill would otherwise lose the colour already set and be
  // left with a stale pointer.
  EXPECT_EQ(fill.Create_SolidFill(), solid) << "a present alternative is handed out again";

  // The colour choice follows the same rule as the fill one level further down. It belongs to the
  // solid fill, so colour and rgb are good only until the fill changes to another alternative
  // below.
  TEG_ColorChoice& colour = *solid->ColorChoice();
  colour.Create_SchemeClr()->SetVal(stscvAccent2);
  TCT_SRgbColor* rgb = colour.Create_SrgbClr();
  // The packed value reads as RRGGBB: 0x102030 is written as the text 102030.
  rgb->SetVal(0x102030);
  EXPECT_EQ(colour.SchemeClr(), nullptr);
  EXPECT_EQ(colour.Create_SrgbClr(), rgb);
  EXPECT_EQ(snippet.Write(), "<a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>");

  // This drops the solid fill together with the colour inside it; solid, colour and rgb must not
  // be used from here on.
  fill.Create_GradFill();
  EXPECT_EQ(fill.SolidFill(), nullptr);
  fill.Create_NoFill();
  EXPECT_EQ(snippet.Write(), "<a:noFill/>") << "a created no-fill is written";

  // The no-fill gives way to the picture fill, whose fill mode is again a choice, here between a
  // stretch and a tile.
  TEG_FillModeProperties& mode = *fill.Create_BlipFill()->FillMode();
  mode.Create_Stretch()->Create_FillRect();
  // Creating the tile removes the stretch along with its fill rectangle, so the write below shows
  // the tile alone.
  mode.Create_Tile()->SetAlgn(straBr);
  EXPECT_EQ(mode.Stretch(), nullptr);
  EXPECT_EQ(snippet.Write(), "<a:blipFill><a:tile algn=\"br\"/></a:blipFill>");
}

// Free_NoFill takes away one alternative and leaves its neighbours, whereas a Create_ call clears
// them. The difference shows only when a file gave several alternatives, so the state is set up by
// reading.
TEST(TDrawingColors, FreeingNoFillKeepsTheOtherAlternativesRead) {
  TSnippet snippet;
  snippet.Read("<a:noFill/><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>");
  snippet.Doc().Snippet()->Fill()->Free_NoFill();
  EXPECT_EQ(snippet.Write(), "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>");
}

// The steps build on one another: the transforms set here are the ones copied at the end, so a
// changed value or an added step also changes the final expected text.
TEST(TDrawingColors, TransformsAreFoundSetAndCopiedByName) {
  TSnippet snippet;
  snippet.Read("<a:clr><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/><a:gray/><a:lumMod val=\"1\"/>"
               "<a:lumMod val=\"2\"/></a:srgbClr></a:clr>");
  TEG_ColorTransform& t = *snippet.Doc().Snippet()->Clr()->A_EG_ColorChoice()->SrgbClr()->ColorTransform();
  EXPECT_EQ(t.Count(), 4);
  // The number comes back in the units of the file, 50000 for 50 %, and is not scaled to a
  // fraction.
  EXPECT_EQ(t.GetAsDouble(u"alpha"), 50000);
  // GetAsDouble tells a missing value apart by returning NaN, while GetAsInteger answers 0, which
  // a transform could also really hold. Callers that must know the difference need the double or
  // Find.
  EXPECT_TRUE(std::isnan(t.GetAsDouble(u"shade")));
  EXPECT_TRUE(std::isnan(t.GetAsDouble(u"gray"))) << "a transform without a value";
  EXPECT_EQ(t.GetAsInteger(u"shade"), 0);
  // Positions count from 0 and include valueless transforms: alpha is 0, gray 1, and the two
  // lumMod are 2 and 3.
  EXPECT_EQ(t.Find(u"lumMod"), 2) << "the first of a repeated name";
  EXPECT_EQ(t.GetAsInteger(u"lumMod"), 1);
  EXPECT_EQ(t.Find(u"LumMod"), -1) << "names are compared exactly";

  t.SetAsInteger(u"lumMod", 7);  // the first one only
  // A name not present yet is appended at the end; the second call finds it there and replaces its
  // value. That makes 4 + 1 = 5 transforms, not 6.
  t.SetAsInteger(u"shade", 50000);
  t.SetAsInteger(u"shade", 40000);
  EXPECT_EQ(t.Count(), 5);
  EXPECT_EQ(snippet.Write(), "<a:clr><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/><a:gray/>"
                             "<a:lumMod val=\"7\"/><a:lumMod val=\"2\"/><a:shade val=\"40000\"/></a:srgbClr></a:clr>");

  // Fractions are rounded to the nearest integer and ties go to the even neighbour: 2.5 gives 2
  // and 3.5 gives 4, where rounding halves away from zero would give 3 and 4.
  struct TRounding {
    double Value;
    int32_t Stored;
  };
  // The first pass appends tint and the later ones overwrite it, so the list ends with a single
  // tint of -1 from the last pair. The copy below expects that value, so the order of the pairs
  // matters.
  for (const TRounding& r : {TRounding{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {-0.6, -1}}) {
    t.SetAsDouble(u"tint", r.Value);
    EXPECT_EQ(t.GetAsInteger(u"tint"), r.Stored) << r.Value;
  }
  // Three different refusals: a known transform that takes no value, a name that is no transform,
  // and a number beyond the 32-bit range. The copy below still shows gray without a value, no
  // purple and tint at -1, so a refused call leaves the list as it was.
  EXPECT_THROW(t.SetAsInteger(u"gray", 1), EXLSException) << "gray has no value";
  EXPECT_THROW(t.SetAsInteger(u"purple", 1), EXLSException);
  EXPECT_THROW(t.SetAsDouble(u"tint", 1e12), EXLSException);

  TSnippet copy;
  // This document has read nothing, so the colour element has to be created before its choice can
  // be reached.
  TCT_SchemeColor* target = copy.Doc().Snippet()->Create_Clr()->A_EG_ColorChoice()->Create_SchemeClr();
  target->SetVal(stscvBg2);
  // A transform absent from the source, which Assign has to remove. Appending to the target's list
  // would leave hue in front of the copied ones.
  target->ColorTransform()->SetAsInteger(u"hue", 1);
  // The transforms move from an RGB colour to a scheme colour: the list does not depend on the
  // kind of colour that owns it. The target's own value, bg2, is not touched.
  target->ColorTransform()->Assign(t);
  EXPECT_EQ(copy.Write(), "<a:clr><a:schemeClr val=\"bg2\"><a:alpha val=\"50000\"/><a:gray/><a:lumMod val=\"7\"/>"
                          "<a:lumMod val=\"2\"/><a:shade val=\"40000\"/><a:tint val=\"-1\"/></a:schemeClr></a:clr>");
}

// The expected colours come from Python's colorsys (rgb_to_hls, the
// transforms in the schema's units, hls_to_rgb, channels rounded); the
// accent colour 4472C4 darker by 25 % (2F5597) and lighter by 40 %
// (8FAADC) are also the values spreadsheet programs show for those theme
// shades.
TEST(TDrawingColors, ApplyGivesTheColourOfTheHueSaturationAndLuminanceTransforms) {
  // In and Out are packed colours with alpha in the top byte. The transforms are a list and not a
  // map, since their order counts and a name may repeat.
  struct TApplyCase {
    uint32_t In;
    std::vector<std::pair<const char16_t*, int32_t>> Transforms;
    uint32_t Out;
  };
  // Worked for the first case: 4472C4 has luminance (196 + 68) / 510 = 0.5176 and saturation 128 /
  // 246 = 0.5203. Times 0.75 the luminance is 0.3882, which gives channels from 47.5 to 150.5,
  // rounded to 2F and 97. Order shows in the third and fourth cases: 0.5176 * 0.75 + 0.25 = 0.638,
  // but (0.5176 + 0.25) * 0.75 = 0.576. Grey 808080 has hue 0, so full saturation turns it red;
  // its luminance of 0.502, just over one half, leaves the 01 in the other channels.
  const std::vector<TApplyCase> cases = {
      {0x4472C4, {{u"lumMod", 75000}}, 0x2F5597},
      {0x4472C4, {{u"lumMod", 60000}, {u"lumOff", 40000}}, 0x8FAADC},
      {0x4472C4, {{u"lumMod", 75000}, {u"lumOff", 25000}}, 0x7395D3},
      {0x4472C4, {{u"lumOff", 25000}, {u"lumMod", 75000}}, 0x5B83CB},
      {0x336699, {{u"lumMod", 75000}, {u"lumMod", 75000}}, 0x1D3956},
      {0xFF0000, {{u"hueOff", 7200000}}, 0x00FF00},   // 120 degrees on
      {0xFF0000, {{u"hueOff", -7200000}}, 0x0000FF},  // back round the circle
      {0x0000FF, {{u"hueOff", 10800000}}, 0xFFFF00},  // past 360 degrees
      {0xFF0000, {{u"hue", 14400000}}, 0x0000FF},
      {0x00FF00, {{u"hueMod", 150000}}, 0x00FFFF},
      {0xFF0000, {{u"lumMod", 200000}}, 0xFFFFFF},    // luminance clamped at 1
      {0xFF0000, {{u"lumOff", -150000}}, 0x000000},   // and at 0
      {0xFF0000, {{u"satMod", 50000}}, 0xBF4040},
      {0xFF0000, {{u"satOff", 100000}}, 0xFF0000},    // saturation clamped at 1
      {0x808080, {{u"sat", 100000}}, 0xFF0101},
      {0x80FF0000, {{u"lum", 25000}}, 0x80800000},    // alpha passed through
      {0x4472C4, {{u"alpha", 50000}, {u"tint", 20000}}, 0x4472C4},  // not hue, saturation or luminance
  };
  for (const TApplyCase& c : cases) {
    // The fragment only carries the transforms. Its own colour, 000000, plays no part in the
    // result, because Apply works on the colour passed to it.
    std::string xml = "<a:clr><a:srgbClr val=\"000000\">";
    for (const auto& [name, value] : c.Transforms) xml += "<a:" + U8(name) + " val=\"" + std::to_string(value) + "\"/>";
    xml += "</a:srgbClr></a:clr>";
    TSnippet snippet;
    snippet.Read(xml);
    const TEG_ColorTransform& t = *snippet.Doc().Snippet()->Clr()->A_EG_ColorChoice()->SrgbClr()->ColorTransform();
    // Equality covers all 32 bits, so a change to the alpha byte fails as well.
    EXPECT_EQ(t.Apply(c.In), c.Out) << std::hex << c.In << " " << xml;
  }
}

// The two colour kinds treat a packed value differently: SetRGB scales each byte to 0..100000,
// while SetHSL stores the bytes as they are.
TEST(TDrawingColors, PackedScRgbAndHslValues) {
  TSnippet snippet;
  TEG_ColorChoice& choice = *snippet.Doc().Snippet()->Create_Clr()->A_EG_ColorChoice();
  TCT_ScRgbColor& sc = *choice.Create_ScrgbClr();
  // FF becomes 100000 and 80 becomes 128 * 100000 / 255 = 50196.08, stored as 50196. On the way
  // back 50196 * 255 / 100000 is 127.9998, so RGB has to round; cutting off the fraction would
  // give 7F.
  sc.SetRGB(0xFF8000);
  EXPECT_EQ(sc.R(), 100000);
  EXPECT_EQ(sc.G(), 50196);
  EXPECT_EQ(sc.B(), 0);
  EXPECT_EQ(sc.RGB(), 0xFF8000u);
  // Values at both ends and around the middle, where a rounding slip of one step would show. For
  // example 01 is stored as 392, which returns as 0.9996 and rounds to 1.
  for (uint32_t rgb : {0x000000u, 0x010203u, 0x7F8081u, 0xFEFDFCu, 0xFFFFFFu}) {
    sc.SetRGB(rgb);
    EXPECT_EQ(sc.RGB(), rgb) << std::hex << rgb;
  }
  // 150000 is held to FF and -20000 to 00, and 50000 gives 127.5, which rounds up to 80. Clamping
  // has to come before packing, or an oversized channel would spill into its neighbour.
  sc.SetR(150000);  // channels beyond 0..100 % are clamped
  sc.SetG(-20000);
  sc.SetB(50000);
  EXPECT_EQ(sc.RGB(), 0xFF0080u);

  // Creating the HSL colour removes the scRGB one from the choice, so sc must not be used after
  // this line; the final write shows the HSL colour alone.
  TCT_HslColor& hsl = *choice.Create_HslClr();
  // The bytes 10, 20 and 30 are stored as the plain numbers 16, 32 and 48, and HSL packs them
  // together again.
  hsl.SetHSL(0x102030);
  EXPECT_EQ(hsl.Hue(), 16);
  EXPECT_EQ(hsl.Sat(), 32);
  EXPECT_EQ(hsl.Lum(), 48);
  EXPECT_EQ(hsl.HSL(), 0x102030u);
  EXPECT_EQ(snippet.Write(), "<a:clr><a:hslClr hue=\"16\" sat=\"32\" lum=\"48\"/></a:clr>");
}

// A copy is the source's content, whatever the target held: fills and
// colours with their transforms, extension content and alternate content
// kept raw.
TEST(TDrawingColors, ACopyWritesWhatTheSourceWrites) {
  // The text is already in the form the writer produces, with the elements in schema order and the
  // declarations where the writer puts them, so it can serve as both input and expected output. It
  // holds two fills at once, which checks that a copy keeps several alternatives as reading does.
  const std::string source =
      "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"accent1\"><a:gray/>"
      "<a:lumMod val=\"75000\"/><a:lumMod val=\"90000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\">"
      "<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:gs></a:gsLst><a:path path=\"circle\">"
      "<a:fillToRect l=\"50000\"/></a:path><a:tileRect/></a:gradFill>"
      "<a:pattFill prst=\"cross\"><a:fgClr><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:fgClr></a:pattFill>"
      "<a:clr><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice Requires=\"x\"><x:c xmlns:x=\"urn:x\"/></mc:Choice><mc:Fallback><a:srgbClr val=\"00FF00\"/>"
      "</mc:Fallback></mc:AlternateContent><a:prstClr val=\"navy\"><a:alpha val=\"1\"/></a:prstClr></a:clr>"
      "<a:extLst><a:ext uri=\"{U}\"><x:a xmlns:x=\"urn:x\" v=\"1\"><x:b>t</x:b></x:a></a:ext></a:extLst>";
  TSnippet from;
  from.Read(source);
  // A report would mean that part of the source never reached the model, and the comparison after
  // the copy would then fail for a reason unrelated to Assign.
  ASSERT_EQ(from.Reports(), std::vector<std::string>());
  TSnippet to;
  // The target starts with a solid fill, an HSL colour and a tint, none of which the source has.
  // An Assign that merged instead of replacing would leave them in the output.
  to.Read("<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:clr><a:hslClr hue=\"1\" sat=\"2\" lum=\"3\">"
          "<a:tint val=\"5\"/></a:hslClr></a:clr>");
  to.Doc().Snippet()->Assign(*from.Doc().Snippet());
  EXPECT_EQ(to.Write(), source);
  // Writing the source again after the copy shows that its content was neither moved out nor
  // altered.
  EXPECT_EQ(from.Write(), source) << "the source is unchanged";
  // Assign accepts any model object at compile time and checks the kind when it runs: a colour
  // cannot be assigned to a fill choice, and the mismatch throws.
  EXPECT_THROW(to.Doc().Snippet()->Fill()->Assign(*to.Doc().Snippet()->Clr()), EXLSException);
}

// The argument order is left, right, top, bottom, whereas the attributes are written as l, t, r,
// b. The four values differ so that a swapped pair cannot go unnoticed.
TEST(TDrawingColors, RelativeRectangleValues) {
  TSnippet snippet;
  TCT_RelativeRect& rect = *snippet.Doc().Snippet()->Create_TileRect();
  // A rectangle that has just been created counts as all zeros.
  EXPECT_TRUE(rect.Equal(0, 0, 0, 0));
  rect.SetValues(1000, 2000, 3000, 4000);
  EXPECT_EQ(rect.L(), 1000);
  EXPECT_EQ(rect.R(), 2000);
  EXPECT_EQ(rect.T(), 3000);
  EXPECT_EQ(rect.B(), 4000);
  EXPECT_TRUE(rect.Equal(1000, 2000, 3000, 4000));
  // The same four numbers with top and bottom exchanged: Equal compares position by position.
  EXPECT_FALSE(rect.Equal(1000, 2000, 4000, 3000));
  EXPECT_EQ(snippet.Write(), "<a:tileRect l=\"1000\" t=\"3000\" r=\"2000\" b=\"4000\"/>");
}

}  // namespace
}  // namespace xls
