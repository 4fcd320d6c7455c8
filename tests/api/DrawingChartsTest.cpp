// The charts of a sheet's drawing through the API: the list made from a
// drawing part read, the charts made from a range of cells (names, anchors,
// frame ids, chart groups, series ranges, axis ids and crossings), the
// conversion of chart text fonts to and from workbook fonts, the chart
// editor's data references, the inputs a chart cannot be made from, and a
// chart made in a book read from a package beside the charts and pictures
// it had, saved and read back by wbtool charts and the package's XML.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "gen/workbook/chartml/XpgChart.h"
#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/Unicode.h"
#include "WbtoolChartsTestSupport.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {
namespace {

namespace fs = std::filesystem;
using chartml::TCT_ChartSpace;
using chartml::TXPGDocXLSXChart;

constexpr std::string_view kChartSpaceOpen =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// A chart document whose chart space holds the text body c:txPr with the
// paragraphs AParas (none when empty).
std::unique_ptr<TXPGDocXLSXChart> ChartWithText(const std::string& AParas) {
  auto doc = std::make_unique<TXPGDocXLSXChart>();
  test::XpgLoad(*doc, std::string(kChartSpaceOpen) + "<c:txPr><a:bodyPr/>" + AParas + "</c:txPr></c:chartSpace>");
  return doc;
}

// The part the document writes, on one line, tags closed without the
// space before their end.
std::string Flat(TXPGDocument& ADoc) {
  std::string flat = test::XpgSavedFlat(ADoc);
  for (const char* end : {" >", " />"})
    for (size_t at = flat.find(end); at != std::string::npos; at = flat.find(end, at)) flat.erase(at, 1);
  for (size_t at = flat.find("&apos;"); at != std::string::npos; at = flat.find("&apos;", at)) flat.replace(at, 6, "'");
  return flat;
}

// The chart space's c:txPr as the document writes it.
std::string TextXml(TXPGDocXLSXChart& ADoc) {
  const std::string flat = Flat(ADoc);
  const size_t from = flat.find("<c:txPr>"), to = flat.find("</c:txPr>");
  return from == std::string::npos || to == std::string::npos ? flat : flat.substr(from, to + 9 - from);
}

// The default run properties of the first paragraph of the chart space's
// text body.
drawingml::TCT_TextCharacterProperties& FirstDefaults(TXPGDocXLSXChart& ADoc) {
  return *ADoc.ChartSpace()->TxPr()->Paras()->Items(0)->PPr()->DefRPr();
}

class TDrawingCharts : public ::testing::Test {
protected:
  void SetUp() override { Book.Errors().SetSaveToList(true); }

  TXLSDrawing& Drawing() { return Book[0]->Drawing(); }

  std::vector<int32_t> ReportCodes() {
    std::vector<int32_t> codes;
    TStringList* list = Book.Errors().ErrorList();
    for (int32_t i = 0; i < list->Count(); ++i) codes.push_back(static_cast<int32_t>(list->Objects(i)));
    return codes;
  }

  TXLSSpreadsheet Book;
};

// ---- Making charts ---------------------------------------------------------------------------------

// What a chart's plot area holds, from the chart part written: its chart
// groups; each series' references ("tx=", "cat=", "val=", "xVal=",
// "yVal=", "bubbleSize="); the group's axis ids; each axis with its id,
// position and the id it crosses.
std::string PlotFacts(TXPGDocXLSXChart& AChart) {
  const std::string xml = Flat(AChart);
  const size_t from = xml.find("<c:plotArea>"), to = xml.find("</c:plotArea>");
  if (from == std::string::npos || to == std::string::npos) return "no plot area";
  const std::string plot = xml.substr(from, to - from);
  std::string facts;
  static const std::regex group("<c:(\\w+Chart)>");
  for (std::sregex_iterator i(plot.begin(), plot.end(), group), end; i != end; ++i) facts += (*i)[1].str() + ";";
  static const std::regex series("<c:ser>(.*?)</c:ser>");
  static const std::regex ref("<c:(tx|cat|val|xVal|yVal|bubbleSize)><c:\\w+Ref><c:f>([^<]*)</c:f>");
  for (std::sregex_iterator i(plot.begin(), plot.end(), series), end; i != end; ++i) {
    const std::string one = (*i)[1].str();
    facts += " ser";
    for (std::sregex_iterator r(one.begin(), one.end(), ref); r != end; ++r)
      facts += " " + (*r)[1].str() + "=" + (*r)[2].str();
    facts += ";";
  }
  // The group's ids stand before the first axis.
  static const std::regex axis("<c:(valAx|catAx|serAx|dateAx)>");
  std::smatch first;
  const std::string groups = std::regex_search(plot, first, axis) ? plot.substr(0, first.position(0)) : plot;
  static const std::regex id("<c:axId val=\"(\\d+)\"/>");
  facts += " ids";
  for (std::sregex_iterator i(groups.begin(), groups.end(), id), end; i != end; ++i) facts += " " + (*i)[1].str();
  static const std::regex axes(
      "<c:(valAx|catAx|serAx|dateAx)><c:axId val=\"(\\d+)\"/>.*?<c:axPos val=\"(\\w+)\"/>.*?<c:crossAx val=\"(\\d+)\"/>");
  facts += ";";
  for (std::sregex_iterator i(plot.begin(), plot.end(), axes), end; i != end; ++i)
    facts += " " + (*i)[1].str() + " " + (*i)[2].str() + " " + (*i)[3].str() + ">" + (*i)[4].str();
  return facts;
}

// The frame's id and name.
std::string FrameName(const TXLSDrawingChart& AChart) {
  const drawingml::TCT_NonVisualDrawingProps* props =
      AChart.Anchor()->Objects()->GraphicFrame()->NvGraphicFramePr()->CNvPr();
  return std::to_string(props->Id()) + " " + U8(props->Name());
}

class TMakeCharts : public TDrawingCharts {
protected:
  void SetUp() override {
    TDrawingCharts::SetUp();
    Book.Add()->SetName(u"Sheet2");
    for (int32_t sheet = 0; sheet < 2; ++sheet)
      for (int32_t row = 0; row < 12; ++row)
        for (int32_t col = 0; col < 5; ++col) Book[sheet]->SetAsFloat(col, row, row * 10 + col);
  }

  std::unique_ptr<TXLSRelCellsImpl> Source(const char16_t* AArea, int32_t ASheet = 0) {
    return Book[ASheet]->CreateRelativeCells(std::u16string_view(AArea));
  }

