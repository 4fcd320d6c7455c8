// The formatting objects of a chart bound to the records of a default
// chart: the field map of each, colours written with the palette's RGB,
// the value-axis scaling's fixed values, the ranges refused, records too
// short for a field, and the legend's frame added in its place.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "ChartFormatsTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/chart/ChartDataPoint.h"
#include "workbook/biff/chart/ChartFormats.h"
#include "workbook/biff/chart/ChartPlotArea.h"

namespace xls::test {
namespace {

uint16_t WordOf(const TChartRecord& ARecord, size_t AAt) {
  return static_cast<uint16_t>(ARecord.Data()[AAt] | (ARecord.Data()[AAt + 1] << 8));
}

uint32_t LongOf(const TChartRecord& ARecord, size_t AAt) {
  return WordOf(ARecord, AAt) | (static_cast<uint32_t>(WordOf(ARecord, AAt + 2)) << 16);
}

// The full default chart and its plot area bound.
class ChartFormats : public ::testing::Test {
protected:
  void SetUp() override {
    FAxisParent = FindDeep(*FRoot, kRecAXISPARENT);
    ASSERT_NE(FAxisParent, nullptr);
    FPlot.AssignRecord(FAxisParent);
  }
  TReadWorkbook FWb;
  std::unique_ptr<TChartRecordUpdate> FRoot = DefaultChart(FWb);
  TChartRecord* FAxisParent = nullptr;
  TChartPlotArea FPlot;
};

TEST_F(ChartFormats, DefaultChartReadsThroughTheObjects) {
  EXPECT_EQ(FPlot.ChartType(), TXLSChartType::xctColumn);
  EXPECT_TRUE(FPlot.HasLegend());
  EXPECT_FALSE(FPlot.Is3D());
  TChartLegend& legend = FPlot.ChartStyle().Legend();
  EXPECT_EQ(legend.LegendType(), cltRight);
  EXPECT_EQ(legend.LegendSpacing(), clsMedium);
  EXPECT_TRUE(legend.Vertical());
  EXPECT_FALSE(legend.HasFrame());

  ASSERT_TRUE(FPlot.CategoryAxis().Valid());
  EXPECT_EQ(FPlot.CategoryAxis().CatSerAxisScaling().CrossingPoint(), 1);
  EXPECT_EQ(FPlot.CategoryAxis().CatSerAxisScaling().Options(), TCatSerAxisScalingOptions{csasoCrossesMidCategory});
  EXPECT_EQ(FPlot.CategoryAxis().Tick().MajorTick(), ttOutside);
  EXPECT_EQ(FPlot.CategoryAxis().Tick().LabelPosition(), tlpNextToAxis);
  EXPECT_EQ(FPlot.CategoryAxis().Tick().LabelColor(), xcAutomatic);
  EXPECT_FALSE(FPlot.SerieAxis().Valid());

  TValueAxisScaling& scaling = FPlot.ValueAxis().ValueAxisScaling();
  EXPECT_EQ(scaling.Options(), (TValueAxisScalingOptions{vasoAutoMin, vasoAutoMax, vasoAutoMajor, vasoAutoMinor,
                                                         vasoAutoCross}));
  EXPECT_EQ(scaling.MinValue(), 0.0);

  // The plot area's frame: grey line, silver area.
  EXPECT_EQ(FPlot.Frame().LineFormat().LineColor(), xcGray50);
  EXPECT_EQ(FPlot.Frame().LineFormat().LineStyle(), clsSolid);
  EXPECT_EQ(FPlot.Frame().AreaFormat().ForegroundColor(), xcGray25);
  EXPECT_EQ(FPlot.Frame().AreaFormat().Pattern(), efpSolid);
  EXPECT_FALSE(FPlot.Frame().HasFillEffects());
}

// Every colour field: the index where the record keeps it, the palette's
// RGB (red, green, blue, 0) where it keeps that; an index above 64 reads
// as the automatic colour.
TEST_F(ChartFormats, ColoursStoreTheirIndexAndThePaletteRGB) {
  TXc12Palette palette;
  palette.PaletteBGR[10] = 0x00332211;  // red index 10 redefined
  TChartRecord& line = FPlot.Frame().LineFormat().Rec()[0];
  TChartRecord& area = *FPlot.Frame().AreaFormat().Rec();
  TChartRecord& tick = *FPlot.ValueAxis().Tick().Rec();
  TChartRecord& text = *FindDeep(*FRoot, kRecTEXT);
  TChartRecord& marker = FRoot->InsertRecord(-1, kRecMARKERFORMAT, 20, false);
  TMarkerFormat markerFormat;
  markerFormat.AssignRecord(&marker);
  TChartText chartText;
  chartText.AssignRecord(&text);

  struct TCase {
    const char* Name;
    std::function<void(TXc12IndexColor)> Set;
    std::function<TXc12IndexColor()> Get;
    TChartRecord* Record;
    size_t IndexAt, RGBAt;
  };
  const std::vector<TCase> cases{
      {"line", [&](auto c) { FPlot.Frame().LineFormat().SetLineColor(c); }, [&] { return FPlot.Frame().LineFormat().LineColor(); }, &line, 10, 0},
      {"area fore", [&](auto c) { FPlot.Frame().AreaFormat().SetForegroundColor(c); }, [&] { return FPlot.Frame().AreaFormat().ForegroundColor(); }, &area, 12, 0},
      {"area back", [&](auto c) { FPlot.Frame().AreaFormat().SetBackgroundColor(c); }, [&] { return FPlot.Frame().AreaFormat().BackgroundColor(); }, &area, 14, 4},
      {"marker fore", [&](auto c) { markerFormat.SetForegroundColor(c); }, [&] { return markerFormat.ForegroundColor(); }, &marker, 12, 0},
      {"marker back", [&](auto c) { markerFormat.SetBackgroundColor(c); }, [&] { return markerFormat.BackgroundColor(); }, &marker, 14, 4},
      {"tick label", [&](auto c) { FPlot.ValueAxis().Tick().SetLabelColor(c); }, [&] { return FPlot.ValueAxis().Tick().LabelColor(); }, &tick, 26, 4},
      {"text", [&](auto c) { chartText.SetColor(c); }, [&] { return chartText.Color(); }, &text, 26, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Set(xcRed);
    EXPECT_EQ(WordOf(*c.Record, c.IndexAt), 10);
    EXPECT_EQ(LongOf(*c.Record, c.RGBAt), 0x000000FFu);  // bytes FF 00 00 00
    EXPECT_EQ(c.Get(), xcRed);
    // The workbook's palette, once given.
    FPlot.SetPalette(&palette);
    markerFormat.SetPalette(&palette);
    chartText.SetPalette(&palette);
    c.Set(xcRed);
    EXPECT_EQ(LongOf(*c.Record, c.RGBAt), 0x00332211u);
    FPlot.SetPalette(nullptr);
    markerFormat.SetPalette(nullptr);
    chartText.SetPalette(nullptr);
    // An index beyond the palette (77: the chart's automatic colour) reads
    // as automatic.
    c.Record->Data()[c.IndexAt] = 80;
    EXPECT_EQ(c.Get(), xcAutomatic);
  }
  // A text colour set turns its automatic colour off; a tick's label
  // colour is automatic exactly when it is the automatic index.
  EXPECT_EQ(WordOf(text, 24) & 0x0021, 0);
  FPlot.ValueAxis().Tick().SetLabelColor(xcAutomatic);
  EXPECT_EQ(WordOf(tick, 24) & 1, 1);
  FPlot.ValueAxis().Tick().SetLabelColor(xcBlue);
  EXPECT_EQ(WordOf(tick, 24) & 1, 0);
}

// A value set is fixed, 0 too; only Options makes it automatic again; a
// value that is not a number is refused and changes nothing.
TEST_F(ChartFormats, ValueAxisValuesSetAreFixed) {
  TValueAxisScaling& s = FPlot.ValueAxis().ValueAxisScaling();
  const std::vector<std::pair<std::function<void(double)>, TValueAxisScalingOption>> values{
      {[&](double v) { s.SetMinValue(v); }, vasoAutoMin},   {[&](double v) { s.SetMaxValue(v); }, vasoAutoMax},
      {[&](double v) { s.SetMajorInc(v); }, vasoAutoMajor}, {[&](double v) { s.SetMinorInc(v); }, vasoAutoMinor},
      {[&](double v) { s.SetCategoryAxisCrossing(v); }, vasoAutoCross}};
  for (const auto& [set, option] : values) {
    SCOPED_TRACE(static_cast<int>(option));
    ASSERT_TRUE(s.Options().Contains(option));
    set(0);
    EXPECT_FALSE(s.Options().Contains(option));
    s.SetOptions(s.Options() + TValueAxisScalingOptions{option});
    set(5);
    EXPECT_FALSE(s.Options().Contains(option));
    const std::vector<uint8_t> before = s.Rec()->Data();
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
      EXPECT_EQ(MessageOf<EXLSException>([&] { set(bad); }), "Value out of range");
    EXPECT_EQ(s.Rec()->Data(), before);
  }
  EXPECT_EQ(s.MinValue(), 5);
  EXPECT_EQ(s.MaxValue(), 5);
  // Options keep the other flag bits (bit 8 of the default).
  s.SetOptions({vasoLogScale});
  EXPECT_EQ(WordOf(*s.Rec(), 40), 0x0120);
  EXPECT_EQ(s.Options(), TValueAxisScalingOptions{vasoLogScale});
}

TEST_F(ChartFormats, RangesAreChecked) {
  ASSERT_FALSE(FPlot.Is3D());
  FPlot.SetIs3D(true);
  TChart3D& view = FPlot.ChartStyle().Chart3D();
  TCatSerAxisScaling& cat = FPlot.CategoryAxis().CatSerAxisScaling();
  struct TCase {
    const char* Name;
    std::function<void(int32_t)> Set;
    std::function<int32_t()> Get;
    int32_t Good1, Good2, Bad1, Bad2;
    const char* Message;
  };
  const std::vector<TCase> cases{
      {"Rotation", [&](int32_t v) { view.SetRotation(v); }, [&] { return view.Rotation(); }, 0, 360, -1, 361, "Invalid value"},
      {"Elevation", [&](int32_t v) { view.SetElevation(v); }, [&] { return view.Elevation(); }, -90, 90, -91, 91, "Invalid value"},
      {"Distance", [&](int32_t v) { view.SetDistance(v); }, [&] { return view.Distance(); }, 0, 100, -1, 101, "Invalid value"},
      {"CrossingPoint", [&](int32_t v) { cat.SetCrossingPoint(v); }, [&] { return cat.CrossingPoint(); }, 1, 65535, 0, -3, "Value out of range"},
      {"LabelsFrequency", [&](int32_t v) { cat.SetLabelsFrequency(v); }, [&] { return cat.LabelsFrequency(); }, 1, 7, 0, 65536, "Value out of range"},
      {"TickMarksFrequency", [&](int32_t v) { cat.SetTickMarksFrequency(v); }, [&] { return cat.TickMarksFrequency(); }, 2, 9, 0, -1, "Value out of range"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int32_t good : {c.Good1, c.Good2}) {
      c.Set(good);
      EXPECT_EQ(c.Get(), good);
    }
    for (int32_t bad : {c.Bad1, c.Bad2}) EXPECT_EQ(MessageOf<EXLSException>([&] { c.Set(bad); }), c.Message);
    EXPECT_EQ(c.Get(), c.Good2);
  }
  // The fourth 3-D option is flag bit 5; the flag bits of no option (bit
  // 4 of the template) stay.
  view.SetOptions({c3do2dWalls, c3doPerspectiveTrans});
  EXPECT_EQ(WordOf(*view.Rec(), 12), 0x0031);
  EXPECT_EQ(view.Options(), (TChart3DOptions{c3do2dWalls, c3doPerspectiveTrans}));
}

TEST_F(ChartFormats, FlagsAndSmallFields) {
  TTickFormat& tick = FPlot.ValueAxis().Tick();
  tick.SetTextRotation(45);
  EXPECT_EQ(tick.TextRotation(), 45);
  EXPECT_EQ(WordOf(*tick.Rec(), 24) & 0x20, 0);
  tick.SetTextRotation(0);
  EXPECT_EQ(WordOf(*tick.Rec(), 24) & 0x20, 0x20);

  TLineFormat& line = FPlot.Frame().LineFormat();
  line.SetLineStyle(clsDashDot);
  EXPECT_EQ(WordOf(*line.Rec(), 4), 3);
  line.SetAutomatic(true);
  EXPECT_TRUE(line.Automatic());
  TAreaFormat& area = FPlot.Frame().AreaFormat();
  area.SetSwapColorWhenNeg(true);
  area.SetAutomatic(false);
  EXPECT_EQ(WordOf(*area.Rec(), 10), 2);

  TChartRecord& marker = FRoot->InsertRecord(-1, kRecMARKERFORMAT, 20, false);
  marker.Data()[10] = 0x0F;
  TMarkerFormat m;
  m.AssignRecord(&marker);
  m.SetMarkerStyle(cmsCircle);
  EXPECT_EQ(m.MarkerStyle(), cmsCircle);
  EXPECT_EQ(WordOf(marker, 10), 0);  // the flags go with the new style
  m.SetSize(140);
  EXPECT_EQ(m.Size(), 140u);

  TChartLegend& legend = FPlot.ChartStyle().Legend();
  for (TChartLegendType type : {cltBottom, cltCorner, cltTop, cltRight, cltLeft, cltNotDocked}) {
    legend.SetLegendType(type);
    EXPECT_EQ(legend.Rec()->Data()[16], static_cast<uint8_t>(type));
    EXPECT_EQ(legend.LegendType(), type);
  }
}

// Unbound objects and records too short for a field raise clear errors
// and never touch bytes beyond the body.
TEST(ChartFormatsErrors, UnboundAndShortRecords) {
  TLineFormat line;
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)line.LineColor(); }), "Property has no data.");
  TChartPlotArea plot;
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)plot.ChartType(); }), "Property has no data.");
  EXPECT_EQ(MessageOf<EXLSException>([&] { plot.SetHasLegend(true); }), "Property has no data.");
  TChartLegend legend;
  EXPECT_EQ(MessageOf<EXLSException>([&] { legend.SetHasFrame(true); }), "Property has no data.");

  auto root = TChartRecord::CreateRoot(nullptr);
  TChartRecord& shortLine = root->InsertRecord(-1, kRecLINEFORMAT, 10, false);
  line.AssignRecord(&shortLine);
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)line.LineColor(); }),
            "Chart record 1007 of 10 bytes has no field of 2 bytes at byte 10");
  // Neither the RGB nor anything else is written when the index has no room.
  EXPECT_NE(MessageOf<EXLSException>([&] { line.SetLineColor(xcRed); }), "");
  EXPECT_EQ(shortLine.Data(), std::vector<uint8_t>(10, 0));
  EXPECT_FALSE(line.Automatic());

  TValueAxisScaling scaling;
  scaling.AssignRecord(&root->InsertRecord(-1, kRecVALUERANGE, 16, false));
  EXPECT_NE(MessageOf<EXLSException>([&] { scaling.SetMinValue(3); }), "");
  EXPECT_EQ(scaling.Rec()->Data(), std::vector<uint8_t>(16, 0));

  // An axis record without its type word, a chart group of an unknown kind.
  TChartRecord& parent = root->InsertRecord(-1, kRecAXISPARENT, 18, false);
  parent.InsertRecord(-1, kRecAXIS, 1, false);
  EXPECT_NE(MessageOf<EXLSException>([&] { plot.AssignRecord(&parent); }), "");
  EXPECT_FALSE(plot.Valid());
  parent.RemoveRecord(kRecAXIS);
  parent.InsertRecord(-1, kRecAXIS, 18, false).Data()[0] = 3;
  EXPECT_EQ(MessageOf<EXLSException>([&] { plot.AssignRecord(&parent); }), "Unknown axis type 3");
  parent.RemoveRecord(kRecAXIS);
  TChartRecord& format = parent.InsertRecord(-1, kRecCHARTFORMAT, 20, false);
  EXPECT_EQ(MessageOf<EXLSException>([&] { plot.AssignRecord(&parent); }), "Chart style record is missing");
  format.InsertRecord(-1, 0x1099, 2, false);
  EXPECT_EQ(MessageOf<EXLSException>([&] { plot.AssignRecord(&parent); }), "Unknown chart style 1099");
}

