// Shapes, text boxes and their properties through the drawing API: the
// colour, fill and line wrappers in plain units over the DrawingML
// elements, the text model of a shape's text, the shapes and text boxes a
// drawing part shows or the API inserts, and a new book with pictures,
// text boxes and shapes saved as .xlsx and read back by openpyxl, by the
// package XML alone and by LibreOffice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "platform/StringList.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/api/drawing/XLSDrwShapeProps.h"
#include "workbook/api/drawing/XLSDrwText.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/PictureInfo.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using namespace drawingml;
using test::MessageOf;

constexpr std::string_view kWsDrOpen =
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// A two-cell anchor from (ACol, ARow) holding AObject.
std::string Anchor(int32_t ACol, int32_t ARow, const std::string& AObject) {
  const auto marker = [](const char* AName, int32_t ACol, int32_t ARow) {
    return std::string("<xdr:") + AName + "><xdr:col>" + std::to_string(ACol) + "</xdr:col><xdr:colOff>0</xdr:colOff>" +
           "<xdr:row>" + std::to_string(ARow) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + AName + ">";
  };
  return "<xdr:twoCellAnchor>" + marker("from", ACol, ARow) + marker("to", ACol + 2, ARow + 3) + AObject +
         "<xdr:clientData/></xdr:twoCellAnchor>";
}

// A shape with id AId; ANvExtra goes into cNvSpPr's attributes, ASpPr and
// ABody into the shape.
std::string Shape(int32_t AId, const std::string& ANvExtra, const std::string& ASpPr, const std::string& ABody = "") {
  return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(AId) + "\" name=\"S" + std::to_string(AId) +
         "\"/><xdr:cNvSpPr" + ANvExtra + "/></xdr:nvSpPr><xdr:spPr>" + ASpPr + "</xdr:spPr>" + ABody + "</xdr:sp>";
}

class TDrawingShapes : public ::testing::Test {
protected:
  void SetUp() override {
    Book.Errors().SetSaveToList(true);
    Dir = test::MakeTempDir("api_drawing_shapes");
  }

  TXLSDrawing& Drawing() { return Book[0]->Drawing(); }

  // The sheet's drawing part read from the anchors given, then the API's
  // lists made from it.
  void ReadDrawing(const std::string& AAnchors) {
    Drawing().Document()->ClearWsDr();
    test::XpgLoad(*Drawing().Document(), std::string(kWsDrOpen) + AAnchors + "</xdr:wsDr>");
    Drawing().AfterRead();
  }

  // The one shape of the drawing read from ASpPr: its properties' wrapper.
  std::unique_ptr<TXLSDrawingEditorShape> ReadShape(const std::string& ASpPr) {
    ReadDrawing(Anchor(0, 0, Shape(2, "", "<a:prstGeom prst=\"line\"/>" + ASpPr)));
    return Drawing().EditShape(Drawing().Shapes()[0]);
  }

  // The drawing part as written, without the blanks before the ends of
  // tags.
  std::string Written() {
    std::string text = test::XpgSavedFlat(*Drawing().Document());
    for (size_t at; (at = text.find(" />")) != std::string::npos;) text.erase(at, 1);
    for (size_t at; (at = text.find("\" >")) != std::string::npos;) text.erase(at + 1, 1);
    return text;
  }

  std::vector<int32_t> ReportCodes() {
    std::vector<int32_t> codes;
    TStringList* list = Book.Errors().ErrorList();
    for (int32_t i = 0; i < list->Count(); ++i) codes.push_back(static_cast<int32_t>(list->Objects(i)));
    return codes;
  }

  // The .xls fixture of notes and pictures read into BIFFBook: the BIFF
  // text objects of its second sheet.
  TDrwTexts& ReadBIFFBook() {
    BIFFBook.LoadFromFile(PathToText(test::SourceDir() / "tests" / "fixtures" / "drawings" / "notes_pictures.xls"));
    if (!BIFFBook.BIFF()) throw EXLSException("The fixture was not read as a BIFF book");
    return BIFFBook.BIFF()->Sheets().GetSheet(1).DrawingObjects().Texts();
  }

  TXLSSpreadsheet Book;
  TXLSSpreadsheet BIFFBook;
  std::filesystem::path Dir;
};

// ---- Colours ------------------------------------------------------------------------------------

TEST_F(TDrawingShapes, ColoursReadEveryKindThroughTheTheme) {
  const uint32_t accent1 = Book.Manager()->Palette().ThemeColors[cscAccent1];
  const uint32_t dk2 = Book.Manager()->Palette().ThemeColors[cscDk2];
  struct TCase {
    const char* Color;
    TXLSDrwColorType Type;
    uint32_t RGB;
  } cases[] = {
      {"<a:srgbClr val=\"123456\"/>", xdctRGB, 0x123456},
      {"<a:scrgbClr r=\"100000\" g=\"50000\" b=\"0\"/>", xdctRGB, 0xFF8000},  // 127.5 rounds to even
      {"<a:hslClr hue=\"0\" sat=\"255\" lum=\"64\"/>", xdctHSL, 0x800000},    // maroon
      {"<a:sysClr val=\"windowText\" lastClr=\"000000\"/>", xdctSystem, 0xFFFFFF},
      {"<a:schemeClr val=\"accent1\"/>", xdctScheme, accent1},
      {"<a:schemeClr val=\"dk2\"/>", xdctScheme, dk2},
      {"<a:schemeClr val=\"bg1\"/>", xdctScheme, 0xFFFFFF},
      {"<a:schemeClr val=\"tx2\"/>", xdctScheme, 0x000000},
      {"<a:prstClr val=\"red\"/>", xdctPreset, 0xFFFFFF},
      // Transforms of hue, saturation and luminance apply.
      {"<a:srgbClr val=\"4472C4\"><a:lumMod val=\"75000\"/></a:srgbClr>", xdctRGB, 0x2F5597},
  };
  for (const TCase& c : cases) {
    const auto editor = ReadShape(std::string("<a:solidFill>") + c.Color + "</a:solidFill>");
    const TXLSDrwColor& color = editor->ShapeProperies().Fill().AsSolid().Color();
    EXPECT_EQ(color.ColorType(), c.Type) << c.Color;
    EXPECT_EQ(color.AsRGB(), c.RGB) << c.Color;
    EXPECT_EQ(color.AsTColor(), RGBToTColor(c.RGB)) << c.Color;
  }
  // A theme of the book's own is what scheme colours read.
  Book.Manager()->Palette().ThemeColors[cscAccent1] = 0x010203;
  const auto editor = ReadShape("<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>");
  EXPECT_EQ(editor->ShapeProperies().Fill().AsSolid().Color().AsRGB(), 0x010203u);
}

// The named colours of the HTML colour table with their hue, saturation
// and lightness as that table gives them (degrees and percentages), each
// a whole byte in the packed form: hue 360 degrees, saturation and
// lightness 100 % to 255.
TEST_F(TDrawingShapes, HSLColoursGiveTheRGBOfKnownColours) {
  struct TCase {
    const char* Name;
    uint32_t HSL;  // packed: hue, saturation, lightness bytes
    uint32_t RGB;
  } cases[] = {
      {"maroon  0, 100 %, 25.1 %", 0x00FF40, 0x800000},  {"green 120, 100 %, 25.1 %", 0x55FF40, 0x008000},
      {"navy  240, 100 %, 25.1 %", 0xAAFF40, 0x000080},  {"gray    0,   0 %, 50.2 %", 0x000080, 0x808080},
      {"silver  0,   0 %, 75.3 %", 0x0000C0, 0xC0C0C0},  {"white   0,   0 %,  100 %", 0x0000FF, 0xFFFFFF},
      {"black 240, 100 %,    0 %", 0xAAFF00, 0x000000},
  };
  const auto editor = ReadShape("<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>");
  TXLSDrwColor& color = editor->ShapeProperies().Fill().AsSolid().Color();
  for (const TCase& c : cases) {
    color.SetAsHSL(c.HSL);
    EXPECT_EQ(color.ColorType(), xdctHSL) << c.Name;
    EXPECT_EQ(color.AsHSL(), c.HSL) << c.Name;
    EXPECT_EQ(color.AsRGB(), c.RGB) << c.Name;
  }
}

