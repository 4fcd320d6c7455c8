// Lines and 3-D read from small snippets and written back: a line's width,
// cap, compound kind and alignment, its fill, preset and custom dashes, joins
// and arrow ends, every alternative a file gives kept as read (empty ones
// too); the scene with camera, light rig and backdrop, the shape 3-D with its
// bevels and colours, flat text; unknown enumeration texts reported and left
// unset; the accessors that switch a dash, a join or an arrow end; copies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "gen/tests/drawingml/XpgLinesSnippets.h"
#include "support/XpgModelTestSupport.h"

namespace xls::lines_test {

using namespace xls::drawingml;
using xls::linessnippets::TXPGDocLinesSnippets;
using test::XpgLoad;

// Snippet() puts this declaration into each input and Saved() hands it to the helper that writes
// the model out. The expected texts in this file leave it out, so both sides of a comparison stay
// short.
constexpr std::string_view kNsDeclaration = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// A snippet: the element with the DrawingML namespace bound to "a".
std::string Snippet(std::string_view AXml) {
  std::string xml(AXml);
  // The search starts at 1 to pass the opening "<" and stops at the first space, slash or ">",
  // whichever ends the element's name. In <a:ln w="0"/> that is the space at index 5, in
  // <a:ln><a:bevel/></a:ln> the ">" at the same index. The text must therefore begin with the
  // element itself, with no blank or XML declaration before it. With none of the three characters
  // present, insert() would throw std::out_of_range.
  const size_t end = xml.find_first_of(" />", 1);
  // The leading space parts the declaration from the name, and whatever ended the name follows it
  // unchanged: <a:ln w="0"/> becomes <a:ln xmlns:a="..." w="0"/>.
  xml.insert(end, " " + std::string(kNsDeclaration));
  return xml;
}

std::string Saved(TXPGDocument& ADoc) {
  return test::XpgSavedFlat(ADoc, kNsDeclaration);
}

// Each case holds its name, the XML read, the XML expected back and, where something is reported,
// the expected warnings in document order. Input and output differ where the writer normalises:
// attributes come out as w, cap, cmpd, algn, and an arrow end's type "none" is dropped while the
// end itself stays. An unknown child is skipped with its whole subtree, so the a:round inside
// a:wave neither becomes the line's join nor adds a second warning.
const test::TXpgCase kLineCases[] = {
    {"width, cap, compound kind and alignment with a solid fill and a preset dash",
     R"(<a:ln w="12700" cap="flat" cmpd="dbl" algn="in"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)"
     R"(<a:prstDash val="dash"/><a:round/><a:headEnd/><a:tailEnd type="arrow" w="lg" len="sm"/></a:ln>)",
     R"(<a:ln w="12700" cap="flat" cmpd="dbl" algn="in"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)"
     R"(<a:prstDash val="dash"/><a:round/><a:headEnd/><a:tailEnd type="arrow" w="lg" len="sm"/></a:ln>)"},
    {"a width of 0 is a width", R"(<a:ln w="0"/>)", R"(<a:ln w="0"/>)"},
    {"values that are the first of their enumeration are written when read",
     R"(<a:ln cap="rnd" cmpd="sng" algn="ctr"><a:prstDash val="solid"/></a:ln>)",
     R"(<a:ln cap="rnd" cmpd="sng" algn="ctr"><a:prstDash val="solid"/></a:ln>)"},
    {"every compound kind and cap, texts in any case written in the schema's",
     R"(<a:ln cmpd="THICKTHIN" cap="Sq"/>)", R"(<a:ln cap="sq" cmpd="thickThin"/>)"},
    {"children come back in schema order",
     R"(<a:ln><a:tailEnd type="oval"/><a:miter lim="800000"/><a:prstDash val="sysDot"/><a:noFill/></a:ln>)",
     R"(<a:ln><a:noFill/><a:prstDash val="sysDot"/><a:miter lim="800000"/><a:tailEnd type="oval"/></a:ln>)"},
    {"a custom dash keeps its stops in order, zero lengths included",
     R"(<a:ln w="9525"><a:custDash><a:ds d="400000" sp="300000"/><a:ds d="0" sp="0"/><a:ds d="100000" sp="300000"/>)"
     R"(</a:custDash></a:ln>)",
     R"(<a:ln w="9525"><a:custDash><a:ds d="400000" sp="300000"/><a:ds d="0" sp="0"/><a:ds d="100000" sp="300000"/>)"
     R"(</a:custDash></a:ln>)"},
    {"an empty custom dash is kept", R"(<a:ln><a:custDash/></a:ln>)",
     R"(<a:ln><a:custDash/></a:ln>)"},
    {"a preset dash without value", R"(<a:ln><a:prstDash/></a:ln>)", R"(<a:ln><a:prstDash/></a:ln>)"},
    {"a line whose only child is a join keeps it", R"(<a:ln><a:bevel/></a:ln>)", R"(<a:ln><a:bevel/></a:ln>)"},
    {"a miter without limit", R"(<a:ln w="3175"><a:miter/></a:ln>)", R"(<a:ln w="3175"><a:miter/></a:ln>)"},
    {"every alternative a file gives is kept, in schema order",
     R"(<a:ln><a:miter lim="0"/><a:round/><a:custDash><a:ds d="1" sp="2"/></a:custDash><a:prstDash val="dot"/>)"
     R"(<a:solidFill><a:schemeClr val="tx1"/></a:solidFill><a:noFill/></a:ln>)",
     R"(<a:ln><a:noFill/><a:solidFill><a:schemeClr val="tx1"/></a:solidFill><a:prstDash val="dot"/><a:custDash>)"
     R"(<a:ds d="1" sp="2"/></a:custDash><a:round/><a:miter lim="0"/></a:ln>)"},
    {"gradient and pattern fills of a line",
     R"(<a:ln w="28575"><a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:srgbClr val="000000"/></a:gs>)"
     R"(<a:gs pos="100000"><a:srgbClr val="FFFFFF"><a:alpha val="50000"/></a:srgbClr></a:gs></a:gsLst>)"
     R"(<a:lin ang="5400000" scaled="0"/></a:gradFill></a:ln>)",
     R"(<a:ln w="28575"><a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:srgbClr val="000000"/></a:gs>)"
     R"(<a:gs pos="100000"><a:srgbClr val="FFFFFF"><a:alpha val="50000"/></a:srgbClr></a:gs></a:gsLst>)"
     R"(<a:lin ang="5400000" scaled="0"/></a:gradFill></a:ln>)"},
    {"a pattern fill", R"(<a:ln><a:pattFill prst="dkDnDiag"><a:fgClr><a:prstClr val="red"/></a:fgClr></a:pattFill></a:ln>)",
     R"(<a:ln><a:pattFill prst="dkDnDiag"><a:fgClr><a:prstClr val="red"/></a:fgClr></a:pattFill></a:ln>)"},
    {"arrow ends of every kind with width and length",
     R"(<a:ln><a:headEnd type="triangle" w="sm" len="lg"/><a:tailEnd type="stealth" w="med" len="med"/></a:ln>)",
     R"(<a:ln><a:headEnd type="triangle" w="sm" len="lg"/><a:tailEnd type="stealth" w="med" len="med"/></a:ln>)"},
    {"an end of type none is an end", R"(<a:ln><a:tailEnd type="none"/></a:ln>)", R"(<a:ln><a:tailEnd/></a:ln>)"},
    {"the extension list keeps its content",
     R"(<a:ln><a:extLst><a:ext uri="{C807C97D-BFC1-408E-A445-0C87EB9F89A2}"><x:y xmlns:x="urn:x" v="1"/></a:ext></a:extLst></a:ln>)",
     R"(<a:ln><a:extLst><a:ext uri="{C807C97D-BFC1-408E-A445-0C87EB9F89A2}"><x:y xmlns:x="urn:x" v="1"/></a:ext>)"
     R"(</a:extLst></a:ln>)"},
    {"unknown enumeration texts are reported and left unset, the rest is read",
     R"(<a:ln w="6350" cap="round" cmpd="quad"><a:prstDash val="dashDotDot"/><a:tailEnd type="arrow" w="huge" len="lg"/></a:ln>)",
     R"(<a:ln w="6350"><a:prstDash/><a:tailEnd type="arrow" len="lg"/></a:ln>)",
     "Row 0: Unknown Attribute cap \"round\"\nRow 0: Unknown Attribute cmpd \"quad\"\nRow 0: Unknown Attribute val "
     "\"dashDotDot\"\nRow 0: Unknown Attribute w \"huge\"\n"},
    {"unknown children and attributes are reported and skipped, the rest kept",
     R"(<a:ln w="12700"><a:noFill/><a:wave amp="3"><a:round/></a:wave><a:custDash><a:ds d="1" sp="2"/>)"
     R"(<a:dd/></a:custDash><a:bevel/><a:headEnd zz="1" len="sm"/></a:ln>)",
     R"(<a:ln w="12700"><a:noFill/><a:custDash><a:ds d="1" sp="2"/></a:custDash><a:bevel/><a:headEnd len="sm"/>)"
     R"(</a:ln>)",
     "Row 0: Unknown Element a:wave\nRow 0: Unknown Element a:dd\nRow 0: Unknown Attribute zz\n"},
};

// The fixture adds nothing of its own. It gives the line cases a suite name apart from the 3-D
// ones, so that either table can be run by itself with a test filter.
class LineCase : public testing::TestWithParam<test::TXpgCase> {};

TEST_P(LineCase, ReadsAndWritesBack) {
  // Snippet goes along as a function because the table's inputs use the prefix "a" without
  // declaring it, and they could not be parsed with namespaces as they stand.
  test::XpgExpectRoundTrip<TXPGDocLinesSnippets>(GetParam(), kNsDeclaration, &Snippet);
}

// ValuesIn makes one test of each row, so a new row needs no further code. GoogleTest requires the
// generated names to be unique within the suite, so two rows must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Cases, LineCase, testing::ValuesIn(kLineCases), test::TXpgCaseName());

// Same layout as kLineCases. Some rows wrap the element in a:snippet, others make it the root.
// Values equal to their default vanish on writing: a zoom of 100000, a bevel of 76200 by 76200
// with preset circle, the material warmMatte, a flat text z of 0. The elements that carried them
// stay, if empty. A field of view has no such default, so fov="0" is written. The anchor's z of
// 27273042316900 does not fit in 32 bits and guards the wide coordinate type.
const test::TXpgCase k3DCases[] = {
    {"a camera with a preset and a light rig with type and direction",
     R"(<a:scene3d><a:camera prst="orthographicFront"/><a:lightRig rig="threePt" dir="t"/></a:scene3d>)",
     R"(<a:scene3d><a:camera prst="orthographicFront"/><a:lightRig rig="threePt" dir="t"/></a:scene3d>)"},
    {"a camera with field of view, zoom and rotation; a light rig with rotation",
     R"(<a:scene3d><a:camera prst="perspectiveRelaxedModerately" fov="5400000" zoom="85000"><a:rot lat="19800000" )"
     R"(lon="0" rev="0"/></a:camera><a:lightRig rig="brightRoom" dir="br"><a:rot lat="0" lon="0" rev="1200000"/>)"
     R"(</a:lightRig></a:scene3d>)",
     R"(<a:scene3d><a:camera prst="perspectiveRelaxedModerately" fov="5400000" zoom="85000"><a:rot lat="19800000" )"
     R"(lon="0" rev="0"/></a:camera><a:lightRig rig="brightRoom" dir="br"><a:rot lat="0" lon="0" rev="1200000"/>)"
     R"(</a:lightRig></a:scene3d>)"},
    {"a field of view of 0 is written, a zoom of 100 percent is the default",
     R"(<a:scene3d><a:camera prst="legacyObliqueTopLeft" fov="0" zoom="100000"/><a:lightRig rig="legacyFlat1" dir="tl"/>)"
     R"(</a:scene3d>)",
     R"(<a:scene3d><a:camera prst="legacyObliqueTopLeft" fov="0"/><a:lightRig rig="legacyFlat1" dir="tl"/>)"
     R"(</a:scene3d>)"},
    {"a backdrop with anchor, normal and up vector, in schema order",
     R"(<a:scene3d><a:camera prst="obliqueTop"/><a:lightRig rig="flat" dir="l"/><a:backdrop><a:up dx="0" dy="1" dz="0"/>)"
     R"(<a:anchor x="-12700" y="0" z="27273042316900"/><a:norm dx="0" dy="0" dz="-1"/></a:backdrop></a:scene3d>)",
     R"(<a:scene3d><a:camera prst="obliqueTop"/><a:lightRig rig="flat" dir="l"/><a:backdrop><a:anchor x="-12700" )"
     R"(y="0" z="27273042316900"/><a:norm dx="0" dy="0" dz="-1"/><a:up dx="0" dy="1" dz="0"/></a:backdrop></a:scene3d>)"},
    {"bevels with sizes and presets; values at their defaults are not written",
     R"(<a:sp3d extrusionH="12700" contourW="3175" prstMaterial="metal"><a:bevelT w="152400" h="50800" prst="angle"/>)"
     R"(<a:bevelB w="76200" h="76200" prst="circle"/></a:sp3d>)",
     R"(<a:sp3d extrusionH="12700" contourW="3175" prstMaterial="metal"><a:bevelT w="152400" h="50800" prst="angle"/>)"
     R"(<a:bevelB/></a:sp3d>)"},
    {"colours under extrusion and contour, with transforms",
     R"(<a:sp3d z="-25400" extrusionH="76200"><a:contourClr><a:srgbClr val="00FF00"/></a:contourClr><a:extrusionClr>)"
     R"(<a:schemeClr val="accent1"><a:lumMod val="75000"/></a:schemeClr></a:extrusionClr></a:sp3d>)",
     R"(<a:sp3d z="-25400" extrusionH="76200"><a:extrusionClr><a:schemeClr val="accent1"><a:lumMod val="75000"/>)"
     R"(</a:schemeClr></a:extrusionClr><a:contourClr><a:srgbClr val="00FF00"/></a:contourClr></a:sp3d>)"},
    {"a shape 3-D at its defaults is kept as an empty element",
     R"(<a:snippet><a:sp3d prstMaterial="warmMatte"/></a:snippet>)", R"(<a:snippet><a:sp3d/></a:snippet>)"},
    {"an unknown material is reported and left at the default", R"(<a:sp3d prstMaterial="gold"><a:bevelT/></a:sp3d>)",
     R"(<a:sp3d><a:bevelT/></a:sp3d>)", "Row 0: Unknown Attribute prstMaterial \"gold\"\n"},
    {"flat text with its depth", R"(<a:snippet><a:flatTx z="12700"/></a:snippet>)",
     R"(<a:snippet><a:flatTx z="12700"/></a:snippet>)"},
    {"flat text at depth 0, and both alternatives a file gives",
     R"(<a:snippet><a:flatTx z="0"/><a:sp3d z="1"/></a:snippet>)", R"(<a:snippet><a:sp3d z="1"/><a:flatTx/></a:snippet>)"},
};

class ThreeDCase : public testing::TestWithParam<test::TXpgCase> {};

TEST_P(ThreeDCase, ReadsAndWritesBack) {
  test::XpgExpectRoundTrip<TXPGDocLinesSnippets>(GetParam(), kNsDeclaration, &Snippet);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreeDCase, testing::ValuesIn(k3DCases), test::TXpgCaseName());

// Unknown texts of the scene's required enumerations are reported and leave
// the values unset; the rest of the scene is read.
TEST(Drawing3D, UnknownSceneTextsAreReportedAndLeftUnset) {
  TXPGDocLinesSnippets doc;
  test::TXpgWarnings warnings;
  // The collector has to be attached before the load, since the reports are raised while the XML
  // is read.
  warnings.Attach(doc);
  XpgLoad(doc, Snippet(R"(<a:scene3d><a:camera prst="fisheye" fov="60"/><a:lightRig rig="candle" dir="up"/></a:scene3d>)"));
  EXPECT_EQ(warnings.Text,
            "Row 0: Unknown Attribute prst \"fisheye\"\nRow 0: Unknown Attribute rig \"candle\"\nRow 0: Unknown "
            "Attribute dir \"up\"\n");
  const TCT_Scene3D* scene = doc.Scene3d();
  ASSERT_NE(scene, nullptr);
  // The field of view stands in the same element after the unknown preset, so reading it shows
  // that one bad attribute does not end the reading of its element.
  EXPECT_EQ(scene->A_Camera()->Fov(), 60);
  // A scene that was never loaded supplies the unset values, so the test does not have to name
  // what each enumeration holds before it is read.
  TXPGDocLinesSnippets fresh;
  TCT_Scene3D* unset = fresh.Root()->Create_Scene3d();
  EXPECT_EQ(scene->A_Camera()->Prst(), unset->Create_A_Camera()->Prst());
  // This creates the light rig of the fresh scene. The direction check below only fetches it, so
  // the two lines must keep this order.
  EXPECT_EQ(scene->A_LightRig()->Rig(), unset->Create_A_LightRig()->Rig());
  EXPECT_EQ(scene->A_LightRig()->Dir(), unset->A_LightRig()->Dir());
}

// The accessors the workbook API switches dashes, joins and arrow ends with:
// creating one alternative frees the others, creating a present one keeps
// it, freeing an absent end does nothing.
TEST(DrawingLines, AccessorsSwitchDashJoinAndEnds) {
  // The line starts with a custom dash and a miter join, so that each switch below has a present
  // alternative to free.
  TXPGDocLinesSnippets doc;
  XpgLoad(doc, Snippet(R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="000000"/></a:solidFill><a:custDash>)"
                       R"(<a:ds d="1" sp="2"/></a:custDash><a:miter lim="800000"/></a:ln>)"));
  TCT_LineProperties* line = doc.Ln();
  ASSERT_NE(line, nullptr);
  // Reading keeps every alternative a file gives, but creating one through the accessor leaves
  // only that one: the custom dash and its stop are gone afterwards.
  TCT_PresetLineDashProperties* dash = line->LineDashProperties()->Create_PrstDash();
  EXPECT_EQ(line->LineDashProperties()->CustDash(), nullptr);
  dash->SetVal(stpldvLgDashDot);
  // The same pointer comes back, and the value set before is still there. A caller may thus call
  // Create again without first asking whether the dash exists.
  EXPECT_EQ(line->LineDashProperties()->Create_PrstDash(), dash);
  EXPECT_EQ(dash->Val(), stpldvLgDashDot);

