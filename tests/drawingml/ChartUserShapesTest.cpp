// The user shapes of a chart (c:userShapes): anchors of both kinds in
// document order with the objects they hold under the cdr: prefix, the
// part written back, new user shapes and text boxes made by a program, the
// relationship ids of their pictures and hyperlinks kept as read, and a
// document of user shapes that is asked to be a sheet drawing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/drawingml/XpgDrawingText.h"

namespace xls::user_shapes_test {
namespace {

using namespace drawingml;

const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kCdr = "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";
const std::string kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The document element's attributes as Saved gives them (the writer puts
// each on a line of its own).
const std::string kDeclarations = "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"xmlns:cdr=\"" +
                                  kCdr + "\"xmlns:a=\"" + kA + "\"xmlns:r=\"" + kR + "\"";

std::string Marker(const char* AName, const char* AX, const char* AY) {
  return std::string("<cdr:") + AName + "><cdr:x>" + AX + "</cdr:x><cdr:y>" + AY + "</cdr:y></cdr:" + AName + ">";
}

// As a desktop spreadsheet writes them: each anchor declares the chart
// drawing prefix, each DrawingML element the main one.
std::string RelSize(const std::string& AObject, const char* AX1 = "0.1", const char* AY1 = "0.2") {
  return "<cdr:relSizeAnchor xmlns:cdr=\"" + kCdr + "\">" + Marker("from", AX1, AY1) + Marker("to", "0.5", "0.35") +
         AObject + "</cdr:relSizeAnchor>";
}

std::string AbsSize(const std::string& AObject) {
  return "<cdr:absSizeAnchor xmlns:cdr=\"" + kCdr + "\">" + Marker("from", "0.6", "0.05") +
         "<cdr:ext cx=\"914400\" cy=\"457200\"/>" + AObject + "</cdr:absSizeAnchor>";
}

std::string TextBox(const std::string& AText, const std::string& ALink = "") {
  return "<cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"2\" name=\"TextBox 1\">" + ALink +
         "</cdr:cNvPr><cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr><cdr:spPr><a:prstGeom xmlns:a=\"" + kA +
         "\" prst=\"rect\"><a:avLst/></a:prstGeom></cdr:spPr><cdr:txBody><a:bodyPr xmlns:a=\"" + kA +
         "\"/><a:p xmlns:a=\"" + kA + "\"><a:r><a:t>" + AText + "</a:t></a:r></a:p></cdr:txBody></cdr:sp>";
}

std::string Picture(const char* AEmbed) {
  return "<cdr:pic><cdr:nvPicPr><cdr:cNvPr id=\"3\" name=\"Picture 2\"/><cdr:cNvPicPr/></cdr:nvPicPr>"
         "<cdr:blipFill><a:blip xmlns:a=\"" + kA + "\" xmlns:r=\"" + kR + "\" r:embed=\"" + AEmbed +
         "\"/></cdr:blipFill><cdr:spPr/></cdr:pic>";
}

std::string Part(const std::string& AAnchors) {
  return "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">" + AAnchors +
         "</c:userShapes>";
}

// The part written, after the declaration, without the writer's line
// breaks.
std::string Saved(TXPGDocXLSXDrawing& ADoc) {
  TMemoryStream stream;
  ADoc.WriteUserShapes(stream);
  std::string text(stream.Bytes());
  text.erase(0, text.find("?>") + 2);
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

struct TUserShapes {
  TXPGDocXLSXDrawing Doc{nullptr, true};
  test::TXpgWarnings Reports;
  explicit TUserShapes(const std::string& APart = {}) {
    Reports.Attach(Doc);
    if (!APart.empty()) test::XpgLoad(Doc, APart);
  }
};

// Anchors of both kinds keep their document order (their stacking order
// over the chart) and the objects they hold; the part comes back with
// the prefixes declared once on c:userShapes, the markers' fractions as
// read, the picture's and the hyperlink's ids as read, and reads back to
// the same bytes.
TEST(ChartUserShapes, AnchorsOfBothKindsComeBackInTheirOrder) {
  const std::string link = "<a:hlinkClick xmlns:a=\"" + kA + "\" xmlns:r=\"" + kR + "\" r:id=\"rId2\"/>";
  TUserShapes r(Part(RelSize(TextBox("Over the chart", link), "0.100023553427024") + AbsSize(Picture("rId1")) +
                     RelSize(TextBox("Second"))));
  EXPECT_EQ(r.Reports.Text, "");
  EXPECT_TRUE(r.Doc.IsUserShapes());
  EXPECT_EQ(r.Doc.NS(), u"cdr");
  TXPGChoiceList& anchors = r.Doc.UserShapeAnchors();
  ASSERT_EQ(anchors.Count(), 3);
  EXPECT_EQ(anchors.Kind(0), TCT_UserShapes::kAnchors_RelSizeAnchor);
  EXPECT_EQ(anchors.Kind(1), TCT_UserShapes::kAnchors_AbsSizeAnchor);
  EXPECT_EQ(anchors.Kind(2), TCT_UserShapes::kAnchors_RelSizeAnchor);
  ASSERT_EQ(r.Doc.RelSizeAnchors().Count(), 2);
  TCT_RelSizeAnchor* second = r.Doc.RelSizeAnchors()[1];
  EXPECT_EQ(second->From()->X(), 0.1);
  EXPECT_EQ(second->To_()->Y(), 0.35);
  EXPECT_EQ(PlainText(*second->Objects()->Sp()->TxBody()), u"Second");
  auto* absolute = static_cast<TCT_AbsSizeAnchor*>(anchors.GetItems(1));
  EXPECT_EQ(absolute->Ext()->Cx(), 914400);
  ASSERT_NE(absolute->Objects()->Pic(), nullptr);
  EXPECT_EQ(r.Doc.Anchors().Count(), 0);  // no anchor of a sheet drawing

  const std::string written = Saved(r.Doc);
  EXPECT_EQ(written.substr(0, written.find('>') + 1), "<c:userShapes " + kDeclarations + ">");
  const std::string body = written.substr(written.find('>') + 1);
  EXPECT_EQ(body,
            "<cdr:relSizeAnchor><cdr:from><cdr:x>0.100023553427024</cdr:x><cdr:y>0.2</cdr:y></cdr:from>"
            "<cdr:to><cdr:x>0.5</cdr:x><cdr:y>0.35</cdr:y></cdr:to>"
            "<cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"2\" name=\"TextBox 1\">"
            "<a:hlinkClick r:id=\"rId2\"/></cdr:cNvPr><cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr><cdr:spPr>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></cdr:spPr><cdr:txBody><a:bodyPr/><a:p><a:r>"
            "<a:t>Over the chart</a:t></a:r></a:p></cdr:txBody></cdr:sp></cdr:relSizeAnchor>"
            "<cdr:absSizeAnchor><cdr:from><cdr:x>0.6</cdr:x><cdr:y>0.05</cdr:y></cdr:from>"
            "<cdr:ext cx=\"914400\" cy=\"457200\"/><cdr:pic><cdr:nvPicPr><cdr:cNvPr id=\"3\" name=\"Picture 2\"/>"
            "<cdr:cNvPicPr/></cdr:nvPicPr><cdr:blipFill><a:blip xmlns:r=\"" + kR +
                "\" r:embed=\"rId1\"/></cdr:blipFill><cdr:spPr/></cdr:pic></cdr:absSizeAnchor>"
                "<cdr:relSizeAnchor><cdr:from><cdr:x>0.1</cdr:x><cdr:y>0.2</cdr:y></cdr:from>"
                "<cdr:to><cdr:x>0.5</cdr:x><cdr:y>0.35</cdr:y></cdr:to><cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr>"
                "<cdr:cNvPr id=\"2\" name=\"TextBox 1\"/><cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr><cdr:spPr>"
                "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></cdr:spPr><cdr:txBody><a:bodyPr/><a:p><a:r>"
                "<a:t>Second</a:t></a:r></a:p></cdr:txBody></cdr:sp></cdr:relSizeAnchor></c:userShapes>");
  TUserShapes again;
  TMemoryStream stream;
  r.Doc.WriteUserShapes(stream);
  stream.SetPosition(0);
  again.Doc.LoadFromStream(stream);
  EXPECT_EQ(Saved(again.Doc), written);
}

// User shapes made by a program: a document of user shapes is written as
// c:userShapes also without anchors; a new relative-size anchor lies from
// 0.2, 0.2 to 0.8, 0.4 of the chart and holds a shape with the parts the
// schema requires, under an id of its own; a text box holds its text. What
// is written keeps to the schema's content models
// (tests/oracles/chart_schema_validate.py).
TEST(ChartUserShapes, NewUserShapesAndTextBoxes) {
  TUserShapes r;
  EXPECT_EQ(Saved(r.Doc), "<c:userShapes " + kDeclarations + "/>");
  EXPECT_EQ(r.Doc.RelSizeAnchors().Count(), 0);

  TCT_RelSizeAnchor* plain = r.Doc.RelSizeAnchors().Add();
  EXPECT_EQ(plain->From()->X(), 0.2);
  EXPECT_EQ(plain->From()->Y(), 0.2);
  EXPECT_EQ(plain->To_()->X(), 0.8);
  EXPECT_EQ(plain->To_()->Y(), 0.4);
  TCT_RelSizeAnchor* box = r.Doc.RelSizeAnchors().Add();
  box->AddTextBox(u"First line");
  AppendText(*box->AddTextBox(), u"Second line");
  // A text box made from an anchor that held a picture holds the text box
  // only.
  TCT_RelSizeAnchor* was = r.Doc.RelSizeAnchors().Add();
  was->Objects()->Create_Pic();
  was->AddTextBox(u"Instead");
  EXPECT_EQ(was->Objects()->Pic(), nullptr);
  ASSERT_EQ(r.Doc.RelSizeAnchors().Count(), 3);
  EXPECT_EQ(PlainText(*box->Objects()->Sp()->TxBody()), u"First line\nSecond line");
  EXPECT_EQ(r.Doc.UserShapes()->Anchors()->Count(), 3);

  const std::string written = Saved(r.Doc);
  EXPECT_NE(written.find("<cdr:relSizeAnchor><cdr:from><cdr:x>0.2</cdr:x><cdr:y>0.2</cdr:y></cdr:from><cdr:to>"
                         "<cdr:x>0.8</cdr:x><cdr:y>0.4</cdr:y></cdr:to><cdr:sp><cdr:nvSpPr><cdr:cNvPr id=\"1\" "
                         "name=\"Shape 1\"/><cdr:cNvSpPr/></cdr:nvSpPr><cdr:spPr/></cdr:sp></cdr:relSizeAnchor>"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("<cdr:cNvPr id=\"2\" name=\"TextBox\"/><cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr><cdr:spPr/>"
                         "<cdr:txBody><a:bodyPr/><a:p><a:r><a:t>First line</a:t></a:r></a:p><a:p><a:r>"
                         "<a:t>Second line</a:t></a:r></a:p></cdr:txBody></cdr:sp>"),
            std::string::npos)
      << written;
  const std::filesystem::path dir = test::MakeTempDir("user_shapes_schema");
  TMemoryStream bytes;
  r.Doc.WriteUserShapes(bytes);
  test::WriteFileBytes(dir / "shapes.xml", std::string(bytes.Bytes()));
  const test::TCommandResult valid = test::RunOracle("chart_schema_validate.py", {(dir / "shapes.xml").string()});
  EXPECT_EQ(valid.ExitCode, 0) << valid.Output;
  std::filesystem::remove_all(dir);

  r.Doc.RelSizeAnchors().Delete(0);
  EXPECT_EQ(r.Doc.RelSizeAnchors()[0], box);
  EXPECT_THROW(r.Doc.RelSizeAnchors().Delete(2), EListError);
  EXPECT_THROW(r.Doc.RelSizeAnchors()[-1], EListError);
}

// The relative-size anchors among absolute-size ones: the view counts and
// finds only its own kind, and a new one goes after all the others.
TEST(ChartUserShapes, TheRelativeSizeAnchorsAmongTheOthers) {
  TUserShapes r(Part(AbsSize(TextBox("a")) + RelSize(TextBox("b")) + AbsSize(TextBox("c")) + RelSize(TextBox("d"))));
  TDrawingRelSizeAnchors relative = r.Doc.RelSizeAnchors();
  ASSERT_EQ(relative.Count(), 2);
  EXPECT_EQ(PlainText(*relative[1]->Objects()->Sp()->TxBody()), u"d");
  relative.Add();
  EXPECT_EQ(r.Doc.UserShapeAnchors().Count(), 5);
  EXPECT_EQ(r.Doc.UserShapeAnchors().GetItems(4), relative[2]);
  relative.Delete(0);
  ASSERT_EQ(r.Doc.UserShapeAnchors().Count(), 4);
  EXPECT_EQ(r.Doc.UserShapeAnchors().Kind(1), TCT_UserShapes::kAnchors_AbsSizeAnchor);
}

// Every relationship id of user shapes is handed out, a picture's and a
// hyperlink's, and one inside kept alternate content; an id renamed there
// is written renamed. An id emptied takes what cannot stand without it:
// the picture loses its embedding, the hyperlink is kept with an empty id,
// and the kept branch that named one goes with it.
TEST(ChartUserShapes, RelationshipIdsAreHandedOutAndTakenBack) {
  const std::string kept = "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
                           "2006\"><mc:Choice Requires=\"x\" xmlns:x=\"urn:x\">" +
                           RelSize("<x:thing xmlns:r=\"" + kR + "\" r:id=\"rId5\"/>") +
                           "</mc:Choice><mc:Fallback>" + RelSize(TextBox("fallback")) +
                           "</mc:Fallback></mc:AlternateContent>";
  const std::string link = "<a:hlinkClick xmlns:a=\"" + kA + "\" xmlns:r=\"" + kR + "\" r:id=\"rId2\"/>";
  TUserShapes r(Part(RelSize(TextBox("linked", link)) + AbsSize(Picture("rId1")) + kept));
  EXPECT_EQ(r.Reports.Text, "");
  std::vector<std::string> seen;
  r.Doc.VisitRelationshipIds([&](std::u16string& AId, TDrawingRelIdKind AKind, std::u16string_view AAttribute) {
    seen.push_back(U8(AId) + " " + std::to_string(AKind) + " " + U8(AAttribute));
    AId = u"x" + AId;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"rId5 " + std::to_string(drkKept) + " r:id",
                                            "rId2 " + std::to_string(drkHyperlink) + " r:id",
                                            "rId1 " + std::to_string(drkPictureEmbed) + " r:embed"}));
  std::string written = Saved(r.Doc);
  for (const char* id : {"r:id=\"xrId2\"", "r:embed=\"xrId1\"", "r:id=\"xrId5\""})
    EXPECT_NE(written.find(id), std::string::npos) << id << " in " << written;

  const TXPGDocXLSXDrawing::TDropped dropped =
      r.Doc.DropRelationshipIds([](std::u16string_view, TDrawingRelIdKind) { return false; });
  EXPECT_EQ(dropped.Ids, 3);
  EXPECT_EQ(dropped.Objects, 1);  // the alternate content's choice
  EXPECT_EQ(r.Doc.UserShapeAnchors().Count(), 2);
  written = Saved(r.Doc);
  EXPECT_EQ(written.find("r:embed"), std::string::npos) << written;
  EXPECT_EQ(written.find("mc:Choice"), std::string::npos) << written;
  EXPECT_NE(written.find("<a:hlinkClick r:id=\"\"/>"), std::string::npos) << written;
  EXPECT_NE(written.find("fallback"), std::string::npos) << written;
}

// A document of user shapes is no sheet drawing: it holds no sheet
// anchors (HasData stays false, clearing the sheet's anchors keeps the user
// shapes), it is not written as a sheet drawing, and a sheet drawing not as
// user shapes; what the model does not know in user shapes is reported.
TEST(ChartUserShapes, UserShapesAndSheetDrawingsStayApart) {
  TUserShapes r(Part(RelSize(TextBox("kept")) + "<cdr:relSizeAnchor xmlns:cdr=\"" + kCdr + "\"><cdr:unheardOf/>" +
                     "</cdr:relSizeAnchor>"));
  EXPECT_EQ(r.Reports.Text, "Row 0: Unknown Element cdr:unheardOf\n");
  EXPECT_FALSE(r.Doc.HasData());
  r.Doc.ClearWsDr();
  EXPECT_EQ(r.Doc.RelSizeAnchors().Count(), 2);
  TMemoryStream stream;
  EXPECT_THROW(r.Doc.SaveToStream(stream, false), EXLSException);

  TXPGDocXLSXDrawing sheet(nullptr);
  EXPECT_FALSE(sheet.IsUserShapes());
  EXPECT_EQ(sheet.UserShapes(), nullptr);
  EXPECT_THROW(sheet.UserShapeAnchors(), EXLSException);
  EXPECT_THROW(sheet.SaveToStream(stream, true), EXLSException);
  sheet.TwoCellAnchors().Add(1, 1, 2, 2);
  sheet.SaveToStream(stream, false);
  EXPECT_EQ(std::string(stream.Bytes()).find("userShapes"), std::string::npos);
}

}  // namespace
}  // namespace xls::user_shapes_test
