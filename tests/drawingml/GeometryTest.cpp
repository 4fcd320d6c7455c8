// Shape geometry read from small snippets and written back: preset geometry
// and text warps with their adjust values, custom geometry with guides,
// adjust handles and path segments in their document order, values that are
// a number or a guide name, copies of a custom geometry.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DrawingElementRoundTrip.h"
#include "gen/tests/drawingml/XpgGeometrySnippets.h"
#include "platform/Exception.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"

namespace xls::geometry_test {

using namespace xls::drawingml;
using xls::drawingml_test::TXPGDocGeometrySnippets;
using test::TXpgWarnings;
using test::XpgLoad;

// Loads shape geometry elements into the model and compares what is written back, mostly as one
// line of XML. Snippet adds the namespace declaration to the short inputs and Saved takes it out
// of the output, so the expected strings need not carry it. The table kCases feeds the
// parameterised GeometryCase; the tests after it use the typed accessors, build a geometry in
// code, and copy one between documents. The last test sends the custom shapes of a file converted
// by LibreOffice through the same model and needs that program to run.
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/drawingml/2006/main";

// A snippet: the element with the DrawingML namespace bound to "a".
std::string Snippet(std::string_view AXml) {
  // The argument must begin with the element's tag and nothing before it, as the position is
  // searched from there.
  std::string xml(AXml);
  // Finds the end of the element name: index 11 for both "<a:prstGeom prst=" and "<a:custGeom>".
  // The search starts at 1, past the opening bracket. Without a blank, slash or closing bracket
  // the result is npos, and the insert below throws std::out_of_range.
  const size_t end = xml.find_first_of(" />", 1);
  // The leading blank parts the declaration from the name; what followed the name, attributes or
  // the end of the tag, follows the declaration.
  xml.insert(end, " xmlns:a=\"" + std::string(kMainNs) + "\"");
  return xml;
}

// Has to spell the declaration exactly as it stands in the written XML, or the expected strings no
// longer match. It repeats the URI of kMainNs, so the two must change together.
constexpr std::string_view kNsDeclaration = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// The written snippet as one line, without the namespace declaration.
std::string Saved(TXPGDocument& ADoc) {
  return test::XpgSavedFlat(ADoc, kNsDeclaration);
}

// Each row gives a name, the input, the expected output and, where reading reports something, the
// report lines. Lists of a custom geometry are put in schema order, while handles and segments
// inside them keep document order. " +012 " is a number and comes back as 12; "1.5" and "r-1" are
// no whole numbers and stay text. 9223372036854775807 is the largest signed 64-bit value. An
// unknown element is reported once: the attribute and child inside a:curveTo add no lines.
const test::TXpgCase kCases[] = {
    {"a preset keeps an empty adjust list", R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)",
     R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)"},
    {"a preset without adjust list", R"(<a:prstGeom prst="rect"/>)", R"(<a:prstGeom prst="rect"/>)"},
    {"a preset's adjust values are guides with formulas, its name in any case",
     R"(<a:prstGeom prst="ROUNDRECT"><a:avLst><a:gd name="adj" fmla="val 16667"/><a:gd name="g2" fmla="*/ w adj 100000"/>)"
     R"(</a:avLst></a:prstGeom>)",
     R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 16667"/><a:gd name="g2" fmla="*/ w adj 100000"/>)"
     R"(</a:avLst></a:prstGeom>)"},
    {"a text warp with its adjust values",
     R"(<a:prstTxWarp prst="textCascadeDown"><a:avLst><a:gd name="adj" fmla="val 44444"/></a:avLst></a:prstTxWarp>)",
     R"(<a:prstTxWarp prst="textCascadeDown"><a:avLst><a:gd name="adj" fmla="val 44444"/></a:avLst></a:prstTxWarp>)"},
    {"a custom geometry without path list still writes one", "<a:custGeom><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/></a:custGeom>",
     R"(<a:custGeom><a:rect l="l" t="t" r="r" b="b"/><a:pathLst/></a:custGeom>)"},
    {"empty lists that a file gives are written back, in schema order",
     "<a:custGeom><a:pathLst/><a:cxnLst/><a:ahLst/><a:gdLst/><a:avLst/></a:custGeom>",
     "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:pathLst/></a:custGeom>"},
    {"adjust handles of both kinds keep their document order",
     R"(<a:custGeom><a:ahLst><a:ahPolar gdRefAng="adj1" minAng="0" maxAng="21599999"><a:pos x="x1" y="y1"/></a:ahPolar>)"
     R"(<a:ahXY gdRefX="adj2" maxX="0"><a:pos x="0" y="vc"/></a:ahXY><a:ahPolar gdRefR="adj3" minR="0" maxR="50000">)"
     R"(<a:pos x="w" y="0"/></a:ahPolar></a:ahLst><a:pathLst/></a:custGeom>)",
     R"(<a:custGeom><a:ahLst><a:ahPolar gdRefAng="adj1" minAng="0" maxAng="21599999"><a:pos x="x1" y="y1"/></a:ahPolar>)"
     R"(<a:ahXY gdRefX="adj2" maxX="0"><a:pos x="0" y="vc"/></a:ahXY><a:ahPolar gdRefR="adj3" minR="0" maxR="50000">)"
     R"(<a:pos x="w" y="0"/></a:ahPolar></a:ahLst><a:pathLst/></a:custGeom>)"},
    {"path segments of every kind keep their document order",
     R"(<a:custGeom><a:pathLst><a:path w="100" h="200"><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:close/>)"
     R"(<a:arcTo wR="wd2" hR="hd2" stAng="cd2" swAng="-5400000"/><a:cubicBezTo><a:pt x="1" y="2"/><a:pt x="3" y="4"/>)"
     R"(<a:pt x="5" y="6"/></a:cubicBezTo><a:lnTo><a:pt x="w" y="h"/></a:lnTo><a:quadBezTo><a:pt x="7" y="8"/>)"
     R"(<a:pt x="9" y="10"/></a:quadBezTo><a:close/></a:path></a:pathLst></a:custGeom>)",
     R"(<a:custGeom><a:pathLst><a:path w="100" h="200"><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:close/>)"
     R"(<a:arcTo wR="wd2" hR="hd2" stAng="cd2" swAng="-5400000"/><a:cubicBezTo><a:pt x="1" y="2"/><a:pt x="3" y="4"/>)"
     R"(<a:pt x="5" y="6"/></a:cubicBezTo><a:lnTo><a:pt x="w" y="h"/></a:lnTo><a:quadBezTo><a:pt x="7" y="8"/>)"
     R"(<a:pt x="9" y="10"/></a:quadBezTo><a:close/></a:path></a:pathLst></a:custGeom>)"},
    {"a path's attributes at their defaults are not written, others are",
     R"(<a:custGeom><a:pathLst><a:path w="0" h="0" fill="norm" stroke="1" extrusionOk="true"/>)"
     R"(<a:path fill="none" stroke="0" extrusionOk="0" w="27273042316900"/></a:pathLst></a:custGeom>)",
     R"(<a:custGeom><a:pathLst><a:path/><a:path w="27273042316900" fill="none" stroke="0" extrusionOk="0"/>)"
     R"(</a:pathLst></a:custGeom>)"},
    // A number is held as a number (written in its decimal form), any other
    // text as a guide name, exactly as read.
    {"coordinates and angles are numbers or guide names",
     R"(<a:custGeom><a:rect l=" +012 " t="-27273042329600" r="r-1" b="1.5"/><a:pathLst><a:path>)"
     R"(<a:arcTo wR="9223372036854775807" hR="0" stAng="2147483648" swAng="-2147483648"/></a:path></a:pathLst></a:custGeom>)",
     R"(<a:custGeom><a:rect l="12" t="-27273042329600" r="r-1" b="1.5"/><a:pathLst><a:path>)"
     R"(<a:arcTo wR="9223372036854775807" hR="0" stAng="2147483648" swAng="-2147483648"/></a:path></a:pathLst></a:custGeom>)"},
    {"connection sites with and without a position",
     R"(<a:custGeom><a:cxnLst><a:cxn ang="3cd4"><a:pos x="hc" y="t"/></a:cxn><a:cxn ang="0"/></a:cxnLst><a:pathLst/></a:custGeom>)",
     R"(<a:custGeom><a:cxnLst><a:cxn ang="3cd4"><a:pos x="hc" y="t"/></a:cxn><a:cxn ang="0"/></a:cxnLst><a:pathLst/></a:custGeom>)"},
    {"unknown content is reported and skipped, the segments around it kept",
     R"(<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x="1" y="1"/></a:moveTo><a:curveTo foo="1"><a:close/></a:curveTo>)"
     R"(<a:close/></a:path></a:pathLst><a:rect l="0" t="0" r="0" b="0" z="1"/></a:custGeom>)",
     R"(<a:custGeom><a:rect l="0" t="0" r="0" b="0"/><a:pathLst><a:path><a:moveTo><a:pt x="1" y="1"/></a:moveTo><a:close/>)"
     R"(</a:path></a:pathLst></a:custGeom>)",
     "Row 0: Unknown Element a:curveTo\nRow 0: Unknown Attribute z\n"},
    {"alternate content among the segments stays at its place",
     R"(<a:custGeom><a:pathLst><a:path><a:close/><mc:AlternateContent xmlns:mc="urn:mc"><mc:Fallback><a:close/></mc:Fallback>)"
     R"(</mc:AlternateContent><a:lnTo><a:pt x="0" y="0"/></a:lnTo></a:path></a:pathLst></a:custGeom>)",
     R"(<a:custGeom><a:pathLst><a:path><a:close/><mc:AlternateContent xmlns:mc="urn:mc"><mc:Fallback><a:close/></mc:Fallback>)"
     R"(</mc:AlternateContent><a:lnTo><a:pt x="0" y="0"/></a:lnTo></a:path></a:pathLst></a:custGeom>)"},
};