// A legend's frame goes after its position and text, before what follows
// them; removed, the legend reads as having none.
TEST_F(ChartFormats, LegendFrameInItsPlace) {
  TChartLegend& legend = FPlot.ChartStyle().Legend();
  TChartRecord& rec = *legend.Rec();
  rec.InsertRecord(-1, 0x089D, 4, false);  // a later record of the legend
  legend.SetHasFrame(true);
  EXPECT_EQ(ChildIds(rec), (std::vector<uint16_t>{kRecPOS, kRecTEXT, kRecFRAME, 0x089D}));
  EXPECT_EQ(ChildIds(rec.GetItems(2)), (std::vector<uint16_t>{kRecLINEFORMAT, kRecAREAFORMAT}));
  EXPECT_TRUE(legend.Frame().LineFormat().Automatic());
  EXPECT_EQ(legend.Frame().AreaFormat().ForegroundColor(), xcAutomatic);  // index 78
  EXPECT_EQ(LongOf(*legend.Frame().AreaFormat().Rec(), 0), 0x00FFFFFFu);
  // A new binding of the legend finds the frame.
  TChartLegend again;
  again.AssignRecord(&rec);
  EXPECT_TRUE(again.HasFrame());
  legend.SetHasFrame(false);
  EXPECT_EQ(ChildIds(rec), (std::vector<uint16_t>{kRecPOS, kRecTEXT, 0x089D}));
  EXPECT_FALSE(legend.HasFrame());
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)legend.Frame().LineFormat().LineColor(); }), "Property has no data.");
}

