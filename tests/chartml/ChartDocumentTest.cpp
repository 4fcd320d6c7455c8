// The chart part document read from XML and written back: chart groups that
// hold several series, several axes of a kind, one-value elements read
// without their value, series written as read, and what the model does not
// know reported and kept at its place.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/Exception.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"

namespace xls {
namespace {

using namespace chartml;
using test::TXpgCase;
using test::TXpgWarnings;
using test::XpgLoad;

constexpr std::string_view kOpen =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// A chart part whose c:chartSpace holds AInner.
std::string ChartPart(std::string_view AInner) { return std::string(kOpen) + std::string(AInner) + "</c:chartSpace>"; }

// What the document writes, without the line breaks and the blank the
// writer puts before the end of a start tag that has attributes.
std::string Written(TXPGDocXLSXChart& ADoc) {
  TMemoryStream stream;
  ADoc.SaveToStream(stream);
  std::string text(stream.Bytes());
  std::erase(text, '\r');
  std::erase(text, '\n');
  for (const std::string_view blank : {"\" />", "\" >"}) {
    for (size_t at = text.find(blank); at != std::string::npos; at = text.find(blank, at + 1))
      text.erase(at + 1, 1);
  }
  return text;
}

// What the document writes inside c:chartSpace, as Written gives it.
std::string WrittenInner(TXPGDocXLSXChart& ADoc) {
  const std::string text = Written(ADoc);
  const size_t open = text.find('>', text.find("<c:chartSpace"));
  const size_t close = text.rfind("</c:chartSpace>");
  if (open == std::string::npos || close == std::string::npos || close < open) return text;
  return text.substr(open + 1, close - open - 1);
}

#define SER(i) "<c:ser><c:idx val=\"" #i "\"/><c:order val=\"" #i "\"/></c:ser>"
#define AXIDS "<c:axId val=\"1\"/><c:axId val=\"2\"/>"
#define VALAX(id, cross)                                                                                    \
  "<c:valAx><c:axId val=\"" #id "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"               \
  "<c:axPos val=\"l\"/><c:crossAx val=\"" #cross "\"/></c:valAx>"
#define DATEAX(id, cross)                                                                                   \
  "<c:dateAx><c:axId val=\"" #id "\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"               \
  "<c:crossAx val=\"" #cross "\"/><c:baseTimeUnit val=\"days\"/></c:dateAx>"

// Each case: the inside of c:chartSpace read, and as written (the same
// unless given).
const TXpgCase kCases[] = {
    {"PieDoughnutAndOfPieGroupsHoldEverySeries",
     "<c:chart><c:plotArea>"
     "<c:pieChart><c:varyColors val=\"1\"/>" SER(0) SER(1) SER(2) "<c:firstSliceAng val=\"0\"/></c:pieChart>"
     "<c:doughnutChart><c:varyColors/>" SER(3) SER(4) "<c:holeSize val=\"50\"/></c:doughnutChart>"
     "<c:ofPieChart><c:ofPieType val=\"bar\"/>" SER(5) SER(6) "<c:gapWidth val=\"150\"/>"
     "<c:secondPieSize val=\"75\"/><c:serLines/><c:serLines/></c:ofPieChart>"
     "<c:pie3DChart>" SER(7) SER(8) "</c:pie3DChart>"
     "</c:plotArea></c:chart>",
     nullptr},
    {"SeveralAxesOfAKindStayInTheirOrder",
     "<c:chart><c:plotArea><c:lineChart><c:grouping val=\"standard\"/>" SER(0) AXIDS "</c:lineChart>"
     "<c:lineChart><c:grouping val=\"standard\"/>" SER(1) "<c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"
     DATEAX(1, 2) VALAX(2, 1) DATEAX(3, 4) VALAX(4, 3) "</c:plotArea></c:chart>",
     nullptr},
    {"OneValueElementsReadWithoutTheirValueKeepTheirMeaning",
     "<c:roundedCorners/><c:chart><c:autoTitleDeleted/><c:plotArea><c:barChart><c:barDir val=\"bar\"/>"
     "<c:grouping val=\"clustered\"/><c:varyColors/>" SER(0) "<c:gapWidth/><c:overlap val=\"-20\"/>" AXIDS
     "</c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/><c:delete/><c:axPos val=\"b\"/>"
     "<c:majorGridlines/><c:numFmt formatCode=\"General\" sourceLinked=\"0\"/><c:crossAx val=\"2\"/><c:auto/>"
     "</c:catAx>" VALAX(2, 1)
     "</c:plotArea><c:plotVisOnly/></c:chart>",
     nullptr},
    {"LineSeriesAreWrittenWithTheirMarkerOrWithoutAsRead",
     "<c:chart><c:plotArea><c:lineChart><c:grouping val=\"standard\"/>"
     "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:val><c:numRef><c:f>Sheet1!$A$1:$A$3</c:f>"
     "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
     "<c:pt idx=\"2\"><c:v>3.5</c:v></c:pt></c:numCache></c:numRef></c:val><c:smooth val=\"0\"/></c:ser>"
     "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:marker><c:symbol val=\"none\"/></c:marker>"
     "<c:cat><c:strRef><c:f>'My sheet'!$B$1:$B$2</c:f><c:strCache><c:ptCount val=\"2\"/>"
     "<c:pt idx=\"0\"><c:v>a &amp; b</c:v></c:pt></c:strCache></c:strRef></c:cat></c:ser>"
     "<c:marker val=\"1\"/>" AXIDS "</c:lineChart></c:plotArea></c:chart>",
     // The writer escapes every apostrophe of a text.
     "<c:chart><c:plotArea><c:lineChart><c:grouping val=\"standard\"/>"
     "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:val><c:numRef><c:f>Sheet1!$A$1:$A$3</c:f>"
     "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
     "<c:pt idx=\"2\"><c:v>3.5</c:v></c:pt></c:numCache></c:numRef></c:val><c:smooth val=\"0\"/></c:ser>"
     "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:marker><c:symbol val=\"none\"/></c:marker>"
     "<c:cat><c:strRef><c:f>&apos;My sheet&apos;!$B$1:$B$2</c:f><c:strCache><c:ptCount val=\"2\"/>"
     "<c:pt idx=\"0\"><c:v>a &amp; b</c:v></c:pt></c:strCache></c:strRef></c:cat></c:ser>"
     "<c:marker val=\"1\"/>" AXIDS "</c:lineChart></c:plotArea></c:chart>"},
    {"WhatTheModelDoesNotKnowIsReportedAndKeptAtItsPlace",
     "<c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" SER(0)
     "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:invertIfNegative val=\"0\"/><c:other/>"
     "<c:dPt><c:idx val=\"0\"/></c:dPt></c:ser><c:gapWidth val=\"219\"/><c:future a=\"1\"><c:x/></c:future>"
     "<c:overlap val=\"-27\"/>" AXIDS "</c:barChart></c:plotArea></c:chart>",
     nullptr, "Row 0: Unknown Element c:other\nRow 0: Unknown Element c:future\n"},
    {"UnknownEnumerationTextsAreReportedAndTheRestIsRead",
     "<c:chart><c:plotArea><c:areaChart><c:grouping val=\"sideways\"/>" SER(0) AXIDS "</c:areaChart>"
     "</c:plotArea><c:legend><c:legendPos val=\"middle\"/><c:overlay val=\"0\"/></c:legend></c:chart>",
     "<c:chart><c:plotArea><c:areaChart><c:grouping/>" SER(0) AXIDS "</c:areaChart>"
     "</c:plotArea><c:legend><c:legendPos/><c:overlay val=\"0\"/></c:legend></c:chart>",
     "Row 0: Unknown Attribute val \"sideways\"\nRow 0: Unknown Attribute val \"middle\"\n"},
    {"RequiredValuesAreAlwaysWritten",
     "<c:chart><c:plotArea><c:barChart><c:barDir/><c:ser><c:idx/><c:order val=\"1\"/><c:val><c:numRef/></c:val>"
     "</c:ser>" AXIDS "</c:barChart><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos/><c:crossAx val=\"1\"/>"
     "<c:majorUnit/></c:valAx></c:plotArea></c:chart>",
     // A required enumeration written with a value it did not have is reported.
     "<c:chart><c:plotArea><c:barChart><c:barDir/><c:ser><c:idx val=\"0\"/><c:order val=\"1\"/><c:val><c:numRef>"
     "<c:f></c:f></c:numRef></c:val></c:ser>" AXIDS "</c:barChart><c:valAx><c:axId val=\"2\"/><c:scaling/>"
     "<c:axPos val=\"b\"/><c:crossAx val=\"1\"/><c:majorUnit val=\"0\"/></c:valAx></c:plotArea></c:chart>",
     "Row 0: Missing Attribute val \"b\"\n"},
    {"AlternateContentIsKeptAtItsPlace",
     "<c:date1904 val=\"0\"/><c:roundedCorners val=\"0\"/>"
     "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
     "<mc:Choice Requires=\"c14\" xmlns:c14=\"http://schemas.microsoft.com/office/drawing/2007/8/2/chart\">"
     "<c14:style val=\"102\"/></mc:Choice><mc:Fallback><c:style val=\"2\"/></mc:Fallback></mc:AlternateContent>"
     "<c:chart><c:plotArea><c:radarChart><c:radarStyle val=\"marker\"/>" SER(0) AXIDS "</c:radarChart>"
     "</c:plotArea></c:chart>",
     nullptr},
    {"ExtensionListsAndPartReferencesAreWrittenBack",
     "<c:chart><c:plotArea><c:scatterChart><c:scatterStyle val=\"lineMarker\"/>"
     "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:xVal><c:numLit><c:ptCount val=\"1\"/>"
     "<c:pt idx=\"0\"><c:v>2</c:v></c:pt></c:numLit></c:xVal>"
     "<c:extLst><c:ext uri=\"{C3380CC4-5D6E-409C-BE32-E72D297353CC}\" "
     "xmlns:c16=\"http://schemas.microsoft.com/office/drawing/2014/chart\">"
     "<c16:uniqueId val=\"{00000000-0001}\"/></c:ext></c:extLst></c:ser>" AXIDS "</c:scatterChart>"
     "</c:plotArea></c:chart><c:externalData r:id=\"rId2\"><c:autoUpdate val=\"0\"/></c:externalData>"
     "<c:printSettings><c:headerFooter/><c:pageMargins b=\"0.75\" l=\"0.7\" r=\"0.7\" t=\"0.75\" "
     "header=\"0.3\" footer=\"0.3\"/><c:pageSetup/><c:legacyDrawingHF r:id=\"rId3\"/></c:printSettings>"
     "<c:userShapes r:id=\"rId4\"/><c:extLst>L<c:ext uri=\"{X}\">t<c:anything/></c:ext></c:extLst>",
     "<c:chart><c:plotArea><c:scatterChart><c:scatterStyle val=\"lineMarker\"/>"
     "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:xVal><c:numLit><c:ptCount val=\"1\"/>"
     "<c:pt idx=\"0\"><c:v>2</c:v></c:pt></c:numLit></c:xVal>"
     "<c:extLst><c:ext uri=\"{C3380CC4-5D6E-409C-BE32-E72D297353CC}\" "
     "xmlns:c16=\"http://schemas.microsoft.com/office/drawing/2014/chart\">"
     "<c16:uniqueId val=\"{00000000-0001}\"/></c:ext></c:extLst></c:ser>" AXIDS "</c:scatterChart>"
     "</c:plotArea></c:chart><c:externalData r:id=\"rId2\"><c:autoUpdate val=\"0\"/></c:externalData>"
     "<c:printSettings><c:headerFooter/><c:pageMargins l=\"0.7\" r=\"0.7\" t=\"0.75\" b=\"0.75\" "
     "header=\"0.3\" footer=\"0.3\"/><c:pageSetup/><c:legacyDrawingHF r:id=\"rId3\"/></c:printSettings>"
     "<c:userShapes r:id=\"rId4\"/><c:extLst>L<c:ext uri=\"{X}\">t<c:anything/></c:ext></c:extLst>"},
    // A point count and point indexes at the ends of their range are values
    // kept as read, not sizes: nothing is made for the points not there. An
    // index past the range is reported and written as the schema's value.
    {"CountsAndIndexesOfPointsAreValuesNotSizes",
     "<c:chart><c:plotArea><c:lineChart><c:grouping val=\"standard\"/>"
     "<c:ser><c:idx val=\"4294967295\"/><c:order val=\"0\"/><c:cat><c:strRef><c:f>Sheet1!$A$1</c:f><c:strCache>"
     "<c:ptCount val=\"4294967295\"/><c:pt idx=\"4000000000\"><c:v>a</c:v></c:pt></c:strCache></c:strRef></c:cat>"
     "<c:val><c:numLit><c:ptCount val=\"2147483647\"/><c:pt idx=\"2147483646\"><c:v>1</c:v></c:pt>"
     "<c:pt idx=\"4294967295\"><c:v>2</c:v></c:pt><c:pt idx=\"4294967296\"><c:v>3</c:v></c:pt></c:numLit>"
     "</c:val></c:ser>" AXIDS "</c:lineChart></c:plotArea></c:chart>",
     "<c:chart><c:plotArea><c:lineChart><c:grouping val=\"standard\"/>"
     "<c:ser><c:idx val=\"4294967295\"/><c:order val=\"0\"/><c:cat><c:strRef><c:f>Sheet1!$A$1</c:f><c:strCache>"
     "<c:ptCount val=\"4294967295\"/><c:pt idx=\"4000000000\"><c:v>a</c:v></c:pt></c:strCache></c:strRef></c:cat>"
     "<c:val><c:numLit><c:ptCount val=\"2147483647\"/><c:pt idx=\"2147483646\"><c:v>1</c:v></c:pt>"
     "<c:pt idx=\"4294967295\"><c:v>2</c:v></c:pt><c:pt idx=\"0\"><c:v>3</c:v></c:pt></c:numLit>"
     "</c:val></c:ser>" AXIDS "</c:lineChart></c:plotArea></c:chart>",
     "Row 0: Bad Value idx \"4294967296\"\n"},
    // Axis ids are not looked up: a chart group naming axes no axis has, an
    // axis crossing one that is not there, and two axes of one id are
    // written as read.
    {"AxisIdsNamingNoAxisAreKeptAsRead",
     "<c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/>" SER(0)
     "<c:axId val=\"7\"/><c:axId val=\"4294967295\"/><c:axId val=\"9\"/></c:barChart>"
     "<c:lineChart><c:grouping val=\"standard\"/>" SER(1) "</c:lineChart>"
     VALAX(2, 99) VALAX(2, 2) "</c:plotArea></c:chart>",
     nullptr},
    // The chart binds the relationships namespace to rel, reported as r;
    // the kept extension list binds r to another namespace, so rel stays
    // rel inside it, and is declared with it.
    {"KeptXmlDeclaresEveryPrefixItUses",
     "<c:chart xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:plotArea>"
     "<c:radarChart><c:radarStyle val=\"marker\"/>" SER(0) AXIDS "</c:radarChart></c:plotArea>"
     "<c:extLst xmlns:r=\"urn:other\"><c:ext uri=\"{X}\"><c:anything rel:id=\"rId5\" r:id=\"notAnId\"/></c:ext>"
     "</c:extLst></c:chart>",
     "<c:chart><c:plotArea><c:radarChart><c:radarStyle val=\"marker\"/>" SER(0) AXIDS "</c:radarChart>"
     "</c:plotArea><c:extLst xmlns:r=\"urn:other\" "
     "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:ext uri=\"{X}\">"
     "<c:anything rel:id=\"rId5\" r:id=\"notAnId\"/></c:ext></c:extLst></c:chart>"},
};

class TChartDocumentCases : public testing::TestWithParam<TXpgCase> {};

TEST_P(TChartDocumentCases, ReadsAndWritesBack) {
  const TXpgCase& c = GetParam();
  const std::string expected = c.Out ? c.Out : c.In;
  TXPGDocXLSXChart doc;
  TXpgWarnings warnings;
  warnings.Attach(doc);
  XpgLoad(doc, ChartPart(c.In));
  const std::string first = WrittenInner(doc);
  EXPECT_EQ(first, expected);
  EXPECT_EQ(warnings.Text, c.Warnings);
  TXPGDocXLSXChart again;
  XpgLoad(again, ChartPart(first));
  EXPECT_EQ(WrittenInner(again), first);
  // A copy writes what the chart writes.
  const std::unique_ptr<drawingml::TXPGChartDocBase> copy = doc.CopyChart();
  EXPECT_EQ(Written(static_cast<TXPGDocXLSXChart&>(*copy)), Written(doc));
}

INSTANTIATE_TEST_SUITE_P(Chart, TChartDocumentCases, testing::ValuesIn(kCases), test::TXpgCaseName());

TEST(TChartDocument, TheModelHoldsWhatThePartSays) {
  TXPGDocXLSXChart doc;
  XpgLoad(doc, ChartPart("<c:chart><c:plotArea><c:pieChart>" SER(0) SER(1) "</c:pieChart>"
                         DATEAX(1, 2) DATEAX(3, 4) "<c:catAx><c:axId val=\"5\"/><c:scaling/><c:delete/>"
                         "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx></c:plotArea></c:chart>"));
  TCT_PlotArea* plot = doc.ChartSpace()->Chart()->PlotArea();
  ASSERT_EQ(plot->Charts()->Count(), 1);
  TCT_PieChart* pie = plot->Charts_PieChart(0);
  ASSERT_NE(pie, nullptr);
  ASSERT_EQ(pie->PieChartShared()->SerXpgList()->Count(), 2);
  EXPECT_EQ(pie->PieChartShared()->SerXpgList()->Items(1)->SerShared()->Idx()->Val(), 1u);
  ASSERT_EQ(plot->Axes()->Count(), 3);
  ASSERT_NE(plot->Axes_DateAx(0), nullptr);
  ASSERT_NE(plot->Axes_DateAx(1), nullptr);
  EXPECT_EQ(plot->Axes_DateAx(1)->AxShared()->AxId()->Val(), 3u);
  // <c:delete/> is a deleted axis; val="0" one that is shown.
  EXPECT_TRUE(plot->Axes_CatAx(2)->AxShared()->Delete()->Val());
  EXPECT_FALSE(plot->Axes_DateAx(0)->AxShared()->Delete()->Val());
}

// A copy of a chart writes the part the chart writes, the declarations and
// attributes of its document element too, and keeps copies of the parts
// the chart relates to; changing the copy leaves the chart as it was.
TEST(TChartDocument, ACopyWritesThePartTheChartWritesAndStandsAlone) {
  TXPGDocXLSXChart doc;
  XpgLoad(doc,
          "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
          "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
          "xmlns:c16r2=\"http://schemas.microsoft.com/office/drawing/2015/06/chart\" mc:Ignorable=\"c16r2\">"
          "<c:date1904 val=\"0\"/><c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/>" SER(0) AXIDS
          "</c:barChart>" VALAX(2, 1) "</c:plotArea></c:chart><c:userShapes r:id=\"rId1\"/></c:chartSpace>");
  doc.RelatedParts().Add(u"urn:userShapes", u"../drawings/drawing2.xml", u"application/xml",
                         std::make_unique<TMemoryStream>(std::string("<shapes/>")), u"rId1");
  const std::string before = Written(doc);
  const std::unique_ptr<drawingml::TXPGChartDocBase> made = doc.CopyChart();
  auto& copy = static_cast<TXPGDocXLSXChart&>(*made);
  EXPECT_EQ(Written(copy), before);
  ASSERT_EQ(copy.RelatedParts().Count(), 1);
  EXPECT_EQ(copy.RelatedParts()[0]->Id(), u"rId1");
  EXPECT_EQ(copy.RelatedParts()[0]->Target(), u"../drawings/drawing2.xml");
  ASSERT_NE(copy.RelatedParts()[0]->Data(), nullptr);
  EXPECT_EQ(std::string(static_cast<TMemoryStream&>(*copy.RelatedParts()[0]->Data()).Bytes()), "<shapes/>");
  copy.ChartSpace()->Chart()->PlotArea()->Charts_BarChart(0)->BarChartShared()->Create_BarDir()->SetVal(stbdBar);
  EXPECT_EQ(Written(doc), before);
}

// A chart's user shapes: made once over the chart's picture store, taken
// in place of others, never a sheet drawing; a copy of the chart holds a
// copy of them that stands alone.
TEST(TChartDocument, TheChartOwnsItsUserShapes) {
  TXPGDocXLSXChart doc;
  EXPECT_EQ(doc.Drawing(), nullptr);
  drawingml::TXPGDocXLSXDrawing& shapes = doc.Create_Drawing();
  EXPECT_EQ(&doc.Create_Drawing(), &shapes);
  EXPECT_TRUE(shapes.IsUserShapes());
  shapes.RelSizeAnchors().Add()->AddTextBox(u"over the chart");
  const std::unique_ptr<drawingml::TXPGChartDocBase> made = doc.CopyChart();
  auto& copy = static_cast<TXPGDocXLSXChart&>(*made);
  ASSERT_NE(copy.Drawing(), nullptr);
  EXPECT_NE(copy.Drawing(), doc.Drawing());
  TMemoryStream ours, theirs;
  shapes.WriteUserShapes(ours);
  copy.Drawing()->WriteUserShapes(theirs);
  EXPECT_EQ(std::string(theirs.Bytes()), std::string(ours.Bytes()));
  shapes.RelSizeAnchors().Delete(0);
  EXPECT_EQ(copy.Drawing()->RelSizeAnchors().Count(), 1);

  EXPECT_THROW(doc.AddDrawing(std::make_unique<drawingml::TXPGDocXLSXDrawing>(nullptr)), EXLSException);
  EXPECT_EQ(doc.Drawing(), &shapes);  // refused: the user shapes stay
  doc.AddDrawing(std::make_unique<drawingml::TXPGDocXLSXDrawing>(nullptr, true));
  EXPECT_NE(doc.Drawing(), nullptr);
  doc.AddDrawing(nullptr);
  EXPECT_EQ(doc.Drawing(), nullptr);
}

TEST(TChartDocument, ANewPartDeclaresTheNamespacesOfItsElements) {
  TXPGDocXLSXChart doc;
  TEG_BarChartShared* bar = doc.ChartSpace()->Create_Chart()->Create_PlotArea()->Add_BarChart()->BarChartShared();
  bar->Create_BarDir()->SetVal(stbdBar);
  // A new series is written with the index and order the schema requires.
  bar->SerXpgList()->Add();
  const std::string text = Written(doc);
  EXPECT_NE(text.find("xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""), std::string::npos);
  EXPECT_NE(text.find("xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""), std::string::npos);
  EXPECT_NE(text.find("<c:chart><c:plotArea><c:barChart><c:barDir val=\"bar\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                      "</c:ser></c:barChart></c:plotArea></c:chart>"),
            std::string::npos)
      << text;
  // The declarations are written as a read gives them: the part read and
  // written again is the same.
  TXPGDocXLSXChart again;
  TMemoryStream first, second;
  doc.SaveToStream(first);
  first.SetPosition(0);
  again.LoadFromStream(first);
  again.SaveToStream(second);
  EXPECT_EQ(std::string(second.Bytes()), std::string(first.Bytes()));
}

}  // namespace
}  // namespace xls
