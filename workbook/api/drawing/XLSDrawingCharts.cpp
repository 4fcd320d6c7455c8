#include "workbook/api/drawing/XLSDrawingCharts.h"

#include <algorithm>
#include <vector>

#include "gen/workbook/chartml/XpgChart.h"
#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/api/drawing/XLSDrwShapeProps.h"
#include "workbook/api/drawing/XLSDrwText.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/chartml/XpgChartBuild.h"
#include "workbook/chartml/XpgChartRefs.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

using chartml::TCT_ChartSpace;
using drawingml::TCT_TwoCellAnchor;

namespace {

// A new chart's anchor spans this many columns and rows from its cell.
constexpr int32_t kChartCols = 7;
constexpr int32_t kChartRows = 14;

chartml::TXPGDocXLSXChart* AnchorChart(const TCT_TwoCellAnchor* AAnchor) {
  const drawingml::TCT_GraphicalObjectFrame* frame = AAnchor ? AAnchor->Objects()->GraphicFrame() : nullptr;
  return frame ? chartml::GraphicChart(*frame) : nullptr;
}

}  // namespace

// ---- TXLSDrawingChart --------------------------------------------------------------------------

chartml::TXPGDocXLSXChart* TXLSDrawingChart::Document() const { return AnchorChart(Anchor()); }

TCT_ChartSpace* TXLSDrawingChart::ChartSpace() const {
  chartml::TXPGDocXLSXChart* chart = Document();
  return chart ? chart->ChartSpace() : nullptr;
}

// ---- TXLSDrawingCharts -------------------------------------------------------------------------

TXLSDrawingCharts::TXLSDrawingCharts(TXLSErrorManager* AErrors, TXLSDrawing* AOwner)
    : TXLSDrawingObjects(AOwner), FErrors(AErrors) {}

// ---- Making charts -------------------------------------------------------------------------------

namespace {

using chartml::TCT_Chart;
using chartml::TCT_PlotArea;

// A source range the chart can be made from: bound to a sheet of the
// workbook, its bounds in order and inside the sheet, asking for no more
// than the most series a chart holds and the most points of a series.
void CheckSource(const TXLSRelCells& ASrcArea, int64_t ASeries, int64_t APoints, int32_t ASheets) {
  const int32_t sheet = ASrcArea.SheetIndex();
  if (sheet < 0 || sheet >= ASheets) throw EXLSException("The source range of a chart is on no sheet of the workbook");
  if (!ASrcArea.Valid()) throw EXLSException(u"Invalid source range for a chart: " + ASrcArea.ShortRef());
  if (ASeries > TXLSDrawingCharts::kMaxSeries)
    throw EXLSException(u"A chart holds at most " + IntToText(TXLSDrawingCharts::kMaxSeries) +
                        u" series; the source range " + ASrcArea.ShortRef() + u" asks for " + IntToText(ASeries));
  if (APoints > TXLSDrawingCharts::kMaxPoints)
    throw EXLSException(u"A chart series holds at most " + IntToText(TXLSDrawingCharts::kMaxPoints) +
                        u" points; the source range " + ASrcArea.ShortRef() + u" asks for " + IntToText(APoints));
}

uint32_t IdOf(const chartml::TEG_AxShared& AAxis) { return AAxis.AxId()->Val(); }

// A category and a value axis crossing each other; their ids go to the
// group's list, the category axis' first. Answers the value axis.
chartml::TCT_ValAx* CategoryAndValueAxes(TCT_PlotArea& APlotArea, chartml::TCT_UnsignedIntXpgList& AIds) {
  chartml::TCT_CatAx* category = chartml::CreateDefaultCatAx(APlotArea);
  chartml::TCT_ValAx* value = chartml::CreateDefaultValAx(APlotArea, category->AxShared());
  AIds.Add()->SetVal(IdOf(*category->AxShared()));
  AIds.Add()->SetVal(IdOf(*value->AxShared()));
  return value;
}

// The depth axis of a chart that has one, crossing its value axis; its id
// goes to the group's list after the others.
void SeriesAxis(TCT_PlotArea& APlotArea, chartml::TCT_ValAx& AValue, chartml::TCT_UnsignedIntXpgList& AIds) {
  chartml::TCT_SerAx* series = chartml::CreateDefaultSerAx(APlotArea, AValue.AxShared());
  AIds.Add()->SetVal(IdOf(*series->AxShared()));
}

// A three-dimensional chart is seen with right-angle axes.
void RightAngleAxes(TCT_Chart& AChart) { AChart.Create_View3D()->Create_RAngAx()->SetVal(true); }

int64_t Columns(const TXLSRelCells& ASrcArea) { return int64_t{ASrcArea.Col2()} - ASrcArea.Col1() + 1; }
int64_t Rows(const TXLSRelCells& ASrcArea) { return int64_t{ASrcArea.Row2()} - ASrcArea.Row1() + 1; }

// A scatter chart's series: one per column after the first, whose x
// values the first column gives; one of y values only from one column.
int64_t ScatterSeries(const TXLSRelCells& ASrcArea) { return std::max<int64_t>(Columns(ASrcArea) - 1, 1); }

// A bubble chart's series: x values in the source's first row, then y
// values and sizes in each pair of rows after it; a source of fewer than
// three rows makes none.
int64_t BubbleSeries(const TXLSRelCells& ASrcArea) { return Rows(ASrcArea) > 2 ? Rows(ASrcArea) / 2 : 0; }

}  // namespace