  // The anchors of the sheet's drawing part.
  int32_t Anchors() { return Drawing().Document()->Anchors().Count(); }
};

// Every make-chart over B2:D10 at (5, 1) on a drawing without charts: the
// chart group, the series over the source, the axes with their ids and
// crossings (the first axis id of a chart is 1001), the chart named "Chart 1"
// in a frame of id 1001 (the drawing's first free shape id), anchored from
// (5, 1) to (12, 15). Each chart part
// follows the chart schema's content models.
TEST_F(TMakeCharts, EveryKindTable) {
  using TMake = std::function<TCT_ChartSpace*(TXLSDrawingCharts&, const TXLSRelCells&)>;
  const std::string b = "Sheet1!$B$2:$B$10", c = "Sheet1!$C$2:$C$10", d = "Sheet1!$D$2:$D$10";
  const std::string catVal = " ids 1001 1002; catAx 1001 b>1002 valAx 1002 l>1001";
  const std::string perColumn = " ser val=" + b + "; ser val=" + c + "; ser val=" + d + ";";
  struct TCase {
    const char* Name;
    TMake Make;
    std::string Facts;
  };
  const TCase cases[] = {
      {"area", [](auto& A, auto& S) { return A.MakeAreaChart(S, 5, 1); }, "areaChart;" + perColumn + catVal},
      {"area 3-D", [](auto& A, auto& S) { return A.MakeAreaChart(S, 5, 1, true); }, "area3DChart;" + perColumn + catVal},
      {"bar", [](auto& A, auto& S) { return A.MakeBarChart(S, 5, 1); }, "barChart;" + perColumn + catVal},
      // The first row names each series; its values start a row lower.
      {"bar with names", [](auto& A, auto& S) { return A.MakeBarChart(S, 5, 1, true); },
       "barChart; ser tx=Sheet1!$B$2 val=Sheet1!$B$3:$B$10; ser tx=Sheet1!$C$2 val=Sheet1!$C$3:$C$10;"
       " ser tx=Sheet1!$D$2 val=Sheet1!$D$3:$D$10;" + catVal},
      {"bar 3-D", [](auto& A, auto& S) { return A.MakeBarChart(S, 5, 1, false, true); },
       "bar3DChart;" + perColumn + catVal},
      {"line", [](auto& A, auto& S) { return A.MakeLineChart(S, 5, 1, false, chartml::stmsDiamond); },
       "lineChart;" + perColumn + catVal},
      // A depth axis too: the group takes three.
      {"line 3-D", [](auto& A, auto& S) { return A.MakeLineChart(S, 5, 1, true); },
       "line3DChart;" + perColumn + " ids 1001 1002 1003; catAx 1001 b>1002 valAx 1002 l>1001 serAx 1003 b>1002"},
      {"radar", [](auto& A, auto& S) { return A.MakeRadarChart(S, 5, 1); }, "radarChart;" + perColumn + catVal},
      // No axes at all.
      {"pie", [](auto& A, auto& S) { return A.MakePieChart(S, 5, 1); }, "pieChart;" + perColumn + " ids;"},
      {"pie 3-D", [](auto& A, auto& S) { return A.MakePieChart(S, 5, 1, true); }, "pie3DChart;" + perColumn + " ids;"},
      {"of-pie", [](auto& A, auto& S) { return A.MakeOfPieChart(S, 5, 1); }, "ofPieChart;" + perColumn + " ids;"},
      {"doughnut", [](auto& A, auto& S) { return A.MakeDoughnutChart(S, 5, 1); }, "doughnutChart;" + perColumn + " ids;"},
      // A series axis crossing the value axis joins the two.
      {"surface", [](auto& A, auto& S) { return A.MakeSurfaceChart(S, 5, 1); },
       "surface3DChart;" + perColumn + " ids 1001 1002 1003; catAx 1001 b>1002 valAx 1002 l>1001 serAx 1003 b>1002"},
      // x values from the first column; two value axes, x at the bottom.
      {"scatter", [](auto& A, auto& S) { return A.MakeScatterChart(S, 5, 1); },
       "scatterChart; ser xVal=" + b + " yVal=" + c + "; ser xVal=" + b + " yVal=" + d +
           "; ids 1001 1002; valAx 1001 b>1002 valAx 1002 l>1001"},
      // Nine rows: x values in the first, then four pairs of rows.
      {"bubble", [](auto& A, auto& S) { return A.MakeBubbleChart(S, 5, 1); },
       "bubbleChart; ser xVal=Sheet1!$B$2:$D$2 yVal=Sheet1!$B$3:$D$3 bubbleSize=Sheet1!$B$4:$D$4;"
       " ser xVal=Sheet1!$B$2:$D$2 yVal=Sheet1!$B$5:$D$5 bubbleSize=Sheet1!$B$6:$D$6;"
       " ser xVal=Sheet1!$B$2:$D$2 yVal=Sheet1!$B$7:$D$7 bubbleSize=Sheet1!$B$8:$D$8;"
       " ser xVal=Sheet1!$B$2:$D$2 yVal=Sheet1!$B$9:$D$9 bubbleSize=Sheet1!$B$10:$D$10;"
       " ids 1001 1002; valAx 1001 b>1002 valAx 1002 l>1001"},
  };
  const fs::path dir = test::MakeTempDir("api_drawing_charts_kinds");
  std::vector<std::string> parts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Drawing().Document()->ClearWsDr();
    Drawing().AfterRead();
    const std::unique_ptr<TXLSRelCellsImpl> source = Source(u"B2:D10");
    TCT_ChartSpace* space = c.Make(Drawing().Charts(), *source);
    ASSERT_EQ(Drawing().Charts().Count(), 1);
    TXLSDrawingChart* chart = Drawing().Charts()[0];
    EXPECT_EQ(chart->ChartSpace(), space);
    EXPECT_EQ(FrameName(*chart), "1001 Chart 1");
    EXPECT_EQ((std::vector<int32_t>{chart->Col1(), chart->Row1(), chart->Col2(), chart->Row2()}),
              (std::vector<int32_t>{5, 1, 12, 15}));
    EXPECT_EQ(PlotFacts(*chart->Document()), c.Facts);
    parts.push_back((dir / (std::string(c.Name) + ".xml")).string());
    chart->Document()->SaveToFile(parts.back());
  }
  const test::TCommandResult valid = test::RunOracle("chart_schema_validate.py", parts);
  EXPECT_EQ(valid.ExitCode, 0) << valid.Output;
}