// Has no members of its own; it only ties the row type to the parameterised test below.
class GeometryCase : public testing::TestWithParam<test::TXpgCase> {};

TEST_P(GeometryCase, ReadsAndWritesBack) {
  // Snippet is handed over as a function, so the rows can keep their input free of the namespace.
  test::XpgExpectRoundTrip<TXPGDocGeometrySnippets>(GetParam(), kNsDeclaration, &Snippet);
}

// Makes one test of each row, so a new row in kCases needs no other change.
INSTANTIATE_TEST_SUITE_P(Cases, GeometryCase, testing::ValuesIn(kCases), test::TXpgCaseName());

// The elements are known by their namespace: another prefix, or the default
// namespace, reads the same and is written with "a".
TEST(Geometry, ThePrefixOfTheFileDoesNotMatter) {
  // Both texts bind the namespace themselves and so are loaded without Snippet, which would add a
  // second declaration. In the second text the default namespace also covers avLst, but not the
  // attribute prst, since attributes without a prefix have no namespace.
  const char* in[] = {
      R"(<d:prstGeom xmlns:d="http://schemas.openxmlformats.org/drawingml/2006/main" prst="ellipse"><d:avLst/></d:prstGeom>)",
      R"(<prstGeom xmlns="http://schemas.openxmlformats.org/drawingml/2006/main" prst="ellipse"><avLst/></prstGeom>)",
  };
  for (const char* xml : in) {
    TXPGDocGeometrySnippets doc;
    XpgLoad(doc, xml);
    ASSERT_NE(doc.PrstGeom(), nullptr) << xml;
    EXPECT_EQ(doc.PrstGeom()->Prst(), ststEllipse) << xml;
    // The adjust list is empty in both texts, so this checks that its mere presence is kept.
    EXPECT_NE(doc.PrstGeom()->A_AvLst(), nullptr) << xml;
  }
}