TCT_ChartSpace* TXLSDrawingCharts::MakeChart(const TXLSRelCells& ASrcArea, int64_t ASeries, int64_t APoints,
                                             int32_t ACol, int32_t ARow, const TFillChart& AFill) {
  CheckSource(ASrcArea, ASeries, APoints, FOwner->Manager()->Worksheets().Count());
  TXLSDrawing::CheckCell(ACol, ARow, u"a chart");
  // The anchor's far corner is held inside the sheet; a chart whose cell
  // leaves it no column or no row would be drawn with no size at all.
  if (ACol == XLS_MAXCOL || ARow == XLS_MAXROW)
    throw EXLSException(u"A chart at " + CellToA1Text(ACol, ARow) +
                        u" would have no size: it needs a column right of its cell and a row below it");
  const int32_t number = Count() + 1;
  drawingml::TXPGDocXLSXDrawing& drawing = *FOwner->Document();
  TXPGChoiceList& anchors = drawing.Anchors();
  TCT_TwoCellAnchor* anchor = drawing.TwoCellAnchors().Add(ACol, ARow, std::min(ACol + kChartCols, XLS_MAXCOL),
                                                           std::min(ARow + kChartRows, XLS_MAXROW));
  // A chart that fails while it is made leaves nothing behind: the anchor
  // goes with its chart and the ranges of its series.
  const auto onFailure = OnScopeFailure([&] { anchors.Delete(anchors.Count() - 1); });
  chartml::TXPGDocXLSXChart& document = chartml::MakeChart(*anchor);
  TCT_Chart& chart = *chartml::CreateDefault(*chartml::CreateDefault(document));
  AFill(chart, *chartml::CreateDefault(chart));
  // The frame's id is the drawing's next free one, as every object of a
  // drawing needs an id of its own (pictures and shapes too, and charts
  // read or deleted before): the number of charts would repeat ids. It is
  // taken last, so that a chart that fails takes none.
  anchor->Objects()->GraphicFrame()->CreateDefault(static_cast<uint32_t>(FOwner->NextShapeId()),
                                                   u"Chart " + IntToText(number));
  Add(anchor);
  return document.ChartSpace();
}

TCT_ChartSpace* TXLSDrawingCharts::MakeAreaChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                                 bool A3D) {
  return MakeChart(ASrcArea, Columns(ASrcArea), Rows(ASrcArea), ACol, ARow,
                   [&](TCT_Chart& AChart, TCT_PlotArea& APlotArea) {
    const auto fill = [&](auto* AGroup) {
      for (int32_t col = ASrcArea.Col1(); col <= ASrcArea.Col2(); ++col)
        chartml::AddSerie(*AGroup->AreaChartShared(), ASrcArea.CloneCol(col));
      CategoryAndValueAxes(APlotArea, *AGroup->AxIdXpgList());
    };
    if (A3D) RightAngleAxes(AChart);
    A3D ? fill(chartml::CreateDefaultArea3DChart(APlotArea)) : fill(chartml::CreateDefaultAreaChart(APlotArea));
  });
}

