// The plot area of a chart: the chart type read from and set through the
// chart group's style, and the legend, 3-D view and default data point
// added in their place in the chart group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "ChartFormatsTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/chart/ChartPlotArea.h"

namespace xls::test {
namespace {


class ChartPlotArea : public ::testing::Test {
protected:
  void SetUp() override {
    FAxisParent = FindDeep(*FRoot, kRecAXISPARENT);
    ASSERT_NE(FAxisParent, nullptr);
    FPlot.AssignRecord(FAxisParent);
  }
  TChartRecord& Format() { return *FPlot.ChartStyle().Rec(); }

  TReadWorkbook FWb;
  std::unique_ptr<TChartRecordUpdate> FRoot = DefaultChart(FWb);
  TChartRecord* FAxisParent = nullptr;
  TChartPlotArea FPlot;
};

// Every type set gives the chart group of its table, reads back as itself
// and keeps the legend of the table bound.
TEST_F(ChartPlotArea, ChartTypeSetLoadsTheStyleTable) {
  struct TCase {
    TXLSChartType Type;
    uint16_t Group;
    bool DefaultPoint;
  };
  const std::vector<TCase> cases{
      {TXLSChartType::xctLine, kRecLINE, false},       {TXLSChartType::xctPie, kRecPIE, false},
      {TXLSChartType::xctArea, kRecAREA, true},        {TXLSChartType::xctRadar, kRecRADAR, true},
      {TXLSChartType::xctScatter, kRecSCATTER, true},  {TXLSChartType::xctBubble, kRecSCATTER, true},
      {TXLSChartType::xctSurface, kRecSURFACE, true},  {TXLSChartType::xctColumn, kRecBAR, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    FPlot.SetChartType(c.Type);
    std::vector<uint16_t> expected{c.Group, kRecCHARTFORMATLINK, kRecLEGEND};
    if (c.DefaultPoint) expected.push_back(kRecDATAFORMAT);
    EXPECT_EQ(ChildIds(Format()), expected);
    EXPECT_EQ(FPlot.ChartType(), c.Type);
    EXPECT_TRUE(FPlot.HasLegend());
    EXPECT_EQ(ChildIds(*FPlot.ChartStyle().Legend().Rec()), (std::vector<uint16_t>{kRecPOS, kRecTEXT}));
    EXPECT_EQ(FPlot.ChartStyle().HasDefDataPoint(), c.DefaultPoint);
    // A new binding of the plot area reads the same type.
    TChartPlotArea again;
    again.AssignRecord(FAxisParent);
    EXPECT_EQ(again.ChartType(), c.Type);
  }
  // A column chart is no bar chart; the bubble chart is a scatter chart
  // with bubbles.
  EXPECT_FALSE(static_cast<TChartStyleBarColumn&>(FPlot.ChartStyle()).IsBar());
  FPlot.SetChartType(TXLSChartType::xctBubble);
  EXPECT_TRUE(static_cast<TChartStyleScatter&>(FPlot.ChartStyle()).IsBubble());
  EXPECT_EQ(MessageOf<EXLSException>([&] { FPlot.SetChartType(TXLSChartType::xctNone); }), "Invalid chart type");
}

// The type it has changes nothing: the records stay as they are, the 3-D
// view and a moved legend with them.
TEST_F(ChartPlotArea, SameTypeChangesNothing) {
  FPlot.SetIs3D(true);
  FPlot.ChartStyle().Legend().SetLegendType(cltBottom);
  const TChartRecord* first = &Format().GetItems(0);
  const std::vector<uint16_t> before = ChildIds(Format());
  FPlot.SetChartType(TXLSChartType::xctColumn);
  EXPECT_EQ(&Format().GetItems(0), first);
  EXPECT_EQ(ChildIds(Format()), before);
  EXPECT_EQ(FPlot.ChartStyle().Legend().LegendType(), cltBottom);
}

// Each style maps to its type; bar of pie and radar area too.
TEST(ChartPlotAreaStyles, EveryChartGroupRecordHasItsType) {
  const std::vector<std::pair<uint16_t, TXLSChartType>> cases{
      {kRecBAR, TXLSChartType::xctColumn},    {kRecLINE, TXLSChartType::xctLine},
      {kRecPIE, TXLSChartType::xctPie},       {kRecBOPPOP, TXLSChartType::xctPie},
      {kRecAREA, TXLSChartType::xctArea},     {kRecSCATTER, TXLSChartType::xctScatter},
      {kRecRADAR, TXLSChartType::xctRadar},   {kRecRADARAREA, TXLSChartType::xctRadar},
      {kRecSURFACE, TXLSChartType::xctSurface}};
  for (const auto& [group, type] : cases) {
    auto root = TChartRecord::CreateRoot(nullptr);
    TChartRecord& parent = root->InsertRecord(-1, kRecAXISPARENT, 18, false);
    TChartRecord& format = parent.InsertRecord(-1, kRecCHARTFORMAT, 20, false);
    format.InsertRecord(-1, group, 22, false);
    TChartPlotArea plot;
    plot.AssignRecord(&parent);
    EXPECT_EQ(plot.ChartType(), type) << std::hex << group;
    EXPECT_FALSE(plot.HasLegend());
  }
}

// A legend added goes after the chart group's own records (link, series
// list, 3-D view) and before the drop bars, lines, default texts and data
// formats.
TEST_F(ChartPlotArea, LegendAndThreeDGoToTheirPlace) {
  FPlot.SetChartType(TXLSChartType::xctRadar);  // a default data point after the legend
  TChartRecord& format = Format();
  format.InsertRecord(2, kRecSERIESLIST, 4, false);
  format.InsertRecord(4, 0x103D, 2, false);  // DROPBAR
  FPlot.SetHasLegend(false);
  EXPECT_EQ(ChildIds(format), (std::vector<uint16_t>{kRecRADAR, kRecCHARTFORMATLINK, kRecSERIESLIST, 0x103D,
                                                     kRecDATAFORMAT}));
  EXPECT_FALSE(FPlot.HasLegend());
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)FPlot.ChartStyle().Legend().LegendType(); }), "Property has no data.");

  FPlot.SetIs3D(true);
  EXPECT_EQ(ChildIds(format), (std::vector<uint16_t>{kRecRADAR, kRecCHARTFORMATLINK, kRecSERIESLIST, kRec3D,
                                                     0x103D, kRecDATAFORMAT}));
  EXPECT_EQ(FPlot.ChartStyle().Chart3D().Rotation(), 20);
  EXPECT_EQ(FPlot.ChartStyle().Chart3D().Elevation(), 15);

  FPlot.SetHasLegend(true);
  EXPECT_EQ(ChildIds(format), (std::vector<uint16_t>{kRecRADAR, kRecCHARTFORMATLINK, kRecSERIESLIST, kRec3D,
                                                     kRecLEGEND, 0x103D, kRecDATAFORMAT}));
  const TChartRecord& legend = *FPlot.ChartStyle().Legend().Rec();
  EXPECT_EQ(legend.Data(), (std::vector<uint8_t>{0x3C, 0x0E, 0x00, 0x00, 0xCE, 0x06, 0x00, 0x00, 0x50, 0x01,
                                                 0x00, 0x00, 0x5E, 0x01, 0x00, 0x00, 0x03, 0x01, 0x1F, 0x00}));
  EXPECT_EQ(ChildIds(legend), (std::vector<uint16_t>{kRecPOS, kRecTEXT}));
  EXPECT_EQ(ChildIds(legend.GetItems(1)), (std::vector<uint16_t>{kRecPOS, 0x1051}));

  FPlot.SetIs3D(false);
  EXPECT_FALSE(FPlot.Is3D());
  EXPECT_EQ(format.FindRecord(kRec3D), -1);
  // Without its link the 3-D view follows the chart-group record.
  format.RemoveRecord(kRecCHARTFORMATLINK);
  format.RemoveRecord(kRecSERIESLIST);
  FPlot.SetIs3D(true);
  EXPECT_EQ(format.FindRecord(kRec3D), 1);
}