// Values read as numbers and as guide names, through the typed accessors.
TEST(Geometry, AdjustValuesAreNumbersOrGuideNames) {
  TXPGDocGeometrySnippets doc;
  XpgLoad(doc, Snippet(R"(<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x="w" y=" 7 "/></a:moveTo>)"
                    R"(<a:arcTo wR="-3" hR="hd2" stAng="cd4" swAng="5400000"/></a:path></a:pathLst></a:custGeom>)"));
  // Held as a plain pointer into the document, so it is good only as long as doc is.
  TCT_Path2D* path = doc.CustGeom()->A_PathLst()->A_PathXpgList()->Items(0);
  const TCT_AdjPoint2D* pt = path->Segments_MoveTo(0)->A_Pt();
  // The three members are the guide name, a flag that is 1 for a name and 0 for a number, and the
  // number. "w" gives {w, 1, 0}, and " 7 " loses its blanks and gives {"", 0, 7}.
  EXPECT_EQ(pt->X(), (TST_AdjCoordinate{u"w", 1, 0}));
  EXPECT_EQ(pt->Y(), (TST_AdjCoordinate{u"", 0, 7}));
  // The index counts segments of all kinds: the a:moveTo is 0, so the first a:arcTo is found at 1
  // and not at 0.
  const TCT_Path2DArcTo* arc = path->Segments_ArcTo(1);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->WR().Val1, -3);
  EXPECT_EQ(arc->StAng(), (TST_AdjAngle{u"cd4", 1, 0}));
  EXPECT_EQ(arc->SwAng(), (TST_AdjAngle{u"", 0, 5400000}));
  // Asking for a segment under the wrong kind gives null and no exception, so a caller can test
  // the kind this way.
  EXPECT_EQ(path->Segments_ArcTo(0), nullptr);
}