TCT_ChartSpace* TXLSDrawingCharts::MakeBarChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                                bool AHasSeriesNames, bool A3D) {
  return MakeChart(ASrcArea, Columns(ASrcArea), Rows(ASrcArea), ACol, ARow,
                   [&](TCT_Chart& AChart, TCT_PlotArea& APlotArea) {
    const auto fill = [&](auto* AGroup) {
      for (int32_t col = ASrcArea.Col1(); col <= ASrcArea.Col2(); ++col)
        chartml::AddSerie(*AGroup->BarChartShared(), ASrcArea.CloneCol(col), AHasSeriesNames);
      CategoryAndValueAxes(APlotArea, *AGroup->AxIdXpgList());
    };
    if (A3D) RightAngleAxes(AChart);
    A3D ? fill(chartml::CreateDefaultBar3DChart(APlotArea)) : fill(chartml::CreateDefaultBarChart(APlotArea));
  });
}

TCT_ChartSpace* TXLSDrawingCharts::MakeLineChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                                 bool A3D, chartml::TST_MarkerStyle AMarker) {
  return MakeChart(ASrcArea, Columns(ASrcArea), Rows(ASrcArea), ACol, ARow,
                   [&](TCT_Chart& AChart, TCT_PlotArea& APlotArea) {
    const auto fill = [&](auto* AGroup) {
      for (int32_t col = ASrcArea.Col1(); col <= ASrcArea.Col2(); ++col)
        chartml::AddSerie(*AGroup->LineChartShared(), ASrcArea.CloneCol(col), AMarker);
      chartml::TCT_ValAx* value = CategoryAndValueAxes(APlotArea, *AGroup->AxIdXpgList());
      // A 3-D line chart has a depth axis too: its group takes three axes.
      if (A3D) SeriesAxis(APlotArea, *value, *AGroup->AxIdXpgList());
    };
    if (A3D) RightAngleAxes(AChart);
    A3D ? fill(chartml::CreateDefaultLine3DChart(APlotArea)) : fill(chartml::CreateDefaultLineChart(APlotArea));
  });
}

TCT_ChartSpace* TXLSDrawingCharts::MakeRadarChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow) {
  return MakeChart(ASrcArea, Columns(ASrcArea), Rows(ASrcArea), ACol, ARow, [&](TCT_Chart&, TCT_PlotArea& APlotArea) {
    chartml::TCT_RadarChart* radar = chartml::CreateDefaultRadarChart(APlotArea);
    for (int32_t col = ASrcArea.Col1(); col <= ASrcArea.Col2(); ++col)
      chartml::AddSerie(*radar, ASrcArea.CloneCol(col));
    CategoryAndValueAxes(APlotArea, *radar->AxIdXpgList());
  });
}

TCT_ChartSpace* TXLSDrawingCharts::MakePieChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow, bool A3D) {
  return MakeChart(ASrcArea, Columns(ASrcArea), Rows(ASrcArea), ACol, ARow,
                   [&](TCT_Chart& AChart, TCT_PlotArea& APlotArea) {
    const auto fill = [&](auto* AGroup) {
      for (int32_t col = ASrcArea.Col1(); col <= ASrcArea.Col2(); ++col)
        chartml::AddSerie(*AGroup->PieChartShared(), ASrcArea.CloneCol(col));
    };
    if (A3D) RightAngleAxes(AChart);
    A3D ? fill(chartml::CreateDefaultPie3DChart(APlotArea)) : fill(chartml::CreateDefaultPieChart(APlotArea));
  });
}

