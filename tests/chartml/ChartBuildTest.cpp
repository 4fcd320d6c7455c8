// Charts made by a program: the default chart space, chart groups of every
// kind and axes, series built from ranges of sheet cells, titles, the
// colours and names of series, value-axis ranges, legends and legend
// entries, each checked in the XML the chart part writes. The axis ids and read-order
// stamps are the chart document's: every test's document starts them afresh.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/chartml/XpgChartBuild.h"
#include "workbook/chartml/XpgChartRefs.h"
#include "workbook/model/XLSRelCells.h"

namespace xls {
namespace {
namespace build {

using namespace chartml;
using test::XpgLoad;

// The start tag is left open: ReadChart adds the content and the end tag. The three prefixes are
// declared here so that the fragments in the tests can use them without declarations of their own.
constexpr std::string_view kOpen =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// What the document writes, on one line, without the blank the writer puts
// before the end of a start tag that has attributes.
std::string Written(TXPGDocXLSXChart& ADoc) {
  std::string text = test::XpgSavedFlat(ADoc);
  // Both forms begin with the closing quote of an attribute. The quote stays and the one character
  // after it goes, so val="1" /> becomes val="1"/>, the form the expected texts use.
  for (const std::string_view blank : {"\" />", "\" >"}) {
    for (size_t at = text.find(blank); at != std::string::npos; at = text.find(blank, at + 1))
      text.erase(at + 1, 1);
  }
  return text;
}

// The first element AName the document writes, with its content.
std::string WrittenElement(TXPGDocXLSXChart& ADoc, std::string_view AName) {
  // Works on the text and does not parse it: finds the start tag, then the first end tag of that
  // name. An element that can hold another of its own name would be cut at the inner end tag.
  const std::string text = Written(ADoc);
  const std::string open = "<" + std::string(AName);
  // The character after the name is part of each search, so that c:tx does not find c:txPr. A
  // start tag without attributes is preferred wherever it stands: in a line chart c:marker finds
  // the marker of a series before the group's own marker, which has a val.
  size_t from = text.find(open + ">");
  if (from == std::string::npos) from = text.find(open + " ");
  if (from == std::string::npos) from = text.find(open + "/>");
  // A missing element gives a readable text such as "(no c:title)", which then shows up in the
  // failed comparison.
  if (from == std::string::npos) return "(no " + std::string(AName) + ")";
  const size_t tagEnd = text.find('>', from);
  // A slash before the closing bracket means an empty element, which has no end tag to look for.
  if (text[tagEnd - 1] == '/') return text.substr(from, tagEnd + 1 - from);
  const std::string close = "</" + std::string(AName) + ">";
  const size_t to = text.find(close, from);
  return text.substr(from, to + close.size() - from);
}

// A workbook with the sheet "Data", a chart document, and ranges of that
// sheet.
class TChartBuild : public testing::Test {
protected:
  // The ranges handed to Doc are made from a sheet of Book. Members are destroyed in reverse
  // order, so declaring Book first lets it outlive the document that holds them.
  TXLSSpreadsheet Book;
  TXPGDocXLSXChart Doc;

  void SetUp() override {
    // The sheet added after clearing is Items(0), which Range counts on; its name is the "Data!"
    // of every expected reference.
    Book.Clear(0);
    Book.Add()->SetName(u"Data");
  }

  // The reference is given without a sheet or dollar signs; it is written absolute, B2:B6 as
  // Data!$B$2:$B$6. The caller owns the result and passes it on to the series or title it is for.
  std::unique_ptr<TXLSRelCells> Range(std::u16string_view ARef) { return Book.Items(0)->CreateRelativeCells(ARef); }

