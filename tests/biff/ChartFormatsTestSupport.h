#pragma once
// What the chart formatting suites share: the chart trees of a workbook
// read, the chart type and legend of a chart in LibreOffice's words, and
// the charts LibreOffice leaves out.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/chart/ChartPlotArea.h"
#include "workbook/biff/chart/SheetCharts.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/EscherGroup.h"
#include "workbook/biff/escher/EscherShapes.h"
#include "workbook/biff/escher/ShapeObjectChart.h"

namespace xls::test {

// The ids of a record's children.
inline std::vector<uint16_t> ChildIds(const TChartRecord& ARecord) {
  std::vector<uint16_t> ids;
  for (int32_t i = 0; i < ARecord.Count(); ++i) ids.push_back(ARecord.GetItems(i).RecId());
  return ids;
}

// The first record of the subtree with the id, depth first; nullptr.
inline TChartRecord* FindDeep(TChartRecord& ARecord, uint16_t AId) {
  for (int32_t i = 0; i < ARecord.Count(); ++i) {
    TChartRecord& child = ARecord.GetItems(i);
    if (child.RecId() == AId) return &child;
    if (TChartRecord* deeper = FindDeep(child, AId)) return deeper;
  }
  return nullptr;
}

// The full default chart in a new root, with the workbook's fonts.
inline std::unique_ptr<TChartRecordUpdate> DefaultChart(TReadWorkbook& AWb) {
  std::unique_ptr<TChartRecordUpdate> root = TChartRecord::CreateRoot(nullptr);
  root->ReadDefaultRecords(drdAll, AWb.XLS->Fonts());
  return root;
}

inline std::filesystem::path ChartFixture() {
  return SourceDir() / "tests" / "fixtures" / "charts" / "embedded_charts.xls";
}

inline void CollectEmbeddedCharts(TMSOShape& AShape, std::vector<TChartRecord*>& ACharts) {
  if (auto* chart = dynamic_cast<TShapeOutsideMsoChart*>(AShape.ShpInterface())) ACharts.push_back(chart->Record());
  if (auto* group = dynamic_cast<TShapeGroup*>(&AShape))
    for (int32_t i = 0; i < group->Count(); ++i) CollectEmbeddedCharts(group->Items(i), ACharts);
}

// The chart trees in file order: chart sheets at their place among the
// sheets, embedded charts in their sheet's drawing order; nullptr for a
// chart kept raw.
inline std::vector<TChartRecord*> ChartTrees(TReadWorkbook& AWb) {
  std::vector<TChartRecord*> charts;
  TSheetCharts& sheets = AWb.XLS->SheetCharts();
  int32_t next = 0;
  for (int32_t i = 0; i < AWb.XLS->Sheets().Count(); ++i) {
    TSheet& sheet = AWb.XLS->Sheets().GetSheet(i);
    for (; next < sheets.Count() && sheets.Items(next).SheetIndex() <= sheet.SheetIndex(); ++next)
      charts.push_back(sheets.Items(next).Record());
    for (int32_t k = 0; k < sheet.EscherDrawing().ShapeCount(); ++k)
      CollectEmbeddedCharts(sheet.EscherDrawing().Shapes(k), charts);
  }
  for (; next < sheets.Count(); ++next) charts.push_back(sheets.Items(next).Record());
  return charts;
}

// The first top-level CHART record of a tree; nullptr without one.
inline TChartRecord* ChartRecordOf(TChartRecord& ARoot) {
  const int32_t at = ARoot.FindRecord(0x1002);
  return at < 0 ? nullptr : &ARoot.GetItems(at);
}

// The first AXISPARENT of a CHART record (the primary axes, whose first
// chart group gives the chart its type); nullptr without one.
inline TChartRecord* PrimaryAxisParent(TChartRecord& AChart) {
  const int32_t at = AChart.FindRecord(kRecAXISPARENT);
  return at < 0 ? nullptr : &AChart.GetItems(at);
}

// LibreOffice's chart:class of a plot area's chart group.
inline std::string ChartClass(TChartPlotArea& APlot) {
  TChartStyle& style = APlot.ChartStyle();
  switch (APlot.ChartType()) {
    case TXLSChartType::xctColumn: return "chart:bar";
    case TXLSChartType::xctLine: return "chart:line";
    case TXLSChartType::xctArea: return "chart:area";
    case TXLSChartType::xctPie: {
      auto* pie = dynamic_cast<TChartStylePie*>(&style);
      return pie && pie->DonutHole() > 0 ? "chart:ring" : "chart:circle";
    }
    case TXLSChartType::xctRadar:
      return dynamic_cast<TChartStyleRadarArea*>(&style) ? "chart:filled-radar" : "chart:radar";
    case TXLSChartType::xctScatter: return "chart:scatter";
    case TXLSChartType::xctBubble: return "chart:bubble";
    case TXLSChartType::xctSurface: return "chart:surface";
    default: return "?";
  }
}

// LibreOffice's chart:legend-position of a legend; "none" without one. A
// legend placed by hand (not docked, or its automatic position off: bit 0
// of the LEGEND flags) LibreOffice keeps where it is, and writes it with
// its coordinates and the position "end".
inline std::string LegendPosition(TChartPlotArea& APlot) {
  if (!APlot.HasLegend()) return "none";
  TChartLegend& legend = APlot.ChartStyle().Legend();
  if (legend.Rec()->Length() >= 20 && !(legend.Rec()->Data()[18] & 1)) return "end";
  switch (legend.LegendType()) {
    case cltBottom: return "bottom";
    case cltCorner: return "top-end";
    case cltTop: return "top";
    case cltRight: return "end";
    case cltLeft: return "start";
    default: return "end";
  }
}

// "class<TAB>legend" of a CHART record's primary plot area.
inline std::string ChartFacts(TChartRecord& AChart) {
  TChartRecord* parent = PrimaryAxisParent(AChart);
  if (!parent) return "no plot area";
  TChartPlotArea plot;
  plot.AssignRecord(parent);
  if (!plot.HasChartStyle()) return "no chart group";
  return ChartClass(plot) + "\t" + LegendPosition(plot);
}

// tests/api/chart-known-differences.tsv: per workbook, how many charts
// LibreOffice shows of it ("charts=N"; it leaves out charts without a
// series range), and the sheets whose charts' series LibreOffice shows
// otherwise than our chart objects bind them ("series=SHEET", looked up by
// the workbook and that text).
inline TKnownDifferences ChartKnownDifferences() {
  TKnownDifferences list("tests/api/chart-known-differences.tsv", 2);
  for (const TKnownDifferences::TEntry& e : list.Entries())
    EXPECT_TRUE(e.Fields.size() == 3 && (e.Fields[1].rfind("charts=", 0) == 0 || e.Fields[1].rfind("series=", 0) == 0))
        << "bad line " << e.Line << " of chart-known-differences.tsv";
  return list;
}

inline bool IsChartCount(const TKnownDifferences::TEntry& AEntry) { return AEntry.Fields[1].rfind("charts=", 0) == 0; }

// The number of charts LibreOffice shows of the workbook as the list says
// (the entry marked met), or -1 when the list does not name it.
inline int32_t ListedChartCount(TKnownDifferences& AKnown, const std::string& APath) {
  for (const TKnownDifferences::TEntry& e : AKnown.Entries())
    if (e.Fields[0] == APath && IsChartCount(e)) {
      AKnown.SetMet(AKnown.Key(e));
      return std::stoi(e.Fields[1].substr(7));
    }
  return -1;
}

}  // namespace xls::test