// A second chart is "Chart 2" in a frame of id 1002, its axis ids counted
// afresh (each chart's from 1001); a scatter chart of one
// column has a series of y values alone; a bubble chart of five rows has
// two series, of two rows none but its axes; the three-dimensional charts
// see with right-angle axes, the surface with a perspective of 30.
TEST_F(TMakeCharts, EdgeCases) {
  TXLSDrawingCharts& charts = Drawing().Charts();
  charts.MakeBarChart(*Source(u"B2:D10"), 5, 1);
  charts.MakeScatterChart(*Source(u"B2:B10"), 5, 20);
  charts.MakeBubbleChart(*Source(u"B2:C6"), 5, 40);
  charts.MakeBubbleChart(*Source(u"B2:C3"), 5, 60, true);
  charts.MakeSurfaceChart(*Source(u"B2:D10"), 5, 80);
  charts.MakePieChart(*Source(u"B2:B10"), 5, 100, true);
  ASSERT_EQ(charts.Count(), 6);
  EXPECT_EQ(FrameName(*charts[1]), "1002 Chart 2");
  EXPECT_EQ(FrameName(*charts[5]), "1006 Chart 6");
  EXPECT_EQ(PlotFacts(*charts[1]->Document()),
            "scatterChart; ser yVal=Sheet1!$B$2:$B$10; ids 1001 1002; valAx 1001 b>1002 valAx 1002 l>1001");
  EXPECT_EQ(PlotFacts(*charts[2]->Document()),
            "bubbleChart; ser xVal=Sheet1!$B$2:$C$2 yVal=Sheet1!$B$3:$C$3 bubbleSize=Sheet1!$B$4:$C$4;"
            " ser xVal=Sheet1!$B$2:$C$2 yVal=Sheet1!$B$5:$C$5 bubbleSize=Sheet1!$B$6:$C$6;"
            " ids 1001 1002; valAx 1001 b>1002 valAx 1002 l>1001");
  EXPECT_EQ(PlotFacts(*charts[3]->Document()), "bubbleChart; ids 1001 1002; valAx 1001 b>1002 valAx 1002 l>1001");
  const std::string surface = Flat(*charts[4]->Document());
  EXPECT_NE(surface.find("<c:view3D><c:perspective val=\"30\"/></c:view3D>"), std::string::npos) << surface;
  const std::string pie = Flat(*charts[5]->Document());
  EXPECT_NE(pie.find("<c:view3D><c:rAngAx val=\"1\"/></c:view3D>"), std::string::npos) << pie;
  // The bubbles of a three-dimensional bubble chart are.
  const std::unique_ptr<TXLSRelCellsImpl> five = Source(u"B2:C6");
  charts.MakeBubbleChart(*five, 5, 120, true);
  const std::string bubbles = Flat(*charts[6]->Document());
  EXPECT_NE(bubbles.find("<c:bubble3D val=\"1\"/>"), std::string::npos) << bubbles;
}

// A source on another sheet is referred to by that sheet's name; a single
// cell, a series of the most points a series holds and an anchor one
// column and one row short of the sheet's end make charts (the anchor's end
// held inside the sheet).
TEST_F(TMakeCharts, SourcesAndAnchorsThatMakeCharts) {
  TXLSDrawingCharts& charts = Drawing().Charts();
  charts.MakeLineChart(*Source(u"B2:C4", 1), 0, 0);
  charts.MakeBarChart(*Source(u"B1:B32000"), 0, 20);
  charts.MakePieChart(*Source(u"C3"), 0, 40);
  charts.MakeAreaChart(*Source(u"B2:C4"), XLS_MAXCOL - 1, XLS_MAXROW - 1);
  charts.MakeAreaChart(*Source(u"B2:C4"), XLS_MAXCOL - 3, XLS_MAXROW - 5);
  ASSERT_EQ(charts.Count(), 5);
  EXPECT_EQ(PlotFacts(*charts[0]->Document()),
            "lineChart; ser val=Sheet2!$B$2:$B$4; ser val=Sheet2!$C$2:$C$4; ids 1001 1002;"
            " catAx 1001 b>1002 valAx 1002 l>1001");
  EXPECT_EQ(PlotFacts(*charts[1]->Document()),
            "barChart; ser val=Sheet1!$B$1:$B$32000; ids 1001 1002; catAx 1001 b>1002 valAx 1002 l>1001");
  EXPECT_EQ(PlotFacts(*charts[2]->Document()), "pieChart; ser val=Sheet1!$C$3; ids;");
  for (int32_t i : {3, 4}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(charts[i]->Col2(), XLS_MAXCOL);
    EXPECT_EQ(charts[i]->Row2(), XLS_MAXROW);
  }
  EXPECT_EQ(charts[4]->Col1(), XLS_MAXCOL - 3);
  EXPECT_EQ(charts[4]->Row1(), XLS_MAXROW - 5);
}

// Deleting an area takes the charts inside it along, with their anchors;
// a new chart after it counts the charts left for its name, and takes an
// id none of them has (the number of charts would give the id of the last).
// Clear empties the list and keeps the anchors, which AfterRead lists
// again.
TEST_F(TMakeCharts, DeletedAndClearedCharts) {
  TXLSDrawingCharts& charts = Drawing().Charts();
  charts.MakeBarChart(*Source(u"B2:D10"), 0, 0);
  charts.MakePieChart(*Source(u"B2:D10"), 0, 20);
  charts.MakeLineChart(*Source(u"B2:D10"), 0, 40);
  Drawing().Delete(0, 20, 10, 39);
  ASSERT_EQ(charts.Count(), 2);
  EXPECT_EQ(charts[1]->Row1(), 40);
  EXPECT_EQ(Anchors(), 2);
  EXPECT_EQ(charts.Find(3, 25), nullptr);
  EXPECT_EQ(charts.Find(3, 45), charts[1]);
  charts.MakeRadarChart(*Source(u"B2:D10"), 0, 60);
  EXPECT_EQ(FrameName(*charts[0]), "1001 Chart 1");
  EXPECT_EQ(FrameName(*charts[1]), "1003 Chart 3");
  EXPECT_EQ(FrameName(*charts[2]), "1004 Chart 3");
  Drawing().Clear();
  EXPECT_EQ(charts.Count(), 0);
  EXPECT_EQ(Anchors(), 3);
  Drawing().AfterRead();
  EXPECT_EQ(charts.Count(), 3);
}

// A source whose column ranges fail after the chart's first series.
class TFailingCells : public TXLSRelCellsImpl {
public:
  using TXLSRelCellsImpl::TXLSRelCellsImpl;
  std::unique_ptr<TXLSRelCells> CreateNew() const override {
    if (++FMade > 1) throw EXLSException("no more ranges");
    return TXLSRelCellsImpl::CreateNew();
  }

private:
  mutable int32_t FMade = 0;
};