TEST_F(TDrawingShapes, ColourKindsTransparencyAndTheirErrors) {
  // An empty colour group is accent1, and holds it from then on.
  const auto editor = ReadShape("<a:solidFill/>");
  TXLSDrwColor& color = editor->ShapeProperies().Fill().AsSolid().Color();
  EXPECT_EQ(color.ColorType(), xdctScheme);
  EXPECT_EQ(color.AsScheme(), stscvAccent1);
  EXPECT_NE(Written().find("<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"), std::string::npos);

  EXPECT_EQ(MessageOf<EXLSException>([&] { color.AsHSL(); }), "Color is not HSL");
  EXPECT_EQ(MessageOf<EXLSException>([&] { color.AsSystem(); }), "Color is not System");
  EXPECT_EQ(MessageOf<EXLSException>([&] { color.AsPreset(); }), "Color is not Preset");
  color.SetAsRGB(0xABCDEF);
  EXPECT_EQ(MessageOf<EXLSException>([&] { color.AsScheme(); }), "Color is not Scheme");

  color.SetTransparency(0.25);
  EXPECT_EQ(color.Transparency(), 0.25);
  EXPECT_EQ(color.AsARGB(), 0x40ABCDEFu);
  EXPECT_NE(Written().find("<a:srgbClr val=\"ABCDEF\"><a:alpha val=\"25000\"/></a:srgbClr>"), std::string::npos);
  color.SetTransparency(7);  // clamped
  EXPECT_EQ(color.Transparency(), 1.0);
  color.SetAsARGB(0x8012233Au);
  EXPECT_EQ(color.AsRGB(), 0x12233Au);
  EXPECT_DOUBLE_EQ(color.Transparency(), std::nearbyint(128 / 255.0 * 100000) / 100000);
  // Other kinds keep their colour when written as ARGB.
  color.SetAsPreset(stpcvBlue);
  color.SetAsARGB(0x00112233u);
  EXPECT_EQ(color.AsPreset(), stpcvBlue);
  EXPECT_EQ(color.Transparency(), 0.0);
  color.SetAsTColor(0x332211);
  EXPECT_EQ(color.AsRGB(), 0x112233u);
  color.SetAsHSL(0x102030);
  EXPECT_EQ(color.AsHSL(), 0x102030u);
  color.SetAsSystem(stscvWindow);
  EXPECT_EQ(color.AsSystem(), stscvWindow);
}

// ---- Fills --------------------------------------------------------------------------------------

TEST_F(TDrawingShapes, FillChoicesFollowTheElementPresent) {
  struct TCase {
    const char* SpPr;
    TXLSDrwFillType Type;
    uint32_t RGB;  // RGB_ with the default 0x777777
  } cases[] = {
      {"", xdftAutomatic, 0x777777},
      {"<a:noFill/>", xdftNone, 0xFE000000},
      {"<a:solidFill><a:srgbClr val=\"0A0B0C\"/></a:solidFill>", xdftSolid, 0x0A0B0C},
      {"<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs></a:gsLst></a:gradFill>", xdftGradient,
       0x777777},
      {"<a:blipFill><a:stretch><a:fillRect/></a:stretch></a:blipFill>", xdftPicture, 0x777777},
  };
  for (const TCase& c : cases) {
    const auto editor = ReadShape(c.SpPr);
    TXLSDrwFillChoice& fill = editor->ShapeProperies().Fill();
    EXPECT_EQ(fill.FillType(), c.Type) << c.SpPr;
    EXPECT_EQ(fill.RGB_(0x777777), c.RGB) << c.SpPr;
    EXPECT_EQ(editor->ShapeProperies().FillRGB(0x777777), c.RGB) << c.SpPr;
  }
  const auto editor = ReadShape("");
  TXLSDrwFillChoice& fill = editor->ShapeProperies().Fill();
  const std::pair<std::function<void()>, const char*> wrongKinds[] = {
      {[&] { fill.AsNone(); }, "Fill is not None Fill"},
      {[&] { fill.AsSolid(); }, "Fill is not Solid Fill"},
      {[&] { fill.AsGradient(); }, "Fill is not Gradient Fill"},
      {[&] { fill.AsPicture(); }, "Fill is not Pictuer Fill"},
  };
  for (const auto& [call, text] : wrongKinds) EXPECT_EQ(MessageOf<EXLSException>(call), text);

  // Each kind set replaces the element of the one before.
  fill.SetFillType(xdftSolid);
  fill.AsSolid().Color().SetAsRGB(0xFF0000);
  fill.SetFillType(xdftNone);
  EXPECT_EQ(Written().find("solidFill"), std::string::npos);
  EXPECT_NE(Written().find("<a:noFill/>"), std::string::npos);
  fill.SetFillType(xdftAutomatic);
  EXPECT_EQ(Written().find("noFill"), std::string::npos);
  EXPECT_EQ(fill.FillType(), xdftAutomatic);
}

TEST_F(TDrawingShapes, GradientStopsTypesAndDirections) {
  // One stop read is replaced by the two default stops.
  auto editor = ReadShape(
      "<a:gradFill><a:gsLst><a:gs pos=\"30000\"><a:srgbClr val=\"000000\"/></a:gs></a:gsLst></a:gradFill>");
  TXLSDrwFillGradient& gradient = editor->ShapeProperies().Fill().AsGradient();
  ASSERT_EQ(gradient.Stops().Count(), 2);
  EXPECT_EQ(gradient.Stops()[0]->StopPosition(), 0.0);
  EXPECT_EQ(gradient.Stops()[0]->Color().AsRGB(), 0x0000FFu);
  EXPECT_EQ(gradient.Stops()[1]->StopPosition(), 1.0);
  EXPECT_EQ(gradient.Stops()[1]->Color().AsRGB(), 0xA0A0FFu);
  TXLSDrwFillGradientStop* middle = gradient.Stops().Add();
  middle->SetStopPosition(0.123455);  // 12345.5 rounds to even
  middle->SetTransparency(0.5);
  EXPECT_EQ(middle->Stop()->Pos(), 12346);
  gradient.Stops().Remove(0);
  EXPECT_EQ(gradient.Stops().Count(), 2);
  EXPECT_THROW(gradient.Stops().Remove(2), EListError);
  EXPECT_NE(Written().find("<a:gs pos=\"12346\"><a:schemeClr val=\"accent1\"><a:alpha val=\"50000\"/>"),
            std::string::npos);

  // Without a shade the gradient is linear; its angle in degrees.
  EXPECT_EQ(gradient.GradientType(), xdgftLinear);
  gradient.SetAngle(22.5);
  EXPECT_EQ(gradient.Angle(), 22.5);
  EXPECT_NE(Written().find("<a:lin ang=\"1350000\"/>"), std::string::npos);
  struct TDirection {
    TXLSDrwGradientFillDirection Direction;
    double LinearAngle;
    const char* Rects;  // what a radial gradient writes
  } directions[] = {
      // (Zero sides are not written.)
      {xdgfdCentre, 0, "<a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path></a:gradFill>"},
      {xdgfdTopLeft, 45,
       "<a:fillToRect l=\"100000\" b=\"100000\"/></a:path><a:tileRect t=\"-100000\" r=\"-100000\"/>"},
      {xdgfdTopRight, 135, "<a:fillToRect r=\"100000\" b=\"100000\"/></a:path><a:tileRect l=\"-100000\" t=\"-100000\"/>"},
      {xdgfdBottomLeft, 315, "<a:fillToRect t=\"100000\" r=\"100000\"/></a:path><a:tileRect l=\"-100000\" b=\"-100000\"/>"},
      {xdgfdBottomRight, 225, "<a:fillToRect l=\"100000\" t=\"100000\"/></a:path><a:tileRect r=\"-100000\" b=\"-100000\"/>"},
  };
  for (const TDirection& d : directions) {
    gradient.SetGradientType(xdgftLinear);
    gradient.SetDirection(d.Direction);
    EXPECT_EQ(gradient.Angle(), d.LinearAngle) << d.Direction;
    EXPECT_EQ(gradient.Direction(), xdgfdNone) << d.Direction;  // only paths have directions
    gradient.SetGradientType(xdgftRadial);
    gradient.SetDirection(d.Direction);
    EXPECT_EQ(gradient.GradientType(), xdgftRadial) << d.Direction;
    EXPECT_EQ(gradient.Direction(), d.Direction) << d.Direction;
    EXPECT_NE(Written().find(d.Rects), std::string::npos) << d.Direction << "\n" << Written();
  }
  gradient.SetDirection(xdgfdNone);
  EXPECT_EQ(gradient.Direction(), xdgfdNone);
  EXPECT_EQ(Written().find("tileRect"), std::string::npos);
  gradient.SetGradientType(xdgftRectangular);
  EXPECT_EQ(gradient.GradientType(), xdgftRectangular);
  gradient.SetGradientType(xdgftPath);
  gradient.SetDirection(xdgfdTopLeft);  // a path gradient has no direction to set
  EXPECT_EQ(gradient.Direction(), xdgfdNone);
  EXPECT_NE(Written().find("<a:path path=\"shape\"/>"), std::string::npos);
}