  // The calls run from the inside out: the document gets its chart space, that its chart, and the
  // chart its plot area, which is returned.
  TCT_PlotArea& NewChart() { return *CreateDefault(*CreateDefault(*CreateDefault(Doc))); }
  // Dereferences without a check, so a test must have called NewChart or ReadChart first.
  TCT_Chart& Chart() { return *Doc.ChartSpace()->Chart(); }
  // A chart read from a part whose c:chartSpace holds AInner.
  TCT_PlotArea& ReadChart(std::string_view AInner) {
    XpgLoad(Doc, std::string(kOpen) + std::string(AInner) + "</c:chartSpace>");
    return *Chart().PlotArea();
  }
  std::string PlotAreaXml() { return WrittenElement(Doc, "c:plotArea"); }
};

// The writer escapes every apostrophe of a text.
#define VAL(r) "<c:val><c:numRef><c:f>Data!" r "</c:f></c:numRef></c:val>"
// The bare reference, for places where the element around it is not c:val, such as c:xVal, c:yVal
// and c:bubbleSize. The argument must be a string literal, as it is joined to its neighbours by
// the preprocessor's literal concatenation.
#define NUMREF(r) "<c:numRef><c:f>Data!" r "</c:f></c:numRef>"
// The argument is turned into text as it stands, so IDX(2) gives idx 2 and order 2, while a
// variable would give its name. Series whose two numbers differ have to be spelled out.
#define IDX(i) "<c:idx val=\"" #i "\"/><c:order val=\"" #i "\"/>"
// A line that is present but has no fill, which is how a series is shown without a connecting
// line.
#define NOLINE "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>"

// A default chart has an empty layout and no groups or axes. The missing blanks between the
// declarations below come from joining the lines when the text is flattened.
TEST_F(TChartBuild, ANewChartHoldsTheChartWithItsPlotArea) {
  NewChart();
  // The declarations of the document element are written a line each.
  EXPECT_EQ(Written(Doc), "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
                          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<c:chart><c:plotArea><c:layout/></c:plotArea><c:plotVisOnly val=\"1\"/></c:chart>"
                              "</c:chartSpace>");
}

// ---- Default chart groups ---------------------------------------------------------------------

struct TGroupCase {
  // Also becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* Name;
  // The group that the factory returns is dropped here; the case is judged by what the plot area
  // writes.
  std::function<void(TCT_PlotArea&)> Make;
  const char* Xml;  // the group as written
};

// googletest finds this by the argument's type and prints the name in messages; without it a
// failing case would be shown as raw bytes.
void PrintTo(const TGroupCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// One row for each kind of group. The text is the complete element, so a child that a factory
// starts or stops writing has to be changed here too.
const TGroupCase kGroupCases[] = {
    {"Area", [](TCT_PlotArea& A) { CreateDefaultAreaChart(A); }, "<c:areaChart/>"},
    {"Area3D", [](TCT_PlotArea& A) { CreateDefaultArea3DChart(A); }, "<c:area3DChart/>"},
    // The standard grouping and clustered bars are their elements' defaults.
    {"Line", [](TCT_PlotArea& A) { CreateDefaultLineChart(A); },
     "<c:lineChart><c:grouping val=\"standard\"/><c:marker val=\"1\"/></c:lineChart>"},
    {"Line3D", [](TCT_PlotArea& A) { CreateDefaultLine3DChart(A); }, "<c:line3DChart><c:grouping val=\"standard\"/></c:line3DChart>"},
    {"Bar", [](TCT_PlotArea& A) { CreateDefaultBarChart(A); },
     "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/></c:barChart>"},
    {"Bar3D", [](TCT_PlotArea& A) { CreateDefaultBar3DChart(A); },
     "<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/></c:bar3DChart>"},
    {"Pie", [](TCT_PlotArea& A) { CreateDefaultPieChart(A); }, "<c:pieChart><c:varyColors val=\"1\"/></c:pieChart>"},
    {"Pie3D", [](TCT_PlotArea& A) { CreateDefaultPie3DChart(A); },
     "<c:pie3DChart><c:varyColors val=\"1\"/></c:pie3DChart>"},
    {"Doughnut", [](TCT_PlotArea& A) { CreateDefaultDoughnutChart(A); },
     "<c:doughnutChart><c:varyColors val=\"1\"/><c:holeSize val=\"50\"/></c:doughnutChart>"},
    {"OfPie", [](TCT_PlotArea& A) { CreateDefaultOfPieChart(A); },
     "<c:ofPieChart><c:ofPieType val=\"pie\"/><c:varyColors val=\"1\"/><c:gapWidth val=\"100\"/>"
     "<c:secondPieSize val=\"75\"/><c:serLines/></c:ofPieChart>"},
    {"Radar", [](TCT_PlotArea& A) { CreateDefaultRadarChart(A); },
     "<c:radarChart><c:radarStyle val=\"marker\"/></c:radarChart>"},
    // The schema requires the style; without a value it is the markers.
    {"Scatter", [](TCT_PlotArea& A) { CreateDefaultScatterChart(A); },
     "<c:scatterChart><c:scatterStyle/></c:scatterChart>"},
    {"Bubble", [](TCT_PlotArea& A) { CreateDefaultBubbleChart(A); },
     "<c:bubbleChart><c:varyColors val=\"0\"/><c:showNegBubbles val=\"0\"/></c:bubbleChart>"},
    {"Surface", [](TCT_PlotArea& A) { CreateDefaultSurfaceChart(A); },
     "<c:surfaceChart><c:wireframe val=\"0\"/></c:surfaceChart>"},
    {"Surface3D", [](TCT_PlotArea& A) { CreateDefaultSurface3DChart(A); }, "<c:surface3DChart/>"},
};

// Joins the fixture with the parameter, so every row gets a workbook and document of its own.
class TChartBuildGroups : public TChartBuild, public testing::WithParamInterface<TGroupCase> {};

// The whole plot area is compared and not just the group, so a factory that also made axes or a
// second group would fail.
TEST_P(TChartBuildGroups, DefaultGroupIsWritten) {
  GetParam().Make(NewChart());
  EXPECT_EQ(PlotAreaXml(), "<c:plotArea><c:layout/>" + std::string(GetParam().Xml) + "</c:plotArea>");
}

// The generator replaces the running number in the test's name with the row's name, so that a
// single kind can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Kinds, TChartBuildGroups, testing::ValuesIn(kGroupCases),
                         [](const testing::TestParamInfo<TGroupCase>& AInfo) { return AInfo.param.Name; });

// Starts from three groups: bar, line, bar. Making the bar group anew takes out both bars, with
// the series one of them held, and appends one, which leaves the stacked line group first and
// untouched.
TEST_F(TChartBuild, AGroupMadeAgainReplacesEveryGroupOfItsKindOnly) {
  TCT_PlotArea& plot = ReadChart(
      "<c:chart><c:plotArea><c:barChart><c:barDir val=\"bar\"/>" "<c:ser>" IDX(0) "</c:ser></c:barChart>"
      "<c:lineChart><c:grouping val=\"stacked\"/></c:lineChart><c:barChart><c:barDir val=\"bar\"/></c:barChart>"
      "</c:plotArea></c:chart>");
  TCT_BarChart* bar = CreateDefaultBarChart(plot);
  ASSERT_EQ(plot.Charts()->Count(), 2);
  // The index counts the groups of all kinds: the new bar group is at 1 because the line group is
  // at 0.
  EXPECT_EQ(plot.Charts_BarChart(1), bar);
  EXPECT_EQ(PlotAreaXml(), "<c:plotArea><c:lineChart><c:grouping val=\"stacked\"/></c:lineChart>"
                           "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/></c:barChart></c:plotArea>");
  // The plain creator replaces in the same way as the default one, so the count stays at 2. The
  // pointer is taken again because the group it pointed to has been replaced.
  bar = Create_BarChart(plot);
  ASSERT_EQ(plot.Charts()->Count(), 2);
  EXPECT_EQ(plot.Charts_BarChart(1), bar);
}

// ---- Axes -------------------------------------------------------------------------------------

#define SCALING "<c:scaling><c:orientation val=\"minMax\"/></c:scaling>"

// The order of calls matters: the value axis is given the category axis to cross. Making it also
// sets the crossing of the category axis, which is why 1001 names 1002 and 1002 names 1001.
TEST_F(TChartBuild, DefaultCategoryAndValueAxesCrossEachOther) {
  TCT_PlotArea& plot = NewChart();
  TCT_CatAx* cat = CreateDefaultCatAx(plot);
  TCT_ValAx* val = CreateDefaultValAx(plot, cat->AxShared());
  EXPECT_EQ(cat->AxShared()->AxId()->Val(), 1001u);
  EXPECT_EQ(val->AxShared()->AxId()->Val(), 1002u);
  EXPECT_EQ(PlotAreaXml(),
            "<c:plotArea><c:layout/>"
            "<c:catAx><c:axId val=\"1001\"/>" SCALING "<c:axPos val=\"b\"/><c:tickLblPos val=\"nextTo\"/>"
            "<c:crossAx val=\"1002\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/>"
            "<c:lblOffset val=\"100\"/></c:catAx>"
            "<c:valAx><c:axId val=\"1002\"/>" SCALING "<c:axPos val=\"l\"/><c:majorGridlines/>"
            "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:tickLblPos val=\"nextTo\"/>"
            "<c:crossAx val=\"1001\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"between\"/></c:valAx>"
            "</c:plotArea>");
}

// An axis can be crossed by two others but names only one. The series axis points at 1002, while
// the value axis goes on pointing at the category axis 1001 and is not turned towards 1003.
TEST_F(TChartBuild, ASeriesAxisCrossesTheValueAxisWhichKeepsItsOwn) {
  TCT_PlotArea& plot = NewChart();
  TCT_CatAx* cat = CreateDefaultCatAx(plot);
  TCT_ValAx* val = CreateDefaultValAx(plot, cat->AxShared());
  TCT_SerAx* ser = CreateDefaultSerAx(plot, val->AxShared());
  EXPECT_EQ(val->AxShared()->CrossAx()->Val(), 1001u);
  EXPECT_EQ(WrittenElement(Doc, "c:serAx"),
            "<c:serAx><c:axId val=\"1003\"/>" SCALING "<c:axPos val=\"b\"/><c:tickLblPos val=\"nextTo\"/>"
            "<c:crossAx val=\"1002\"/><c:crosses val=\"autoZero\"/></c:serAx>");
  // Written in the order made.
  const std::string xml = PlotAreaXml();
  // The elements are placed by their positions in the text, as the comparison above looks at the
  // series axis alone.
  EXPECT_LT(xml.find("<c:catAx>"), xml.find("<c:valAx>"));
  EXPECT_LT(xml.find("<c:valAx>"), xml.find("<c:serAx>"));
  EXPECT_EQ(ser->AxShared()->AxId()->Val(), 1003u);
}

TEST_F(TChartBuild, TheTwoValueAxesOfABubbleChartCrossEachOther) {
  TCT_PlotArea& plot = NewChart();
  // The first of the pair lies at the bottom with id 1001, the second at the left with 1002 and
  // with the gridlines. Both cross at midCat, unlike the value axis of a category chart, which has
  // between.
  const auto [x, y] = CreateDefaultCrossValAx(plot);
  EXPECT_EQ(PlotAreaXml(),
            "<c:plotArea><c:layout/>"
            "<c:valAx><c:axId val=\"1001\"/>" SCALING "<c:delete val=\"0\"/><c:axPos val=\"b\"/>"
            "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/>"
            "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"1002\"/>"
            "<c:crosses val=\"autoZero\"/><c:crossBetween val=\"midCat\"/></c:valAx>"
            "<c:valAx><c:axId val=\"1002\"/>" SCALING "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines/>"
            "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/>"
            "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"1001\"/>"
            "<c:crosses val=\"autoZero\"/><c:crossBetween val=\"midCat\"/></c:valAx>"
            "</c:plotArea>");
  // Called twice on purpose: removing gridlines that are already gone must do nothing.
  Remove_MajorGridlines(*y->AxShared());
  Remove_MajorGridlines(*y->AxShared());
  EXPECT_EQ(y->AxShared()->MajorGridlines(), nullptr);
  // Taking the gridlines from one axis leaves the crossing of the other as it was.
  EXPECT_EQ(x->AxShared()->CrossAx()->Val(), 1002u);
}

TEST_F(TChartBuild, EveryAxisMadeOrReadTakesTheNextId) {
  // The value axis is put before the category axis and the ids are 8 and 7, so neither the order
  // nor the numbers agree with what the factories would make.
  TCT_PlotArea& plot = ReadChart(
      "<c:chart><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:axId val=\"7\"/><c:axId val=\"8\"/>"
      "</c:barChart><c:valAx><c:axId val=\"8\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"7\"/></c:valAx>"
      "<c:catAx><c:axId val=\"7\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"8\"/></c:catAx>"
      "</c:plotArea></c:chart>");
  // The ids read stay; the two axes read took 1001 and 1002.
  EXPECT_EQ(plot.Axes_ValAx(0)->AxShared()->AxId()->Val(), 8u);
  // The index runs over axes of all kinds: the only category axis is at 1 because the value axis
  // was read before it.
  EXPECT_EQ(plot.Axes_CatAx(1)->AxShared()->AxId()->Val(), 7u);
  // Made without an axis to cross. Its id follows the count of axes, two read and so 1003, and not
  // the highest id in the part, which is 8.
  EXPECT_EQ(CreateDefaultSerAx(plot)->AxShared()->AxId()->Val(), 1003u);
  EXPECT_EQ(Doc.Counters().NextAxisId(), 1004u);
  // Read axes are written in their order, before the one made.
  const std::string xml = PlotAreaXml();
  EXPECT_LT(xml.find("<c:valAx>"), xml.find("<c:catAx>"));
  EXPECT_LT(xml.find("<c:catAx>"), xml.find("<c:serAx>"));
  // Every child read was stamped in read order; the axis made was not.
  EXPECT_EQ(plot.Layout()->Tag(), 0);
  // The stamps run through all the children of the plot area in one sequence: layout 0, bar group
  // 1, value axis 2, category axis 3.
  EXPECT_EQ(plot.Charts_BarChart(0)->Tag(), 1);
  EXPECT_EQ(plot.Axes()->GetItems(0)->Tag(), 2);
  EXPECT_EQ(plot.Axes()->GetItems(1)->Tag(), 3);
  // Zero is also the stamp of the first child read, so the tag by itself does not tell a made axis
  // from that one.
  EXPECT_EQ(plot.Axes()->GetItems(2)->Tag(), 0);
}

// Each document counts its own: one made after another's axes and stamps
// starts at 1001 and 0, and the first goes on where it was.
TEST_F(TChartBuild, EveryDocumentCountsItsOwnIdsAndStamps) {
  // One axis read uses up 1001 though its own id stays 5, and the layout and the axis use up
  // stamps 0 and 1. This is why the document stands at 1002 and 2 at the end.
  ReadChart("<c:chart><c:plotArea><c:layout/><c:valAx><c:axId val=\"5\"/><c:scaling/><c:axPos val=\"l\"/>"
            "<c:crossAx val=\"5\"/></c:valAx></c:plotArea></c:chart>");
  TXPGDocXLSXChart other;
  TCT_PlotArea& plot = *CreateDefault(*CreateDefault(*CreateDefault(other)));
  EXPECT_EQ(CreateDefaultCatAx(plot)->AxShared()->AxId()->Val(), 1001u);
  // Making a chart takes no read-order stamps, so this count has not moved, although an axis id
  // has been used.
  EXPECT_EQ(other.Counters().NextPlotAreaReadOrder(), 0);
  EXPECT_EQ(Doc.Counters().NextAxisId(), 1002u);
  EXPECT_EQ(Doc.Counters().NextPlotAreaReadOrder(), 2);
}

// ---- Value-axis ranges ------------------------------------------------------------------------

struct TRangeCase {
  // Serves as the test's name as well, under the same limits as the names of the group cases.
  const char* Name;
  // Works on an axis that already has both bounds, so a case shows what a call removes as well as
  // what it sets.
  std::function<void(TCT_ValAx&)> Set;
  const char* Scaling;  // c:scaling as written
};

// Needed for this type too, as the printer is chosen by the type of the parameter.
void PrintTo(const TRangeCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// The axis is read with a logarithmic scaling from 1 to 5.
const TRangeCase kRangeCases[] = {
    {"BothBounds", [](TCT_ValAx& A) { SetMinMax(A, 2.0, 10.0); },
     "<c:scaling><c:logBase val=\"10\"/><c:orientation val=\"minMax\"/><c:max val=\"10\"/><c:min val=\"2\"/>"
     "</c:scaling>"},
    {"NoMinimum", [](TCT_ValAx& A) { SetMinMax(A, std::nullopt, 10.0); },
     "<c:scaling><c:logBase val=\"10\"/><c:orientation val=\"minMax\"/><c:max val=\"10\"/></c:scaling>"},
    {"NoBounds", [](TCT_ValAx& A) { SetMinMax(A, std::optional<double>(), std::optional<double>()); },
     "<c:scaling><c:logBase val=\"10\"/><c:orientation val=\"minMax\"/></c:scaling>"},
    {"MinimumAuto", [](TCT_ValAx& A) { SetMinAuto(A); },
     "<c:scaling><c:logBase val=\"10\"/><c:orientation val=\"minMax\"/><c:max val=\"5\"/></c:scaling>"},
    {"MaximumAutoTwice", [](TCT_ValAx& A) { SetMaxAuto(A); SetMaxAuto(A); },
     "<c:scaling><c:logBase val=\"10\"/><c:orientation val=\"minMax\"/><c:min val=\"1\"/></c:scaling>"},
};

// Gives each row a freshly read axis, so the bounds one row sets cannot reach the next.
class TChartBuildRanges : public TChartBuild, public testing::WithParamInterface<TRangeCase> {};

TEST_P(TChartBuildRanges, ScalingIsWritten) {
  // With max 5 and min 1 to start from, setting no minimum and 10 takes out c:min and turns 5 into
  // 10. The logarithm base and the orientation have to come through every case, as the calls
  // concern the bounds alone.
  TCT_PlotArea& plot = ReadChart(
      "<c:chart><c:plotArea><c:valAx><c:axId val=\"1\"/><c:scaling><c:logBase val=\"10\"/>"
      "<c:orientation val=\"minMax\"/><c:max val=\"5\"/><c:min val=\"1\"/></c:scaling><c:axPos val=\"l\"/>"
      "<c:crossAx val=\"2\"/></c:valAx></c:plotArea></c:chart>");
  GetParam().Set(*plot.Axes_ValAx(0));
  // c:scaling is written with max before min whichever was set first; the expected texts follow
  // that order.
  EXPECT_EQ(WrittenElement(Doc, "c:scaling"), GetParam().Scaling);
}

INSTANTIATE_TEST_SUITE_P(Bounds, TChartBuildRanges, testing::ValuesIn(kRangeCases),
                         [](const testing::TestParamInfo<TRangeCase>& AInfo) { return AInfo.param.Name; });

// ---- Series -----------------------------------------------------------------------------------

TEST_F(TChartBuild, SeriesAreNumberedByTheirPlaceAndBoundToTheirRanges) {
  TCT_PlotArea& plot = NewChart();
  TEG_BarChartShared& bars = *CreateDefaultBarChart(plot)->BarChartShared();
  // The false says that the first row holds no name, so all five cells are values and no c:tx is
  // written. Each call appends, and the number is the place in the group: 0, 1, 2.
  for (const char16_t* ref : {u"B2:B6", u"C2:C6", u"D2:D6"}) AddSerie(bars, Range(ref), false);
  EXPECT_EQ(WrittenElement(Doc, "c:barChart"),
            "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
            "<c:ser>" IDX(0) VAL("$B$2:$B$6") "</c:ser><c:ser>" IDX(1) VAL("$C$2:$C$6") "</c:ser>"
            "<c:ser>" IDX(2) VAL("$D$2:$D$6") "</c:ser></c:barChart>");
}

TEST_F(TChartBuild, ABarSeriesTakesItsNameFromTheFirstRow) {
  // With true the range is split: B1 becomes the name and B2:B5 the values. B1 is blank in this
  // workbook, so the name's cache gives a count of one cell but no point.
  TCT_BarSer* serie = AddSerie(*CreateDefaultBarChart(NewChart())->BarChartShared(), Range(u"B1:B5"), true);
  EXPECT_EQ(WrittenElement(Doc, "c:ser"),
            "<c:ser>" IDX(0) "<c:tx><c:strRef><c:f>Data!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/>"
            "</c:strCache></c:strRef></c:tx>" VAL("$B$2:$B$5")
            "</c:ser>");
  // The range given now starts a row lower.
  EXPECT_EQ(serie->Val()->NumRef()->RCells()->Row1(), 1);
  // Rows count from 0 here: the values start at row index 1, which is row 2 of the sheet, and the
  // name ends at index 0, which is row 1.
  EXPECT_EQ(serie->SerShared()->Tx()->StrRef()->RCells()->Row2(), 0);
}

TEST_F(TChartBuild, EveryColumnOfAPieOrDoughnutIsOneMoreRing) {
  TCT_PlotArea& plot = NewChart();
  TCT_DoughnutChart& doughnut = *CreateDefaultDoughnutChart(plot);
  // Rings are series of one group, not groups of their own, so they are numbered on from each
  // other.
  for (const char16_t* ref : {u"B2:B6", u"C2:C6", u"D2:D6"}) AddSerie(doughnut, Range(ref));
  // The pie is a second group in the same plot area and starts again at 0: numbering looks at the
  // series of the group alone.
  AddSerie(*CreateDefaultPieChart(plot)->PieChartShared(), Range(u"E2:E6"));
  EXPECT_EQ(PlotAreaXml(),
            "<c:plotArea><c:layout/><c:doughnutChart><c:varyColors val=\"1\"/>"
            "<c:ser>" IDX(0) VAL("$B$2:$B$6") "</c:ser><c:ser>" IDX(1) VAL("$C$2:$C$6") "</c:ser>"
            "<c:ser>" IDX(2) VAL("$D$2:$D$6") "</c:ser><c:holeSize val=\"50\"/></c:doughnutChart>"
            "<c:pieChart><c:varyColors val=\"1\"/><c:ser>" IDX(0) VAL("$E$2:$E$6") "</c:ser></c:pieChart>"
            "</c:plotArea>");
}

TEST_F(TChartBuild, ASeriesAddedToSeriesReadIsNumberedAfterThem) {
  // The numbers read are out of step with the places on purpose: idx 5 and 6, order 9 and 3.
  TCT_PlotArea& plot = ReadChart(
      "<c:chart><c:plotArea><c:surfaceChart><c:ser><c:idx val=\"5\"/><c:order val=\"9\"/></c:ser>"
      "<c:ser><c:idx val=\"6\"/><c:order val=\"3\"/></c:ser></c:surfaceChart></c:plotArea></c:chart>");
  TCT_SurfaceSer* serie = AddSerie(*plot.Charts_SurfaceChart(0)->SurfaceChartShared(), Range(u"B2:B6"));
  // Two series are there, so the new one gets 2 for both values. Going on from the highest number
  // would have given 7 and 10.
  EXPECT_EQ(serie->SerShared()->Idx()->Val(), 2u);
  EXPECT_EQ(serie->SerShared()->Order()->Val(), 2u);
}

TEST_F(TChartBuild, LineAreaAndRadarSeries) {
  TCT_PlotArea& plot = NewChart();
  // The marker argument becomes the symbol inside the series. The c:marker with val 1 at the end
  // of the group is a separate setting that the default line group brings along.
  AddSerie(*CreateDefaultLineChart(plot)->LineChartShared(), Range(u"B2:B6"), stmsDiamond);
  // Area and radar series take no marker argument, and theirs are written with the numbers and
  // values alone. Each of the three groups starts at 0.
  AddSerie(*CreateDefaultAreaChart(plot)->AreaChartShared(), Range(u"C2:C6"));
  AddSerie(*CreateDefaultRadarChart(plot), Range(u"D2:D6"));
  EXPECT_EQ(WrittenElement(Doc, "c:lineChart"),
            "<c:lineChart><c:grouping val=\"standard\"/><c:ser>" IDX(0) "<c:marker><c:symbol val=\"diamond\"/></c:marker>"
            VAL("$B$2:$B$6") "</c:ser><c:marker val=\"1\"/></c:lineChart>");
  EXPECT_EQ(WrittenElement(Doc, "c:areaChart"), "<c:areaChart><c:ser>" IDX(0) VAL("$C$2:$C$6") "</c:ser></c:areaChart>");
  EXPECT_EQ(WrittenElement(Doc, "c:radarChart"),
            "<c:radarChart><c:radarStyle val=\"marker\"/><c:ser>" IDX(0) VAL("$D$2:$D$6") "</c:ser></c:radarChart>");
}

TEST_F(TChartBuild, AScatterSeriesHasXValuesOnlyWhenGivenAndNoLine) {
  TCT_ScatterChart& scatter = *CreateDefaultScatterChart(NewChart());
  // A null range for the x values leaves c:xVal out altogether and does not write an empty one.
  AddSerie(scatter, nullptr, Range(u"B2:B6"));
  // Numbered 1 although the series before it has no x values. Both carry shape properties with an
  // unfilled line, so only the points are drawn.
  AddSerie(scatter, Range(u"A2:A6"), Range(u"C2:C6"));
  EXPECT_EQ(WrittenElement(Doc, "c:scatterChart"),
            "<c:scatterChart><c:scatterStyle/>"
            "<c:ser>" IDX(0) NOLINE "<c:yVal>" NUMREF("$B$2:$B$6") "</c:yVal></c:ser>"
            "<c:ser>" IDX(1) NOLINE "<c:xVal>" NUMREF("$A$2:$A$6") "</c:xVal><c:yVal>" NUMREF("$C$2:$C$6")
            "</c:yVal></c:ser></c:scatterChart>");
}

TEST_F(TChartBuild, BubbleSeriesAreNumberedAndCarryTheir3DFlag) {
  TCT_BubbleChart& bubble = *CreateDefaultBubbleChart(NewChart());
  // Makes three series from rows 2 to 4 that share their x values and bubble sizes; only the y
  // range moves, B2:D2 to B4:D4.
  for (int32_t row = 2; row <= 4; ++row) {
    const std::u16string y = u"B" + Utf8ToUtf16(std::to_string(row)) + u":D" + Utf8ToUtf16(std::to_string(row));
    // Only the middle series, row 3, gets a false flag. The flags come out as 1, 0, 1, which shows
    // that false is written as 0 and not left out.
    AddSerie(bubble, Range(u"B1:D1"), Range(y), Range(u"B9:D9"), row != 3);
  }
  EXPECT_EQ(WrittenElement(Doc, "c:bubbleChart"),
            "<c:bubbleChart><c:varyColors val=\"0\"/>"
            "<c:ser>" IDX(0) "<c:xVal>" NUMREF("$B$1:$D$1") "</c:xVal><c:yVal>" NUMREF("$B$2:$D$2") "</c:yVal>"
            "<c:bubbleSize>" NUMREF("$B$9:$D$9") "</c:bubbleSize><c:bubble3D val=\"1\"/></c:ser>"
            "<c:ser>" IDX(1) "<c:xVal>" NUMREF("$B$1:$D$1") "</c:xVal><c:yVal>" NUMREF("$B$3:$D$3") "</c:yVal>"
            "<c:bubbleSize>" NUMREF("$B$9:$D$9") "</c:bubbleSize><c:bubble3D val=\"0\"/></c:ser>"
            "<c:ser>" IDX(2) "<c:xVal>" NUMREF("$B$1:$D$1") "</c:xVal><c:yVal>" NUMREF("$B$4:$D$4") "</c:yVal>"
            "<c:bubbleSize>" NUMREF("$B$9:$D$9") "</c:bubbleSize><c:bubble3D val=\"1\"/></c:ser>"
            "<c:showNegBubbles val=\"0\"/></c:bubbleChart>");
}

// ---- Titles -----------------------------------------------------------------------------------

TEST_F(TChartBuild, ATitleReplacesTheOneTheChartHad) {
  NewChart();
  // WrittenElement shows the first title, so if the old one were still in the chart ahead of the
  // new one, "Old" would turn up in the comparison.
  AddTitle(Chart(), u"Old");
  AddTitle(Chart(), u"Sales & costs");
  EXPECT_EQ(WrittenElement(Doc, "c:title"),
            "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales &amp; costs</a:t></a:r></a:p></c:rich></c:tx>"
            "</c:title>");
  // A title from cells carries their texts of the moment as its cache, as
  // readers show a title's cache and do not look at the cells.
  Book.Items(0)->SetAsString(0, 0, u"Totals");
  // Takes the place of the text title. The range has two cells and only A1 is filled, so the cache
  // counts 2 but holds a single point, of index 0.
  AddTitleRef(Chart(), Range(u"A1:B1"));
  EXPECT_EQ(WrittenElement(Doc, "c:title"),
            "<c:title><c:tx><c:strRef><c:f>Data!$A$1:$B$1</c:f><c:strCache><c:ptCount val=\"2\"/>"
            "<c:pt idx=\"0\"><c:v>Totals</c:v></c:pt></c:strCache></c:strRef></c:tx></c:title>");
  // The cells change after the title was made and the title is not touched again. The new texts
  // appear because the cache is filled when the document is written.
  Book.Items(0)->SetAsString(0, 0, u"Sums");
  // The column comes before the row, so this is B1, the second cell of the range. The number is
  // cached as the text 2026, without decimals.
  Book.Items(0)->SetAsFloat(1, 0, 2026);
  EXPECT_EQ(WrittenElement(Doc, "c:title"),
            "<c:title><c:tx><c:strRef><c:f>Data!$A$1:$B$1</c:f><c:strCache><c:ptCount val=\"2\"/>"
            "<c:pt idx=\"0\"><c:v>Sums</c:v></c:pt><c:pt idx=\"1\"><c:v>2026</c:v></c:pt></c:strCache></c:strRef>"
            "</c:tx></c:title>");
  // Before the plot area.
  const std::string xml = Written(Doc);
  // The title was added after the plot area was made, so its position does not follow the order of
  // calls.
  EXPECT_LT(xml.find("<c:title>"), xml.find("<c:plotArea>"));
}

// A default title is made when absent and takes one more paragraph, of one
// run, with each call; a title from cells gets rich text in place of its
// reference (a title's text is one or the other), and a title read keeps
// what it held.
TEST_F(TChartBuild, ADefaultTitleTakesAParagraphACall) {
  NewChart();
  // No title is there yet, so this call makes it along with its first paragraph.
  TCT_Title* title = CreateDefaultTitle(Chart(), u"Sales");
  EXPECT_EQ(WrittenElement(Doc, "c:title"),
            "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>");
  // The same title comes back with a second paragraph. This is the difference from AddTitle, which
  // would have put a new title in its place.
  EXPECT_EQ(CreateDefaultTitle(Chart(), u"2024 & 2025"), title);
  EXPECT_EQ(WrittenElement(Doc, "c:title"),
            "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales</a:t></a:r></a:p>"
            "<a:p><a:r><a:t>2024 &amp; 2025</a:t></a:r></a:p></c:rich></c:tx></c:title>");

  // Replaces the title of two paragraphs by one bound to A1, so the call after it finds a
  // reference and no rich text.
  AddTitleRef(Chart(), Range(u"A1"));
  // The title ends up with this paragraph alone: the two earlier ones went with the title that
  // held them.
  CreateDefaultTitle(Chart(), u"Plain");
  EXPECT_EQ(WrittenElement(Doc, "c:title"),
            "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Plain</a:t></a:r></a:p></c:rich></c:tx></c:title>");
}

TEST_F(TChartBuild, ADefaultTitleKeepsWhatTheTitleReadHeld) {
  // The rotation on the body and the overlay are settings a default title would not write, so they
  // show whether the title read was kept or built anew.
  ReadChart("<c:chart><c:title><c:tx><c:rich><a:bodyPr rot=\"0\"/><a:p><a:r><a:t>Old</a:t></a:r></a:p></c:rich>"
            "</c:tx><c:overlay val=\"0\"/></c:title><c:plotArea/></c:chart>");
  CreateDefaultTitle(Chart(), u"New");
  EXPECT_EQ(WrittenElement(Doc, "c:title"),
            "<c:title><c:tx><c:rich><a:bodyPr rot=\"0\"/><a:p><a:r><a:t>Old</a:t></a:r></a:p>"
            "<a:p><a:r><a:t>New</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>");
}

// ---- Colours and names of series --------------------------------------------------------------

// A series whose shape properties hold a red fill with an alpha, and a
// dashed line 2 points wide with a blue fill.
constexpr std::string_view kStyledSeries =
    "<c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:ser>" IDX(0)
    "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/></a:srgbClr></a:solidFill>"
    "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln>"
    "</c:spPr></c:ser></c:barChart></c:plotArea></c:chart>";

TEST_F(TChartBuild, AFillColourKeepsTheLine) {
  // Goes from the plot area to the first group, its shared bar part and its first series. The
  // colour functions take the shared part, so they work for series of any kind.
  TEG_SerShared& serie = *ReadChart(kStyledSeries).Charts_BarChart(0)->BarChartShared()->SerXpgList()->Items(0)->SerShared();
  EXPECT_EQ(FillColor(serie), 0xFF0000u);
  // Transparency is the alpha as a fraction, 40000 of 100000 and so 0.4. Despite the name, 1 means
  // fully opaque.
  EXPECT_DOUBLE_EQ(Transparency(serie), 0.4);
  // The colour is replaced together with the alpha below it, so a caller who wants both must set
  // the colour first and the transparency after it.
  SetFillColor(serie, 0x00FF8000);
  EXPECT_EQ(WrittenElement(Doc, "c:spPr"),
            "<c:spPr><a:solidFill><a:srgbClr val=\"FF8000\"/></a:solidFill>"
            "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln>"
            "</c:spPr>");
  // With no alpha written the fill counts as opaque, which reads as 1.0.
  EXPECT_DOUBLE_EQ(Transparency(serie), 1.0);
}

TEST_F(TChartBuild, ALineColourKeepsTheFillAndTheLinesWidthAndDash) {
  TEG_SerShared& serie = *ReadChart(kStyledSeries).Charts_BarChart(0)->BarChartShared()->SerXpgList()->Items(0)->SerShared();
  EXPECT_EQ(LineColor(serie), 0x0000FFu);
  EXPECT_EQ(LineTColor(serie), 0xFF0000u);
  // Red is FF in the low byte, green 80 and blue 00, which is FF8000 in the order the part writes.
  SetLineTColor(serie, 0x000080FF);
  EXPECT_EQ(LineColor(serie), 0x00FF8000u);
  EXPECT_EQ(WrittenElement(Doc, "c:spPr"),
            "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/></a:srgbClr></a:solidFill>"
            "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"FF8000\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln>"
            "</c:spPr>");
}

TEST_F(TChartBuild, ASeriesWithoutShapePropertiesHasNoColours) {
  TCT_PlotArea& plot = NewChart();
  TEG_SerShared& serie = *AddSerie(*CreateDefaultAreaChart(plot)->AreaChartShared(), Range(u"B2:B6"))->SerShared();
  // Absence has a value of its own here, whereas FillTColor below answers 0, the same as for
  // black. Use FillColor to tell the two apart.
  EXPECT_EQ(FillColor(serie), kNoSeriesColor);
  EXPECT_EQ(LineColor(serie), kNoSeriesColor);
  EXPECT_EQ(FillTColor(serie), 0u);
  EXPECT_DOUBLE_EQ(Transparency(serie), 1.0);
  EXPECT_FALSE(NoLineFill(serie));
  // Neither makes anything without a fill or a line.
  SetTransparency(serie, 0.5);
  SetNoLineFill(serie, false);
  // Checked on the pointer, so that not even an empty c:spPr has been left behind by the two calls
  // above.
  EXPECT_EQ(serie.SpPr(), nullptr);
  // Setting a colour, in contrast, makes the shape properties and the fill when they are missing.
  SetFillTColor(serie, 0x000080FF);
  EXPECT_EQ(FillColor(serie), 0x00FF8000u);
  EXPECT_EQ(WrittenElement(Doc, "c:spPr"), "<c:spPr><a:solidFill><a:srgbClr val=\"FF8000\"/></a:solidFill></c:spPr>");
}

// A colour value's top byte, which an a:srgbClr cannot hold, is dropped:
// the part keeps six hex digits and the colour reads back without it.
TEST_F(TChartBuild, AColoursTopByteIsDropped) {
  TCT_PlotArea& plot = NewChart();
  TEG_SerShared& serie = *AddSerie(*CreateDefaultAreaChart(plot)->AreaChartShared(), Range(u"B2:B6"))->SerShared();
  // The top byte is not taken for an alpha either: no a:alpha is written, neither for FF nor for
  // the 80 of the line colour.
  SetFillColor(serie, 0xFF123456);
  SetLineColor(serie, 0x80ABCDEF);
  EXPECT_EQ(FillColor(serie), 0x123456u);
  EXPECT_EQ(LineColor(serie), 0xABCDEFu);
  EXPECT_EQ(WrittenElement(Doc, "c:spPr"),
            "<c:spPr><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill>"
            "<a:ln><a:solidFill><a:srgbClr val=\"ABCDEF\"/></a:solidFill></a:ln></c:spPr>");
}

struct TAlphaCase {
  // A fraction of full opacity, deliberately also given outside 0 to 1.
  double Set;
  const char* Alpha;  // the alpha written
};

TEST_F(TChartBuild, TransparencyIsTheFillsAlphaWithinItsRange) {
  // The part counts in hundred-thousandths, so 0.25 becomes 25000. Values beyond the range are
  // drawn to its ends, 1.5 to 100000 and -1 to 0. A NaN is neither below 0 nor above 1, so plain
  // comparisons would let it through; it has to end as 0.
  const TAlphaCase cases[] = {{0.25, "25000"}, {1.5, "100000"}, {-1, "0"}, {std::nan(""), "0"}};
  TCT_PlotArea& plot = NewChart();
  TEG_SerShared& serie = *AddSerie(*CreateDefaultAreaChart(plot)->AreaChartShared(), Range(u"B2:B6"))->SerShared();
  // The fill has to exist before the loop, because SetTransparency does nothing to a series
  // without one.
  SetFillColor(serie, 0x123456);
  // All the values go to the same series in turn, so the test also shows that a new alpha replaces
  // the last one instead of being added to it.
  for (const TAlphaCase& c : cases) {
    SetTransparency(serie, c.Set);
    EXPECT_EQ(WrittenElement(Doc, "a:srgbClr"),
              std::string("<a:srgbClr val=\"123456\"><a:alpha val=\"") + c.Alpha + "\"/></a:srgbClr>")
        << c.Set;
  }
}

TEST_F(TChartBuild, TheLineIsHiddenAndShownAgain) {
  TEG_SerShared& serie = *ReadChart(kStyledSeries).Charts_BarChart(0)->BarChartShared()->SerXpgList()->Items(0)->SerShared();
  // Hiding the line puts "no fill" in place of its colour, so the colour can no longer be read
  // while the line is hidden.
  SetNoLineFill(serie, true);
  EXPECT_TRUE(NoLineFill(serie));
  EXPECT_EQ(LineColor(serie), kNoSeriesColor);
  SetNoLineFill(serie, false);
  EXPECT_FALSE(NoLineFill(serie));
  // Showing the line again does not bring the blue back: the line is left without a fill of its
  // own. Its width and dash were never touched and are still there.
  EXPECT_EQ(WrittenElement(Doc, "a:ln"), "<a:ln w=\"25400\"><a:prstDash val=\"dash\"/></a:ln>");
}

TEST_F(TChartBuild, ANameGivenAsTextReplacesAReference) {
  // The true makes a name that refers to B1, which is blank, so the name reads as empty although
  // the series has a c:tx.
  TCT_BarSer* bar = AddSerie(*CreateDefaultBarChart(NewChart())->BarChartShared(), Range(u"B1:B5"), true);
  TEG_SerShared& serie = *bar->SerShared();
  EXPECT_EQ(SerieName(serie), u"");
  // The text goes in as c:v and the reference with its cache is taken out, so c:tx holds one of
  // the two and not both.
  SetSerieName(serie, u"Q1");
  EXPECT_EQ(SerieName(serie), u"Q1");
  EXPECT_EQ(WrittenElement(Doc, "c:tx"), "<c:tx><c:v>Q1</c:v></c:tx>");
}

// ---- Legend entries ---------------------------------------------------------------------------

TEST_F(TChartBuild, ALegendEntryIsFoundByItsIndex) {
  // Four entries: one without an index, one with 1 and two with 3. The places in the list are
  // therefore not the indexes.
  ReadChart("<c:chart><c:plotArea/><c:legend><c:legendPos val=\"r\"/><c:legendEntry><c:delete val=\"1\"/>"
            "</c:legendEntry><c:legendEntry><c:idx val=\"1\"/></c:legendEntry><c:legendEntry><c:idx val=\"3\"/>"
            "</c:legendEntry><c:legendEntry><c:idx val=\"3\"/></c:legendEntry></c:legend></c:chart>");
  const TCT_LegendEntryXpgList& entries = *Chart().Legend()->LegendEntryXpgList();
  // Of two entries with the same index the first is returned, the one at place 2.
  EXPECT_EQ(FindIdx(entries, 3), entries.Items(2));
  EXPECT_EQ(FindIdx(entries, 1), entries.Items(1));
  // An entry without c:idx is not taken for index 0, so nothing is found although the list's first
  // entry has none.
  EXPECT_EQ(FindIdx(entries, 0), nullptr);
  // An empty list gives null as well, so callers must check the result before they use it.
  EXPECT_EQ(FindIdx(TCT_LegendEntryXpgList(&Doc), 3), nullptr);
}

// A default legend stands at the right with an empty layout; a chart keeps
// one legend, and a legend read stands at the right and keeps its entries.
TEST_F(TChartBuild, ADefaultLegendStandsAtTheRight) {
  NewChart();
  TCT_Legend* legend = CreateDefaultLegend(Chart());
  // The second call hands back the legend that is there.
  EXPECT_EQ(CreateDefaultLegend(Chart()), legend);
  const std::string xml = Written(Doc);
  EXPECT_EQ(WrittenElement(Doc, "c:legend"), "<c:legend><c:legendPos val=\"r\"/><c:layout/></c:legend>");
  // The first and the last occurrence are the same, which proves there is one legend;
  // WrittenElement would not show a second.
  EXPECT_EQ(xml.find("<c:legend>"), xml.rfind("<c:legend>"));
  EXPECT_LT(xml.find("</c:plotArea>"), xml.find("<c:legend>"));
  // The legend has to stand between the plot area and c:plotVisOnly, though it was made after
  // both.
  EXPECT_LT(xml.find("</c:legend>"), xml.find("<c:plotVisOnly"));
}

TEST_F(TChartBuild, ADefaultLegendKeepsTheEntriesOfTheLegendRead) {
  // Position b and the entry with its overlay are what the next call finds.
  ReadChart("<c:chart><c:plotArea/><c:legend><c:legendPos val=\"b\"/><c:legendEntry><c:idx val=\"1\"/>"
            "<c:delete val=\"1\"/></c:legendEntry><c:overlay val=\"0\"/></c:legend></c:chart>");
  // Only the position is overwritten, from b to r, and the missing layout is put in at its place
  // between the entries and the overlay. The deleted entry stays, so a hidden name does not come
  // back.
  CreateDefaultLegend(Chart());
  EXPECT_EQ(WrittenElement(Doc, "c:legend"),
            "<c:legend><c:legendPos val=\"r\"/><c:legendEntry><c:idx val=\"1\"/><c:delete val=\"1\"/></c:legendEntry>"
            "<c:layout/><c:overlay val=\"0\"/></c:legend>");
}

// ---- Whole charts against the schema ----------------------------------------------------------

// The ids of the axes appended to the group's c:axId list.
template <class TChart, class... TAxes>
void PlotOn(TChart& AChart, TAxes*... AAxes) {
  (AChart.AxIdXpgList()->Add()->SetVal(AAxes->AxShared()->AxId()->Val()), ...);
}

// A category and a value axis crossing each other, with a series axis for
// surfaces, the group plotted on them.
template <class TChart>
void CategoryAxes(TCT_PlotArea& APlotArea, TChart& AChart, bool ASeriesAxis = false) {
  // Made in this order so that each axis can be given the one it crosses. In a fresh document the
  // ids are 1001 for the category axis, 1002 for the value axis and 1003 for the series axis.
  TCT_CatAx* cat = CreateDefaultCatAx(APlotArea);
  TCT_ValAx* val = CreateDefaultValAx(APlotArea, cat->AxShared());
  // Fixed bounds bring c:max and c:min into the part, so that the schema check covers them too.
  SetMinMax(*val, 0.0, 100.0);
  if (ASeriesAxis)
    PlotOn(AChart, cat, val, CreateDefaultSerAx(APlotArea, val->AxShared()));
  else
    PlotOn(AChart, cat, val);
}

struct TWholeChart {
  // Used as the name of the file written, so it must be unique in the table.
  const char* Name;
  // Takes the plot area to fill and a function that makes ranges, as the rows are built before
  // there is a workbook to take ranges from.
  std::function<void(TCT_PlotArea&, const std::function<std::unique_ptr<TXLSRelCells>(std::u16string_view)>&)> Make;
};

using TRanges = std::function<std::unique_ptr<TXLSRelCells>(std::u16string_view)>;

// Each kind made as a program makes it: the group, series of it, the axes
// its kind has, a title and a legend; bars with colours and names.
const TWholeChart kWholeCharts[] = {
    {"Area", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_AreaChart& c = *CreateDefaultAreaChart(P);
       AddSerie(*c.AreaChartShared(), R(u"B2:B6"));
       AddSerie(*c.AreaChartShared(), R(u"C2:C6"));
       CategoryAxes(P, c);
     }},
    {"Area3D", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_Area3DChart& c = *CreateDefaultArea3DChart(P);
       AddSerie(*c.AreaChartShared(), R(u"B2:B6"));
       // The true adds the series axis, which gives the depth of a 3D group; it is the third id in
       // the group's list.
       CategoryAxes(P, c, true);
     }},
    {"Line", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_LineChart& c = *CreateDefaultLineChart(P);
       AddSerie(*c.LineChartShared(), R(u"B2:B6"), stmsCircle);
       // A series whose marker is explicitly none, beside one with circles, puts both forms before
       // the validator.
       AddSerie(*c.LineChartShared(), R(u"C2:C6"), stmsNone);
       CategoryAxes(P, c);
     }},
    {"Line3D", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_Line3DChart& c = *CreateDefaultLine3DChart(P);
       AddSerie(*c.LineChartShared(), R(u"B2:B6"), stmsNone);
       CategoryAxes(P, c, true);
     }},
    {"Bar", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_BarChart& c = *CreateDefaultBarChart(P);
       TEG_SerShared& first = *AddSerie(*c.BarChartShared(), R(u"B1:B6"), true)->SerShared();
       // The line is coloured before the fill, while the schema wants the fill first, so this
       // checks that the order of calls does not reach the part.
       SetLineColor(first, 0x00FF00);
       SetFillColor(first, 0xFF0000);
       // Has to follow SetFillColor, which would otherwise drop the alpha again.
       SetTransparency(first, 0.5);
       AddSerie(*c.BarChartShared(), R(u"C2:C6"), false);
       // This series was added without a name, so the call has to make the c:tx and does not just
       // replace one.
       SetSerieName(*c.BarChartShared()->SerXpgList()->Items(1)->SerShared(), u"Second");
       CategoryAxes(P, c);
     }},
    {"Bar3D", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_Bar3DChart& c = *CreateDefaultBar3DChart(P);
       AddSerie(*c.BarChartShared(), R(u"B2:B6"), false);
       CategoryAxes(P, c, true);
     }},
    {"Pie", [](TCT_PlotArea& P, const TRanges& R) { AddSerie(*CreateDefaultPieChart(P)->PieChartShared(), R(u"B2:B6")); }},
    {"Pie3D", [](TCT_PlotArea& P, const TRanges& R) { AddSerie(*CreateDefaultPie3DChart(P)->PieChartShared(), R(u"B2:B6")); }},
    {"Doughnut", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_DoughnutChart& c = *CreateDefaultDoughnutChart(P);
       // Doughnuts, like the pie kinds, are given no axes; the group and its series are the whole
       // plot area.
       AddSerie(c, R(u"B2:B6"));
       AddSerie(c, R(u"C2:C6"));
     }},
    {"OfPie", [](TCT_PlotArea& P, const TRanges& R) { AddSerie(*CreateDefaultOfPieChart(P)->PieChartShared(), R(u"B2:B6")); }},
    {"Radar", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_RadarChart& c = *CreateDefaultRadarChart(P);
       AddSerie(c, R(u"B2:B6"));
       AddSerie(c, R(u"C2:C6"));
       CategoryAxes(P, c);
     }},
    {"Scatter", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_ScatterChart& c = *CreateDefaultScatterChart(P);
       AddSerie(c, nullptr, R(u"B2:B6"));
       AddSerie(c, R(u"A2:A6"), R(u"C2:C6"));
       // A scatter chart needs two value axes. A default one stands at the left with gridlines, so
       // the x axis is moved to the bottom and loses its gridlines here.
       TCT_ValAx* x = CreateDefaultValAx(P);
       x->AxShared()->Create_AxPos()->SetVal(stapB);
       Remove_MajorGridlines(*x->AxShared());
       // The y axis is made inside the call, with the x axis to cross; this also completes the
       // crossing of x, which was made without a partner.
       PlotOn(c, x, CreateDefaultValAx(P, x->AxShared()));
     }},
    {"Bubble", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_BubbleChart& c = *CreateDefaultBubbleChart(P);
       AddSerie(c, R(u"B1:D1"), R(u"B2:D2"), R(u"B3:D3"), false);
       AddSerie(c, R(u"B1:D1"), R(u"B4:D4"), R(u"B5:D5"), true);
       // Both axes come ready, crossed and placed, so nothing has to be moved as it is for the
       // scatter chart.
       const auto [x, y] = CreateDefaultCrossValAx(P);
       PlotOn(c, x, y);
     }},
    {"Surface", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_SurfaceChart& c = *CreateDefaultSurfaceChart(P);
       AddSerie(*c.SurfaceChartShared(), R(u"B2:B6"));
       AddSerie(*c.SurfaceChartShared(), R(u"C2:C6"));
       CategoryAxes(P, c, true);
     }},
    {"Surface3D", [](TCT_PlotArea& P, const TRanges& R) {
       TCT_Surface3DChart& c = *CreateDefaultSurface3DChart(P);
       AddSerie(*c.SurfaceChartShared(), R(u"B2:B6"));
       CategoryAxes(P, c, true);
     }},
};

