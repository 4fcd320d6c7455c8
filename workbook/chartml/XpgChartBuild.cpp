/*
 * Builds charts from ready-made pieces and edits the common properties of series and axes. A
 * caller works downwards: chart space, chart, plot area, then a chart group, its series and the
 * axes. Elements are owned by their parents, so the pointers answered are for further editing
 * only, while cell ranges are handed over for good. Axes are linked to each other here, but no
 * function enters their ids into a group's c:axId list; that is left to the caller. Getters look
 * without creating anything, whereas most setters create the elements on their way.
 */
#include "workbook/chartml/XpgChartBuild.h"

#include <algorithm>
#include <cmath>

#include "gen/workbook/drawingml/XpgDrawingCommon.h"
#include "gen/workbook/drawingml/XpgDrawingLines.h"
#include "gen/workbook/drawingml/XpgDrawingShapes.h"
#include "gen/workbook/drawingml/XpgDrawingText.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/chartml/XpgChartRefs.h"
#include "workbook/drawingml/XpgDrawingText.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/XLSUtils.h"

namespace xls::chartml {

using drawingml::TCT_ShapeProperties;
using drawingml::TCT_SRgbColor;

// ---- The chart space, the chart and the plot area ---------------------------------------------

TCT_ChartSpace* CreateDefault(TXPGDocXLSXChart& ADocument) {
  // The prefixes are declared on the root up front, so the tree has them before any element is
  // added.
  ADocument.Root()->DeclareNamespace(u"c", u"http://schemas.openxmlformats.org/drawingml/2006/chart");
  ADocument.Root()->DeclareNamespace(u"a", u"http://schemas.openxmlformats.org/drawingml/2006/main");
  ADocument.Root()->DeclareNamespace(u"r", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  return ADocument.ChartSpace();
}

TCT_Chart* CreateDefault(TCT_ChartSpace& AChartSpace) { return AChartSpace.Create_Chart(); }

TCT_PlotArea* CreateDefault(TCT_Chart& AChart) {
  // With c:plotVisOnly on, cells in hidden rows and columns are left out of the plot.
  AChart.Create_PlotVisOnly()->SetVal(true);
  TCT_PlotArea* plotArea = AChart.Create_PlotArea();
  plotArea->Create_Layout();
  return plotArea;
}

TCT_Title* AddTitle(TCT_Chart& AChart, std::u16string_view ATitle) {
  // The old title goes first, so neither its formatting nor a cell reference survives into the new
  // one.
  AChart.Free_Title();
  TCT_Title* title = AChart.Create_Title();
  drawingml::SetPlainText(*title->Create_Tx()->Create_Rich(), ATitle);
  return title;
}

TCT_Title* AddTitleRef(TCT_Chart& AChart, std::unique_ptr<TXLSRelCells> ARange) {
  // The title shows the text of the referenced cells; as in AddTitle, nothing of an earlier title
  // is kept. The range belongs to the reference afterwards.
  AChart.Free_Title();
  TCT_Title* title = AChart.Create_Title();
  title->Create_Tx()->Create_StrRef()->SetRCells(std::move(ARange));
  return title;
}

TCT_Title* CreateDefaultTitle(TCT_Chart& AChart, std::u16string_view AText) {
  // Unlike AddTitle this does not free the title beforehand, and the text is appended as a
  // paragraph of its own rather than set as the whole text.
  TCT_Title* title = AChart.Create_Title();
  TCT_Tx* tx = title->Create_Tx();
  // c:tx holds a reference or rich text, never both.
  tx->Free_StrRef();
  drawingml::AppendText(*tx->Create_Rich()->Create_Paras()->Add(), AText);
  return title;
}

// ---- Chart groups -----------------------------------------------------------------------------

namespace {

// A new group of kind AKind in place of those of the kind.
TXPGBase* ReplaceCharts(TCT_PlotArea& APlotArea, int32_t AKind) {
  // Runs from the end because a deletion moves the later items down. With bar, line, bar and the
  // kind bar, items 2 and 0 go and the line group stays, so groups of different kinds can share a
  // plot area. Pointers to a replaced group must not be used afterwards.
  TXPGChoiceList& charts = *APlotArea.Charts();
  for (int32_t i = charts.Count() - 1; i >= 0; --i)
    if (charts.Kind(i) == AKind) charts.Delete(i);
  return charts.AddItem(AKind);
}

}  // namespace

// One name yields the function, the result type and the kind constant, which keeps the static_cast
// in step with the item the list creates for that kind.
#define XLS_CHART_CREATOR(Kind)                                                      \
  TCT_##Kind* Create_##Kind(TCT_PlotArea& APlotArea) {                               \
    return static_cast<TCT_##Kind*>(ReplaceCharts(APlotArea, TCT_PlotArea::kCharts_##Kind)); \
  }
XLS_CHART_CREATOR(AreaChart)
XLS_CHART_CREATOR(Area3DChart)
XLS_CHART_CREATOR(LineChart)
XLS_CHART_CREATOR(Line3DChart)
XLS_CHART_CREATOR(StockChart)
XLS_CHART_CREATOR(RadarChart)
XLS_CHART_CREATOR(ScatterChart)
XLS_CHART_CREATOR(PieChart)
XLS_CHART_CREATOR(Pie3DChart)
XLS_CHART_CREATOR(DoughnutChart)
XLS_CHART_CREATOR(BarChart)
XLS_CHART_CREATOR(Bar3DChart)
XLS_CHART_CREATOR(OfPieChart)
XLS_CHART_CREATOR(SurfaceChart)
XLS_CHART_CREATOR(Surface3DChart)
XLS_CHART_CREATOR(BubbleChart)
#undef XLS_CHART_CREATOR

// The groups' c:axId lists are made with them, empty.

TCT_AreaChart* CreateDefaultAreaChart(TCT_PlotArea& APlotArea) { return Create_AreaChart(APlotArea); }

TCT_Area3DChart* CreateDefaultArea3DChart(TCT_PlotArea& APlotArea) { return Create_Area3DChart(APlotArea); }

TCT_LineChart* CreateDefaultLineChart(TCT_PlotArea& APlotArea) {
  TCT_LineChart* chart = Create_LineChart(APlotArea);
  // The grouping's value is its default, written all the same: some readers
  // refuse c:grouping without one.
  chart->LineChartShared()->Create_Grouping()->SetVal(stgStandard);
  // Switches markers on for the whole group; the symbol of each series is chosen in AddSerie.
  chart->Create_Marker()->SetVal(true);
  return chart;
}

TCT_Line3DChart* CreateDefaultLine3DChart(TCT_PlotArea& APlotArea) {
  // No c:marker here: the schema has none for 3-D line groups.
  TCT_Line3DChart* chart = Create_Line3DChart(APlotArea);
  chart->LineChartShared()->Create_Grouping()->SetVal(stgStandard);
  return chart;
}

namespace {

// Columns, clustered (the grouping's default, written with its value as
// for line charts).
void DefaultBars(TEG_BarChartShared& AGroup) {
  AGroup.Create_BarDir()->SetVal(stbdCol);
  AGroup.Create_Grouping()->SetVal(stbgClustered);
}

}  // namespace

TCT_BarChart* CreateDefaultBarChart(TCT_PlotArea& APlotArea) {
  TCT_BarChart* chart = Create_BarChart(APlotArea);
  DefaultBars(*chart->BarChartShared());
  return chart;
}

TCT_Bar3DChart* CreateDefaultBar3DChart(TCT_PlotArea& APlotArea) {
  TCT_Bar3DChart* chart = Create_Bar3DChart(APlotArea);
  DefaultBars(*chart->BarChartShared());
  return chart;
}

TCT_PieChart* CreateDefaultPieChart(TCT_PlotArea& APlotArea) {
  TCT_PieChart* chart = Create_PieChart(APlotArea);
  // Colours vary by point, so the slices of a single series can be told apart.
  chart->PieChartShared()->Create_VaryColors()->SetVal(true);
  return chart;
}

TCT_Pie3DChart* CreateDefaultPie3DChart(TCT_PlotArea& APlotArea) {
  TCT_Pie3DChart* chart = Create_Pie3DChart(APlotArea);
  chart->PieChartShared()->Create_VaryColors()->SetVal(true);
  return chart;
}

TCT_DoughnutChart* CreateDefaultDoughnutChart(TCT_PlotArea& APlotArea) {
  TCT_DoughnutChart* chart = Create_DoughnutChart(APlotArea);
  chart->PieChartShared()->Create_VaryColors()->SetVal(true);
  // Sizes are handed over as text and count in percent, here a hole of 50 percent.
  chart->Create_HoleSize()->SetVal(u"50");
  return chart;
}

TCT_OfPieChart* CreateDefaultOfPieChart(TCT_PlotArea& APlotArea) {
  TCT_OfPieChart* chart = Create_OfPieChart(APlotArea);
  // The second plot is a pie too, not a stacked bar. It is drawn at 75 percent of the first one's
  // size, and the one empty c:serLines entry added below asks for the lines that join the two.
  chart->Create_OfPieType()->SetVal(stoptPie);
  chart->PieChartShared()->Create_VaryColors()->SetVal(true);
  chart->Create_GapWidth()->SetVal(u"100");
  chart->Create_SecondPieSize()->SetVal(u"75");
  chart->SerLinesXpgList()->Add();
  return chart;
}

TCT_RadarChart* CreateDefaultRadarChart(TCT_PlotArea& APlotArea) {
  TCT_RadarChart* chart = Create_RadarChart(APlotArea);
  chart->Create_RadarStyle()->SetVal(strsMarker);
  return chart;
}

TCT_ScatterChart* CreateDefaultScatterChart(TCT_PlotArea& APlotArea) { return Create_ScatterChart(APlotArea); }

TCT_BubbleChart* CreateDefaultBubbleChart(TCT_PlotArea& APlotArea) {
  TCT_BubbleChart* chart = Create_BubbleChart(APlotArea);
  // Both flags are set to false outright, because a boolean chart element written without a value
  // counts as true.
  chart->Create_VaryColors()->SetVal(false);
  chart->Create_ShowNegBubbles()->SetVal(false);
  return chart;
}

TCT_SurfaceChart* CreateDefaultSurfaceChart(TCT_PlotArea& APlotArea) {
  TCT_SurfaceChart* chart = Create_SurfaceChart(APlotArea);
  chart->SurfaceChartShared()->Create_Wireframe()->SetVal(false);
  return chart;
}

TCT_Surface3DChart* CreateDefaultSurface3DChart(TCT_PlotArea& APlotArea) { return Create_Surface3DChart(APlotArea); }

// ---- Series -----------------------------------------------------------------------------------

namespace {

// A new last series of the list, numbered by its place.
template <class TSer>
TSer* AppendSeries(TXpgListOf<TSer>& AList) {
  // The count is taken after the addition, so the place is zero-based: the third series of a group
  // gets 2 as both c:idx and c:order. Only this group's list is counted.
  TSer* ser = AList.Add();
  const auto place = static_cast<uint32_t>(AList.Count() - 1);
  ser->SerShared()->Create_Idx()->SetVal(place);
  ser->SerShared()->Create_Order()->SetVal(place);
  return ser;
}

// Takes over the range and makes it the source's number reference. Values, Y values and bubble
// sizes all pass through here.
void BindNumbers(TCT_NumDataSource& ASource, std::unique_ptr<TXLSRelCells> ARef) {
  ASource.Create_NumRef()->SetRCells(std::move(ARef));
}

template <class TSer>
TSer* AppendValueSeries(TXpgListOf<TSer>& AList, std::unique_ptr<TXLSRelCells> ARef) {
  // Shared by the kinds that keep their numbers in c:val; scatter and bubble series have separate
  // X and Y sources and are put together in their own overloads.
  TSer* ser = AppendSeries(AList);
  BindNumbers(*ser->Create_Val(), std::move(ARef));
  return ser;
}

}  // namespace

TCT_AreaSer* AddSerie(TEG_AreaChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef) {
  return AppendValueSeries(*AGroup.SerXpgList(), std::move(ARef));
}

TCT_LineSer* AddSerie(TEG_LineChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef, TST_MarkerStyle AMarker) {
  TCT_LineSer* ser = AppendValueSeries(*AGroup.SerXpgList(), std::move(ARef));
  // The symbol is written on the series itself, whatever the group's own marker switch says.
  ser->Create_Marker()->Create_Symbol()->SetVal(AMarker);
  return ser;
}

TCT_BarSer* AddSerie(TEG_BarChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef, bool AFirstIsName) {
  // With the flag set, the top row names the series and the rest are its values: B1:B5 gives the
  // name B1 and the values B2:B5. The range must therefore have at least two rows.
  if (AFirstIsName) {
    // The name row is cloned before the start row moves down, and both happen before the range is
    // handed over, after which ARef is empty.
    std::unique_ptr<TXLSRelCells> name = ARef->CloneRow(ARef->Row1());
    ARef->SetRow1(ARef->Row1() + 1);
    TCT_BarSer* ser = AppendValueSeries(*AGroup.SerXpgList(), std::move(ARef));
    ser->SerShared()->Create_Tx()->Create_StrRef()->SetRCells(std::move(name));
    return ser;
  }
  return AppendValueSeries(*AGroup.SerXpgList(), std::move(ARef));
}

TCT_PieSer* AddSerie(TEG_PieChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef) {
  return AppendValueSeries(*AGroup.SerXpgList(), std::move(ARef));
}

TCT_PieSer* AddSerie(TCT_DoughnutChart& AChart, std::unique_ptr<TXLSRelCells> ARef) {
  // A doughnut keeps its series in the same shared part as the pies, so the pie overload does the
  // work.
  return AddSerie(*AChart.PieChartShared(), std::move(ARef));
}

TCT_SurfaceSer* AddSerie(TEG_SurfaceChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef) {
  return AppendValueSeries(*AGroup.SerXpgList(), std::move(ARef));
}

TCT_RadarSer* AddSerie(TCT_RadarChart& AChart, std::unique_ptr<TXLSRelCells> ARef) {
  return AppendValueSeries(*AChart.SerXpgList(), std::move(ARef));
}

TCT_ScatterSer* AddSerie(TCT_ScatterChart& AChart, std::unique_ptr<TXLSRelCells> AXRef,
                         std::unique_ptr<TXLSRelCells> AYRef) {
  TCT_ScatterSer* ser = AppendSeries(*AChart.SerXpgList());
  // X values are optional: without them no c:xVal is made, and readers number the points 1, 2, 3
  // instead.
  if (AXRef) ser->Create_XVal()->Create_NumRef()->SetRCells(std::move(AXRef));
  BindNumbers(*ser->Create_YVal(), std::move(AYRef));
  // The connecting line is turned off, which leaves the points alone. Call SetNoLineFill with
  // false to get it back.
  SetNoLineFill(*ser->SerShared(), true);
  return ser;
}

TCT_BubbleSer* AddSerie(TCT_BubbleChart& AChart, std::unique_ptr<TXLSRelCells> AXRef,
                        std::unique_ptr<TXLSRelCells> AYRef, std::unique_ptr<TXLSRelCells> ASizeRef, bool A3D) {
  TCT_BubbleSer* ser = AppendSeries(*AChart.SerXpgList());
  // All three ranges are bound without a test, unlike the optional X range of a scatter series, so
  // the caller supplies each of them.
  ser->Create_XVal()->Create_NumRef()->SetRCells(std::move(AXRef));
  BindNumbers(*ser->Create_YVal(), std::move(AYRef));
  BindNumbers(*ser->Create_BubbleSize(), std::move(ASizeRef));
  ser->Create_Bubble3D()->SetVal(A3D);
  return ser;
}

// ---- Colours and names of series --------------------------------------------------------------

namespace {

// Answers nullptr when the series has no shape properties, and creates none, so asking for a
// colour does not change what is written.
TCT_SRgbColor* FillRGB(const TEG_SerShared& ASerie) {
  const TCT_ShapeProperties* spPr = ASerie.SpPr();
  return spPr ? drawingml::SolidRGB(spPr->FillProperties()) : nullptr;
}

// The same for the outline, which lies one level deeper: the c:spPr may exist without a line in
// it.
TCT_SRgbColor* LineRGB(const TEG_SerShared& ASerie) {
  const TCT_ShapeProperties* spPr = ASerie.SpPr();
  const drawingml::TCT_LineProperties* line = spPr ? spPr->Ln() : nullptr;
  return line ? drawingml::SolidRGB(line->LineFillProperties()) : nullptr;
}

// A missing colour becomes the marker value kNoSeriesColor, which callers must test for before
// using the result as a colour.
uint32_t ColorOf(const TCT_SRgbColor* AColor) { return AColor ? drawingml::RGBOf(*AColor) : kNoSeriesColor; }

// The marker value must not go through the conversion, so it becomes 0. Black is 0 as a TColor
// too; to tell black from no colour, ask FillColor or LineColor.
uint32_t TColorOf(uint32_t ARGB) { return ARGB == kNoSeriesColor ? 0 : RGBToTColor(ARGB); }

}  // namespace

uint32_t FillColor(const TEG_SerShared& ASerie) { return ColorOf(FillRGB(ASerie)); }

void SetFillColor(TEG_SerShared& ASerie, uint32_t ARGB) {
  // Creates the shape properties when the series has none, then makes the fill a solid one of this
  // colour.
  drawingml::SetSolidRGB(*ASerie.Create_SpPr()->FillProperties(), ARGB);
}

uint32_t FillTColor(const TEG_SerShared& ASerie) { return TColorOf(FillColor(ASerie)); }

void SetFillTColor(TEG_SerShared& ASerie, uint32_t ATColor) { SetFillColor(ASerie, TColorToRGB(ATColor)); }

uint32_t LineColor(const TEG_SerShared& ASerie) { return ColorOf(LineRGB(ASerie)); }

void SetLineColor(TEG_SerShared& ASerie, uint32_t ARGB) {
  drawingml::SetSolidRGB(*ASerie.Create_SpPr()->Create_Ln()->LineFillProperties(), ARGB);
}

uint32_t LineTColor(const TEG_SerShared& ASerie) { return TColorOf(LineColor(ASerie)); }

void SetLineTColor(TEG_SerShared& ASerie, uint32_t ATColor) { SetLineColor(ASerie, TColorToRGB(ATColor)); }

// True only for an explicit "no fill" on the line. A series without line properties answers false,
// since its line is then left to the reader's automatic choice.
bool NoLineFill(const TEG_SerShared& ASerie) {
  const TCT_ShapeProperties* spPr = ASerie.SpPr();
  const drawingml::TCT_LineProperties* line = spPr ? spPr->Ln() : nullptr;
  return line && line->LineFillProperties()->NoFill();
}

void SetNoLineFill(TEG_SerShared& ASerie, bool AValue) {
  if (AValue) {
    ASerie.Create_SpPr()->Create_Ln()->LineFillProperties()->Create_NoFill();
    return;
  }
  // Switching it off only takes the mark away. Nothing is created for a series that has no line
  // properties, and no colour is set.
  TCT_ShapeProperties* spPr = ASerie.SpPr();
  if (drawingml::TCT_LineProperties* line = spPr ? spPr->Ln() : nullptr) line->LineFillProperties()->Free_NoFill();
}

namespace {

constexpr std::u16string_view kAlpha = u"alpha";
// DrawingML counts alpha in thousandths of a percent, so 100000 is fully opaque.
constexpr double kOpaque = 100000;

}  // namespace

// The result is an opacity: 1.0 is solid and 0.0 invisible. An alpha of 25000 gives 0.25; a fill
// without alpha, or no solid RGB fill at all, gives 1.0.
double Transparency(const TEG_SerShared& ASerie) {
  const TCT_SRgbColor* color = FillRGB(ASerie);
  if (!color || color->ColorTransform()->Find(kAlpha) < 0) return 1.0;
  return color->ColorTransform()->GetAsDouble(kAlpha) / kOpaque;
}

void SetTransparency(TEG_SerShared& ASerie, double AValue) {
  TCT_SRgbColor* color = FillRGB(ASerie);
  // Alpha hangs on the fill's colour element, so without a solid RGB fill the call has no effect.
  // Set the fill colour first.
  if (!color) return;
  // NaN is caught separately because clamp would let it through; it becomes 0. Values outside the
  // range are cut, so 1.7 is stored as 100000.
  const double opacity = std::isnan(AValue) ? 0 : std::clamp(AValue, 0.0, 1.0);
  color->ColorTransform()->SetAsDouble(kAlpha, opacity * kOpaque);
}

// Answers a literal name only. A series named by a cell reference gives an empty string, the same
// as one without a name.
std::u16string SerieName(const TEG_SerShared& ASerie) {
  const TCT_SerTx* tx = ASerie.Tx();
  return tx && !tx->StrRef() ? tx->V() : std::u16string();
}

void SetSerieName(TEG_SerShared& ASerie, std::u16string AName) {
  TCT_SerTx* tx = ASerie.Create_Tx();
  // The name is the one or the other.
  tx->Free_StrRef();
  tx->SetV(std::move(AName));
}

// ---- Axes -------------------------------------------------------------------------------------

namespace {

// The new axis crosses ACross; ACross crosses the new one unless it
// crosses an axis already.
void Cross(TEG_AxShared& AAxis, TEG_AxShared* ACross) {
  if (!ACross) return;
  // Axes are linked through their ids. A category axis made first with nullptr has no c:crossAx
  // until a value axis is made with it as ACross; that one call links both. A third axis crossing
  // the same one gets its own link and leaves the existing pair alone.
  AAxis.Create_CrossAx()->SetVal(ACross->Create_AxId()->Val());
  if (!ACross->CrossAx()) ACross->Create_CrossAx()->SetVal(AAxis.Create_AxId()->Val());
}

// What every default axis has: the scaling from the minimum up, its place,
// its labels next to it, crossing the other axis at zero.
void DefaultAxis(TEG_AxShared& AAxis, TST_AxPos APos) {
  AAxis.Create_Scaling()->Create_Orientation()->SetVal(stoMinMax);
  AAxis.Create_AxPos()->SetVal(APos);
  AAxis.Create_TickLblPos()->SetVal(sttlpNextTo);
  AAxis.Create_Crosses()->SetVal(stcAutoZero);
}

void SourceNumberFormat(TEG_AxShared& AAxis) {
  TCT_NumFmt* format = AAxis.Create_NumFmt();
  // Being linked to the source, the labels follow the number format of the cells; the code given
  // here is what stands when there is none to follow.
  format->SetFormatCode(u"General");
  format->SetSourceLinked(true);
}

}  // namespace

TCT_CatAx* CreateDefaultCatAx(TCT_PlotArea& APlotArea, TEG_AxShared* ACross) {
  TCT_CatAx* axis = APlotArea.Add_CatAx();
  DefaultAxis(*axis->AxShared(), stapB);
  Cross(*axis->AxShared(), ACross);
  // Lets the reader decide from the data whether this is a text or a date axis.
  axis->Create_Auto()->SetVal(true);
  axis->Create_LblAlgn()->SetVal(stlaCtr);
  // The distance of the labels from the axis, in percent of the default and passed as text.
  axis->Create_LblOffset()->SetVal(u"100");
  return axis;
}

TCT_ValAx* CreateDefaultValAx(TCT_PlotArea& APlotArea, TEG_AxShared* ACross) {
  TCT_ValAx* axis = APlotArea.Add_ValAx();
  TEG_AxShared& shared = *axis->AxShared();
  DefaultAxis(shared, stapL);
  // Gridlines come with the value axis only; Remove_MajorGridlines takes them away again.
  shared.Create_MajorGridlines();
  SourceNumberFormat(shared);
  Cross(shared, ACross);
  // The value axis crosses between two categories, so the first and last columns are not cut in
  // half at the edges.
  axis->Create_CrossBetween()->SetVal(stcbBetween);
  return axis;
}

TCT_SerAx* CreateDefaultSerAx(TCT_PlotArea& APlotArea, TEG_AxShared* ACross) {
  // The depth axis of 3-D charts, along which the series are lined up.
  TCT_SerAx* axis = APlotArea.Add_SerAx();
  DefaultAxis(*axis->AxShared(), stapB);
  Cross(*axis->AxShared(), ACross);
  return axis;
}

// The axis pair for scatter and bubble charts, where both directions are numeric. The first of the
// pair is the horizontal axis at the bottom, the second the vertical one at the left.
std::pair<TCT_ValAx*, TCT_ValAx*> CreateDefaultCrossValAx(TCT_PlotArea& APlotArea) {
  TCT_ValAx* axes[2];
  for (int i = 0; i < 2; ++i) {
    TCT_ValAx* axis = APlotArea.Add_ValAx();
    TEG_AxShared& shared = *axis->AxShared();
    DefaultAxis(shared, i == 0 ? stapB : stapL);
    shared.Create_Delete()->SetVal(false);
    // Horizontal gridlines only: they belong to the vertical axis.
    if (i == 1) shared.Create_MajorGridlines();
    SourceNumberFormat(shared);
    shared.Create_MajorTickMark()->SetVal(sttmOut);
    shared.Create_MinorTickMark()->SetVal(sttmNone);
    axis->Create_CrossBetween()->SetVal(stcbMidCat);
    axes[i] = axis;
  }
  // Linked once both exist. Neither crosses an axis yet, so this single call sets both directions.
  Cross(*axes[1]->AxShared(), axes[0]->AxShared());
  return {axes[0], axes[1]};
}

void Remove_MajorGridlines(TEG_AxShared& AAxis) { AAxis.Free_MajorGridlines(); }

void SetMinMax(TCT_ValAx& AAxis, double AMin, double AMax) {
  // The explicit optionals pick the other overload; with plain doubles this function would call
  // itself without end.
  SetMinMax(AAxis, std::optional<double>(AMin), std::optional<double>(AMax));
}

namespace {

// A bound the axis can be drawn with: a finite number.
void CheckBound(std::optional<double> ABound, const char16_t* AWhich) {
  // An absent bound passes, as it stands for automatic scaling. NaN and both infinities are
  // refused.
  if (ABound && !std::isfinite(*ABound))
    throw EXLSException(u"The " + std::u16string(AWhich) + u" of a value axis must be a finite number, not " +
                        FloatToShortestText(*ABound));
}

}  // namespace

void SetMinMax(TCT_ValAx& AAxis, std::optional<double> AMin, std::optional<double> AMax) {
  // Checked before the scaling is touched: readers draw nothing on an
  // inverted range or one with a bound that is no number.
  CheckBound(AMin, u"minimum");
  CheckBound(AMax, u"maximum");
  // Equal bounds are accepted: 5 and 5 pass, while 10 and 5 raise. The exception leaves the axis
  // as it was.
  if (AMin && AMax && *AMin > *AMax)
    throw EXLSException(u"The minimum of a value axis (" + FloatToShortestText(*AMin) +
                        u") must not lie above its maximum (" + FloatToShortestText(*AMax) + u")");
  // Each call settles both ends. A minimum of 0 with no maximum fixes the lower end and sets the
  // upper one back to automatic, even if it was fixed before.
  TCT_Scaling* scaling = AAxis.AxShared()->Create_Scaling();
  if (AMin)
    scaling->Create_Min()->SetVal(*AMin);
  else
    scaling->Free_Min();
  if (AMax)
    scaling->Create_Max()->SetVal(*AMax);
  else
    scaling->Free_Max();
}

void SetMinAuto(TCT_ValAx& AAxis) {
  // Leaves the maximum alone, and an axis without c:scaling is automatic already, so none is
  // created.
  if (TCT_Scaling* scaling = AAxis.AxShared()->Scaling()) scaling->Free_Min();
}

void SetMaxAuto(TCT_ValAx& AAxis) {
  if (TCT_Scaling* scaling = AAxis.AxShared()->Scaling()) scaling->Free_Max();
}

// ---- Legend -----------------------------------------------------------------------------------

TCT_Legend* CreateDefaultLegend(TCT_Chart& AChart) {
  TCT_Legend* legend = AChart.Create_Legend();
  // Placed at the right; the empty layout leaves the exact position and size to the reader.
  legend->Create_LegendPos()->SetVal(stlpR);
  legend->Create_Layout();
  return legend;
}

TCT_LegendEntry* FindIdx(const TCT_LegendEntryXpgList& AEntries, uint32_t AIndex) {
  // Compares the c:idx value, not the position in the list: with entries for 3 and 5, asking for 5
  // finds the second one. Entries without an index are passed over, the first match wins, and
  // nullptr means there is no entry for that index.
  for (int32_t i = 0; i < AEntries.Count(); ++i) {
    TCT_LegendEntry* entry = AEntries.Items(i);
    if (const TCT_UnsignedInt* idx = entry->Idx(); idx && idx->Val() == AIndex) return entry;
  }
  return nullptr;
}

}  // namespace xls::chartml