TEST_F(TDrawingShapes, PictureFillsTileStretchAndBlipEffects) {
  auto editor = ReadShape("<a:blipFill><a:blip/></a:blipFill>");
  TXLSDrwFillPicture& picture = editor->ShapeProperies().Fill().AsPicture();
  // No stretch read: the picture is tiled.
  ASSERT_TRUE(picture.TilePicture());
  picture.TileOpts()->SetOffsetX(1.5);
  picture.TileOpts()->SetScale(0.5);
  picture.TileOpts()->SetMirrorType(xdmtBoth);
  EXPECT_EQ(picture.TileOpts()->OffsetX(), 1.5);
  EXPECT_EQ(picture.TileOpts()->ScaleY(), 0.5);
  EXPECT_EQ(picture.TileOpts()->MirrorType(), xdmtBoth);
  picture.SetTilePicture(true);  // twice: still the one tile
  EXPECT_NE(Written().find("<a:tile tx=\"19050\" sx=\"50000\" sy=\"50000\" flip=\"xy\"/>"), std::string::npos)
      << Written();
  picture.SetTilePicture(false);
  ASSERT_NE(picture.StretchOpts(), nullptr);
  picture.StretchOpts()->SetOffsetLeft(0.1);
  EXPECT_EQ(picture.StretchOpts()->OffsetLeft(), 0.1);
  EXPECT_EQ(Written().find("a:tile"), std::string::npos);

  picture.SetTransparency(0.3);
  EXPECT_EQ(picture.Transparency(), 0.3);
  picture.SetTransparency(0);
  EXPECT_EQ(Written().find("alphaModFix"), std::string::npos);
  picture.SetBrightness(0.3);
  EXPECT_NE(Written().find("<a:lum bright=\"30000\"/>"), std::string::npos) << Written();
  picture.SetBrightness(0);  // contrast 0 too: the effect goes
  EXPECT_EQ(Written().find("a:lum"), std::string::npos);
  EXPECT_FALSE(picture.LoadPicture(PathToText(Dir / "missing.png")));
}

// ---- Lines --------------------------------------------------------------------------------------

TEST_F(TDrawingShapes, LinesInPointsDashesJoinsAndArrows) {
  // A line read with a tail end has no arrow wrapper until one is asked for.
  auto editor = ReadShape("<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
                          "<a:tailEnd type=\"triangle\"/></a:ln>");
  TXLSDrwLineStyle* line = editor->ShapeProperies().Line();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->CanHaveArrows());  // a line shape is open
  EXPECT_FALSE(line->HasEndArrow());
  EXPECT_EQ(line->Width(), 1.0);
  EXPECT_EQ(line->RGB_(0), 0x00FF00u);
  EXPECT_EQ(line->DashType(), stpldvSolid);
  EXPECT_EQ(line->JoinType(), xdljtNone);

  const struct {
    double Points;
    int32_t EMU;
  } widths[] = {{0.75, 9525}, {2.5, 31750}, {1.0 / 25400, 0}, {3.0 / 25400, 2}};  // 0.5 and 1.5 EMU: to even
  for (const auto& w : widths) {
    line->SetWidth(w.Points);
    EXPECT_EQ(line->LineStyle()->W(), w.EMU) << w.Points;
  }
  line->SetDashType(stpldvDash);
  line->SetJoinType(xdljtMiter);
  line->SetJoinType(xdljtRound);
  line->SetHasEndArrow(true);
  line->EndArrow()->SetEndType(stletArrow);
  line->EndArrow()->SetSize(stlewLg);
  line->SetHasBeginArrow(true);
  line->SetHasBeginArrow(false);
  EXPECT_EQ(line->DashType(), stpldvDash);
  EXPECT_EQ(line->JoinType(), xdljtRound);
  EXPECT_NE(Written().find("<a:prstDash val=\"dash\"/><a:round/><a:tailEnd type=\"arrow\" w=\"lg\"/></a:ln>"),
            std::string::npos)
      << Written();
  line->SetJoinType(xdljtNone);
  EXPECT_EQ(Written().find("a:round"), std::string::npos);
  line->Fill().SetFillType(xdftNone);
  EXPECT_EQ(line->RGB_(0x123), 0x123u);
  EXPECT_THROW(line->Fill().SetFillType(xdftPicture), EXLSException);

  // A rectangle's outline is closed: no arrows.
  ReadDrawing(Anchor(0, 0, Shape(2, "", "<a:prstGeom prst=\"rect\"/><a:ln/>")));
  editor = Drawing().EditShape(Drawing().Shapes()[0]);
  EXPECT_FALSE(editor->ShapeProperies().Line()->CanHaveArrows());
  EXPECT_EQ(MessageOf<EXLSException>([&] { editor->ShapeProperies().Line()->SetHasEndArrow(true); }),
            "This line can not have arrows");
  editor->ShapeProperies().SetHasLine(false);
  EXPECT_EQ(Written().find("<a:ln"), std::string::npos);
  editor->ShapeProperies().SetHasLine(true);
  EXPECT_NE(editor->ShapeProperies().Line(), nullptr);

  // Standalone properties carry a line and free their element.
  auto props = Drawing().CreateShapeProps();
  EXPECT_TRUE(props->OwnsSpPr());
  ASSERT_TRUE(props->HasLine());
  props->Line()->SetWidth(2);
  EXPECT_TRUE(props->Assigned());
}

// ---- Text model ---------------------------------------------------------------------------------

