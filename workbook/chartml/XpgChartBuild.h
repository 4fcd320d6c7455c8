#pragma once
// The operations that make a chart in a chart document: the default chart
// space, chart and plot area, chart groups of every kind with their default
// settings, default axes, series built from ranges of sheet cells, titles,
// the colours and names of series, and the value range of a value axis.
//
// A chart is made as: CreateDefault of the document, a default chart group
// (CreateDefaultBarChart, ...), one AddSerie per series, the axes the kind
// needs (CreateDefaultCatAx and CreateDefaultValAx, crossing each other),
// whose ids the caller appends to the group's c:axId list. Every axis has
// its id from its making on (XpgChartCounters.h).
//
// A range handed to a series or a title belongs to the data reference it
// is bound to from then on; its c:f is written from the range
// (XpgChartRefs.h). The builders do not check the ranges.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "workbook/chartml/XPGDocXLSXChart.h"

namespace xls {
class TXLSRelCells;
}  // namespace xls

namespace xls::chartml {

// ---- The chart space, the chart and the plot area ---------------------------------------------

// The document's chart space, with the namespace declarations of a new
// chart part.
TCT_ChartSpace* CreateDefault(TXPGDocXLSXChart& ADocument);
// The chart space's c:chart (made when absent).
TCT_Chart* CreateDefault(TCT_ChartSpace& AChartSpace);
// c:plotVisOnly true and the plot area with its (empty) layout; answers
// the plot area.
TCT_PlotArea* CreateDefault(TCT_Chart& AChart);

// The chart's title, in place of any it had: the text ATitle (one
// paragraph for each line) ...
TCT_Title* AddTitle(TCT_Chart& AChart, std::u16string_view ATitle);
// ... or the text of the cells of ARange.
TCT_Title* AddTitleRef(TCT_Chart& AChart, std::unique_ptr<TXLSRelCells> ARange);
// The chart's title (made when absent) with one more paragraph of its rich
// text, holding one run with AText: called again, the title has a paragraph
// for each call. A title whose text was a reference to cells has rich text
// in its place from then on.
TCT_Title* CreateDefaultTitle(TCT_Chart& AChart, std::u16string_view AText);

// ---- Chart groups -----------------------------------------------------------------------------

// A new group of that kind appended to the plot area's groups, in place of
// every group of the kind it held (the groups of other kinds stay).
TCT_AreaChart* Create_AreaChart(TCT_PlotArea& APlotArea);
TCT_Area3DChart* Create_Area3DChart(TCT_PlotArea& APlotArea);
TCT_LineChart* Create_LineChart(TCT_PlotArea& APlotArea);
TCT_Line3DChart* Create_Line3DChart(TCT_PlotArea& APlotArea);
TCT_StockChart* Create_StockChart(TCT_PlotArea& APlotArea);
TCT_RadarChart* Create_RadarChart(TCT_PlotArea& APlotArea);
TCT_ScatterChart* Create_ScatterChart(TCT_PlotArea& APlotArea);
TCT_PieChart* Create_PieChart(TCT_PlotArea& APlotArea);
TCT_Pie3DChart* Create_Pie3DChart(TCT_PlotArea& APlotArea);
TCT_DoughnutChart* Create_DoughnutChart(TCT_PlotArea& APlotArea);
TCT_BarChart* Create_BarChart(TCT_PlotArea& APlotArea);
TCT_Bar3DChart* Create_Bar3DChart(TCT_PlotArea& APlotArea);
TCT_OfPieChart* Create_OfPieChart(TCT_PlotArea& APlotArea);
TCT_SurfaceChart* Create_SurfaceChart(TCT_PlotArea& APlotArea);
TCT_Surface3DChart* Create_Surface3DChart(TCT_PlotArea& APlotArea);
TCT_BubbleChart* Create_BubbleChart(TCT_PlotArea& APlotArea);

// The same with the kind's default settings (and an empty c:axId list
// where the kind has axes): line charts with markers and the standard
// grouping, column bars, pies with varied colours (a doughnut's hole 50 %,
// a pie of pie with its second pie at 75 % and series lines), a radar of
// markers, bubbles neither varied nor negative, a 2-D surface that is no
// wireframe.
TCT_AreaChart* CreateDefaultAreaChart(TCT_PlotArea& APlotArea);
TCT_Area3DChart* CreateDefaultArea3DChart(TCT_PlotArea& APlotArea);
TCT_LineChart* CreateDefaultLineChart(TCT_PlotArea& APlotArea);
TCT_Line3DChart* CreateDefaultLine3DChart(TCT_PlotArea& APlotArea);
TCT_BarChart* CreateDefaultBarChart(TCT_PlotArea& APlotArea);
TCT_Bar3DChart* CreateDefaultBar3DChart(TCT_PlotArea& APlotArea);
TCT_PieChart* CreateDefaultPieChart(TCT_PlotArea& APlotArea);
TCT_Pie3DChart* CreateDefaultPie3DChart(TCT_PlotArea& APlotArea);
TCT_DoughnutChart* CreateDefaultDoughnutChart(TCT_PlotArea& APlotArea);
TCT_OfPieChart* CreateDefaultOfPieChart(TCT_PlotArea& APlotArea);
TCT_RadarChart* CreateDefaultRadarChart(TCT_PlotArea& APlotArea);
TCT_ScatterChart* CreateDefaultScatterChart(TCT_PlotArea& APlotArea);
TCT_BubbleChart* CreateDefaultBubbleChart(TCT_PlotArea& APlotArea);
TCT_SurfaceChart* CreateDefaultSurfaceChart(TCT_PlotArea& APlotArea);
TCT_Surface3DChart* CreateDefaultSurface3DChart(TCT_PlotArea& APlotArea);

// ---- Series -----------------------------------------------------------------------------------
// Each appends a new series to the group, numbered by its place in the
// group (c:idx and c:order, from 0, whatever the series read from a file
// carry), with its values (c:val, a numeric reference) bound to ARef.

TCT_AreaSer* AddSerie(TEG_AreaChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef);
// With a marker of that symbol.
TCT_LineSer* AddSerie(TEG_LineChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef, TST_MarkerStyle AMarker);
// With AFirstIsName, the first row of ARef is the series' name (c:tx, a
// string reference to that row), and the values start a row lower.
TCT_BarSer* AddSerie(TEG_BarChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef, bool AFirstIsName);
// A pie of several series is drawn as rings: each call adds one.
TCT_PieSer* AddSerie(TEG_PieChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef);
TCT_PieSer* AddSerie(TCT_DoughnutChart& AChart, std::unique_ptr<TXLSRelCells> ARef);
TCT_SurfaceSer* AddSerie(TEG_SurfaceChartShared& AGroup, std::unique_ptr<TXLSRelCells> ARef);
TCT_RadarSer* AddSerie(TCT_RadarChart& AChart, std::unique_ptr<TXLSRelCells> ARef);
// The y values AYRef and, unless AXRef is nullptr, the x values AXRef
// (c:xVal, a numeric reference); the series is drawn as markers only (its
// line has no fill).
TCT_ScatterSer* AddSerie(TCT_ScatterChart& AChart, std::unique_ptr<TXLSRelCells> AXRef,
                         std::unique_ptr<TXLSRelCells> AYRef);
// The x values, y values and bubble sizes, each a numeric reference; c:bubble3D
// := A3D.
TCT_BubbleSer* AddSerie(TCT_BubbleChart& AChart, std::unique_ptr<TXLSRelCells> AXRef,
                        std::unique_ptr<TXLSRelCells> AYRef, std::unique_ptr<TXLSRelCells> ASizeRef, bool A3D);

// ---- Colours and names of series --------------------------------------------------------------
// An RGB value holds red in bits 16-23, green in 8-15 and blue in 0-7; a
// T-colour red in bits 0-7, green in 8-15 and blue in 16-23. A value set
// drops its top byte. kNoSeriesColor is no colour.

constexpr uint32_t kNoSeriesColor = 0xF0000000;

// The fill's colour when it is a solid RGB colour, else kNoSeriesColor.
uint32_t FillColor(const TEG_SerShared& ASerie);
// The fill becomes the solid RGB colour (in place of any fill the series
// had, its transparency too); the line and everything else stay.
void SetFillColor(TEG_SerShared& ASerie, uint32_t ARGB);
// The same as T-colours (FillTColor is 0 without a colour).
uint32_t FillTColor(const TEG_SerShared& ASerie);
void SetFillTColor(TEG_SerShared& ASerie, uint32_t ATColor);
// The line's fill, as the fill above; SetLineColor keeps the fill, the
// width, the dash and everything else of the line.
uint32_t LineColor(const TEG_SerShared& ASerie);
void SetLineColor(TEG_SerShared& ASerie, uint32_t ARGB);
uint32_t LineTColor(const TEG_SerShared& ASerie);
void SetLineTColor(TEG_SerShared& ASerie, uint32_t ATColor);
// The line is not drawn (its fill is a:noFill). Setting false takes that
// fill away (the line has none then); without a line, it changes nothing.
bool NoLineFill(const TEG_SerShared& ASerie);
void SetNoLineFill(TEG_SerShared& ASerie, bool AValue);
// The opacity of a solid RGB fill, 0 to 1 (its alpha): 1 without one.
// Setting it (limited to 0..1; NaN is 0) changes nothing without one.
double Transparency(const TEG_SerShared& ASerie);
void SetTransparency(TEG_SerShared& ASerie, double AValue);
// The series' name as text (empty when it has none or its name is a
// reference); setting it makes the name that text, in place of a
// reference.
std::u16string SerieName(const TEG_SerShared& ASerie);
void SetSerieName(TEG_SerShared& ASerie, std::u16string AName);

// ---- Axes -------------------------------------------------------------------------------------
// Each appends a new axis with a new id to the plot area's axes. With
// ACross, the new axis crosses that one (its c:crossAx), and that one
// crosses the new one unless it crosses an axis already.

// At the bottom, labels centred, crossing at zero.
TCT_CatAx* CreateDefaultCatAx(TCT_PlotArea& APlotArea, TEG_AxShared* ACross = nullptr);
// At the left, with major gridlines and the number format of the source,
// crossing at zero, between the categories.
TCT_ValAx* CreateDefaultValAx(TCT_PlotArea& APlotArea, TEG_AxShared* ACross = nullptr);
// The depth axis of a surface chart.
TCT_SerAx* CreateDefaultSerAx(TCT_PlotArea& APlotArea, TEG_AxShared* ACross = nullptr);
// The two value axes of a bubble chart (x at the bottom, y at the left with
// major gridlines), crossing each other.
std::pair<TCT_ValAx*, TCT_ValAx*> CreateDefaultCrossValAx(TCT_PlotArea& APlotArea);

// Takes the axis' major gridlines away (nothing when it has none).
void Remove_MajorGridlines(TEG_AxShared& AAxis);

// The axis' range: c:min and c:max set; with the optional values, an
// absent one makes that bound automatic again. A bound that is not a
// finite number, or a minimum above the maximum, raises EXLSException and
// leaves the axis as it was.
void SetMinMax(TCT_ValAx& AAxis, double AMin, double AMax);
void SetMinMax(TCT_ValAx& AAxis, std::optional<double> AMin, std::optional<double> AMax);
// The bound becomes automatic (its element goes; the rest of the scaling
// stays).
void SetMinAuto(TCT_ValAx& AAxis);
void SetMaxAuto(TCT_ValAx& AAxis);

// ---- Legend -----------------------------------------------------------------------------------

// The chart's legend (made when absent: a chart keeps one legend) at the
// right, with its layout (an empty one, placed by the reader, when it had
// none).
TCT_Legend* CreateDefaultLegend(TCT_Chart& AChart);

// The first entry whose c:idx is AIndex (entries without c:idx are
// skipped); nullptr when none is.
TCT_LegendEntry* FindIdx(const TCT_LegendEntryXpgList& AEntries, uint32_t AIndex);

}  // namespace xls::chartml