TEST(ChartPlotAreaStyles, ThreeDNeedsTwoRecords) {
  auto root = TChartRecord::CreateRoot(nullptr);
  TChartRecord& parent = root->InsertRecord(-1, kRecAXISPARENT, 18, false);
  parent.InsertRecord(-1, kRecCHARTFORMAT, 20, false).InsertRecord(-1, kRecPIE, 6, false);
  TChartPlotArea plot;
  plot.AssignRecord(&parent);
  EXPECT_EQ(MessageOf<EXLSException>([&] { plot.SetIs3D(true); }), "Invalid record");
  EXPECT_FALSE(plot.Is3D());
  // The pie's own ranges.
  auto& pie = static_cast<TChartStylePie&>(plot.ChartStyle());
  pie.SetAngle(360);
  EXPECT_EQ(pie.Angle(), 360);
  EXPECT_EQ(MessageOf<EXLSException>([&] { pie.SetAngle(361); }), "Value out of range");
  EXPECT_EQ(MessageOf<EXLSException>([&] { pie.SetDonutHole(101); }), "Value out of range");
}

TEST_F(ChartPlotArea, DefaultDataPointAdded) {
  TChartStyle& style = FPlot.ChartStyle();
  ASSERT_FALSE(style.HasDefDataPoint());
  Format().InsertRecord(-1, 0x08A4, 12, false);  // SHAPEPROPS, a later record
  style.SetHasDefDataPoint(true);
  EXPECT_EQ(ChildIds(Format()),
            (std::vector<uint16_t>{kRecBAR, kRecCHARTFORMATLINK, kRecLEGEND, kRecDATAFORMAT, 0x08A4}));
  EXPECT_TRUE(style.HasDefDataPoint());
  EXPECT_EQ(style.DefDatapoint().PointIndex(), 0);
  EXPECT_EQ(style.DefDatapoint().PieSliceDist(), 0);
  EXPECT_EQ(ChildIds(*style.DefDatapoint().Rec()).size(), 5u);
  style.SetVaryColors(true);
  EXPECT_TRUE(style.VaryColors());
  EXPECT_EQ(Format().Data()[16], 1);
}

}  // namespace
}  // namespace xls::test