TEST_F(TDrawingShapes, TheTextModelReadsAndWritesParagraphsRunsAndBreaks) {
  ReadDrawing(Anchor(0, 0,
                     Shape(5, " txBox=\"1\"", "<a:prstGeom prst=\"rect\"/>",
                           "<xdr:txBody><a:bodyPr/><a:p><a:r><a:rPr b=\"1\" sz=\"1400\"/><a:t>x</a:t></a:r>"
                           "<a:br/><a:fld id=\"{1}\" type=\"slidenum\"><a:t>7</a:t></a:fld></a:p>"
                           "<a:p><a:pPr algn=\"ctr\"/><a:r><a:t>y</a:t></a:r></a:p></xdr:txBody>")));
  ASSERT_EQ(Drawing().TextBoxes().Count(), 1);
  auto editor = Drawing().EditTextBox(Drawing().TextBoxes()[0]);
  ASSERT_NE(editor, nullptr);
  TXLSDrwTextBody& body = editor->Body();
  // A break reads as a carriage return, a field as nothing; paragraphs
  // are joined by one.
  EXPECT_EQ(body.PlainText(), u"x\r\ry");
  EXPECT_EQ(Drawing().TextBoxes()[0]->PlainText(), u"x\r\ry");
  ASSERT_EQ(body.Paras().Count(), 2);
  EXPECT_EQ(body.Paras()[0]->Align(), xdtaLeft);  // no paragraph properties
  EXPECT_EQ(body.Paras()[1]->Align(), xdtaCentre);
  TXLSDrwTextRuns& runs = body.Paras()[0]->Runs();
  ASSERT_EQ(runs.Count(), 3);
  EXPECT_TRUE(runs[0]->Font()->Bold());
  EXPECT_EQ(runs[0]->Font()->Size(), 14.0);
  EXPECT_TRUE(runs[1]->IsLineBreak());

  // A carriage return first makes a run a break, any other text a run.
  runs[0]->SetText(u"\rwhatever");
  EXPECT_TRUE(runs[0]->IsLineBreak());
  EXPECT_EQ(runs[0]->Text(), u"\r");
  EXPECT_TRUE(runs[0]->Font()->Bold());  // the run properties stay
  runs[1]->SetText(u"z");
  EXPECT_EQ(runs[1]->Text(), u"z");
  EXPECT_EQ(body.Paras()[0]->PlainText(), u"\rz");

  // A new run takes the font of the last run that has one.
  body.Paras()[1]->Runs()[0]->Font()->SetItalic(true);
  TXLSDrwTextPara* para = body.Paras().Add();
  TXLSDrwTextRun* run = para->AddText(u"w");
  EXPECT_TRUE(run->Font()->Italic());
  run->Font()->SetBold(true);
  run->Font()->SetColor(0x0000FF);  // red in the platform's order
  run->Font()->SetName(u"Arial");
  run->Font()->SetSize(10.125);  // 1012.5 hundredths: to even
  TXLSDrwTextRun* bold = para->AddText(u"v");
  EXPECT_TRUE(bold->Font()->Bold());
  EXPECT_EQ(bold->Font()->Color(), 0u);  // the font part only
  // A line break after the last run, with its font.
  TXLSDrwTextRun* br = para->AddLineBreak();
  EXPECT_TRUE(br->IsLineBreak());
  EXPECT_TRUE(br->Font()->Bold());
  para->AddText(u"u");
  EXPECT_EQ(body.PlainText(), u"\rz\ry\rwv\ru");
  para->SetAlign(xdtaJustify);
  const std::string xml = Written();
  EXPECT_NE(xml.find("<a:p><a:pPr algn=\"just\"/><a:r><a:rPr sz=\"1012\" b=\"1\" i=\"1\"><a:solidFill>"
                     "<a:srgbClr val=\"FF0000\"/></a:solidFill><a:latin typeface=\"Arial\"/></a:rPr><a:t>w</a:t>"),
            std::string::npos)
      << xml;
  // A colour read back from a file is the one it holds.
  EXPECT_EQ(TXLSDrwTextFont(run->Font()->Props()).Color(), 0x0000FFu);
  runs.Delete(0);
  EXPECT_EQ(body.Paras()[0]->PlainText(), u"z");
  EXPECT_THROW(runs.Delete(5), EListError);

  // Plain text written is one paragraph with one run, returns included.
  body.SetPlainText(u"A\rB");
  EXPECT_EQ(body.Paras().Count(), 1);
  EXPECT_EQ(body.Paras()[0]->Runs().Count(), 1);
  EXPECT_EQ(body.PlainText(), u"A\rB");
  body.Paras().Clear();
  EXPECT_EQ(body.PlainText(), u"");
}

// ---- Shapes and text boxes of a drawing ---------------------------------------------------------

TEST_F(TDrawingShapes, ReadingSortsShapesTextBoxesAndPictures) {
  ReadDrawing(Anchor(0, 0, Shape(7, " txBox=\"1\"", "<a:prstGeom prst=\"rect\"/>", "<xdr:txBody><a:bodyPr/><a:p/></xdr:txBody>")) +
              Anchor(1, 1, Shape(1030, "", "<a:prstGeom prst=\"ellipse\"/>")) +
              Anchor(2, 2, Shape(3, "", "<a:custGeom/>")) +  // neither preset nor text box: no API object
              Anchor(3, 3,
                     "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"12\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
                     "<xdr:blipFill><a:blip/></xdr:blipFill><xdr:spPr/></xdr:pic>"));
  EXPECT_EQ(Drawing().TextBoxes().Count(), 1);
  ASSERT_EQ(Drawing().Shapes().Count(), 1);
  EXPECT_EQ(Drawing().Images().Count(), 1);
  EXPECT_EQ(Drawing().Shapes()[0]->Col1(), 1);
  EXPECT_EQ(Drawing().Shapes()[0]->ShapeType(), ststLine);  // a shape read keeps the first type
  EXPECT_EQ(Drawing().MaxShapeId(), 1030);

  // New shapes and text boxes take ids above every id of the drawing, one
  // each.
  TXLSDrawingTextBox* box = Drawing().InsertTextBox(u"hello", u"B2:D5");
  TXLSDrawingShape* shape = Drawing().InsertShape(ststRightArrow, 1, 1, 0.5, 0, 3, 4, 0, 0.25);
  TXLSDrawingShape* other = Drawing().InsertShape(ststEllipse, 0, 0, 0, 0, 1, 1, 0, 0);
  EXPECT_EQ(AnchoredShape(box->Anchor())->NvSpPr()->CNvPr()->Id(), 1031u);
  EXPECT_EQ(AnchoredShape(box->Anchor())->NvSpPr()->CNvPr()->Name(), u"TextBox 2");
  EXPECT_EQ(AnchoredShape(shape->Anchor())->NvSpPr()->CNvPr()->Id(), 1032u);
  EXPECT_EQ(AnchoredShape(other->Anchor())->NvSpPr()->CNvPr()->Id(), 1033u);
  EXPECT_EQ(AnchoredShape(other->Anchor())->NvSpPr()->CNvPr()->Name(), u"Shape 3");
  EXPECT_EQ(shape->ShapeType(), ststRightArrow);
  EXPECT_EQ(box->PlainText(), u"hello");
  EXPECT_EQ(shape->Col1Offs(), 0.5);
  EXPECT_EQ(shape->Row2Offs(), 0.25);
  EXPECT_THROW(Drawing().InsertShape(ststRect, -1, 0, 0, 0, 1, 1, 0, 0), EXLSException);
  EXPECT_THROW(Drawing().InsertTextBox(u"x", u"no area"), EXLSException);

  // A picture is no shape and a shape without text no text box: errors
  // 3102 and 3101, and no editor.
  EXPECT_EQ(Drawing().EditShape(Drawing().Images()[0]), nullptr);
  TXLSDrawingTextBox stray(&Drawing());
  stray.SetAnchor(shape->Anchor());
  EXPECT_EQ(Drawing().EditTextBox(&stray), nullptr);
  EXPECT_EQ(ReportCodes(), (std::vector<int32_t>{3102, 3101}));
  EXPECT_NE(U8(Book.Errors().ErrorList()->Strings(0)).find("Can not edit this shape"), std::string::npos);
  EXPECT_NE(U8(Book.Errors().ErrorList()->Strings(1)).find("Can not edit this shape as Text box"),
            std::string::npos);

  // Deleting an area takes the API objects of its anchors along.
  Drawing().Delete(1, 1, 5, 10);
  EXPECT_EQ(Drawing().Shapes().Count(), 1);  // the ellipse from A1 stays
  EXPECT_EQ(Drawing().TextBoxes().Count(), 1);
  EXPECT_EQ(Drawing().Images().Count(), 0);
  Drawing().Clear();
  EXPECT_EQ(Drawing().Shapes().Count(), 0);
  EXPECT_EQ(Drawing().TextBoxes().Count(), 1);
}

TEST_F(TDrawingShapes, WordArtLiesInOneCellAnchorsAndFramesAreNoShapes) {
  const std::string scene =
      "<a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/></a:scene3d>";
  const std::string art = Shape(1040, "", "<a:prstGeom prst=\"rect\"/><a:noFill/>",
                                "<xdr:txBody><a:bodyPr wrap=\"none\">" + scene +
                                    "</a:bodyPr><a:p><a:r><a:t>Kelm</a:t></a:r></a:p></xdr:txBody>");
  const std::string plain = Shape(1041, "", "<a:prstGeom prst=\"rect\"/>",
                                  "<xdr:txBody><a:bodyPr/><a:p><a:r><a:t>no art</a:t></a:r></a:p></xdr:txBody>");
  const std::string frame =
      "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"1070\" name=\"Chart 1\"/>"
      "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
      "</xdr:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
      "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId1\"/></a:graphicData>"
      "</a:graphic></xdr:graphicFrame>";
  const auto oneCell = [](const std::string& AObject) {
    return "<xdr:oneCellAnchor><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row>"
           "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"914400\" cy=\"457200\"/>" +
           AObject + "<xdr:clientData/></xdr:oneCellAnchor>";
  };
  ReadDrawing(oneCell(art) + oneCell(plain) + Anchor(0, 0, frame) +
              "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"10\" cy=\"10\"/>" + Shape(1060, "", "") +
              "<xdr:clientData/></xdr:absoluteAnchor>");
  ASSERT_EQ(Drawing().WordArts().Count(), 1);
  EXPECT_EQ(Drawing().WordArts()[0]->PlainText(), u"Kelm");
  EXPECT_NE(Drawing().WordArts()[0]->OneCellAnchor(), nullptr);
  // A chart's frame is neither a shape nor a picture; every anchor's id
  // counts.
  EXPECT_EQ(Drawing().Shapes().Count(), 0);
  EXPECT_EQ(Drawing().Images().Count(), 0);
  EXPECT_EQ(Drawing().TextBoxes().Count(), 0);
  EXPECT_EQ(Drawing().MaxShapeId(), 1070);
}