TEST(ChartDataPoint, FieldsAndErrors) {
  TReadWorkbook wb;
  auto root = TChartRecord::CreateRoot(nullptr);
  TChartRecord& format = root->InsertRecord(-1, kRecDATAFORMAT, 8, false);
  TDataPoint point;
  EXPECT_EQ(MessageOf<EXLSException>([&] { point.AssignRecord(&format); }), "DATAFORMAT has no child records");
  EXPECT_FALSE(point.Valid());
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)point.PointIndex(); }), "Property has no data.");

  format.ReadDefaultRecords(drdDataformat, wb.XLS->Fonts());
  point.AssignRecord(&format);
  EXPECT_EQ(point.AreaFormat().ForegroundColor(), xcPaleGreen);  // CCFFCC
  EXPECT_EQ(point.MarkerFormat().ForegroundColor(), xcAutomatic);
  EXPECT_EQ(point.LineFormat().LineColor(), xcAutomatic);
  point.SetPointIndex(7);
  EXPECT_EQ(point.PointIndex(), 7);
  EXPECT_EQ(MessageOf<EXLSException>([&] { point.SetPointIndex(-1); }), "Point index out of range.");
  EXPECT_EQ(point.PointIndex(), 7);
  point.SetPieSliceDist(25);
  EXPECT_EQ(point.PieSliceDist(), 25);
  for (int32_t bad : {-1, 101}) EXPECT_EQ(MessageOf<EXLSException>([&] { point.SetPieSliceDist(bad); }), "Value out of range");
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)point.DataLablel(); }), "Property has no data.");

  // Without PIEFORMAT the slice has no data; with an ATTACHEDLABEL the
  // labels are read and written.
  format.RemoveRecord(kRecPIEFORMAT);
  format.InsertRecord(-1, kRecATTACHEDLABEL, 2, false);
  point.AssignRecord(&format);
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)point.PieSliceDist(); }), "Property has no data.");
  EXPECT_EQ(MessageOf<EXLSException>([&] { point.SetPieSliceDist(5); }), "Property has no data.");
  point.SetDataLablel({cdlValue, cdlCategory});
  EXPECT_EQ(point.DataLablel(), (TChartDataLabels{cdlValue, cdlCategory}));
}

}  // namespace
}  // namespace xls::test