TCT_ChartSpace* TXLSDrawingCharts::MakeOfPieChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow) {
  return MakeChart(ASrcArea, Columns(ASrcArea), Rows(ASrcArea), ACol, ARow, [&](TCT_Chart&, TCT_PlotArea& APlotArea) {
    chartml::TCT_OfPieChart* pie = chartml::CreateDefaultOfPieChart(APlotArea);
    for (int32_t col = ASrcArea.Col1(); col <= ASrcArea.Col2(); ++col)
      chartml::AddSerie(*pie->PieChartShared(), ASrcArea.CloneCol(col));
  });
}

TCT_ChartSpace* TXLSDrawingCharts::MakeDoughnutChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow) {
  return MakeChart(ASrcArea, Columns(ASrcArea), Rows(ASrcArea), ACol, ARow, [&](TCT_Chart&, TCT_PlotArea& APlotArea) {
    chartml::TCT_DoughnutChart* doughnut = chartml::CreateDefaultDoughnutChart(APlotArea);
    for (int32_t col = ASrcArea.Col1(); col <= ASrcArea.Col2(); ++col)
      chartml::AddSerie(*doughnut, ASrcArea.CloneCol(col));
  });
}

TCT_ChartSpace* TXLSDrawingCharts::MakeSurfaceChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow) {
  return MakeChart(ASrcArea, Columns(ASrcArea), Rows(ASrcArea), ACol, ARow,
                   [&](TCT_Chart& AChart, TCT_PlotArea& APlotArea) {
    AChart.Create_View3D()->Create_Perspective()->SetVal(30);
    chartml::TCT_Surface3DChart* surface = chartml::CreateDefaultSurface3DChart(APlotArea);
    for (int32_t col = ASrcArea.Col1(); col <= ASrcArea.Col2(); ++col)
      chartml::AddSerie(*surface->SurfaceChartShared(), ASrcArea.CloneCol(col));
    SeriesAxis(APlotArea, *CategoryAndValueAxes(APlotArea, *surface->AxIdXpgList()), *surface->AxIdXpgList());
  });
}

TCT_ChartSpace* TXLSDrawingCharts::MakeScatterChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow) {
  return MakeChart(ASrcArea, ScatterSeries(ASrcArea), Rows(ASrcArea), ACol, ARow,
                   [&](TCT_Chart&, TCT_PlotArea& APlotArea) {
    chartml::TCT_ScatterChart* scatter = chartml::CreateDefaultScatterChart(APlotArea);
    const int32_t first = ASrcArea.Col1();
    if (ASrcArea.Col2() == first) chartml::AddSerie(*scatter, nullptr, ASrcArea.CloneCol(first));
    for (int32_t col = first + 1; col <= ASrcArea.Col2(); ++col)
      chartml::AddSerie(*scatter, ASrcArea.CloneCol(first), ASrcArea.CloneCol(col));
    // x along the bottom without gridlines, y a default value axis.
    chartml::TCT_ValAx* x = chartml::CreateDefaultValAx(APlotArea);
    x->AxShared()->Create_AxPos()->SetVal(chartml::stapB);
    chartml::Remove_MajorGridlines(*x->AxShared());
    chartml::TCT_ValAx* y = chartml::CreateDefaultValAx(APlotArea, x->AxShared());
    scatter->AxIdXpgList()->Add()->SetVal(IdOf(*x->AxShared()));
    scatter->AxIdXpgList()->Add()->SetVal(IdOf(*y->AxShared()));
  });
}

TCT_ChartSpace* TXLSDrawingCharts::MakeBubbleChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                                   bool A3D) {
  return MakeChart(ASrcArea, BubbleSeries(ASrcArea), Columns(ASrcArea), ACol, ARow,
                   [&](TCT_Chart&, TCT_PlotArea& APlotArea) {
    chartml::TCT_BubbleChart* bubble = chartml::CreateDefaultBubbleChart(APlotArea);
    // The sizes of the last series of an even number of rows are the row
    // after the source; below the sheet's last row there is none, and that
    // series is left out.
    if (BubbleSeries(ASrcArea) > 0)
      for (int32_t row = ASrcArea.Row1() + 1; row <= ASrcArea.Row2() && row < XLS_MAXROW; row += 2)
        chartml::AddSerie(*bubble, ASrcArea.CloneRow(ASrcArea.Row1()), ASrcArea.CloneRow(row),
                          ASrcArea.CloneRow(row + 1), A3D);
    const auto [x, y] = chartml::CreateDefaultCrossValAx(APlotArea);
    bubble->AxIdXpgList()->Add()->SetVal(IdOf(*x->AxShared()));
    bubble->AxIdXpgList()->Add()->SetVal(IdOf(*y->AxShared()));
  });
}