// A group with id AId holding AMembers.
std::string Group(int32_t AId, const std::string& AMembers) {
  return "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"" + std::to_string(AId) + "\" name=\"G" + std::to_string(AId) +
         "\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/>" + AMembers + "</xdr:grpSp>";
}

TEST_F(TDrawingShapes, NewShapeIdsPassTheMembersOfGroupsAndOutliveClear) {
  // The largest id lies with a picture two groups deep; the groups' own
  // ids and the outer shape's are lower.
  const std::string pic =
      "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"1050\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
      "<xdr:blipFill/><xdr:spPr/></xdr:pic>";
  ReadDrawing(Anchor(0, 0, Group(1005, Shape(1020, "", "") + Group(1010, pic) + Shape(1007, "", ""))) +
              Anchor(4, 4, Shape(1030, "", "<a:prstGeom prst=\"ellipse\"/>")));
  EXPECT_EQ(Drawing().MaxShapeId(), 1050);
  TXLSDrawingShape* first = Drawing().InsertShape(ststRect, 8, 8, 0, 0, 9, 9, 0, 0);
  EXPECT_EQ(AnchoredShape(first->Anchor())->NvSpPr()->CNvPr()->Id(), 1051u);

  // The anchors stay in the drawing part after Clear, with their ids: the
  // next shape takes none of them.
  Drawing().Clear();
  EXPECT_EQ(Drawing().Shapes().Count(), 0);
  EXPECT_EQ(Drawing().MaxShapeId(), 1051);
  TXLSDrawingTextBox* box = Drawing().InsertTextBox(u"after", 10, 10, 12, 12);
  EXPECT_EQ(AnchoredShape(box->Anchor())->NvSpPr()->CNvPr()->Id(), 1052u);
  // A read made again counts the same ids.
  Drawing().AfterRead();
  EXPECT_EQ(Drawing().MaxShapeId(), 1052);
}

// Objects kept as read count for the next id as the model's do: a form
// control's shape in alternate content (its id above the model's, as
// desktop programs number controls from 1025), a picture in a fallback,
// alternate content among a group's members. Each drawing holds one of them
// with the largest id; the new shape takes the id above it.
TEST_F(TDrawingShapes, NewShapeIdsPassTheIdsOfContentKeptAsRead) {
  const std::string mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
  const std::string a14 = "http://schemas.microsoft.com/office/drawing/2010/main";
  const auto wrapped = [&](const std::string& AChoice, const std::string& AFallback) {
    return "<mc:AlternateContent xmlns:mc=\"" + mc + "\"><mc:Choice xmlns:a14=\"" + a14 + "\" Requires=\"a14\">" +
           AChoice + "</mc:Choice><mc:Fallback>" + AFallback + "</mc:Fallback></mc:AlternateContent>";
  };
  const std::string pic =
      "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"1090\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
      "<xdr:blipFill/><xdr:spPr/></xdr:pic>";
  const struct {
    const char* Name;
    std::string Anchors;
    int32_t Largest;
  } cases[] = {
      {"a control in a choice", Anchor(0, 0, Shape(1002, "", "")) + wrapped(Anchor(2, 2, Shape(1025, "", "")), ""), 1025},
      {"a picture in a fallback", wrapped(Anchor(2, 2, Shape(1025, "", "")), Anchor(2, 2, pic)), 1090},
      {"alternate content alone", wrapped(Anchor(2, 2, Shape(1300, "", "")), ""), 1300},
      {"alternate content among a group's members",
       Anchor(0, 0, Group(1003, Shape(1004, "", "") + wrapped(Shape(1200, "", ""), Shape(1201, "", "")))), 1201},
      {"no id beyond the first", wrapped(Anchor(2, 2, Shape(7, "", "")), ""), TXLSDrawing::kFirstShapeId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ReadDrawing(c.Anchors);
    EXPECT_EQ(Drawing().MaxShapeId(), c.Largest);
    TXLSDrawingShape* added = Drawing().InsertShape(ststRect, 8, 8, 0, 0, 9, 9, 0, 0);
    EXPECT_EQ(AnchoredShape(added->Anchor())->NvSpPr()->CNvPr()->Id(), static_cast<uint32_t>(c.Largest + 1));
    // The kept content is written back, its ids with it.
    EXPECT_NE(Written().find("id=\"" + std::to_string(c.Largest == TXLSDrawing::kFirstShapeId ? 7 : c.Largest) + "\""),
              std::string::npos);
  }
}

// Objects of one-cell and absolute anchors go with an area that holds them
// as far as their sizes reach; those reaching out of it stay. The default
// cells are 64 x 20 pixels at 96 pixels per inch (9525 EMU a pixel).
TEST_F(TDrawingShapes, DeletingAnAreaTakesObjectsOfEveryAnchorKind) {
  ASSERT_EQ(Drawing().ColPixelWidth(3), 64);
  ASSERT_EQ(Drawing().RowPixelHeight(4), 20);
  const std::string scene =
      "<a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/></a:scene3d>";
  const auto art = [&](int32_t AId) {
    return Shape(AId, "", "<a:prstGeom prst=\"rect\"/>",
                 "<xdr:txBody><a:bodyPr>" + scene + "</a:bodyPr><a:p><a:r><a:t>W</a:t></a:r></a:p></xdr:txBody>");
  };
  const auto oneCell = [](int32_t ACol, int32_t ARow, int64_t AWidth, int64_t AHeight, const std::string& AObject) {
    return "<xdr:oneCellAnchor><xdr:from><xdr:col>" + std::to_string(ACol) + "</xdr:col><xdr:colOff>0</xdr:colOff>" +
           "<xdr:row>" + std::to_string(ARow) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"" +
           std::to_string(AWidth * 9525) + "\" cy=\"" + std::to_string(AHeight * 9525) + "\"/>" + AObject +
           "<xdr:clientData/></xdr:oneCellAnchor>";
  };
  const auto absolute = [](int64_t AX, int64_t AY, int64_t AWidth, int64_t AHeight, const std::string& AObject) {
    return "<xdr:absoluteAnchor><xdr:pos x=\"" + std::to_string(AX * 9525) + "\" y=\"" + std::to_string(AY * 9525) +
           "\"/><xdr:ext cx=\"" + std::to_string(AWidth * 9525) + "\" cy=\"" + std::to_string(AHeight * 9525) +
           "\"/>" + AObject + "<xdr:clientData/></xdr:absoluteAnchor>";
  };
  // Word art at D5 reaching into E7; word art at K5 reaching into L5; a
  // shape at A1 in pixels 10..40 and 5..15; one at B2 reaching to C3; a
  // two-cell shape at U21.
  ReadDrawing(oneCell(3, 4, 96, 48, art(1001)) + oneCell(10, 4, 96, 10, art(1002)) +
              absolute(10, 5, 30, 10, Shape(1003, "", "")) + absolute(70, 25, 100, 30, Shape(1004, "", "")) +
              Anchor(20, 20, Shape(1005, "", "<a:prstGeom prst=\"rect\"/>")));
  ASSERT_EQ(Drawing().WordArts().Count(), 2);
  ASSERT_EQ(Drawing().Shapes().Count(), 1);
  const auto ids = [&] {
    std::vector<int64_t> result;
    for (int32_t i = 0; i < Drawing().Document()->Anchors().Count(); ++i)
      result.push_back(Drawing().Document()->AnchorObjects(i)->Sp()->NvSpPr()->CNvPr()->Id());
    return result;
  };

  Drawing().Delete(3, 4, 4, 6);  // D5:E7 holds the first word art
  EXPECT_EQ(ids(), (std::vector<int64_t>{1002, 1003, 1004, 1005}));
  ASSERT_EQ(Drawing().WordArts().Count(), 1);
  EXPECT_EQ(Drawing().WordArts()[0]->OneCellAnchor(), Drawing().Document()->Anchors().GetItems(0));
  Drawing().Delete(10, 4, 10, 4);  // the second reaches out of K5
  EXPECT_EQ(ids().size(), 4u);
  Drawing().Delete(0, 0, 0, 0);  // A1 holds the first absolute shape
  EXPECT_EQ(ids(), (std::vector<int64_t>{1002, 1004, 1005}));
  Drawing().Delete(1, 1, 1, 1);  // the second reaches out of B2
  EXPECT_EQ(ids().size(), 3u);
  Drawing().Delete(0, 0, 11, 10);
  EXPECT_EQ(ids(), (std::vector<int64_t>{1005}));
  EXPECT_EQ(Drawing().WordArts().Count(), 0);
  EXPECT_EQ(Drawing().Shapes().Count(), 1);
}

TEST_F(TDrawingShapes, TextBoxesOfASheetWithoutShapesStartAfterTheFirstId) {
  TXLSDrawingTextBox* first = Drawing().InsertTextBox(u"A\rB", 0, 0, 2, 2);
  TXLSDrawingTextBox* second = Drawing().TextBoxes().Add();
  EXPECT_EQ(AnchoredShape(first->Anchor())->NvSpPr()->CNvPr()->Id(), 1001u);
  EXPECT_EQ(AnchoredShape(first->Anchor())->NvSpPr()->CNvPr()->Name(), u"TextBox 1");
  EXPECT_EQ(AnchoredShape(second->Anchor())->NvSpPr()->CNvPr()->Id(), 1002u);
  EXPECT_EQ(AnchoredShape(second->Anchor())->NvSpPr()->CNvPr()->Name(), u"TextBox 2");
  EXPECT_EQ(first->PlainText(), u"A\rB");
  EXPECT_EQ(second->PlainText(), u"");
  EXPECT_THROW(Drawing().TextBoxes().Items(2), EListError);
}


TEST_F(TDrawingShapes, TextBoxesOfABIFFBookAreItsTextObjects) {
  TDrwTexts& texts = ReadBIFFBook();
  texts.Add()->SetText(u"first");
  texts.Add()->SetText(u"second");
  TXLSDrawing& drawing = BIFFBook[1]->Drawing();
  ASSERT_NE(drawing.BIFFDrawing(), nullptr);
  // One object stands for every BIFF text, at the index last asked for.
  TXLSDrawingTextBox* first = drawing.TextBoxes().Items(0);
  EXPECT_EQ(first->PlainText(), u"first");
  TXLSDrawingTextBox* second = drawing.TextBoxes().Items(1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->PlainText(), u"second");
  second->SetPlainText(u"changed");
  EXPECT_EQ(texts[1].Text(), u"changed");
  EXPECT_EQ(drawing.TextBoxes().Count(), 0);  // no DrawingML text box
}

// The BIFF text objects of a sheet read back from an .xls file, each as
// "text col1,row1-col2,row2" and, where an offset is not 0, the four
// offsets in the file's units (1/1024 of a column, 1/256 of a row).
std::vector<std::string> SavedTexts(const std::filesystem::path& AFile) {
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(AFile));
  if (!back.BIFF()) throw EXLSException("The book was not read back as a BIFF book");
  TDrwTexts& read = back.BIFF()->Sheets().GetSheet(1).DrawingObjects().Texts();
  std::vector<std::string> found;
  for (int32_t i = 0; i < read.Count(); ++i) {
    const TDrwText& t = read[i];
    std::string line = U8(t.Text()) + " " + std::to_string(t.Col1()) + "," + std::to_string(t.Row1()) + "-" +
                       std::to_string(t.Col2()) + "," + std::to_string(t.Row2());
    const long offsets[] = {std::lround(t.Col1Offset() * 1024), std::lround(t.Row1Offset() * 256),
                            std::lround(t.Col2Offset() * 1024), std::lround(t.Row2Offset() * 256)};
    if (offsets[0] || offsets[1] || offsets[2] || offsets[3])
      for (const long o : offsets) line += " " + std::to_string(o);
    found.push_back(line);
  }
  return found;
}