  line->LineJoinProperties()->Create_Round();
  EXPECT_EQ(line->LineJoinProperties()->Miter(), nullptr);
  // The loaded line has no head end, so this covers freeing an absent one. It must come before the
  // creation below.
  line->Free_HeadEnd();
  // The head end gets no values and still has to appear in the saved text, as an empty a:headEnd.
  line->Create_HeadEnd();
  TCT_LineEndProperties* tail = line->Create_TailEnd();
  tail->SetType_(stletDiamond);
  tail->SetLen(stlelLg);
  // Besides the switched parts, this checks that the width and the fill came through untouched,
  // and that the tail's width, never set, is not written.
  EXPECT_EQ(Saved(doc),
            R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="000000"/></a:solidFill><a:prstDash val="lgDashDot"/>)"
            R"(<a:round/><a:headEnd/><a:tailEnd type="diamond" len="lg"/></a:ln>)");

  // Clearing the joins leaves no alternative at all, so the next saved text has no join element.
  line->LineJoinProperties()->Clear();
  line->Free_HeadEnd();
  line->Free_TailEnd();
  // This switches the dash back the other way, from preset to custom. The added stop is given no
  // lengths and is written with both as 0.
  line->LineDashProperties()->Create_CustDash()->A_DsXpgList()->Add();
  EXPECT_EQ(line->LineDashProperties()->PrstDash(), nullptr);
  EXPECT_EQ(Saved(doc),
            R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="000000"/></a:solidFill><a:custDash><a:ds d="0" sp="0"/>)"
            R"(</a:custDash></a:ln>)");
}