// What a chart cannot be made from raises EXLSException and leaves the
// drawing, its chart list and the workbook's ranges as they were: a source
// on no sheet, on a sheet the workbook does not have, with its bounds out
// of order, asking for more series than a chart holds (every column of the
// sheet, a bubble chart of a whole column) or more points than a series
// holds (a whole column), a cell outside the sheet, and a cell in its last
// column or row, where the chart would have no size. A chart that fails
// while its series are made is taken out again, and takes no id.
TEST_F(TMakeCharts, BadInputsLeaveNothingBehind) {
  TXLSDrawingCharts& charts = Drawing().Charts();
  charts.MakeBarChart(*Source(u"B2:D10"), 5, 1);
  TXLSSpreadsheet other;
  other.Add();
  other.Add();
  TXLSRelCellsImpl unbound(nullptr);
  unbound.SetArea(1, 1, 3, 9);
  const std::unique_ptr<TXLSRelCellsImpl> elsewhere = other[2]->CreateRelativeCells(std::u16string_view(u"B2:D10"));
  const std::unique_ptr<TXLSRelCellsImpl> inverted = Source(u"B2:D10");
  inverted->SetArea(3, 9, 1, 1);
  const std::unique_ptr<TXLSRelCellsImpl> everyColumn = Source(u"A1:XFD10");
  const std::unique_ptr<TXLSRelCellsImpl> wholeColumn = Source(u"B:B");
  const std::unique_ptr<TXLSRelCellsImpl> good = Source(u"B2:D10");
  TFailingCells failing(Book[0]);
  failing.SetArea(1, 1, 3, 9);
  struct TCase {
    const char* Name;
    std::function<void()> Make;
    const char* Message;
  };
  const TCase cases[] = {
      {"unbound", [&] { charts.MakeBarChart(unbound, 5, 20); }, "on no sheet"},
      {"another book's third sheet", [&] { charts.MakeBarChart(*elsewhere, 5, 20); }, "on no sheet"},
      {"inverted", [&] { charts.MakeLineChart(*inverted, 5, 20); }, "Invalid source range"},
      {"every column", [&] { charts.MakeAreaChart(*everyColumn, 5, 20); }, "at most 255 series"},
      {"every column, scatter", [&] { charts.MakeScatterChart(*everyColumn, 5, 20); }, "at most 255 series"},
      {"bubbles of a whole column", [&] { charts.MakeBubbleChart(*wholeColumn, 5, 20); }, "at most 255 series"},
      // Every reader would hold a million points.
      {"whole column", [&] { charts.MakeBarChart(*wholeColumn, 5, 20); }, "at most 32000 points"},
      {"one more point than a series holds", [&] { charts.MakeScatterChart(*Source(u"B1:C32001"), 5, 20); },
       "at most 32000 points"},
      {"cell left of the sheet", [&] { charts.MakePieChart(*good, -1, 20); }, "Invalid cell for a chart"},
      {"cell below the sheet", [&] { charts.MakePieChart(*good, 5, XLS_MAXROW + 1); }, "Invalid cell for a chart"},
      {"the sheet's last cell", [&] { charts.MakeBarChart(*good, XLS_MAXCOL, XLS_MAXROW); },
       "A chart at XFD1048576 would have no size"},
      {"the sheet's last column", [&] { charts.MakeLineChart(*good, XLS_MAXCOL, 20); }, "would have no size"},
      {"the sheet's last row", [&] { charts.MakePieChart(*good, 5, XLS_MAXROW); }, "would have no size"},
      {"failing series", [&] { charts.MakeBarChart(failing, 5, 20); }, "no more ranges"},
  };
  const int32_t anchors = Anchors();
  const int32_t ranges = Book.Manager()->Ranges().Listed().Count();
  const std::string before = test::XpgSavedFlat(*Drawing().Document());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NE(test::MessageOf<EXLSException>([&] { c.Make(); }).find(c.Message), std::string::npos);
    EXPECT_EQ(charts.Count(), 1);
    EXPECT_EQ(Anchors(), anchors);
    EXPECT_EQ(Book.Manager()->Ranges().Listed().Count(), ranges);
    EXPECT_EQ(test::XpgSavedFlat(*Drawing().Document()), before);
  }
  // The next chart is the second, with the id after the first's.
  charts.MakeBarChart(*good, 5, 20);
  EXPECT_EQ(FrameName(*charts[1]), "1002 Chart 2");
}

// Every range of a made chart follows the workbook's edits, the names a
// bar series takes from the source's first row too.
TEST_F(TMakeCharts, MadeChartsFollowInsertedRows) {
  TXLSDrawingCharts& charts = Drawing().Charts();
  charts.MakeBarChart(*Source(u"B2:C10"), 5, 1, true);
  charts.MakeBubbleChart(*Source(u"B2:C4"), 5, 20);
  Book[0]->InsertRows(0, 2);
  EXPECT_EQ(PlotFacts(*charts[0]->Document()),
            "barChart; ser tx=Sheet1!$B$4 val=Sheet1!$B$5:$B$12; ser tx=Sheet1!$C$4 val=Sheet1!$C$5:$C$12;"
            " ids 1001 1002; catAx 1001 b>1002 valAx 1002 l>1001");
  EXPECT_EQ(PlotFacts(*charts[1]->Document()),
            "bubbleChart; ser xVal=Sheet1!$B$4:$C$4 yVal=Sheet1!$B$5:$C$5 bubbleSize=Sheet1!$B$6:$C$6;"
            " ids 1001 1002; valAx 1001 b>1002 valAx 1002 l>1001");
}

// A copy of a made chart, taken before the chart was ever written, writes
// what the chart writes: its references, and the texts of the cells that
// name its series as they are when it is copied.
TEST_F(TMakeCharts, ACopyOfAMadeChartWritesWhatTheChartWrites) {
  TXLSDrawingCharts& charts = Drawing().Charts();
  charts.MakeBarChart(*Source(u"B2:C10"), 5, 1, true);
  TXPGDocXLSXChart& chart = *charts[0]->Document();
  const std::unique_ptr<drawingml::TXPGChartDocBase> copy = chart.CopyChart();
  const std::string written = Flat(static_cast<TXPGDocXLSXChart&>(*copy));
  EXPECT_EQ(written, Flat(chart));
  EXPECT_NE(written.find("<c:tx><c:strRef><c:f>Sheet1!$B$2</c:f><c:strCache><c:ptCount val=\"1\"/>"
                         "<c:pt idx=\"0\"><c:v>11</c:v></c:pt></c:strCache></c:strRef></c:tx>"),
            std::string::npos)
      << written;
}