// The texts of the shapes LibreOffice shows in its conversion of an .xls
// file, sorted, each as "TABLE<TAB>TEXT"; shapes without text (the
// fixture's pictures and notes) are left out. None when the office gave up
// (noted: the caller's test skips).
std::vector<std::string> LibreOfficeShapeTexts(const std::filesystem::path& AFile, const std::filesystem::path& ADir) {
  const test::TConversion converted = test::ConvertWithLibreOffice({AFile.string()}, "ods", ADir);
  if (test::NoteOfficeGaveUp(converted.GaveUp)) return {};
  if (!converted) throw EXLSException("LibreOffice did not convert");
  const std::filesystem::path ods = ADir / AFile.filename().replace_extension(".ods");
  const std::string shapes = test::RunOracle("ods_shape_texts.py", {ods.string()}).Output;
  std::vector<std::string> shown;
  for (size_t at = 0, end; (end = shapes.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = shapes.substr(at, end - at);
    const std::string text = line.substr(line.rfind('\t') + 1);
    if (!text.empty()) shown.push_back(line.substr(0, 2) + text);
  }
  std::sort(shown.begin(), shown.end());
  return shown;
}

// A text box inserted into a book read from an .xls file gets a BIFF text
// object of its own, which the .xls file is written from: the text goes
// there, at the text box's cells, and never to another text object.
TEST_F(TDrawingShapes, ATextBoxInsertedIntoABIFFBookIsWrittenWithItsText) {
  TDrwTexts& texts = ReadBIFFBook();
  texts.Add()->SetText(u"kept");
  TXLSDrawing& drawing = BIFFBook[1]->Drawing();
  TXLSDrawingTextBox* box = drawing.InsertTextBox(u"Inserted", u"C3:E6");
  TXLSDrawingTextBox* other = drawing.InsertTextBox(u"Other", 6, 1, 8, 4);
  ASSERT_EQ(texts.Count(), 3);
  EXPECT_EQ(box->PlainText(), u"Inserted");
  box->SetPlainText(u"Changed");
  EXPECT_EQ(other->PlainText(), u"Other");
  EXPECT_EQ(texts[0].Text(), u"kept");
  // The drawing part has the same text, for a package written from it.
  EXPECT_EQ(TXLSDrwTextBody(AnchoredShape(box->Anchor())->TxBody()).PlainText(), u"Changed");

  const std::filesystem::path out = Dir / "textboxes.xls";
  BIFFBook.SaveToFile(PathToText(out));
  EXPECT_EQ(SavedTexts(out), (std::vector<std::string>{"kept 1,1-3,5", "Changed 2,2-4,5", "Other 6,1-8,4"}));

  // LibreOffice shows the three texts, each in a shape of its own (beside
  // the sheet's pictures and notes, which hold none).
  XLS_REQUIRE_LIBREOFFICE();
  const std::vector<std::string> shown = LibreOfficeShapeTexts(out, Dir / "lo");
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  EXPECT_EQ(shown, (std::vector<std::string>{"1\tChanged", "1\tOther", "1\tkept"}));
}

// A text box the API added to a BIFF book is moved, by whichever setter,
// with its BIFF text object: the .xls file shows it where the anchor is.
TEST_F(TDrawingShapes, ATextBoxInsertedIntoABIFFBookMovesWithItsBIFFObject) {
  TDrwTexts& texts = ReadBIFFBook();
  TXLSDrawing& drawing = BIFFBook[1]->Drawing();
  TXLSDrawingTextBox* byCells = drawing.InsertTextBox(u"cells", u"B2:C3");
  byCells->SetCol1(3);
  byCells->SetRow1(4);
  byCells->SetCol2(5);
  byCells->SetRow2(7);
  byCells->SetCol1Offs(0.5);
  byCells->SetRow2Offs(0.25);
  TXLSDrawingTextBox* byArea = drawing.InsertTextBox(u"area", u"B2:C3");
  byArea->SetArea(u"H2:J4");
  byArea->SetCol2Offs(0.75);
  byArea->SetRow2Offs(0.5);
  ASSERT_EQ(texts.Count(), 2);
  // The offsets are whole pixels of the cells: in the file's units those
  // the anchor holds.
  const auto units = [](double AFraction, int32_t AUnit) { return std::to_string(std::lround(AFraction * AUnit)); };
  const std::string cellsOffsets = " " + units(byCells->Col1Offs(), 1024) + " 0 0 " + units(byCells->Row2Offs(), 256);
  const std::string areaOffsets = " 0 0 " + units(byArea->Col2Offs(), 1024) + " " + units(byArea->Row2Offs(), 256);
  EXPECT_NEAR(byCells->Col1Offs(), 0.5, 0.02);
  EXPECT_NEAR(byArea->Row2Offs(), 0.5, 0.05);

  const std::filesystem::path out = Dir / "moved.xls";
  BIFFBook.SaveToFile(PathToText(out));
  EXPECT_EQ(SavedTexts(out),
            (std::vector<std::string>{"cells 3,4-5,7" + cellsOffsets, "area 7,1-9,3" + areaOffsets}));
}

// Deleting the cells of a text box the API added to a BIFF book deletes its
// BIFF text object too. The text boxes after it keep standing for their
// own objects, whose indexes move up, and Items gives each by its index.
TEST_F(TDrawingShapes, ATextBoxInsertedIntoABIFFBookIsDeletedWithItsBIFFObject) {
  TDrwTexts& texts = ReadBIFFBook();
  texts.Add()->SetText(u"kept");
  TXLSDrawing& drawing = BIFFBook[1]->Drawing();
  TXLSDrawingTextBox* gone = drawing.InsertTextBox(u"gone", u"H10:I11");
  TXLSDrawingTextBox* last = drawing.InsertTextBox(u"last", u"K2:L3");
  EXPECT_EQ(gone->CurrIndex(), 1);
  EXPECT_EQ(last->CurrIndex(), 2);
  EXPECT_EQ(drawing.TextBoxes().Items(1), gone);
  EXPECT_EQ(drawing.TextBoxes().Items(2), last);
  EXPECT_EQ(drawing.TextBoxes().Items(0)->PlainText(), u"kept");

  drawing.Delete(7, 9, 8, 10);  // H10:I11
  ASSERT_EQ(texts.Count(), 2);
  ASSERT_EQ(drawing.TextBoxes().Count(), 1);
  EXPECT_EQ(last->CurrIndex(), 1);
  EXPECT_EQ(drawing.TextBoxes().Items(1), last);
  drawing.TextBoxes().Items(1)->SetArea(u"K5:L6");
  last->SetPlainText(u"changed");
  EXPECT_EQ(texts[0].Text(), u"kept");
  EXPECT_EQ(texts[1].Text(), u"changed");

  const std::filesystem::path out = Dir / "deleted.xls";
  BIFFBook.SaveToFile(PathToText(out));
  EXPECT_EQ(SavedTexts(out), (std::vector<std::string>{"kept 1,1-3,5", "changed 10,4-11,5"}));
  // LibreOffice shows no shape of the deleted text box.
  if (test::OracleAvailable(test::HaveLibreOffice(), "LibreOffice (soffice) is not installed")) {
    const std::vector<std::string> shown = LibreOfficeShapeTexts(out, Dir / "lo");
    XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
    EXPECT_EQ(shown, (std::vector<std::string>{"1\tchanged", "1\tkept"}));
  }

  // Once its object has left the BIFF drawing another way, the text box
  // keeps its own text and moves no other object.
  texts.Delete(1);
  EXPECT_EQ(last->CurrIndex(), -1);
  EXPECT_EQ(last->BIFFText(), nullptr);
  EXPECT_EQ(last->PlainText(), u"changed");
  last->SetCorners(0, 0, 1, 1);
  EXPECT_EQ(texts[0].Col1(), 1);
  EXPECT_EQ(texts[0].Text(), u"kept");
}

// ---- A new book saved as .xlsx ------------------------------------------------------------------

// A baseline JPEG of 8 x 8 grey pixels: one block whose coefficients are
// all 0, coded with one-symbol Huffman tables.
std::string MakeJPEG() {
  std::string j = "\xFF\xD8";
  j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  j += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
  const std::string oneCode = std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
  j += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode;
  j += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode;
  j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
  j += "\x3F\xFF\xD9";  // DC 0 and end of block, padded with ones
  return j;
}

// A PNG of 16 x 8 pixels.
std::string MakePNG() {
  std::string bmp = "BM";
  const auto u32 = [&](uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  u32(54 + 48 * 8);
  u32(0);
  u32(54);
  u32(40);
  u32(16);
  u32(8);
  bmp += std::string("\x01\x00\x18\x00", 4);
  u32(0);
  u32(48 * 8);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int32_t i = 0; i < 48 * 8; ++i) bmp += static_cast<char>(i * 7);
  return BMPToPNG(bmp);
}

// A picture fill holds one use of the stored picture it shows, however
// often a picture is loaded into it: the one it replaces is given back.
TEST_F(TDrawingShapes, APictureFillHoldsOneUseOfItsPicture) {
  const std::u16string png = PathToText(Dir / "fill.png"), jpg = PathToText(Dir / "fill.jpg");
  test::WriteFileBytes(Dir / "fill.png", MakePNG());
  test::WriteFileBytes(Dir / "fill.jpg", MakeJPEG());
  TXc12GraphicImages& store = Book.Manager()->GrManager().Images();
  auto editor = ReadShape("<a:blipFill><a:blip/></a:blipFill>");
  TXLSDrwFillPicture& fill = editor->ShapeProperies().Fill().AsPicture();
  ASSERT_TRUE(fill.LoadPicture(png));
  ASSERT_EQ(store.Count(), 1);
  TXc12GraphicImage* first = store.Items(0);
  EXPECT_EQ(first->RefCount(), 1);
  ASSERT_TRUE(fill.LoadPicture(png));  // the same picture again
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(first->RefCount(), 1);
  // A picture the sheet shows elsewhere too: one use more, and the png,
  // replaced, leaves the store.
  TXLSDrawingImage* image = Drawing().InsertImage(jpg, 5, 5);
  TXc12GraphicImage* second = image->Image();
  ASSERT_EQ(second->RefCount(), 1);
  ASSERT_TRUE(fill.LoadPicture(jpg));
  EXPECT_EQ(second->RefCount(), 2);
  EXPECT_EQ(store.Count(), 1);
  ASSERT_TRUE(fill.LoadPicture(jpg));
  EXPECT_EQ(second->RefCount(), 2);
  // The sheet's picture gone, the fill's use keeps it.
  Drawing().Delete(5, 5, 10, 10);
  EXPECT_EQ(second->RefCount(), 1);
  EXPECT_EQ(store.Count(), 1);
}

TEST_F(TDrawingShapes, ANewBookCarriesPicturesTextBoxesAndShapesToOtherReaders) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  test::WriteFileBytes(Dir / "pic.png", MakePNG());
  test::WriteFileBytes(Dir / "pic.jpg", MakeJPEG());
  TXLSDrawing& drawing = Drawing();
  // The start offsets are limited to the pictures' sizes (16 x 8 and 8 x 8
  // pixels): 16 pixels into B3, 8 pixels into G2 both ways.
  drawing.InsertImage(PathToText(Dir / "pic.png"), 1, 2, 0.5, 0.25);
  drawing.InsertImage(PathToText(Dir / "pic.jpg"), 6, 1, 0.25, 0.5);

  // A text box of two paragraphs: a bold 14-point title, then a run that
  // takes the title's size and a red 11-point one.
  TXLSDrawingTextBox* box = drawing.InsertTextBox(u"", u"B8:E12");
  {
    auto editor = drawing.EditTextBox(box);
    TXLSDrwTextBody& body = editor->Body();
    body.Paras().Clear();
    TXLSDrwTextRun* title = body.Paras().Add()->AddText(u"Ventes 2025");
    title->Font()->SetBold(true);
    title->Font()->SetSize(14);
    TXLSDrwTextPara* second = body.Paras().Add();
    second->AddText(u"Total ")->Font()->SetBold(false);
    TXLSDrwTextRun* amount = second->AddText(u"12 345");
    amount->Font()->SetColor(0x0000FF);
    amount->Font()->SetSize(11);
  }
  // A rotated arrow with a two-stop gradient and a dashed outline.
  TXLSDrawingShape* arrow = drawing.InsertShape(ststRightArrow, 6, 8, 0, 0, 9, 12, 0.5, 0.5);
  {
    auto editor = drawing.EditShape(arrow);
    editor->SetRotation(30);
    TXLSDrwShapeProperies& props = editor->ShapeProperies();
    props.Fill().SetFillType(xdftGradient);
    TXLSDrwFillGradient& gradient = props.Fill().AsGradient();
    gradient.Stops()[0]->Color().SetAsRGB(0xFF0000);
    gradient.Stops()[1]->Color().SetAsRGB(0x0000FF);
    gradient.SetAngle(90);
    props.SetHasLine(true);
    props.Line()->SetWidth(2);
    props.Line()->SetDashType(stpldvDash);
    props.Line()->Fill().SetFillType(xdftSolid);
    props.Line()->Fill().AsSolid().Color().SetAsRGB(0x00FF00);
    EXPECT_THROW(props.Line()->SetHasEndArrow(true), EXLSException);  // a closed outline
  }
  // A dashed line with an arrow at its end.
  TXLSDrawingShape* line = drawing.InsertShape(ststLine, 1, 14, 0, 0, 5, 16, 0, 0);
  {
    auto editor = drawing.EditShape(line);
    TXLSDrwShapeProperies& props = editor->ShapeProperies();
    props.SetHasLine(true);
    props.Line()->SetDashType(stpldvSysDash);
    props.Line()->SetWidth(1.5);
    props.Line()->SetHasEndArrow(true);
    props.Line()->EndArrow()->SetEndType(stletTriangle);
  }
  // Word art at B19.
  TXLSDrawingWordArt* art = drawing.InsertWordArt(u"Norvane", 1, 18, 0, 0, 28);
  EXPECT_EQ(art->PlainText(), u"Norvane");
  EXPECT_EQ(drawing.WordArts().Count(), 1);
  EXPECT_THROW(drawing.InsertWordArt(u"x", 1, 1, 0, 0, 0), EXLSException);
  const std::filesystem::path out = Dir / "shapes.xlsx";
  Book.SaveToFile(PathToText(out));

  const test::TCommandResult pictures =
      test::RunOracle("openpyxl_pictures.py", {out.string(), (Dir / "pic.png").string(), (Dir / "pic.jpg").string()});
  EXPECT_EQ(pictures.Output,
            "Sheet1\t1,152400,2,47625\t1,304800,2,123825\tPicture 1\tfile:1\n"
            "Sheet1\t6,76200,1,76200\t6,152400,1,152400\tPicture 2\tfile:2\n");

  const test::TCommandResult shapes = test::RunOracle("xlsx_drawing_shapes.py", {out.string()});
  EXPECT_EQ(shapes.Output,
            "xl/drawings/drawing1.xml\t1,152400,2,47625\tpic\tid=1 name=Picture_1 prst=rect fill=-\n"
            "xl/drawings/drawing1.xml\t6,76200,1,76200\tpic\tid=2 name=Picture_2 prst=rect fill=-\n"
            "xl/drawings/drawing1.xml\t1,0,7,0\tsp\tid=1001 name=TextBox_1 txBox=1 prst=rect fill=solid:scheme "
            "text=Ventes 2025[b][1400]|Total [1400]12 345[1100][#FF0000]\n"
            "xl/drawings/drawing1.xml\t6,0,8,0\tsp\tid=1002 name=Shape_1 prst=rightArrow rot=1800000 fill=grad:2:5400000 "
            "dash=dash\n"
            "xl/drawings/drawing1.xml\t1,0,14,0\tsp\tid=1003 name=Shape_2 prst=line fill=- dash=sysDash tail=triangle\n"
            "xl/drawings/drawing1.xml\t1,0,18,0\tsp\tid=1004 name=WordArt_1 prst=rect fill=none text=Norvane[b][2800]\n")
      << shapes.Output;

  // LibreOffice shows the shapes at their cells with their texts, the
  // word art too.
  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({out.string()}, "ods", Dir / "lo"));
  const std::filesystem::path ods = Dir / "lo" / "shapes.ods";
  // LibreOffice writes the shapes cell by cell; a corner on a cell's edge
  // lies in the cell before, and the rotated arrow's bounds reach K10.
  EXPECT_EQ(test::RunOracle("ods_shape_texts.py", {ods.string()}).Output,
            "0\tG2\tframe\t\n"
            "0\tB3\tframe\t\n"
            "0\tK10\tcustom-shape\t\n"
            "0\tD11\tcustom-shape\tVentes 2025|Total 12 345\n"
            "0\tE16\tline\t\n"
            "0\t-\tcustom-shape\tNorvane\n");  // moved with its cell, not sized: no end cell
  // Its PDF of the book shows the text box's text.
  XLS_REQUIRE_TOOL(test::RunCommand("command -v pdftotext").ExitCode == 0, "pdftotext is not installed");
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({out.string()}, "pdf", Dir / "pdf"));
  const test::TCommandResult text = test::RunCommand("pdftotext " + (Dir / "pdf" / "shapes.pdf").string() + " -");
  EXPECT_NE(text.Output.find("Ventes 2025\nTotal 12 345"), std::string::npos) << text.Output;
  EXPECT_NE(text.Output.find("Norvane"), std::string::npos) << text.Output;
}

