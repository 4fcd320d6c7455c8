#pragma once
// The charts of a sheet's drawing as the API shows them: each stands for a
// two-cell anchor whose graphic frame holds a chart document of the chart
// model. The list is made from the drawing part's anchors after a read,
// and grows with the charts the API makes from a range of cells: a new
// chart is anchored at a cell, 7 columns wide and 14 rows high, and holds
// one chart group with its axes and one series per column of the range
// (per pair of rows for a bubble chart). Charts made here exist in the
// DrawingML drawing only; a sheet's BIFF drawing is not changed by them.
//
// Chart text fonts convert to and from the workbook's fonts (TXc12Font);
// the chart editor reads and replaces the data references of a chart's
// first series.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gen/workbook/chartml/XpgChartEnums.h"
#include "workbook/api/drawing/XLSDrawingObjects.h"

namespace xls {

class TXc12Font;
class TXLSErrorManager;
class TXLSRelCells;

namespace drawingml {
class TCT_TextBody;
class TCT_TextCharacterProperties;
}  // namespace drawingml

namespace chartml {
class TCT_Chart;
class TCT_ChartSpace;
class TCT_PlotArea;
class TXPGDocXLSXChart;
}  // namespace chartml

class TXLSDrawingChart : public TXLSDrwTwoPosShape {
public:
  using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;

  // The chart document the anchor's graphic frame holds; nullptr once the
  // anchor holds no chart of the chart model.
  chartml::TXPGDocXLSXChart* Document() const;
  // Its c:chartSpace; nullptr as Document.
  chartml::TCT_ChartSpace* ChartSpace() const;
};

class TXLSDrawingCharts : public TXLSDrawingObjects {
public:
  // The most series a made chart holds, and the most points of one of its
  // series: a source that asks for more is refused before anything is
  // made (a whole column would give every reader of the file a million
  // points to hold).
  static constexpr int32_t kMaxSeries = 255;
  static constexpr int32_t kMaxPoints = 32000;

  // AErrors: the workbook's error manager (not owned, may be nullptr).
  TXLSDrawingCharts(TXLSErrorManager* AErrors, TXLSDrawing* AOwner);

  // EListError outside the list.
  TXLSDrawingChart* Items(int32_t AIndex) const { return static_cast<TXLSDrawingChart*>(GetItem(AIndex)); }
  TXLSDrawingChart* operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new chart object bound to AAnchor (whose frame holds a chart
  // document), last in the list.
  TXLSDrawingChart* Add(drawingml::TCT_TwoCellAnchor* AAnchor) { return AddAnchored<TXLSDrawingChart>(AAnchor); }
  // The first chart in list order whose corner cells hold the cell; nullptr
  // without.
  TXLSDrawingChart* Find(int32_t ACol, int32_t ARow) const { return FindHit<TXLSDrawingChart>(ACol, ARow); }

  // ---- Making charts ---------------------------------------------------------------------------
  // Each makes a chart at cell (ACol, ARow) of the sheet from the source
  // range ASrcArea (of this sheet or another of the workbook) and answers
  // its chart space. The chart is named "Chart N", N the number of charts
  // of the list + 1, and its frame gets the drawing's next free shape id
  // (TXLSDrawing::NextShapeId), which no picture, shape or chart of the
  // drawing has; its anchor reaches 7 columns right and 14 rows down, held
  // inside the sheet. Its plot area holds exactly one chart group of the
  // kind and the axes that kind has:
  // a category and a value axis crossing each other (area, bar, line,
  // radar; surface and 3-D line add a series axis crossing the value
  // axis, as their groups take three axes), two value axes (scatter, bubble),
  // none (pie, of-pie, doughnut). The series are one per column of the
  // source over its rows; a scatter chart's x values are the source's
  // first column and each further column is a series (a source of one
  // column: one series of y values only); a bubble chart takes its x
  // values from the source's first row and a series from each pair of
  // rows after it (y values, then sizes).
  // A source bound to no sheet, whose bounds are out of order or outside
  // the sheet, or that asks for more than kMaxSeries series or kMaxPoints
  // points a series, and a cell outside the sheet or in its last column
  // or row (the chart would have no size) raise EXLSException before the
  // drawing is touched;
  // a failure while the chart is made takes the chart out again.
  chartml::TCT_ChartSpace* MakeAreaChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow, bool A3D = false);
  // AHasSeriesNames: each column's first cell names its series, whose
  // values start a row lower.
  chartml::TCT_ChartSpace* MakeBarChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                        bool AHasSeriesNames = false, bool A3D = false);
  // AMarker: the point symbol of every series.
  chartml::TCT_ChartSpace* MakeLineChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow, bool A3D = false,
                                         chartml::TST_MarkerStyle AMarker = chartml::stmsNone);
  chartml::TCT_ChartSpace* MakeRadarChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow);
  chartml::TCT_ChartSpace* MakeScatterChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow);
  chartml::TCT_ChartSpace* MakeDoughnutChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow);
  chartml::TCT_ChartSpace* MakePieChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow, bool A3D = false);
  chartml::TCT_ChartSpace* MakeOfPieChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow);
  // A 3-D surface with a perspective of 30.
  chartml::TCT_ChartSpace* MakeSurfaceChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow);
  chartml::TCT_ChartSpace* MakeBubbleChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                           bool A3D = false);

  // ---- Chart fonts -----------------------------------------------------------------------------
  // A chart text font into a workbook font: from the body, the default run
  // properties of its first paragraph (nothing changes without them); from
  // run properties, a size below 100000 (100ths of a point) as points,
  // bold and italic added to the styles, the latin typeface's name, and a
  // solid fill's colour (its transforms applied, scheme colours through
  // the workbook's theme) as an RGB colour.
  void GetChartFont(drawingml::TCT_TextBody* ATxt, TXc12Font& AFont) const;
  void GetChartFont(drawingml::TCT_TextCharacterProperties& ARPr, TXc12Font& AFont) const;
  // A workbook font into a chart text font: the size (a font of no size
  // leaves it; 1 to 4000 points), bold and italic, the latin typeface (a
  // font without name leaves it), and a solid sRGB fill when the font's
  // colour resolves to another RGB value than 0 (an automatic colour
  // resolves to 0 and writes no fill). Into a body: the default run
  // properties of its first paragraph, made with the paragraph and its
  // properties where missing.
  void SetChartFont(drawingml::TCT_TextBody& ATxt, const TXc12Font& AFont) const;
  void SetChartFont(drawingml::TCT_TextCharacterProperties& ARPr, const TXc12Font& AFont) const;