// ---- The chart editor ------------------------------------------------------------------------------

// The editor works on the first series of the first chart group: its
// values and categories (x values of a scatter chart) as reference texts;
// a text naming cells of the workbook binds them (they follow an insertion
// of rows), one naming nothing is written as it is; literal data and kept
// points give way. A chart without series answers empty texts and takes
// nothing; an object that is no chart gets no editor (error 3103).
TEST_F(TMakeCharts, EditorReadsAndReplacesTheFirstSeriesReferences) {
  TXLSDrawingCharts& charts = Drawing().Charts();
  charts.MakeBarChart(*Source(u"B2:D10"), 5, 1);
  charts.MakeScatterChart(*Source(u"B2:C10"), 5, 20);
  charts.MakeBubbleChart(*Source(u"B2:C3"), 5, 40);
  const std::unique_ptr<TXLSDrawingEditorChart> bar = Drawing().EditChart(charts[0]);
  const std::unique_ptr<TXLSDrawingEditorChart> scatter = Drawing().EditChart(charts[1]);
  const std::unique_ptr<TXLSDrawingEditorChart> empty = Drawing().EditChart(charts[2]);
  ASSERT_TRUE(bar && scatter && empty);
  EXPECT_EQ(U8(bar->Values()), "Sheet1!$B$2:$B$10");
  EXPECT_EQ(U8(bar->Categories()), "");
  EXPECT_EQ(U8(scatter->Values()), "Sheet1!$C$2:$C$10");
  EXPECT_EQ(U8(scatter->Categories()), "Sheet1!$B$2:$B$10");

  bar->SetValues(u"Sheet2!$E$1:$E$5");
  bar->SetCategories(u"'Sheet1'!A2:A10");
  scatter->SetValues(u"[1]Other!$A$1:$A$3");
  EXPECT_EQ(U8(bar->Values()), "Sheet2!$E$1:$E$5");
  EXPECT_EQ(U8(bar->Categories()), "'Sheet1'!A2:A10");
  EXPECT_EQ(U8(scatter->Values()), "[1]Other!$A$1:$A$3");
  // Two rows inserted above: the bound references follow.
  Book[0]->InsertRows(0, 2);
  EXPECT_EQ(U8(bar->Categories()), "Sheet1!A4:A12");
  EXPECT_EQ(U8(bar->Values()), "Sheet2!$E$1:$E$5");
  const std::string facts = PlotFacts(*charts[0]->Document());
  EXPECT_EQ(facts.substr(0, facts.find(" ids")),
            "barChart; ser cat=Sheet1!A4:A12 val=Sheet2!$E$1:$E$5; ser val=Sheet1!$C$4:$C$12; "
            "ser val=Sheet1!$D$4:$D$12;");

  EXPECT_EQ(U8(empty->Values()), "");
  empty->SetValues(u"'Sheet1'!$B$2:$B$10");
  empty->SetCategories(u"'Sheet1'!$B$2:$B$10");
  EXPECT_EQ(U8(empty->Values()), "");
  EXPECT_EQ(PlotFacts(*charts[2]->Document()).substr(0, 16), "bubbleChart; ids");

  EXPECT_EQ(Drawing().EditChart(nullptr), nullptr);
  EXPECT_EQ(ReportCodes(), std::vector<int32_t>{3103});
}

// Literal data and the points kept of a read reference make way for the
// reference written through the editor; a text reference of categories
// stays one, its cache the texts of its new cells.
TEST_F(TMakeCharts, EditorReplacesLiteralsAndKeptPoints) {
  TXPGDocXLSXChart doc(&Book.Manager()->GrManager());
  test::XpgLoad(doc, std::string(kChartSpaceOpen) +
                         "<c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/>"
                         "<c:order val=\"0\"/><c:cat><c:strRef><c:f>Sheet1!$A$2:$A$3</c:f><c:strCache>"
                         "<c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt></c:strCache></c:strRef></c:cat>"
                         "<c:val><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val>"
                         "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart></c:plotArea></c:chart>"
                         "</c:chartSpace>");
  TXLSDrawingEditorChart editor(&Drawing(), doc.ChartSpace()->Chart());
  EXPECT_EQ(U8(editor.Values()), "");
  EXPECT_EQ(U8(editor.Categories()), "Sheet1!$A$2:$A$3");
  editor.SetValues(u"'Sheet1'!$B$2:$B$3");
  editor.SetCategories(u"'Sheet1'!$C$2:$C$3");
  const std::string xml = Flat(doc);
  EXPECT_NE(xml.find("<c:cat><c:strRef><c:f>'Sheet1'!$C$2:$C$3</c:f><c:strCache><c:ptCount val=\"2\"/>"
                     "<c:pt idx=\"0\"><c:v>12</c:v></c:pt><c:pt idx=\"1\"><c:v>22</c:v></c:pt></c:strCache></c:strRef></c:cat>"
                     "<c:val><c:numRef><c:f>'Sheet1'!$B$2:$B$3</c:f></c:numRef></c:val>"),
            std::string::npos)
      << xml;
}

// ---- Chart fonts -----------------------------------------------------------------------------------