// ---- Chart fonts ---------------------------------------------------------------------------------

namespace {

// The default run properties of the body's first paragraph; nullptr
// without.
drawingml::TCT_TextCharacterProperties* FirstDefRPr(const drawingml::TCT_TextBody& ABody) {
  const drawingml::TCT_TextParagraphXpgList* paras = ABody.Paras();
  if (!paras || paras->Count() == 0) return nullptr;
  const drawingml::TCT_TextParagraphProperties* pPr = paras->Items(0)->PPr();
  return pPr ? pPr->DefRPr() : nullptr;
}

}  // namespace

void TXLSDrawingCharts::GetChartFont(drawingml::TCT_TextBody* ATxt, TXc12Font& AFont) const {
  if (drawingml::TCT_TextCharacterProperties* rPr = ATxt ? FirstDefRPr(*ATxt) : nullptr) GetChartFont(*rPr, AFont);
}

void TXLSDrawingCharts::GetChartFont(drawingml::TCT_TextCharacterProperties& ARPr, TXc12Font& AFont) const {
  // Sizes from 1000 points up are taken as no size.
  if (ARPr.HasSz() && ARPr.Sz() >= 0 && ARPr.Sz() < 100000) AFont.SetSize(ARPr.Sz() / 100.0);
  TXc12FontStyles style = AFont.Style();
  if (ARPr.B()) style.Include(xfsBold);
  if (ARPr.I()) style.Include(xfsItalic);
  AFont.SetStyle(style);
  if (const drawingml::TCT_TextFont* latin = ARPr.Latin(); latin && !latin->Typeface().empty())
    AFont.SetName(latin->Typeface());
  if (drawingml::TCT_SolidColorFillProperties* solid = ARPr.FillProperties()->SolidFill())
    AFont.SetColor(RGBToXc12Color(TXLSDrwColor(solid->ColorChoice(), FOwner->Manager()).AsRGB()));
}

void TXLSDrawingCharts::SetChartFont(drawingml::TCT_TextBody& ATxt, const TXc12Font& AFont) const {
  drawingml::TCT_TextParagraphXpgList* paras = ATxt.Create_Paras();
  drawingml::TCT_TextParagraph* first = paras->Count() > 0 ? paras->Items(0) : paras->Add();
  SetChartFont(*first->Create_PPr()->Create_DefRPr(), AFont);
}

void TXLSDrawingCharts::SetChartFont(drawingml::TCT_TextCharacterProperties& ARPr, const TXc12Font& AFont) const {
  TXLSDrwTextFont font(&ARPr);
  // The schema's text sizes run from 1 to 4000 points.
  if (AFont.Size() > 0) font.SetSize(std::clamp(AFont.Size(), 1.0, 4000.0));
  font.SetBold(AFont.Style().Contains(xfsBold));
  font.SetItalic(AFont.Style().Contains(xfsItalic));
  if (!AFont.Name().empty()) font.SetName(AFont.Name());
  const uint32_t rgb = ResolveXc12Color(FOwner->Manager()->Palette(), AFont.Color(), 0) & 0xFFFFFF;
  if (rgb != 0) drawingml::SetRGB(*ARPr.FillProperties()->Create_SolidFill()->ColorChoice(), rgb);
}

// ---- TXLSDrawingEditorChart ----------------------------------------------------------------------