// A custom geometry built in code: a path with its segments added and
// inserted in any order is written in list order.
TEST(Geometry, BuiltPathsWriteInListOrder) {
  TXPGDocGeometrySnippets doc;
  TCT_CustomGeometry2D* geometry = doc.Root()->Create_CustGeom();
  // Creating the list without adding to it is enough to have an empty a:avLst written.
  geometry->Create_A_AvLst();
  TCT_Path2D* path = geometry->Create_A_PathLst()->Create_A_PathXpgList()->Add();
  // Only w is set, so the expected path has no h attribute.
  path->SetW(10);
  path->SetFill(stpfmNone);
  TCT_AdjPoint2D* to = path->Add_LnTo()->Create_A_Pt();
  to->SetX(TST_AdjCoordinate{u"", 0, 10});
  // The second member has to be 1 for the name to count; the number beside it is then left at 0.
  to->SetY(TST_AdjCoordinate{u"h", 1, 0});
  path->Add_Close();
  // Inserting at 0 moves the two segments already there: line, close becomes move, line, close.
  // That is the order the output must show.
  TCT_AdjPoint2D* from = path->Insert_MoveTo(0)->Create_A_Pt();
  // Zero is written for a point, unlike the w="0" and h="0" of a path, which the table above shows
  // being left out.
  from->SetX(TST_AdjCoordinate{u"", 0, 0});
  from->SetY(TST_AdjCoordinate{u"", 0, 0});
  EXPECT_EQ(Saved(doc),
            R"(<a:custGeom><a:avLst/><a:pathLst><a:path w="10" fill="none"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
            R"(<a:lnTo><a:pt x="10" y="h"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>)");
  EXPECT_EQ(path->Segments()->Count(), 3);
}