TEST(TChartBuildSchema, AWholeChartOfEveryKindFollowsTheSchema) {
  namespace fs = std::filesystem;
  TXLSSpreadsheet book;
  book.Clear(0);
  book.Add()->SetName(u"Data");
  // Does what the fixture's Range does, as this is a plain test without the fixture. It refers to
  // the local workbook, so it must not be used after the test has ended.
  const TRanges ranges = [&](std::u16string_view ARef) -> std::unique_ptr<TXLSRelCells> {
    return book.Items(0)->CreateRelativeCells(ARef);
  };
  const fs::path folder = test::MakeTempDir("chart_build_schema");
  std::vector<std::string> files;
  for (const TWholeChart& kind : kWholeCharts) {
    // A new document for each kind, so that ids and stamps start afresh and no chart carries over
    // into the next file.
    TXPGDocXLSXChart doc;
    // The writer reports a required value it has to make up.
    test::TXpgWarnings warnings;
    // Attached before anything is made, so no report of this document is missed.
    warnings.Attach(doc);
    // Stops at the chart, which the title and the legend below need; the plot area is made in the
    // next call.
    TCT_Chart& chart = *CreateDefault(*CreateDefault(doc));
    kind.Make(*CreateDefault(chart), ranges);
    // Titles from cells and default titles of two paragraphs by turns.
    if ((&kind - kWholeCharts) % 2 == 0) {
      // The rows with even numbers, starting with Area at 0. No cell of this workbook is filled,
      // so the title's cache has no point, which the schema has to allow.
      AddTitleRef(chart, ranges(u"A1"));
    } else {
      CreateDefaultTitle(chart, u"Sales");
      // The second call adds a paragraph to the title the first one made.
      CreateDefaultTitle(chart, u"by region");
    }
    CreateDefaultLegend(chart);
    const fs::path file = folder / (std::string(kind.Name) + ".xml");
    // The reports come while the document is written, so the check for warnings has to stand after
    // this call.
    doc.SaveToFile(file);
    EXPECT_EQ(warnings.Text, "") << kind.Name;
    files.push_back(file.string());
  }
  // Run once for all the files after the loop, which saves starting the validator for every kind.
  const test::TCommandResult result = test::RunOracle("chart_schema_validate.py", files);
  std::string expected;
  for (const std::string& file : files) expected += "ok " + file + "\n";
  // One "ok" line is expected for each file, in the order passed. The comparison of the output
  // shows which file failed and why, which the exit code alone would not.
  EXPECT_EQ(result.Output, expected);
  EXPECT_EQ(result.ExitCode, 0);
}

}  // namespace build
}  // namespace
}  // namespace xls