// A copy writes what the original writes and keeps nothing of it.
TEST(DrawingLines, CopiesAreWholeAndIndependent) {
  // One snippet for each of the three elements that can be copied here, filled with nested
  // children and mostly values that differ from the defaults, so that a member forgotten in an
  // Assign shows up as a difference in the saved text.
  const char* lines[] = {
      R"(<a:ln w="12700" cap="rnd" cmpd="tri" algn="ctr"><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/>)"
      R"(</a:gs></a:gsLst></a:gradFill><a:custDash><a:ds d="100000" sp="50000"/><a:ds d="300000" sp="50000"/>)"
      R"(</a:custDash><a:miter lim="800000"/><a:headEnd type="oval"/><a:tailEnd w="sm"/><a:extLst>)"
      R"(<a:ext uri="{x}"><b/></a:ext></a:extLst></a:ln>)",
      R"(<a:scene3d><a:camera prst="isometricTopUp" fov="100"><a:rot lat="1" lon="2" rev="3"/></a:camera>)"
      R"(<a:lightRig rig="soft" dir="b"/><a:backdrop><a:anchor x="1" y="2" z="3"/><a:norm dx="4" dy="5" dz="6"/>)"
      R"(<a:up dx="7" dy="8" dz="9"/></a:backdrop></a:scene3d>)",
      R"(<a:sp3d z="5" extrusionH="6" contourW="7" prstMaterial="clear"><a:bevelT w="1" h="2" prst="artDeco"/>)"
      R"(<a:bevelB/><a:extrusionClr><a:prstClr val="gold"/></a:extrusionClr><a:contourClr><a:sysClr val="window" )"
      R"(lastClr="FFFFFF"/></a:contourClr></a:sp3d>)",
  };
  for (const char* xml : lines) {
    // The source lives on the heap so that it can be destroyed in the middle of the loop body
    // while the copy goes on.
    auto source = std::make_unique<TXPGDocLinesSnippets>();
    XpgLoad(*source, Snippet(xml));
    const std::string original = Saved(*source);
    TXPGDocLinesSnippets copy;
    // Each snippet has a single root, so just one of these three conditions holds in a pass. The
    // target element is created in the copy's own document first, and Assign then fills it.
    if (source->Ln()) copy.Root()->Create_Ln()->Assign(*source->Ln());
    if (source->Scene3d()) copy.Root()->Create_Scene3d()->Assign(*source->Scene3d());
    if (source->Sp3d()) copy.Root()->Create_Sp3d()->Assign(*source->Sp3d());
    EXPECT_EQ(Saved(copy), original) << xml;
    // With the source destroyed, a copy that still pointed into it would now read freed memory or
    // write something else. Saving again after this is what tests independence; the comparison
    // before it tests completeness only.
    source.reset();
    EXPECT_EQ(Saved(copy), original) << xml;
  }
}

}  // namespace xls::lines_test