TEST_F(TDrawingCharts, GetChartFontTable) {
  struct TCase {
    std::string DefRPr;
    double Size;
    bool Bold, Italic;
    std::u16string Name;
    uint32_t RGB;  // 0xFFFFFFFF: the colour stays automatic
  };
  const TCase cases[] = {
      // 1100 100ths are 11 points; the font's own name and colour stay.
      {"<a:defRPr sz=\"1100\"/>", 11, false, false, u"Arial", 0xFFFFFFFF},
      // 100000 and more are no size: the font keeps its 10 points.
      {"<a:defRPr sz=\"100000\"/>", 10, false, false, u"Arial", 0xFFFFFFFF},
      {"<a:defRPr sz=\"250000\"/>", 10, false, false, u"Arial", 0xFFFFFFFF},
      // Without a size the size stays too.
      {"<a:defRPr b=\"1\" i=\"1\"/>", 10, true, true, u"Arial", 0xFFFFFFFF},
      {"<a:defRPr sz=\"1450\" b=\"1\"><a:latin typeface=\"Calibri\"/></a:defRPr>", 14.5, true, false, u"Calibri",
       0xFFFFFFFF},
      {"<a:defRPr><a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill></a:defRPr>", 10, false, false, u"Arial",
       0xC00000},
      // A colour transform is applied: half the luminance of white.
      {"<a:defRPr><a:solidFill><a:srgbClr val=\"FFFFFF\"><a:lumMod val=\"50000\"/></a:srgbClr></a:solidFill>"
       "</a:defRPr>",
       10, false, false, u"Arial", 0x808080},
      // A scheme colour through the workbook's theme.
      {"<a:defRPr><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></a:defRPr>", 10, false, false, u"Arial",
       0xC0504D},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DefRPr);
    const std::unique_ptr<TXPGDocXLSXChart> doc = ChartWithText("<a:p><a:pPr>" + c.DefRPr + "</a:pPr></a:p>");
    TXc12Font font(nullptr);
    font.SetName(u"Arial");
    font.SetSize(10);
    Drawing().Charts().GetChartFont(FirstDefaults(*doc), font);
    EXPECT_DOUBLE_EQ(font.Size(), c.Size);
    EXPECT_EQ(font.Style().Contains(xfsBold), c.Bold);
    EXPECT_EQ(font.Style().Contains(xfsItalic), c.Italic);
    EXPECT_EQ(U8(font.Name()), U8(c.Name));
    if (c.RGB == 0xFFFFFFFF) {
      EXPECT_EQ(font.Color().ColorType, exctAuto);
    } else {
      EXPECT_EQ(font.Color().ColorType, exctRgb);
      EXPECT_EQ(font.Color().ARGB & 0xFFFFFF, c.RGB);
    }
    // Through the body: the same.
    TXc12Font again(nullptr);
    again.SetSize(10);
    Drawing().Charts().GetChartFont(doc->ChartSpace()->TxPr(), again);
    EXPECT_DOUBLE_EQ(again.Size(), c.Size);
  }
}

// From a body: the first paragraph's defaults; a body without them leaves
// the font as it is.
TEST_F(TDrawingCharts, GetChartFontFromABodyTakesItsFirstParagraphsDefaults) {
  for (const char* paras : {"", "<a:p/>", "<a:p><a:pPr algn=\"ctr\"/></a:p>",
                            "<a:p><a:r><a:t>x</a:t></a:r></a:p><a:p><a:pPr><a:defRPr sz=\"900\"/></a:pPr></a:p>"}) {
    SCOPED_TRACE(paras);
    const std::unique_ptr<TXPGDocXLSXChart> doc = ChartWithText(paras);
    TXc12Font font(nullptr);
    font.SetSize(10);
    Drawing().Charts().GetChartFont(doc->ChartSpace()->TxPr(), font);
    EXPECT_DOUBLE_EQ(font.Size(), 10);
  }
  TXc12Font font(nullptr);
  font.SetSize(10);
  Drawing().Charts().GetChartFont(nullptr, font);
  EXPECT_DOUBLE_EQ(font.Size(), 10);
}

TEST_F(TDrawingCharts, SetChartFontTable) {
  struct TCase {
    const char* What;
    double Size;
    bool Bold, Italic;
    std::u16string Name;
    TXc12Color Color;
    std::string Xml;
  };
  const TXc12Color automatic;
  const TCase cases[] = {
      // An automatic colour resolves to black: no fill is written.
      {"automatic", 11, false, false, u"Calibri", automatic,
       "<a:defRPr sz=\"1100\" b=\"0\" i=\"0\"><a:latin typeface=\"Calibri\"/></a:defRPr>"},
      {"black", 10.5, true, false, u"Arial", RGBToXc12Color(0),
       "<a:defRPr sz=\"1050\" b=\"1\" i=\"0\"><a:latin typeface=\"Arial\"/></a:defRPr>"},
      {"red", 12, false, true, u"Arial", RGBToXc12Color(0xFF0000),
       "<a:defRPr sz=\"1200\" b=\"0\" i=\"1\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
       "<a:latin typeface=\"Arial\"/></a:defRPr>"},
      // A palette colour resolves through the workbook's palette.
      {"indexed", 9, false, false, u"Arial", IndexColorToXc12Color(TXc12Palette(), xcBlue),
       "<a:defRPr sz=\"900\" b=\"0\" i=\"0\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
       "<a:latin typeface=\"Arial\"/></a:defRPr>"},
      // A font of no size and no name leaves both.
      {"no size, no name", 0, false, false, u"", automatic, "<a:defRPr b=\"0\" i=\"0\"/>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::unique_ptr<TXPGDocXLSXChart> doc = ChartWithText("<a:p><a:pPr><a:defRPr/></a:pPr></a:p>");
    TXc12Font font(nullptr);
    font.SetName(c.Name);
    font.SetSize(c.Size);
    TXc12FontStyles style;
    if (c.Bold) style.Include(xfsBold);
    if (c.Italic) style.Include(xfsItalic);
    font.SetStyle(style);
    font.SetColor(c.Color);
    Drawing().Charts().SetChartFont(FirstDefaults(*doc), font);
    EXPECT_EQ(TextXml(*doc), "<c:txPr><a:bodyPr/><a:p><a:pPr>" + c.Xml + "</a:pPr></a:p></c:txPr>");
    // And back: the same font.
    TXc12Font back(nullptr);
    Drawing().Charts().GetChartFont(FirstDefaults(*doc), back);
    EXPECT_DOUBLE_EQ(back.Size(), c.Size);
    EXPECT_EQ(back.Style(), style);
  }
}

// Into a body: its first paragraph's default run properties, made with
// the paragraph and its properties where missing; a body that has
// paragraphs keeps their number.
TEST_F(TDrawingCharts, SetChartFontIntoABodyWritesTheFirstParagraph) {
  TXc12Font font(nullptr);
  font.SetName(u"Calibri");
  font.SetSize(14);
  const std::string defaults = "<a:defRPr sz=\"1400\" b=\"0\" i=\"0\"><a:latin typeface=\"Calibri\"/></a:defRPr>";
  const std::pair<std::string, std::string> cases[] = {
      {"", "<a:p><a:pPr>" + defaults + "</a:pPr></a:p>"},
      {"<a:p><a:r><a:t>x</a:t></a:r></a:p><a:p><a:pPr algn=\"ctr\"/></a:p>",
       "<a:p><a:pPr>" + defaults + "</a:pPr><a:r><a:t>x</a:t></a:r></a:p><a:p><a:pPr algn=\"ctr\"/></a:p>"},
      {"<a:p><a:pPr algn=\"ctr\"><a:defRPr sz=\"900\" u=\"sng\"/></a:pPr></a:p>",
       "<a:p><a:pPr algn=\"ctr\"><a:defRPr sz=\"1400\" b=\"0\" i=\"0\" u=\"sng\"><a:latin typeface=\"Calibri\"/>"
       "</a:defRPr></a:pPr></a:p>"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    const std::unique_ptr<TXPGDocXLSXChart> doc = ChartWithText(in);
    Drawing().Charts().SetChartFont(*doc->ChartSpace()->TxPr(), font);
    EXPECT_EQ(TextXml(*doc), "<c:txPr><a:bodyPr/>" + out + "</c:txPr>");
  }
}

// ---- Charts read ----------------------------------------------------------------------------------

// A package's charts are listed after the read, each at its anchor, with
// its chart space; pictures, text boxes and shapes are no charts. The
// editor reads the first series' references.
TEST_F(TDrawingCharts, ChartsReadAreListed) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const fs::path dir = test::MakeTempDir("api_drawing_charts_read");
  const fs::path in = dir / "in.xlsx";
  ASSERT_EQ(test::RunOracle("make_dml_xlsxwriter.py", {in.string()}).ExitCode, 0);
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(in));
  std::vector<std::string> found;
  for (int32_t sheet = 0; sheet < book.Count(); ++sheet) {
    TXLSDrawing& drawing = book[sheet]->Drawing();
    for (int32_t i = 0; i < drawing.Charts().Count(); ++i) {
      TXLSDrawingChart* chart = drawing.Charts()[i];
      ASSERT_NE(chart->ChartSpace(), nullptr);
      EXPECT_EQ(drawing.Charts().Find(chart->Col1(), chart->Row1()), chart);
      const std::unique_ptr<TXLSDrawingEditorChart> editor = drawing.EditChart(chart);
      ASSERT_NE(editor, nullptr);
      found.push_back(std::to_string(sheet) + " " + U8(CellToA1Text(chart->Col1(), chart->Row1())) + " " +
                      U8(editor->Values()) + " " + U8(editor->Categories()));
    }
  }
  // xlsxwriter's series have no categories.
  EXPECT_EQ(found, (std::vector<std::string>{"2 B2 Data!$A$1:$A$6 ", "2 B20 Data!$A$1:$A$6 ",
                                             "2 J2 Data!$A$1:$A$4 "}));
  EXPECT_EQ(book[2]->Drawing().Charts().Find(0, 0), nullptr);
}

