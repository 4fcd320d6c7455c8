// The sheet drawing part as a whole: anchors of the three kinds in document
// order, the object kinds an anchor holds, graphic frames with chart
// references and kept graphic data, what the model answers about them, the
// relationship ids it hands out and takes back, and drawings that are too
// deep, too large or place objects outside the grid.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/SheetEdit.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls::drawing_part_test {
namespace {

using namespace drawingml;

// Holds just the start tag of the document element; Read() puts the body behind it and closes it.
// A body may use the prefixes xdr, a, r, c and mc freely, while a fragment with another one, such
// as dgm or a14, has to declare it itself. One test swaps the binding of r by searching for the
// literal text "xmlns:r=", so that spelling has to stay.
const std::string kRoot =
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">";

// AName is the element's local name, "from" or "to". The cell numbers are written out unchecked,
// which lets a test put negative or beyond-grid cells into a part; both offsets stay 0.
std::string Marker(const char* AName, int ACol, int ARow) {
  return std::string("<xdr:") + AName + "><xdr:col>" + std::to_string(ACol) + "</xdr:col><xdr:colOff>0</xdr:colOff>" +
         "<xdr:row>" + std::to_string(ARow) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + AName + ">";
}

// The "to" marker is derived from the "from" cell, one column right and one row down: column -5
// and row -7 give a "to" of -4 and -6. Tests that need other corners or an editAs attribute spell
// out the anchor themselves.
std::string TwoCell(const std::string& AObject, int ACol = 0, int ARow = 0) {
  return "<xdr:twoCellAnchor>" + Marker("from", ACol, ARow) + Marker("to", ACol + 1, ARow + 1) + AObject +
         "<xdr:clientData/></xdr:twoCellAnchor>";
}

// Has one marker and a fixed extent of 100 by 200. The content part case in
// WhatAnAnchorAndItsObjectWriteBack searches for this extent literally, so changing the numbers
// here breaks it.
std::string OneCell(const std::string& AObject, int ACol = 0, int ARow = 0) {
  return "<xdr:oneCellAnchor>" + Marker("from", ACol, ARow) + "<xdr:ext cx=\"100\" cy=\"200\"/>" + AObject +
         "<xdr:clientData/></xdr:oneCellAnchor>";
}

// Names no cell at all, so an edit of rows or columns has nothing to move here. Two tests look for
// the position 10, 20 in the written part.
std::string Absolute(const std::string& AObject) {
  return "<xdr:absoluteAnchor><xdr:pos x=\"10\" y=\"20\"/><xdr:ext cx=\"100\" cy=\"200\"/>" + AObject +
         "<xdr:clientData/></xdr:absoluteAnchor>";
}

// ANvExtra goes inside cNvPr, where hyperlinks and extension lists belong. The name is inserted
// without escaping, so it must not hold quotes or markup. Each shape gets the id 2; the tests tell
// shapes apart by their names.
std::string Shape(const std::string& AName, const std::string& ANvExtra = "") {
  return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"" + AName + "\">" + ANvExtra +
         "</xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>";
}

// Takes a complete a:graphicData element, not its content. The frame carries no relationship id of
// its own, so the ids a test finds in it come from the argument.
std::string Frame(const std::string& AGraphicData) {
  return "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"3\" name=\"Frame\"/><xdr:cNvGraphicFramePr/>"
         "</xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic>" +
         AGraphicData + "</a:graphic></xdr:graphicFrame>";
}

const std::string kChart =
    "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"rId7\"/>"
    "</a:graphicData>";
// Carries four relationship ids as attributes of a single element. They are expected in attribute
// order (dm, lo, qs, cs), and emptying just one of them is enough for the frame around it to go.
const std::string kDiagram =
    "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
    "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId21\" "
    "r:lo=\"rId22\" r:qs=\"rId23\" r:cs=\"rId24\"/></a:graphicData>";

// Keeps a document together with what was reported while it was read, one report to a line. An
// empty Reports means the read was silent, which most tests check before anything else.
struct TRead {
  std::unique_ptr<TXPGDocXLSXDrawing> Doc;
  std::string Reports;
};

// ABody is what stands between the start and end tag of the document element, and ARoot is that
// start tag. The document gets no picture store. An exception from loading passes through to the
// caller, which the test of deep groups relies on.
TRead Read(const std::string& ABody, const std::string& ARoot = kRoot) {
  TRead out{std::make_unique<TXPGDocXLSXDrawing>(nullptr), {}};
  // The handler writes into the local result through a reference, so it may stay installed just as
  // long as that variable is in place. That is why it is taken off again before the return, and
  // why later errors of the document no longer reach Reports.
  out.Doc->Errors()->SetOnError([&out](TXpgPErrors* AErrors) { out.Reports += U8(AErrors->LastErrorText()) + "\n"; });
  TMemoryStream in(ARoot + ABody + "</xdr:wsDr>");
  out.Doc->LoadFromStream(in);
  out.Doc->Errors()->SetOnError(nullptr);
  return out;
}

// The part as text, without the writer's line breaks.
std::string Saved(TXPGDocXLSXDrawing& ADoc) { return test::XpgSavedFlat(ADoc); }

// The element names of the written part in document order (start tags
// only), as a compact check of order and presence.
std::string Tags(const std::string& AXml, const std::vector<std::string>& AOf) {
  std::string out;
  // Looks at each '<' in turn. In an end tag the slash follows at once, so the name found is empty
  // and matches nothing. Names have to match in full: asking for "xdr:pic" does not count
  // "xdr:nvPicPr".
  for (size_t at = AXml.find('<'); at != std::string::npos; at = AXml.find('<', at + 1)) {
    const size_t end = AXml.find_first_of(" />", at + 1);
    const std::string name = AXml.substr(at + 1, end - at - 1);
    for (const std::string& n : AOf)
      if (name == n) out += (out.empty() ? "" : " ") + name;
  }
  return out;
}

// Mixes four anchors with a kept alternate content block in the middle. The block is no anchor of
// the model, so the list counts 4, but it has to come back at its place between the second and
// third anchor.
TEST(DrawingPart, AnchorsOfEveryKindKeepTheirDocumentOrder) {
  const std::string kept =
      "<mc:AlternateContent><mc:Choice Requires=\"a14\" xmlns:a14=\"urn:a14\">" + TwoCell("<a14:x/>") +
      "</mc:Choice><mc:Fallback/></mc:AlternateContent>";
  TRead r = Read(OneCell(Shape("one")) + TwoCell(Shape("two")) + kept + OneCell(Shape("three")) +
                 Absolute(Shape("four")));
  EXPECT_EQ(r.Reports, "");
  TXPGChoiceList& anchors = r.Doc->Anchors();
  ASSERT_EQ(anchors.Count(), 4);
  EXPECT_EQ(anchors.Kind(0), TCT_Drawing::kAnchors_OneCellAnchor);
  EXPECT_EQ(anchors.Kind(1), TCT_Drawing::kAnchors_TwoCellAnchor);
  EXPECT_EQ(anchors.Kind(3), TCT_Drawing::kAnchors_AbsoluteAnchor);
  EXPECT_EQ(r.Doc->AnchorObjects(3)->Sp()->NvSpPr()->CNvPr()->Name(), u"four");
  // The two-cell anchor inside the alternate content is not counted here, as it is kept XML and
  // not a model object.
  EXPECT_EQ(r.Doc->TwoCellAnchors().Count(), 1);
  // A new two-cell anchor goes last, over everything read.
  r.Doc->TwoCellAnchors().Add(5, 5, 6, 6)->Objects()->Create_Sp()->Create_NvSpPr()->Create_CNvPr()->SetName(u"five");
  const std::string xml = Saved(*r.Doc);
  // The name xdr:twoCellAnchor appears three times: the anchor read as "two", the one inside the
  // kept block directly after mc:AlternateContent, and the one added by the test at the very end.
  EXPECT_EQ(Tags(xml, {"xdr:oneCellAnchor", "xdr:twoCellAnchor", "xdr:absoluteAnchor", "mc:AlternateContent"}),
            "xdr:oneCellAnchor xdr:twoCellAnchor mc:AlternateContent xdr:twoCellAnchor xdr:oneCellAnchor "
            "xdr:absoluteAnchor xdr:twoCellAnchor");
  for (const char* name : {"one", "two", "three", "four", "five"})
    EXPECT_NE(xml.find(std::string("name=\"") + name + "\""), std::string::npos) << name;
  EXPECT_NE(xml.find("<xdr:pos x=\"10\" y=\"20\"/><xdr:ext cx=\"100\" cy=\"200\"/>"), std::string::npos) << xml;
  // The two-cell view has its own numbering. Index 1 is the added anchor, although it stands fifth
  // in the list of anchors; index 2 is past the end of the view and throws.
  EXPECT_EQ(r.Doc->TwoCellAnchors()[1]->From()->Col(), 5);
  EXPECT_THROW(r.Doc->TwoCellAnchors()[2], EListError);
}

// A drawing whose anchors all come in alternate content (a sheet of form
// controls) holds no anchor of the model, yet holds data: the writer saves
// a drawing only when it does. Written, both blocks come back whole, in
// their order; cleared, the drawing holds nothing.
TEST(DrawingPart, ADrawingOfAlternateContentAloneHoldsData) {
  const std::string control =
      "<mc:AlternateContent><mc:Choice Requires=\"a14\" xmlns:a14=\"urn:a14\">" + TwoCell(Shape("control")) +
      "</mc:Choice><mc:Fallback/></mc:AlternateContent>";
  const std::string picture = "<mc:AlternateContent><mc:Choice Requires=\"a14\" xmlns:a14=\"urn:a14\">" +
                              TwoCell(Shape("choice"), 3) + "</mc:Choice><mc:Fallback>" + TwoCell(Shape("fallback"), 3) +
                              "</mc:Fallback></mc:AlternateContent>";
  TRead r = Read(control + picture);
  EXPECT_EQ(r.Reports, "");
  EXPECT_EQ(r.Doc->Anchors().Count(), 0);
  // The two lines belong together: a check of the anchor count alone would take this drawing for
  // empty, and a writer that trusted it would lose both blocks.
  EXPECT_TRUE(r.Doc->HasData());
  const std::string xml = Saved(*r.Doc);
  EXPECT_EQ(Tags(xml, {"mc:AlternateContent", "mc:Choice", "mc:Fallback"}),
            "mc:AlternateContent mc:Choice mc:Fallback mc:AlternateContent mc:Choice mc:Fallback");
  const size_t at = xml.find("name=\"control\"");
  // Compares positions in the written text: the first block comes before the second, and inside
  // the second the choice comes before the fallback. If "control" were not written, its position
  // would be npos and this check would fail.
  EXPECT_LT(at, xml.find("name=\"choice\"")) << xml;
  EXPECT_LT(xml.find("name=\"choice\""), xml.find("name=\"fallback\"")) << xml;
  r.Doc->ClearWsDr();
  EXPECT_FALSE(r.Doc->HasData());
}

// What an anchor's parts and its object write back: values equal to their
// defaults left out, required parts made when missing, group members in
// document order, ids, links and extension data as read.
TEST(DrawingPart, WhatAnAnchorAndItsObjectWriteBack) {
  // Each case is read, written once and searched as flat text, so Wanted has to match the writer's
  // attribute order and its form of empty elements exactly.
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Wanted;    // a part of what is written
    std::string Unwanted;  // "" or text that must not be written
  };
  // The third entry, the group, is used again by its index after the loop to check the order of
  // its members in full. A case put in before it shifts that index.
  const TCase cases[] = {
      {"editAs oneCell is written back, twoCell is not",
       "<xdr:twoCellAnchor editAs=\"oneCell\">" + Marker("from", 1, 1) + Marker("to", 2, 2) +
           "<xdr:clientData/></xdr:twoCellAnchor>" + "<xdr:twoCellAnchor editAs=\"twoCell\">" + Marker("from", 1, 1) +
           Marker("to", 2, 2) + "<xdr:clientData/></xdr:twoCellAnchor>",
       "<xdr:twoCellAnchor editAs=\"oneCell\">", "editAs=\"twoCell\""},
      {"client data keeps fLocksWithSheet false, not fPrintsWithSheet true",
       "<xdr:oneCellAnchor>" + Marker("from", 0, 0) +
           "<xdr:ext cx=\"1\" cy=\"1\"/><xdr:clientData fLocksWithSheet=\"0\" fPrintsWithSheet=\"1\"/>"
           "</xdr:oneCellAnchor>",
       "<xdr:clientData fLocksWithSheet=\"0\"/>", "fPrintsWithSheet"},
      {"group members keep their document order: shape, picture, shape",
       TwoCell("<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"1\" name=\"g\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
               "<xdr:grpSpPr/>" +
               Shape("s1") + "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"4\" name=\"p\"/></xdr:nvPicPr></xdr:pic>" +
               Frame(kChart) + Shape("s2") + "<xdr:contentPart r:id=\"rId9\"/></xdr:grpSp>"),
       "name=\"s1\"", ""},
      {"a frame read with only its graphic gets its required parts before it",
       TwoCell("<xdr:graphicFrame><a:graphic>" + kChart + "</a:graphic></xdr:graphicFrame>"),
       "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm/>"
       "<a:graphic><a:graphicData "
       "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"rId7\"/></a:graphicData>"
       "</a:graphic></xdr:graphicFrame>",
       ""},
      {"a frame's locks and other graphic data come back as read",
       TwoCell("<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"5\" name=\"D\"/>"
               "<xdr:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></xdr:cNvGraphicFramePr>"
               "</xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic>" +
               kDiagram + "</a:graphic></xdr:graphicFrame>"),
       "<a:graphicFrameLocks noGrp=\"1\"/></xdr:cNvGraphicFramePr></xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic>"
       "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"><dgm:relIds",
       ""},
      {"a picture whose non-visual part holds only cNvPr gets cNvPicPr",
       TwoCell("<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"4\" name=\"p\"/></xdr:nvPicPr></xdr:pic>"),
       "<xdr:cNvPr id=\"4\" name=\"p\"/><xdr:cNvPicPr/></xdr:nvPicPr>", ""},
      {"a content part keeps its relationship id", OneCell("<xdr:contentPart r:id=\"rId3\"/>"),
       "<xdr:ext cx=\"100\" cy=\"200\"/><xdr:contentPart r:id=\"rId3\"/><xdr:clientData/>", ""},
      {"a shape's title, description, hidden flag and extension list come back",
       TwoCell("<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"s\" descr=\"d\" hidden=\"1\" title=\"t\"><a:extLst>"
               "<a:ext uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\"><a16:creationId "
               "xmlns:a16=\"http://schemas.microsoft.com/office/drawing/2014/main\" id=\"{1}\"/></a:ext></a:extLst>"
               "</xdr:cNvPr><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr><xdr:spPr/></xdr:sp>"),
       "<xdr:cNvPr id=\"2\" name=\"s\" descr=\"d\" hidden=\"1\" title=\"t\"><a:extLst><a:ext "
       "uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\"><a16:creationId "
       "xmlns:a16=\"http://schemas.microsoft.com/office/drawing/2014/main\" id=\"{1}\"/>",
       ""},
      {"a linked picture keeps its link and compression without a picture store",
       TwoCell("<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"4\" name=\"p\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
               "<a:blip r:link=\"rId5\" cstate=\"print\"/></xdr:blipFill><xdr:spPr/></xdr:pic>"),
       "r:link=\"rId5\" cstate=\"print\"", "r:embed"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRead r = Read(c.Body);
    EXPECT_EQ(r.Reports, "");
    const std::string xml = Saved(*r.Doc);
    EXPECT_NE(xml.find(c.Wanted), std::string::npos) << xml;
    // The empty text has to be skipped: find() reports it at position 0 of whatever it searches,
    // so the check below would fail for each case that names nothing unwanted.
    if (!c.Unwanted.empty()) {
      EXPECT_EQ(xml.find(c.Unwanted), std::string::npos) << xml;
    }
  }
  // The members' order, in full.
  TRead r = Read(cases[2].Body);
  // The picture and the frame stand between the two shapes, so a writer that grouped the members
  // by kind would give "sp sp" side by side and fail here.
  EXPECT_EQ(Tags(Saved(*r.Doc), {"xdr:sp", "xdr:pic", "xdr:graphicFrame", "xdr:contentPart"}),
            "xdr:sp xdr:pic xdr:graphicFrame xdr:sp xdr:contentPart");
}

// Covers five anchors: a chart, a diagram, a frame without any graphic, a picture and a shape. The
// graphic frame alone does not make a chart; what counts is a chart reference in its graphic data,
// so the second and third answer false to both questions.
TEST(DrawingPart, ChartsAndPicturesAreToldApart) {
  TRead r = Read(TwoCell(Frame(kChart)) + TwoCell(Frame(kDiagram)) +
                 TwoCell("<xdr:graphicFrame><xdr:nvGraphicFramePr/></xdr:graphicFrame>") +
                 TwoCell("<xdr:pic><xdr:nvPicPr/></xdr:pic>") + TwoCell(Shape("s")));
  std::vector<std::tuple<bool, bool>> got;
  for (int32_t i = 0; i < r.Doc->Anchors().Count(); ++i) {
    const TEG_ObjectChoices* objects = r.Doc->AnchorObjects(i);
    got.emplace_back(objects->IsChart(), objects->IsPicture());
  }
  const std::vector<std::tuple<bool, bool>> wanted = {
      {true, false}, {false, false}, {false, false}, {false, true}, {false, false}};
  EXPECT_EQ(got, wanted);
  EXPECT_EQ(r.Doc->AnchorObjects(0)->GraphicFrame()->A_Graphic()->A_GraphicData()->Chart()->R_Id(), u"rId7");
  // The objects of one choice: asked twice, the same picture; another kind
  // takes the place of the one held.
  TEG_ObjectChoices* objects = r.Doc->AnchorObjects(4);
  // The fifth anchor was read with a shape. Creating a picture there drops that shape, so Sp()
  // answers null afterwards and a pointer to the shape taken earlier must not be used any more.
  TCT_Picture* pic = objects->Create_Pic();
  EXPECT_EQ(objects->Create_Pic(), pic);
  EXPECT_EQ(objects->Sp(), nullptr);
  // The picture was created without a blip fill, so there is no image to answer with. The result
  // is null and not an error.
  EXPECT_EQ(pic->GetImage(), nullptr);

  // A frame for a new object.
  TCT_GraphicalObjectFrame* frame = r.Doc->TwoCellAnchors().Add(1, 1, 8, 15)->Objects()->Create_GraphicFrame();
  // Gives the frame its id, its name and a transform of zeros, but no graphic. IsChart() therefore
  // stays false until the chain of graphic, graphic data and chart below is created.
  frame->CreateDefault(7, u"Chart 7");
  EXPECT_FALSE(frame->IsChart());
  // Each Create_ call returns the part it made, so the chain builds the nesting from the outside
  // in. The id is set last, on the chart element that carries it.
  frame->Create_A_Graphic()->Create_A_GraphicData()->Create_Chart()->SetR_Id(u"rId1");
  EXPECT_TRUE(frame->IsChart());
  EXPECT_NE(Saved(*r.Doc).find("<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"7\" name=\"Chart 7\"/>"
                               "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/>"
                               "<a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm>"),
            std::string::npos)
      << Saved(*r.Doc);
}

// The unknown element stands between the extent and the object. Reading has to go on after the
// report, or the shape and the client data that follow would be lost with it.
TEST(DrawingPart, AnUnknownChildOfAnAnchorIsReportedAndTheObjectKept) {
  TRead r = Read("<xdr:oneCellAnchor>" + Marker("from", 0, 0) + "<xdr:ext cx=\"1\" cy=\"1\"/><xdr:later/>" +
                 Shape("kept") + "<xdr:clientData/></xdr:oneCellAnchor>");
  EXPECT_NE(r.Reports.find("Unknown Element xdr:later\n"), std::string::npos) << r.Reports;
  // The first line break is also the last character, so there is exactly one report. On an empty
  // text both sides would wrap to the same value and pass, which is why the check above has to
  // come first.
  EXPECT_EQ(r.Reports.find('\n'), r.Reports.size() - 1) << r.Reports;
  ASSERT_EQ(r.Doc->Anchors().Count(), 1);
  EXPECT_EQ(r.Doc->AnchorObjects(0)->Sp()->NvSpPr()->CNvPr()->Name(), u"kept");
}

// ---- Relationship ids ----------------------------------------------------------------------------

const std::string kLinkedShape = Shape(
    "linked", "<a:hlinkClick r:id=\"rId1\"><a:snd r:embed=\"rId2\" name=\"ding\"/></a:hlinkClick>"
              "<a:hlinkHover r:id=\"rId3\"/>");
// The relationship id is in the choice and the fallback has none. When rId6 is emptied, the
// fallback can therefore take the place of the whole block without needing an id.
const std::string kKeptBlock =
    "<mc:AlternateContent><mc:Choice Requires=\"a14\" xmlns:a14=\"urn:a14\"><xdr:contentPart r:id=\"rId6\"/>"
    "</mc:Choice><mc:Fallback>" +
    Shape("fallback") + "</mc:Fallback></mc:AlternateContent>";
// The group has a second member that uses no id, so it still has something to hold when the
// diagram frame is taken out of it.
const std::string kGroup =
    "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"1\" name=\"g\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/>" +
    Frame(kDiagram) + Shape("member") + "</xdr:grpSp>";

// Makes six anchors with twelve ids. By anchor they are rId1 to rId3 (hyperlinks and a sound),
// rId7 (chart), rId21 to rId24 (diagram in a group), rId6 (kept block in place of an object), rId8
// (content part), then rId10 and rId11 (picture). The chart has the one-cell anchor and the
// content part the absolute one, so a test can see from the tag alone which anchor went.
std::string RelIdDrawing() {
  return TwoCell(kLinkedShape) + OneCell(Frame(kChart)) + TwoCell(kGroup) +
         "<xdr:twoCellAnchor>" + Marker("from", 0, 0) + Marker("to", 1, 1) + kKeptBlock +
         "<xdr:clientData/></xdr:twoCellAnchor>" + Absolute("<xdr:contentPart r:id=\"rId8\"/>") +
         TwoCell("<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"4\" name=\"p\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
                 "<a:blip r:embed=\"rId10\" r:link=\"rId11\"/></xdr:blipFill><xdr:spPr/></xdr:pic>");
}

// Pins the order, the kind and the attribute name with which each id is handed out. The numbers in
// the ids do not rise with the order, so a walk that sorted them would be noticed.
TEST(DrawingPart, EveryRelationshipIdIsVisitedInDocumentOrder) {
  TRead r = Read(RelIdDrawing());
  ASSERT_EQ(r.Reports, "");
  std::vector<std::tuple<std::u16string, TDrawingRelIdKind, std::u16string>> got;
  // The visitor gets the id by reference, and what it assigns is what the model writes afterwards.
  // The old value is therefore recorded before it is changed. The result counts the objects taken
  // out, 0 here as no id is left empty.
  EXPECT_EQ(r.Doc->VisitRelationshipIds([&](std::u16string& AId, TDrawingRelIdKind AKind, std::u16string_view AName) {
    got.emplace_back(AId, AKind, std::u16string(AName));
    AId = u"new" + AId;
  }),
            0);
  const std::vector<std::tuple<std::u16string, TDrawingRelIdKind, std::u16string>> wanted = {
      {u"rId1", drkHyperlink, u"r:id"},   {u"rId2", drkSound, u"r:embed"},       {u"rId3", drkHyperlink, u"r:id"},
      {u"rId7", drkChart, u"r:id"},       {u"rId21", drkKept, u"r:dm"},          {u"rId22", drkKept, u"r:lo"},
      {u"rId23", drkKept, u"r:qs"},       {u"rId24", drkKept, u"r:cs"},          {u"rId6", drkKept, u"r:id"},
      {u"rId8", drkContentPart, u"r:id"}, {u"rId10", drkPictureEmbed, u"r:embed"},
      {u"rId11", drkPictureLink, u"r:link"},
  };
  EXPECT_EQ(got, wanted);
  // Written with the new ids, the old ones nowhere.
  const std::string xml = Saved(*r.Doc);
  for (const char* id :
       {"newrId1", "newrId2", "newrId3", "newrId21", "newrId24", "newrId6", "newrId7", "newrId8", "newrId11"})
    EXPECT_NE(xml.find(std::string("\"") + id + "\""), std::string::npos) << id;
  // Looks for the opening quote together with the id. A renamed value starts with "new" after its
  // quote and does not match, while a value that was passed over does.
  EXPECT_EQ(xml.find("\"rId"), std::string::npos) << xml;
}

TEST(DrawingPart, KeptXmlNamesRelationshipIdsByTheirNamespaceWhateverThePrefix) {
  // Kept XML that binds r to another namespace and the relationships
  // namespace to a prefix of its own (so the reader cannot report it as
  // r): on an element of graphic data, and on a kept block for its
  // branches. Elsewhere r is the document element's.
  const std::string relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // The second element, x:c, stands outside x:outer, so the binding of r made there has ended and
  // its r:id is a relationship id again. The r:id on x:outer itself belongs to the other namespace
  // and must not be visited.
  const std::string data = "<a:graphicData uri=\"urn:other-data\"><x:outer xmlns:x=\"urn:x\" "
                           "xmlns:r=\"urn:not-relationships\" xmlns:rel=\"" +
                           relNs +
                           "\" rel:id=\"rId40\" r:id=\"notAnId\"><x:b rel:embed=\"rId41\"/></x:outer>"
                           "<x:c xmlns:x=\"urn:x\" r:id=\"rId42\"/></a:graphicData>";
  // Here the bindings are on the block itself and the attributes that use them are two levels
  // further in, so they resolve only if the declarations are carried down into the choice.
  const std::string block = "<mc:AlternateContent xmlns:r=\"urn:not-relationships\" xmlns:o=\"" + relNs +
                            "\"><mc:Choice Requires=\"a14\" xmlns:a14=\"urn:a14\"><a14:x o:id=\"rId43\" "
                            "r:id=\"notAnId\"/></mc:Choice><mc:Fallback/></mc:AlternateContent>";
  TRead r = Read(TwoCell(Frame(data)) + block);
  ASSERT_EQ(r.Reports, "");
  std::vector<std::pair<std::u16string, std::u16string>> got;
  r.Doc->VisitRelationshipIds([&](std::u16string& AId, TDrawingRelIdKind AKind, std::u16string_view AName) {
    EXPECT_EQ(AKind, drkKept);
    got.emplace_back(AId, std::u16string(AName));
    AId = u"new" + AId;
  });
  // The id of the block comes first although the block was read after the anchor: a block kept
  // beside the anchors is visited before the objects in them. Within the graphic data the order is
  // that of the document.
  const std::vector<std::pair<std::u16string, std::u16string>> wanted = {
      {u"rId43", u"o:id"}, {u"rId40", u"rel:id"}, {u"rId41", u"rel:embed"}, {u"rId42", u"r:id"}};
  EXPECT_EQ(got, wanted);
  const std::string xml = Saved(*r.Doc);
  for (const char* id : {"rel:id=\"newrId40\"", "rel:embed=\"newrId41\"", "r:id=\"newrId42\"",
                         "o:id=\"newrId43\""})
    EXPECT_NE(xml.find(id), std::string::npos) << id << "\n" << xml;
  // Two different positions mean at least two occurrences. If neither were written, both searches
  // would give npos and the check would fail as well.
  EXPECT_NE(xml.find("r:id=\"notAnId\""), xml.rfind("r:id=\"notAnId\"")) << xml;  // both, as read
}

// The prefixed attributes of a written part as "{namespace}local=value",
// each resolved through the declarations in scope where it stands, and the
// prefixes used where nothing declares them and the attributes a tag has
// twice (what a namespace-aware parser refuses), each followed by a space.
struct TResolved {
  std::vector<std::string> Attributes;
  // Has to be empty for a sound part. It gathers both kinds of trouble, for instance "rel " for a
  // prefix without a declaration and "twice:r:id " for a repeated attribute.
  std::string Undeclared;
};

// A small scanner of its own, so that the written part is not judged by the reader under test. It
// expects well-formed text with no space around '=', and keeps a stack of declarations with one
// entry for each element still open.
TResolved ResolveNamespaces(const std::string& AXml) {
  using TDeclarations = std::vector<std::pair<std::string, std::string>>;
  TResolved out;
  std::vector<TDeclarations> open;
  // Answers true and sets AUri when the prefix has a binding. A name without a prefix answers
  // false and is no trouble, nor are xmlns, which declares, and xml, which is bound by definition.
  // What remains unbound is noted in Undeclared.
  const auto resolve = [&](const std::string& AName, const TDeclarations& AOwn, std::string& AUri) {
    const size_t colon = AName.find(':');
    if (colon == std::string::npos) return false;
    const std::string prefix = AName.substr(0, colon);
    if (prefix == "xmlns" || prefix == "xml") return false;
    const auto find = [&](const TDeclarations& AIn) {
      for (const auto& [p, uri] : AIn)
        if (p == prefix) {
          AUri = uri;
          return true;
        }
      return false;
    };
    bool found = find(AOwn);
    // Goes from the innermost open element outwards, after the tag's own declarations were tried.
    // The first hit wins, so an inner binding of r hides the one on the document element, as the
    // namespace rules require.
    for (size_t i = open.size(); i-- > 0 && !found;) found = find(open[i]);
    if (!found) out.Undeclared += prefix + " ";
    return found;
  };
  for (size_t at = AXml.find('<'); at != std::string::npos; at = AXml.find('<', at + 1)) {
    if (AXml[at + 1] == '?' || AXml[at + 1] == '!') continue;
    if (AXml[at + 1] == '/') {
      // Takes off the entry pushed for the matching start tag. Empty elements push none, so the
      // two stay in step.
      if (!open.empty()) open.pop_back();
      continue;
    }
    size_t p = AXml.find_first_of(" \t\r\n/>", at + 1);
    const std::string name = AXml.substr(at + 1, p - at - 1);
    TDeclarations own, attributes;
    for (p = AXml.find_first_not_of(" \t\r\n", p); AXml[p] != '/' && AXml[p] != '>';
         p = AXml.find_first_not_of(" \t\r\n", p)) {
      const size_t equals = AXml.find('=', p);
      // The value ends at the same kind of quote it began with, so it may hold the other kind.
      const size_t close = AXml.find(AXml[equals + 1], equals + 2);
      attributes.emplace_back(AXml.substr(p, equals - p), AXml.substr(equals + 2, close - equals - 2));
      // Compares the new attribute with those before it in the same tag, by the name as written.
      // Two prefixes bound to one namespace are not compared with each other here.
      for (size_t i = 0; i + 1 < attributes.size(); ++i)
        if (attributes[i].first == attributes.back().first) out.Undeclared += "twice:" + attributes[i].first + " ";
      if (attributes.back().first.starts_with("xmlns:")) own.emplace_back(attributes.back().first.substr(6), attributes.back().second);
      p = close + 1;
    }
    std::string uri;
    // Called for its effect on Undeclared alone; the namespace of the element is not kept. Names
    // are resolved after the whole tag has been read, because a declaration may stand behind the
    // attribute that needs it.
    resolve(name, own, uri);
    for (const auto& [attribute, value] : attributes)
      if (resolve(attribute, own, uri))
        out.Attributes.push_back("{" + uri + "}" + attribute.substr(attribute.find(':') + 1) + "=" + value);
    // An element that closes itself has no end tag to take its entry off again, so its
    // declarations must not be pushed: they would stay in force for its following siblings.
    if (AXml[p] != '/') open.push_back(std::move(own));
    at = p;
  }
  return out;
}

TEST(DrawingPart, KeptXmlIsWrittenWithTheDeclarationsOfEveryPrefixItUses) {
  // The document element binds the relationships namespace to rel, which
  // is reported as r; where kept XML, or an element around it, binds r to
  // another namespace, rel is reported as written there. The written part
  // declares every prefix it uses, and its relationship ids are those the
  // model handed out, in the relationships namespace.
  const std::string relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string root = kRoot;
  // From here on the body reaches the relationships namespace through rel, and r is free. A case
  // can then bind r to something else without hiding the prefix its ids are written with.
  root.replace(root.find("xmlns:r="), 8, "xmlns:rel=");
  const auto data = [](const std::string& AKept) {
    return Frame("<a:graphicData uri=\"urn:other-data\">" + AKept + "</a:graphicData>");
  };
  const auto block = [](const std::string& AOn, const std::string& AChoice) {
    return "<mc:AlternateContent" + AOn + "><mc:Choice Requires=\"a14\" xmlns:a14=\"urn:a14\">" + AChoice +
           "</mc:Choice><mc:Fallback/></mc:AlternateContent>";
  };
  const std::string other = " xmlns:r=\"urn:not-relationships\"";
  struct TCase {
    const char* Name;
    std::string Body;
    // The ids as read. The test puts "new" in front of each value, so "id=rId40" is expected back
    // as "id=newrId40". The prefix is left out, as the writer may choose another one.
    std::vector<std::string> Ids;  // local=value, in document order
  };
  const TCase cases[] = {
      {"the outermost kept element binds r",
       TwoCell(data("<x:a xmlns:x=\"urn:x\"" + other + " rel:id=\"rId40\" r:id=\"notAnId\"><x:b rel:embed=\"rId41\"/></x:a>")),
       {"id=rId40", "embed=rId41"}},
      {"an inner kept element binds r",
       TwoCell(data("<x:a xmlns:x=\"urn:x\" rel:id=\"rId40\"><x:b" + other +
                    " r:id=\"notAnId\"><x:c rel:embed=\"rId41\"/></x:b><x:d rel:link=\"rId42\"/></x:a>")),
       {"id=rId40", "embed=rId41", "link=rId42"}},
      {"a kept block binds r", block(other, "<a14:x rel:id=\"rId43\" r:id=\"notAnId\"/>"), {"id=rId43"}},
      {"an element of a kept block binds r", block("", "<a14:x" + other + " rel:id=\"rId43\" r:id=\"notAnId\"/>"),
       {"id=rId43"}},
      {"an anchor around kept XML binds r",
       "<xdr:oneCellAnchor" + other + ">" + Marker("from", 0, 0) + "<xdr:ext cx=\"1\" cy=\"1\"/>" +
           data("<x:a xmlns:x=\"urn:x\" rel:embed=\"rId44\" r:id=\"notAnId\"/>") + "<xdr:clientData/></xdr:oneCellAnchor>",
       {"embed=rId44"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRead r = Read(c.Body, root);
    EXPECT_EQ(r.Reports, "");
    r.Doc->VisitRelationshipIds([](std::u16string& AId, TDrawingRelIdKind, std::u16string_view) { AId = u"new" + AId; });
    const std::string xml = Saved(*r.Doc);
    const TResolved resolved = ResolveNamespaces(xml);
    EXPECT_EQ(resolved.Undeclared, "") << xml;
    std::vector<std::string> ids, others;
    for (const std::string& a : resolved.Attributes) {
      // Cuts off the namespace and its two braces, which leaves local=value. The comparison thus
      // depends on the namespace an attribute resolves to and not on the prefix in front of it.
      if (a.starts_with("{" + relNs + "}")) ids.push_back(a.substr(relNs.size() + 2));
      if (a.starts_with("{urn:not-relationships}")) others.push_back(a);
    }
    std::vector<std::string> wanted;
    for (const std::string& id : c.Ids) wanted.push_back(id.substr(0, id.find('=') + 1) + "new" + id.substr(id.find('=') + 1));
    EXPECT_EQ(ids, wanted) << xml;
    // Each case holds exactly one attribute in the foreign namespace. It has to keep that
    // namespace and its value: one that slipped into the relationships namespace would be missing
    // here and too many in ids.
    EXPECT_EQ(others, std::vector<std::string>{"{urn:not-relationships}id=notAnId"}) << xml;
    // Read and written again (and again), the part stays as sound.
    std::string written = xml;
    for (int round = 0; round < 2; ++round) {
      // Splits the written part into its start tag and its body. The tag is passed on as the root,
      // so the second read works with the declarations the writer made and not with those of the
      // test.
      const size_t open = written.find('>', written.find("<xdr:wsDr")) + 1;
      const size_t close = written.rfind("</xdr:wsDr>");
      TRead again = Read(written.substr(open, close - open), written.substr(0, open));
      EXPECT_EQ(again.Reports, "");
      written = Saved(*again.Doc);
      EXPECT_EQ(ResolveNamespaces(written).Undeclared, "") << written;
      // The attributes are compared with those of the first writing, not of the round before, so a
      // slow drift over the rounds would show too.
      EXPECT_EQ(ResolveNamespaces(written).Attributes, resolved.Attributes) << written;
    }
  }
}

// An emptied id means its target is gone. What goes with it differs: an attribute, a child
// element, a group member or the whole anchor. Each case reads the same drawing afresh and empties
// one id.
TEST(DrawingPart, AnEmptiedRelationshipIdTakesWhatCannotStandWithoutIt) {
  struct TCase {
    const char* Name;
    std::u16string Emptied;
    // The result expected from the visit. It counts objects taken out or replaced, so a sound that
    // leaves its hyperlink and a link that leaves its blip count 0.
    int32_t Removed;
    std::vector<std::string> Gone, Kept;
  };
  // In the group case one emptied id of four takes the whole diagram frame, since kept XML is not
  // taken apart, while the other member and the group stay. In the case of the alternate content
  // the fallback shape moves into the anchor, which counts 1 although the anchor remains.
  const TCase cases[] = {
      {"a hyperlink stays with an empty id", u"rId1", 0, {"r:id=\"rId1\""},
       {"<a:hlinkClick r:id=\"\"", "name=\"linked\""}},
      {"a sound goes from its hyperlink", u"rId2", 0, {"<a:snd"}, {"<a:hlinkClick r:id=\"rId1\""}},
      {"a chart takes its anchor", u"rId7", 1, {"<c:chart", "<xdr:oneCellAnchor"}, {"name=\"linked\""}},
      {"kept graphic data takes its group member", u"rId24", 1, {"dgm:relIds"}, {"name=\"member\"", "<xdr:grpSp"}},
      {"alternate content stands for its fallback", u"rId6", 1, {"mc:AlternateContent", "rId6"},
       {"name=\"fallback\""}},
      {"a content part takes its anchor", u"rId8", 1, {"<xdr:absoluteAnchor", "rId8"}, {"rId6"}},
      {"a blip stays without its link", u"rId11", 0, {"rId11"}, {"name=\"p\""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRead r = Read(RelIdDrawing());
    const int32_t anchors = r.Doc->Anchors().Count();
    EXPECT_EQ(r.Doc->VisitRelationshipIds([&](std::u16string& AId, TDrawingRelIdKind, std::u16string_view) {
      if (AId == c.Emptied) AId.clear();
    }),
              c.Removed);
    const std::string xml = Saved(*r.Doc);
    for (const std::string& gone : c.Gone) EXPECT_EQ(xml.find(gone), std::string::npos) << gone << "\n" << xml;
    for (const std::string& kept : c.Kept) EXPECT_NE(xml.find(kept), std::string::npos) << kept << "\n" << xml;
    // Four cases return 1, but just these two lose their anchor. For the group member and the
    // alternate content the change happens inside an anchor that still has an object.
    const bool anchorGone = c.Emptied == u"rId7" || c.Emptied == u"rId8";
    EXPECT_EQ(r.Doc->Anchors().Count(), anchors - (anchorGone ? 1 : 0));
    // Nothing is visited twice, and nothing is left to take out.
    EXPECT_EQ(r.Doc->VisitRelationshipIds([](std::u16string&, TDrawingRelIdKind, std::u16string_view) {}), 0);
  }
}

TEST(DrawingPart, ManyObjectsThatLoseTheirIdsGoInOnePass) {
  // 100,000 anchors whose content parts lose their ids, and as many group
  // members: all but every 1,000th go, the rest keep their order. Taken
  // out one by one, the time grew with the square of their number.
  constexpr int32_t kAnchors = 100000;
  const auto content = [](int32_t AIndex) {
    return "<xdr:contentPart r:id=\"rId" + std::to_string(AIndex) + "\"/>";
  };
  std::string body;
  // Spreads the anchors over 50 columns and 2,000 rows: number 125 goes to column 25, row 2. All
  // cells are on the grid, so just the emptied ids decide what is removed.
  for (int32_t i = 0; i < kAnchors; ++i) body += TwoCell(content(i), i % 50, i / 50);
  std::string members;
  // The members go on numbering where the anchors stopped, from 100000 to 199999, so an id tells
  // which of the two lists it came from.
  for (int32_t i = 0; i < kAnchors; ++i) members += content(kAnchors + i);
  body += TwoCell("<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"1\" name=\"g\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
                  "<xdr:grpSpPr/>" +
                  members + "</xdr:grpSp>");
  TRead r = Read(body);
  ASSERT_EQ(r.Doc->Anchors().Count(), kAnchors + 1);
  EXPECT_EQ(r.Doc->VisitRelationshipIds([](std::u16string& AId, TDrawingRelIdKind, std::u16string_view) {
    // Drops the three letters "rId" and reads the rest as a number. Multiples of 1,000 keep their
    // id, which leaves 100 anchors and 100 members and takes out 99,900 of each, 199,800 together.
    if (std::stoi(U8(AId.substr(3))) % 1000 != 0) AId.clear();
  }),
            2 * (kAnchors - kAnchors / 1000));
  // The 100 anchors that kept their id and the one with the group, which stays because it still
  // has members. The group was added last, so it is now at index 100.
  ASSERT_EQ(r.Doc->Anchors().Count(), kAnchors / 1000 + 1);
  for (int32_t i = 0; i < kAnchors / 1000; ++i)
    EXPECT_EQ(r.Doc->AnchorObjects(i)->ContentPart()->R_Id(), u"rId" + Utf8ToUtf16(std::to_string(i * 1000)));
  const TXPGChoiceList& kept = *r.Doc->AnchorObjects(kAnchors / 1000)->GrpSp()->Members();
  ASSERT_EQ(kept.Count(), kAnchors / 1000);
  for (int32_t i = 0; i < kept.Count(); ++i)
    EXPECT_EQ(static_cast<TCT_Rel*>(kept.GetItems(i))->R_Id(),
              u"rId" + Utf8ToUtf16(std::to_string(kAnchors + i * 1000)));
}

TEST(DrawingPart, APictureShownInAGroupGivesItsUseBackWithItsAnchor) {
  // The order of these variables matters: the document goes first at the end of its block, then
  // the store and then the error manager, so each can still reach what it was given.
  TXLSErrorManager errors;
  TXc12GraphicManager store(&errors);
  // Eight bytes are enough because the picture type is passed to Add() as an argument and nothing
  // in the test draws the image.
  TMemoryStream bytes(std::string_view("\x89PNG\r\n\x1a\n", 8));
  TXc12GraphicImage* image = store.Images().Add(bytes, x12itPNG);
  {
    TXPGDocXLSXDrawing doc(&store);
    TCT_GroupShape* group = doc.TwoCellAnchors().Add(0, 0, 1, 1)->Objects()->Create_GrpSp();
    group->Members()->AddItem(TCT_GroupShape::kMembers_Pic);
    // The picture is two levels below the anchor, as a member of a group. Deleting the anchor has
    // to release the image through the group, not just for a picture that is the anchor's own
    // object.
    group->Members_Pic(0)->Create_BlipFill()->Create_Blip()->SetImage(image);
    EXPECT_EQ(store.Images().Count(), 1);
    doc.TwoCellAnchors().Delete(0);
  }
  // Nothing in the test releases the image itself. The count reaches 0 only when the blip gave up
  // the last use and the store then dropped the picture.
  EXPECT_EQ(store.Images().Count(), 0);
}

TEST(DrawingPart, ADestroyedDrawingOfAnyKindGivesItsPicturesBack) {
  // Whatever kind of drawing document holds the pictures (a sheet's, or
  // one on the drawing base alone as for charts), destroying it gives
  // their uses back to the store.
  TXLSErrorManager errors;
  TXc12GraphicManager store(&errors);
  TMemoryStream bytes(std::string_view("\x89PNG\r\n\x1a\n", 8));
  // Takes the drawing base, so one body serves both kinds of document; the anchors are therefore
  // reached through the root element. The ASSERT inside ends this lambda alone, not the test, and
  // needs it to return nothing.
  const auto show = [&](TXPGDocDrawingBase& ADoc) {
    auto* root = static_cast<T__ROOT__*>(ADoc.RootElement());
    auto* anchor = static_cast<TCT_TwoCellAnchor*>(root->WsDr()->Anchors()->AddItem(TCT_Drawing::kAnchors_TwoCellAnchor));
    // Both calls share one stream, so it has to be set back before each Add(), which could
    // otherwise start where an earlier read ended.
    bytes.SetPosition(0);
    anchor->Objects()->Create_Pic()->Create_BlipFill()->Create_Blip()->SetImage(store.Images().Add(bytes, x12itPNG));
    // Counts 1 in the second call too, which holds only if the first document gave its picture
    // back when it was destroyed.
    ASSERT_EQ(store.Images().Count(), 1);
  };
  {
    TXPGDocXLSXDrawing doc(&store);
    show(doc);
  }
  EXPECT_EQ(store.Images().Count(), 0) << "sheet drawing";
  {
    // Built from the root element's description directly, without the sheet drawing class, so the
    // release has to work in the base and not just in the derived destructor.
    TXPGDocDrawingBase doc(T__ROOT__::kDesc, &store);
    show(doc);
  }
  EXPECT_EQ(store.Images().Count(), 0) << "drawing base";
}

// ---- Drawings too deep, too large, or off the grid -----------------------------------------------

std::string NestedGroups(int32_t ADepth) {
  // Collects the start and end tags separately and puts a single content part between them, so the
  // one id sits in the innermost group. A depth of 0 gives the content part alone.
  std::string open, close;
  for (int32_t i = 0; i < ADepth; ++i) {
    open += "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"1\" name=\"g\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
            "<xdr:grpSpPr/>";
    close += "</xdr:grpSp>";
  }
  return open + "<xdr:contentPart r:id=\"rIdDeep\"/>" + close;
}

TEST(DrawingPart, DeeplyNestedGroupsAreReadWalkedAndWrittenOrRefusedClearly) {
  // The reader takes schema elements up to 1,000 levels deep: a group
  // nested nearly as deep is read, its ids visited, written and freed; a
  // group nested 10,000 deep is a clear error (the package keeps such a
  // part as read).
  constexpr int32_t kDepth = 990;
  TRead r = Read(TwoCell(NestedGroups(kDepth)));
  EXPECT_EQ(r.Reports, "");
  int32_t visited = 0;
  r.Doc->VisitRelationshipIds([&](std::u16string& AId, TDrawingRelIdKind AKind, std::u16string_view) {
    // Adds 1 for a visit with the right id and kind and 0 for another one, so the count of 1 below
    // also rules out a second visit.
    visited += AId == u"rIdDeep" && AKind == drkContentPart;
  });
  EXPECT_EQ(visited, 1);
  const std::string xml = Saved(*r.Doc);
  EXPECT_NE(xml.find("rIdDeep"), std::string::npos);
  // Caught by hand because the message is checked as well as the type. A read that comes through
  // without an exception reaches ADD_FAILURE, so it cannot pass unnoticed.
  try {
    Read(TwoCell(NestedGroups(10000)));
    ADD_FAILURE() << "a group nested 10,000 deep was read";
  } catch (const EXLSException& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos) << e.what();
  }
}

TEST(DrawingPart, CellsOffTheGridAreKeptAsReadAndFollowEditsWithinIt) {
  // Markers are what the file says (the model does not judge them): a
  // negative or beyond-grid cell is written back as read; whoever places an
  // object by them clamps to the grid.
  TRead r = Read(TwoCell(Shape("neg"), -5, -7) + OneCell(Shape("far"), 20000, 2000000) + OneCell(Shape("in"), 2, 5) +
                 Absolute(Shape("abs")));
  ASSERT_EQ(r.Doc->Anchors().Count(), 4);
  EXPECT_EQ(r.Doc->TwoCellAnchors()[0]->From()->Col(), -5);
  const std::string xml = Saved(*r.Doc);
  EXPECT_NE(xml.find("<xdr:col>-5</xdr:col>"), std::string::npos);
  EXPECT_NE(xml.find("<xdr:row>2000000</xdr:row>"), std::string::npos);
  // Three rows inserted above: the one-cell anchor on the grid moves down,
  // those off it stay within the grid's reach, the absolute one stays.
  TSheetEdit edit = TSheetEdit::LinesChanged(true, 0, 3);
  edit.Sheet = edit.Here = 0;
  r.Doc->FollowEdit(edit);
  const auto* in = static_cast<TCT_OneCellAnchor*>(r.Doc->Anchors().GetItems(2));
  // The anchor was read at row 5; three rows inserted at row 0 bring it to 8.
  EXPECT_EQ(in->From()->Row(), 8);
  const auto* far = static_cast<TCT_OneCellAnchor*>(r.Doc->Anchors().GetItems(1));
  // Just the upper bound is checked for the anchor read at row 2,000,000: following the edit may
  // not leave it past the last row. The exact row is left open.
  EXPECT_LE(far->From()->Row(), XLS_MAXROW);
  EXPECT_NE(Saved(*r.Doc).find("<xdr:pos x=\"10\" y=\"20\"/>"), std::string::npos);
}

// A part made while it is read: a head, one unit repeated, a tail; only the
// unit is held in memory.
class TRepeatedPart : public TStream {
public:
  TRepeatedPart(std::string AHead, std::string AUnit, int64_t ATimes, std::string ATail)
      : FHead(std::move(AHead)), FUnit(std::move(AUnit)), FTimes(ATimes), FTail(std::move(ATail)) {}

  // Fills the buffer in turns, each copying from the head, one unit or the tail up to that piece's
  // end. With a head of 10 bytes and 3 units of 4, position 17 is offset 7 in the units and byte 3
  // of the second, so that turn copies 1 byte and the next starts a new unit. A short count is
  // returned only at the end of the part.
  int64_t Read(void* ABuffer, int64_t ACount) override {
    auto* out = static_cast<char*>(ABuffer);
    int64_t done = 0;
    while (done < ACount && FPosition < Size()) {
      std::string_view from;
      int64_t at = FPosition;
      const auto units = static_cast<int64_t>(FUnit.size()) * FTimes;
      if (at < static_cast<int64_t>(FHead.size())) {
        from = FHead;
      } else if ((at -= static_cast<int64_t>(FHead.size())) < units) {
        from = FUnit;
        // Reduces the offset to one within a single unit. An empty unit never gets here: the units
        // are then 0 bytes long in all and the branch is not taken, so there is no division by
        // zero.
        at %= static_cast<int64_t>(FUnit.size());
      } else {
        from = FTail;
        at -= units;
      }
      // At least 1 byte in each turn, since the position is before the end and the offset
      // therefore lies within the chosen piece. That is what makes the loop end.
      const int64_t n = std::min<int64_t>(ACount - done, static_cast<int64_t>(from.size()) - at);
      std::copy_n(from.data() + at, n, out + done);
      done += n;
      FPosition += n;
    }
    return done;
  }
  int64_t Write(const void*, int64_t) override { throw EXLSException("read only"); }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
    const int64_t base = AOrigin == soBeginning ? 0 : AOrigin == soCurrent ? FPosition : Size();
    // Keeps the position between 0 and Size(), so Read() never meets a negative offset, and a seek
    // past the end leaves the stream at its end.
    FPosition = std::clamp<int64_t>(base + AOffset, 0, Size());
    return FPosition;
  }
  // Worked out in 64 bits from the lengths of the pieces; the repeated text itself is never built.
  // Read() and Seek() both take their limit from here.
  int64_t Size() const override {
    return static_cast<int64_t>(FHead.size() + FTail.size()) + static_cast<int64_t>(FUnit.size()) * FTimes;
  }
  void SetSize(int64_t) override { throw EXLSException("read only"); }
  int64_t Position() const override { return FPosition; }

private:
  std::string FHead, FUnit;
  int64_t FTimes;
  std::string FTail;
  int64_t FPosition = 0;
};

TEST(DrawingPart, TwoHundredMegabytesOfDrawingAreReadAsTheyStream) {
  // 200 MB: a hundred anchors whose shapes are padded with 2 MB of layout
  // each. The reader streams the part; the model holds the hundred shapes,
  // not the text they were read from. The peak resident size is printed.
  std::string unit = TwoCell(Shape("padded"));
  // Puts 2 MiB of spaces between two elements of the shape, where they are layout and not content.
  // The name comes before the padding, so it has to survive the long stretch of text that follows.
  unit.insert(unit.find("<xdr:spPr/>"), std::string(size_t(2) << 20, ' '));
  TRepeatedPart part(kRoot, unit, 100, "</xdr:wsDr>");
  // The padding alone is exactly 200 MiB, 100 times 2 MiB, and the markup around it brings the
  // part above that. If the marker text for the insertion changed, this would show it.
  ASSERT_GT(part.Size(), int64_t(200) << 20);
  rusage before{};
  // The value is the peak of the whole process and never goes down, so tests run earlier may have
  // raised it already. It is therefore printed and not checked. Linux gives it in KiB, hence the
  // division by 1024 to print MiB.
  getrusage(RUSAGE_SELF, &before);
  TXPGDocXLSXDrawing doc(nullptr);
  doc.LoadFromStream(part);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  std::cout << "[ info ] " << part.Size() / (1 << 20) << " MiB part; peak resident size " << before.ru_maxrss / 1024
            << " MiB before the read, " << after.ru_maxrss / 1024 << " MiB after\n";
  // Checks the last of the hundred anchors too, which shows that the read went through all
  // repeated units and up to the tail.
  ASSERT_EQ(doc.Anchors().Count(), 100);
  EXPECT_EQ(doc.AnchorObjects(99)->Sp()->NvSpPr()->CNvPr()->Name(), u"padded");
}

}  // namespace
}  // namespace xls::drawing_part_test