namespace {

// The data sources of a series: its values (y values) and its categories
// (x values).
struct TSeriesSources {
  chartml::TCT_NumDataSource* Values = nullptr;
  chartml::TCT_AxDataSource* Categories = nullptr;
};

// Which source of a series is made where missing: the one about to be
// written, never the other (an empty c:cat or c:val breaks the schema,
// which wants a reference or literal data inside).
enum TMakeSource : uint8_t { msNone, msValues, msCategories };

// The series class TSeries: its sources, AMake made where missing.
template <class TSeries>
bool SourcesOf(TXPGBase& AElement, TMakeSource AMake, TSeriesSources& ASources) {
  auto* series = dynamic_cast<TSeries*>(&AElement);
  if (!series) return false;
  if constexpr (requires { series->YVal(); }) {
    ASources.Values = AMake == msValues ? series->Create_YVal() : series->YVal();
    ASources.Categories = AMake == msCategories ? series->Create_XVal() : series->XVal();
  } else {
    ASources.Values = AMake == msValues ? series->Create_Val() : series->Val();
    ASources.Categories = AMake == msCategories ? series->Create_Cat() : series->Cat();
  }
  return true;
}

bool SeriesSources(TXPGBase& AElement, TMakeSource AMake, TSeriesSources& ASources) {
  using namespace chartml;
  return SourcesOf<TCT_BarSer>(AElement, AMake, ASources) || SourcesOf<TCT_LineSer>(AElement, AMake, ASources) ||
         SourcesOf<TCT_AreaSer>(AElement, AMake, ASources) || SourcesOf<TCT_PieSer>(AElement, AMake, ASources) ||
         SourcesOf<TCT_ScatterSer>(AElement, AMake, ASources) || SourcesOf<TCT_RadarSer>(AElement, AMake, ASources) ||
         SourcesOf<TCT_BubbleSer>(AElement, AMake, ASources) || SourcesOf<TCT_SurfaceSer>(AElement, AMake, ASources);
}

// The sources of the first series of the chart's first chart group; false
// when the chart has none. A group holds its series directly or in its
// shared part: the group's elements are searched level by level.
bool FirstSeriesSources(const chartml::TCT_Chart* AChart, TMakeSource AMake, TSeriesSources& ASources) {
  const chartml::TCT_PlotArea* plot = AChart ? AChart->PlotArea() : nullptr;
  const TXPGChoiceList* groups = plot ? plot->Charts() : nullptr;
  if (!groups || groups->Count() == 0) return false;
  std::vector<TXPGBase*> level{groups->GetItems(0)}, next;
  // A chart group's series lie at most two levels down.
  for (int32_t depth = 0; depth < 2 && !level.empty(); ++depth) {
    next.clear();
    for (TXPGBase* element : level)
      element->ForEachChild([&](TXPGBase& AChild) { next.push_back(&AChild); }, {});
    for (TXPGBase* child : next)
      if (SeriesSources(*child, AMake, ASources)) return true;
    level.swap(next);
  }
  return false;
}

// The reference of a data source: a number reference, else a text or a
// multi-level one; nullptr without.
chartml::TXPGChartRefBase* SourceRef(const chartml::TCT_NumDataSource* ASource) {
  return ASource ? ASource->NumRef() : nullptr;
}

chartml::TXPGChartRefBase* SourceRef(const chartml::TCT_AxDataSource* ASource) {
  if (!ASource) return nullptr;
  if (ASource->NumRef()) return ASource->NumRef();
  if (ASource->StrRef()) return ASource->StrRef();
  return ASource->MultiLvlStrRef();
}

std::u16string RefTextOf(const chartml::TXPGChartRefBase* ARef) { return ARef ? ARef->RefText() : std::u16string(); }

// The reference's text becomes AText, bound to ACells (a range of the
// workbook's list made from it); the points kept of the reference before
// go with the range they came from.
template <class TRef>
void SetRefText(TRef& ARef, const std::u16string& AText, std::unique_ptr<TXLSRelCells> ACells) {
  ARef.SetF(AText);
  if constexpr (requires { ARef.Free_NumCache(); }) ARef.Free_NumCache();
  if constexpr (requires { ARef.Free_StrCache(); }) ARef.Free_StrCache();
  if constexpr (requires { ARef.Free_MultiLvlStrCache(); }) ARef.Free_MultiLvlStrCache();
  ARef.SetRCells(std::move(ACells));
}

template <class TRef>
void SetRefText(TRef& ARef, const std::u16string& AText, TXc12Manager& AManager) {
  SetRefText(ARef, AText, AManager.Ranges().CreateBoundCells(AText));
}

// A reference text that names a sheet of this workbook by a name no sheet
// has is refused before anything changes: readers drop a series whose
// cells are on no sheet. Text that names no sheet (a defined name) or
// another workbook's ("[1]Sheet!A1") stays the caller's to give.
void CheckSheetOf(const std::u16string& AText, const TXc12Manager& AManager) {
  std::u16string sheet;
  std::u16string_view rest;
  if (!SplitSheetReference(AText, sheet, rest) || sheet.front() == u'[') return;
  if (AManager.Worksheets().Find(sheet) < 0)
    throw EXLSException(u"The chart reference " + AText + u" names the sheet '" + sheet +
                        u"', which the workbook does not have");
}

// Whether the cells of ARange hold a text (a formula's text result among
// them). Only the first kMaxPoints cells are looked at: a chart draws no
// more points of a series, and a whole column is not walked cell by cell.
bool HoldsText(const TXLSRelCells& ARange) {
  if (ARange.SheetIndex() < 0) return false;
  int64_t looked = 0;
  for (int32_t r = ARange.Row1(); r <= ARange.Row2(); ++r)
    for (int32_t c = ARange.Col1(); c <= ARange.Col2(); ++c) {
      if (++looked > TXLSDrawingCharts::kMaxPoints) return false;
      if (ARange.GetValue(c, r).Kind() == xcvText) return true;
    }
  return false;
}

}  // namespace