// A book read from a package: its text box, pictures and kept chart are
// found, the text box's text is changed, and new shapes, a text box and a
// picture join them. The written package lists, through the drawing model
// (wbtool objects), what its XML alone holds, and the chart part comes back.
TEST(DrawingShapesPackage, ABookReadFromAPackageTakesNewShapesBesideItsOwn) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const std::filesystem::path dir = test::MakeTempDir("api_drawing_read");
  const std::filesystem::path in = dir / "in.xlsx", out = dir / "out.xlsx";
  ASSERT_EQ(test::RunOracle("make_xlsxwriter_drawings.py", {in.string()}).ExitCode, 0);
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(in));
  EXPECT_EQ(book[0]->Drawing().Images().Count(), 5);
  TXLSDrawing& mixed = book[1]->Drawing();
  EXPECT_EQ(mixed.Images().Count(), 1);
  ASSERT_EQ(mixed.TextBoxes().Count(), 1);
  EXPECT_EQ(mixed.TextBoxes().Items(0)->PlainText(), u"First paragraph\rSecond one");
  EXPECT_EQ(mixed.Shapes().Count(), 0);

  mixed.TextBoxes().Items(0)->SetPlainText(u"Changed");
  mixed.InsertShape(ststEllipse, 8, 20, 0, 0, 10, 24, 0, 0);
  mixed.InsertTextBox(u"Added", u"H2:J6");
  book.SaveToFile(PathToText(out));

  const test::TCommandResult ours =
      test::RunCommand(test::ShellQuote(XLS_WBTOOL) + " objects " + test::ShellQuote(out.string()) + " 2>&1");
  const test::TCommandResult xml = test::RunOracle("package_objects.py", {out.string()});
  EXPECT_EQ(ours.Output, xml.Output);
  EXPECT_EQ(xml.Output,
            "0\tpicture\tB2\tpng\t212\t63c65b7cc2313d714d535a575c92eecc\n"
            "0\tpicture\tF2\tjpeg\t82\tb709fd484cc8da887fd8df13a3df64d1\n"
            "0\tpicture\tB12\tgif\t65\t80467bde369bff17961e25ac1f08a8a7\n"
            "0\tpicture\tF12\temf\t108\t773b9169cc88d261d3e848b69a7addb2\n"
            "0\tpicture\tB22\tpng\t212\t63c65b7cc2313d714d535a575c92eecc\n"
            "1\tpicture\tL2\tjpeg\t82\tb709fd484cc8da887fd8df13a3df64d1\n"
            "1\tchart\tD2\t2\n"
            "1\ttextbox\tD18\tChanged\n"
            "1\tshape\tI21\tellipse\n"
            "1\ttextbox\tH2\tAdded\n");
}

}  // namespace
}  // namespace xls