private:
  // Fills a new chart's plot area with its chart group, series and axes
  // (and the chart with what else the kind needs).
  using TFillChart = std::function<void(chartml::TCT_Chart& AChart, chartml::TCT_PlotArea& APlotArea)>;
  // The steps every make-chart shares: the source checked for ASeries
  // series of APoints points and the cell, the anchor and its frame made, the chart's
  // defaults, AFill, the chart added to the list.
  // APoints: the points of each series.
  chartml::TCT_ChartSpace* MakeChart(const TXLSRelCells& ASrcArea, int64_t ASeries, int64_t APoints, int32_t ACol,
                                     int32_t ARow, const TFillChart& AFill);

  TXLSErrorManager* FErrors;
};

// The data references of a chart's first series: the first series of the
// plot area's first chart group, whatever its kind (its values are y
// values in a scatter or bubble chart, its categories x values). A chart
// without series answers empty texts, and writing does nothing there.
class TXLSDrawingEditorChart {
public:
  // AChart (the chart space's c:chart of a chart of AOwner) is not owned.
  TXLSDrawingEditorChart(TXLSDrawing* AOwner, chartml::TCT_Chart* AChart);

  chartml::TCT_Chart* Chart() const { return FChart; }
  // The reference text (c:f) of the values; empty without one. Writing a
  // reference of the workbook ('Sheet1'!$B$2:$B$10) binds the values to
  // those cells, which they follow from then on; text that names no area
  // of the workbook's sheets (another workbook's reference, a defined
  // name) is written as it is. The values' literal data and the points
  // kept of the reference before go; the categories are left as they are
  // (none are made). A text that names a sheet the workbook does not have
  // raises EXLSException and changes nothing.
  std::u16string Values() const;
  void SetValues(const std::u16string& AValue);
  // The same for the categories: the text or multi-level reference they
  // have, else a new reference in place of a number reference or literal
  // data: a text reference (its cache the cells' texts) where the cells
  // hold text, a number reference otherwise.
  std::u16string Categories() const;
  void SetCategories(const std::u16string& AValue);

private:
  TXLSDrawing* FOwner;
  chartml::TCT_Chart* FChart;
};

}  // namespace xls