TXLSDrawingEditorChart::TXLSDrawingEditorChart(TXLSDrawing* AOwner, chartml::TCT_Chart* AChart)
    : FOwner(AOwner), FChart(AChart) {
  if (!FOwner || !FChart) throw EXLSException("A chart editor needs a drawing and a chart");
}

std::u16string TXLSDrawingEditorChart::Values() const {
  TSeriesSources sources;
  return FirstSeriesSources(FChart, msNone, sources) ? RefTextOf(SourceRef(sources.Values)) : std::u16string();
}

void TXLSDrawingEditorChart::SetValues(const std::u16string& AValue) {
  TXc12Manager& manager = *FOwner->Manager();
  CheckSheetOf(AValue, manager);
  TSeriesSources sources;
  if (!FirstSeriesSources(FChart, msValues, sources)) return;
  sources.Values->Free_NumLit();
  SetRefText(*sources.Values->Create_NumRef(), AValue, manager);
}

void TXLSDrawingEditorChart::SetCategories(const std::u16string& AValue) {
  TXc12Manager& manager = *FOwner->Manager();
  CheckSheetOf(AValue, manager);
  TSeriesSources sources;
  if (!FirstSeriesSources(FChart, msCategories, sources)) return;
  chartml::TCT_AxDataSource& source = *sources.Categories;
  if (chartml::TCT_MultiLvlStrRef* multi = source.NumRef() || source.StrRef() ? nullptr : source.MultiLvlStrRef()) {
    SetRefText(*multi, AValue, manager);
  } else if (chartml::TCT_StrRef* text = source.NumRef() ? nullptr : source.StrRef()) {
    SetRefText(*text, AValue, manager);
  } else {
    // A reference in place of literal data or of a number reference: a
    // text reference (with the cells' texts as its cache) where the cells
    // hold text, as readers take the categories of a number reference for
    // numbers.
    std::unique_ptr<TXLSRelCells> cells = manager.Ranges().CreateBoundCells(AValue);
    source.Free_NumLit();
    source.Free_StrLit();
    if (cells && HoldsText(*cells)) {
      source.Free_NumRef();
      SetRefText(*source.Create_StrRef(), AValue, std::move(cells));
    } else {
      SetRefText(*source.Create_NumRef(), AValue, std::move(cells));
    }
  }
}

std::u16string TXLSDrawingEditorChart::Categories() const {
  TSeriesSources sources;
  return FirstSeriesSources(FChart, msNone, sources) ? RefTextOf(SourceRef(sources.Categories)) : std::u16string();
}

}  // namespace xls