// ---- Charts saved ----------------------------------------------------------------------------------

// The members of a package: name and bytes.
std::map<std::string, std::string> Members(const fs::path& APackage, const fs::path& ADir) {
  std::map<std::string, std::string> members;
  for (const std::string& path : test::ExtractZipMembers(APackage, "", ADir))
    members[fs::relative(path, ADir).generic_string()] = test::ReadFileBytes(path);
  return members;
}

// Charts made in a new book and saved: each a new chart part related from
// the sheet's drawing, which wbtool charts reads back as the package's XML
// says, with the kinds, series and references made.
TEST_F(TMakeCharts, MadeChartsAreSavedAsNewChartParts) {
  const fs::path dir = test::MakeTempDir("api_drawing_charts_saved");
  const fs::path out = dir / "made.xlsx";
  TXLSDrawingCharts& charts = Drawing().Charts();
  charts.MakeBarChart(*Source(u"B2:C4"), 5, 1, true);
  charts.MakeScatterChart(*Source(u"B2:C4", 1), 5, 20);
  Book[1]->Drawing().Charts().MakePieChart(*Source(u"B2:B4", 1), 0, 0);
  Book.SaveToFile(PathToText(out));

  const std::map<std::string, std::string> members = Members(out, dir / "members");
  for (const char* part : {"xl/charts/chart1.xml", "xl/charts/chart2.xml", "xl/charts/chart3.xml"})
    EXPECT_TRUE(members.contains(part)) << part;
  const std::string rels = members.at("xl/drawings/_rels/drawing1.xml.rels");
  EXPECT_NE(rels.find("Target=\"../charts/chart1.xml\""), std::string::npos) << rels;
  EXPECT_NE(rels.find("Target=\"../charts/chart2.xml\""), std::string::npos) << rels;
  EXPECT_NE(members.at("[Content_Types].xml").find("/xl/charts/chart3.xml"), std::string::npos);

  const std::vector<std::string> lines = test::ExpectChartsAsTheXMLSays(out);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0\tF2\tchart\tbar\t2\t",
                       "0\tF2\tseries\tbar\tSheet1!$B$3:$B$4\t\tSheet1!$B$2",
                       "0\tF2\tseries\tbar\tSheet1!$C$3:$C$4\t\tSheet1!$C$2",
                       "0\tF21\tchart\tscatter\t1\t",
                       "0\tF21\tseries\tscatter\tSheet2!$C$2:$C$4\tSheet2!$B$2:$B$4\t",
                       "1\tA1\tchart\tpie\t1\t",
                       "1\tA1\tseries\tpie\tSheet2!$B$2:$B$4\t\t",
                   }));

  // Read back, the charts are listed again with their references.
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(out));
  ASSERT_EQ(back[0]->Drawing().Charts().Count(), 2);
  EXPECT_EQ(U8(back[0]->Drawing().EditChart(back[0]->Drawing().Charts()[1])->Categories()), "Sheet2!$B$2:$B$4");
}

// Each chart's plot area read: the read-order stamps of its children
// (layout, chart groups, axes), one line per chart of the book.
std::vector<std::string> PlotAreaStamps(TXLSSpreadsheet& ABook) {
  std::vector<std::string> lines;
  for (int32_t sheet = 0; sheet < ABook.Count(); ++sheet) {
    TXLSDrawingCharts& charts = ABook[sheet]->Drawing().Charts();
    for (int32_t i = 0; i < charts.Count(); ++i) {
      const chartml::TCT_PlotArea* plot = charts[i]->ChartSpace()->Chart()->PlotArea();
      std::string line = std::to_string(sheet) + ":" + std::to_string(i);
      if (plot->Layout()) line += " layout " + std::to_string(plot->Layout()->Tag());
      for (int32_t k = 0; k < plot->Charts()->Count(); ++k) line += " group " + std::to_string(plot->Charts()->GetItems(k)->Tag());
      for (int32_t k = 0; k < plot->Axes()->Count(); ++k) line += " axis " + std::to_string(plot->Axes()->GetItems(k)->Tag());
      lines.push_back(line);
    }
  }
  return lines;
}