// A copy of a custom geometry writes what the original writes and keeps
// nothing of it: changing or freeing the original leaves the copy as it was.
TEST(Geometry, ACopiedCustomGeometryWritesTheSame) {
  const char* xml =
      R"(<a:custGeom><a:avLst><a:gd name="adj" fmla="val 25000"/></a:avLst><a:gdLst><a:gd name="x1" fmla="*/ w adj 100000"/>)"
      R"(</a:gdLst><a:ahLst><a:ahPolar gdRefR="adj" minR="0" maxR="50000"><a:pos x="x1" y="vc"/></a:ahPolar>)"
      R"(<a:ahXY gdRefX="adj" minX="0" maxX="50000"><a:pos x="x1" y="t"/></a:ahXY></a:ahLst><a:cxnLst><a:cxn ang="0">)"
      R"(<a:pos x="r" y="vc"/></a:cxn></a:cxnLst><a:rect l="x1" t="t" r="r" b="b"/><a:pathLst><a:path w="21600" h="21600" )"
      R"(stroke="0"><a:moveTo><a:pt x="x1" y="0"/></a:moveTo><a:arcTo wR="wd2" hR="hd2" stAng="0" swAng="cd2"/>)"
      R"(<a:quadBezTo><a:pt x="0" y="0"/><a:pt x="1" y="1"/></a:quadBezTo><a:close/></a:path><a:path fill="none"/>)"
      R"(</a:pathLst></a:custGeom>)";
  // On the heap so that the source can be destroyed in the middle of the test while the copy lives
  // on.
  auto source = std::make_unique<TXPGDocGeometrySnippets>();
  XpgLoad(*source, Snippet(xml));
  // Taken before the copy and before the changes below, as the source no longer writes this text
  // afterwards.
  const std::string original = Saved(*source);
  TXPGDocGeometrySnippets copy;
  copy.Root()->Create_CustGeom()->Assign(*source->CustGeom());
  EXPECT_EQ(Saved(copy), original);
  TCT_CustomGeometry2D* geometry = source->CustGeom();
  // Each of the three changes goes to another depth: the position of a handle, a segment of a
  // path, the formula of a guide. An object shared with the copy would show in the last
  // comparison. The a:ahXY is at 1 because the a:ahPolar stands before it.
  geometry->A_AhLst()->Handles_AhXY(1)->A_Pos()->SetX(TST_AdjCoordinate{u"", 0, 5});
  geometry->A_PathLst()->A_PathXpgList()->Items(0)->Segments()->Delete(0);
  geometry->A_GdLst()->A_GdXpgList()->Items(0)->SetFmla(u"val 0");
  // Frees the source altogether, so a pointer left in the copy would now lead to released memory.
  source.reset();
  EXPECT_EQ(Saved(copy), original);
  // Copying a preset is a copy too (the one the workbook API makes).
  TXPGDocGeometrySnippets preset;
  XpgLoad(preset, Snippet(R"(<a:prstGeom prst="wedgeRectCallout"><a:avLst><a:gd name="adj1" fmla="val -20833"/></a:avLst></a:prstGeom>)"));
  TXPGDocGeometrySnippets presetCopy;
  presetCopy.Root()->Create_PrstGeom()->Assign(*preset.PrstGeom());
  EXPECT_EQ(Saved(presetCopy), Saved(preset));
  // A preset cannot take over a custom geometry: Assign between two different element classes must
  // throw.
  EXPECT_THROW(presetCopy.PrstGeom()->Assign(*copy.CustGeom()), EXLSException);
}

}  // namespace xls::geometry_test

namespace xls::geometry_test {

// Custom geometry as LibreOffice writes it: every a:custGeom of the drawing
// of a package that LibreOffice makes from custom shapes reads into the model
// without a report, with its path segments, and is written back with the
// same infoset (after the normalisation of tests/oracles/dml_compare.py).
TEST(GeometryLibreOffice, CustomShapesRoundTrip) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const auto dir = test::MakeTempDir("custgeom");
  const auto fixture = test::SourceDir() / "tests" / "fixtures" / "drawings" / "custom_shapes.fods";
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({fixture.string()}, "xlsx", dir, 300));
  // The label beside the path names the package in messages and in the file of known differences,
  // so it says where the shapes come from and not where the temporary file is.
  const test::TDmlPackages package{{{"libreoffice/custom_shapes.fods", dir / "custom_shapes.xlsx"}}, {}};
  test::TDmlRoundTrip r = test::ExpectDmlElementsRoundTrip<TXPGDocGeometrySnippets>(
      "dml_custgeom", {"--kinds", "a:custGeom"}, "tests/drawingml/geometry-known-differences.tsv", package,
      [](TXPGDocGeometrySnippets& ADoc, const std::string& AFile) {
        // An ASSERT inside the callback ends only that call; the test itself goes on to the next
        // element.
        ASSERT_NE(ADoc.CustGeom(), nullptr) << AFile;
        // More than three segments in the first path shows that the outline itself was read: a
        // model that kept only empty paths would otherwise give no sign here.
        EXPECT_GT(ADoc.CustGeom()->A_PathLst()->A_PathXpgList()->Items(0)->Segments()->Count(), 3) << AFile;
      });
  // Tied to the fixture: adding or removing a custom shape there changes this number.
  EXPECT_EQ(r.OfKind["a:custGeom"], 2);
  // Reached only when no fatal assertion has ended the test before, so after such a failure the
  // converted package is still there to look at.
  std::filesystem::remove_all(dir);
}

}  // namespace xls::geometry_test