// The same charts made in two new books, one after the other in one
// process, are saved as the same chart parts byte for byte: the axis ids
// are each chart's own, 1001 first. Read twice, the package gives its
// charts the same plot-area read stamps, each chart's from 0.
TEST(DrawingChartsPackage, ChartsMadeOrReadTwiceInOneProcessAreTheSame) {
  const fs::path dir = test::MakeTempDir("api_drawing_charts_twice");
  std::vector<std::map<std::string, std::string>> saved;
  for (const std::string name : {"first", "second"}) {
    TXLSSpreadsheet book;
    for (int32_t row = 0; row < 6; ++row)
      for (int32_t col = 0; col < 4; ++col) book[0]->SetAsFloat(col, row, row * 10 + col);
    const std::unique_ptr<TXLSRelCellsImpl> source = book[0]->CreateRelativeCells(std::u16string_view(u"A1:C6"));
    TXLSDrawingCharts& charts = book[0]->Drawing().Charts();
    charts.MakeBarChart(*source, 5, 1);
    charts.MakeLineChart(*source, 5, 20, true);
    charts.MakeScatterChart(*source, 5, 40);
    book.SaveToFile(PathToText(dir / (name + ".xlsx")));
    std::map<std::string, std::string> parts = Members(dir / (name + ".xlsx"), dir / name);
    std::erase_if(parts, [](const auto& AMember) { return !AMember.first.starts_with("xl/charts/"); });
    saved.push_back(std::move(parts));
  }
  ASSERT_EQ(saved[0].size(), 3u);
  for (const auto& [name, bytes] : saved[0]) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(saved[1].contains(name));
    EXPECT_TRUE(saved[1].at(name) == bytes) << bytes << "\n" << saved[1].at(name);
  }
  // The third chart's axes too.
  EXPECT_NE(saved[1].at("xl/charts/chart3.xml").find("<c:axId val=\"1001\"/>"), std::string::npos);

  std::vector<std::vector<std::string>> stamps;
  for (int read = 0; read < 2; ++read) {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(dir / "first.xlsx"));
    stamps.push_back(PlotAreaStamps(book));
  }
  EXPECT_EQ(stamps[0], (std::vector<std::string>{"0:0 layout 0 group 1 axis 2 axis 3",
                                                 "0:1 layout 0 group 1 axis 2 axis 3 axis 4",
                                                 "0:2 layout 0 group 1 axis 2 axis 3"}));
  EXPECT_EQ(stamps[1], stamps[0]);
}

// A chart made in a book read from a package with charts and pictures: the
// parts the book had are written as they were without it (its other
// charts, their pictures and the other sheets' drawings byte for byte),
// and the new chart takes a part name of its own.
TEST(DrawingChartsPackage, AChartMadeInABookReadLeavesItsOtherPartsAsTheyWere) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const fs::path dir = test::MakeTempDir("api_drawing_charts_book");
  const fs::path in = dir / "in.xlsx", plain = dir / "plain.xlsx", made = dir / "made.xlsx";
  ASSERT_EQ(test::RunOracle("make_dml_xlsxwriter.py", {in.string()}).ExitCode, 0);
  {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(in));
    book.SaveToFile(PathToText(plain));
  }
  {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(in));
    TXLSDrawing& drawing = book[2]->Drawing();
    ASSERT_EQ(drawing.Charts().Count(), 3);
    drawing.Charts().MakeLineChart(*book[1]->CreateRelativeCells(std::u16string_view(u"A1:B6")), 10, 20);
    EXPECT_EQ(FrameName(*drawing.Charts()[3]), "1001 Chart 4");
    book.SaveToFile(PathToText(made));
  }
  const std::map<std::string, std::string> before = Members(plain, dir / "plain"), after = Members(made, dir / "made");
  // The parts the new chart changes: its drawing with its relationships,
  // the content types, and the document properties (the time of saving).
  const std::string drawing = "xl/drawings/drawing2.xml";
  std::vector<std::string> changed, added;
  for (const auto& [name, bytes] : after) {
    const auto at = before.find(name);
    if (at == before.end()) added.push_back(name);
    else if (at->second != bytes) changed.push_back(name);
  }
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.contains(name)) << name;
  std::erase_if(changed, [](const std::string& AName) { return AName.starts_with("docProps/"); });
  EXPECT_EQ(changed, (std::vector<std::string>{"[Content_Types].xml", "xl/drawings/_rels/drawing2.xml.rels", drawing}));
  EXPECT_EQ(added, std::vector<std::string>{"xl/charts/chart4.xml"});
  EXPECT_NE(after.at("xl/drawings/_rels/drawing2.xml.rels").find("../charts/chart4.xml"), std::string::npos);
  const std::vector<std::string> lines = test::ExpectChartsAsTheXMLSays(made);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[lines.size() - 3], "2\tK21\tchart\tline\t2\t");
  EXPECT_EQ(lines[lines.size() - 2], "2\tK21\tseries\tline\tData!$A$1:$A$6\t\t");
}

// The charts made from the edge sources open in LibreOffice with their
// ranges: the most points of a series, one cell, another sheet's cells, a
// chart one row high at the sheet's end.
TEST_F(TMakeCharts, EdgeChartsOpenInLibreOffice) {
  XLS_REQUIRE_LIBREOFFICE();
  const fs::path dir = test::MakeTempDir("api_drawing_charts_lo");
  const fs::path out = dir / "edges.xlsx";
  TXLSDrawingCharts& charts = Drawing().Charts();
  charts.MakeBarChart(*Source(u"B1:B32000"), 6, 1);
  charts.MakePieChart(*Source(u"C3"), 6, 20);
  charts.MakeLineChart(*Source(u"B2:C4", 1), 6, 40);
  charts.MakeAreaChart(*Source(u"B2:C4"), 6, XLS_MAXROW - 1);
  Book.SaveToFile(PathToText(out));
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({out.string()}, "ods", dir, 300));
  const test::TCommandResult facts = test::RunOracle("lo_chart_facts.py", {(dir / "edges.ods").string()});
  ASSERT_EQ(facts.ExitCode, 0) << facts.Output;
  EXPECT_EQ(facts.Output,
            "Sheet1\tchart:bar\t1\tSheet1.B1:Sheet1.B32000\t-\tnone\n"
            "Sheet1\tchart:circle\t1\tSheet1.C3:Sheet1.C3\t-\tnone\n"
            "Sheet1\tchart:line\t2\tSheet2.B2:Sheet2.B4\t-\tSheet2.C2:Sheet2.C4\t-\tnone\n"
            "Sheet1\tchart:area\t2\tSheet1.B2:Sheet1.B4\t-\tSheet1.C2:Sheet1.C4\t-\tnone\n");
}

}  // namespace
}  // namespace xls
