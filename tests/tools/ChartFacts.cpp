/*
 * Turns a chart space into plain facts and prints those facts as tab-separated lines. ChartFactsOf
 * walks the plot area's choice list; for each group it records a name and passes the group through
 * AddGroup, which turns the run-time kind into a concrete type. From there templates find the
 * group's series list and read each series, choosing accessors at compile time by what the type
 * offers. Absent elements come back as null pointers and end as empty strings or no series, so a
 * sparse chart gives shorter output, not an error. ChartLines needs only the finished facts,
 * whatever reader filled them.
 */
#include "ChartFacts.h"

#include "gen/workbook/chartml/XpgChart.h"
#include "platform/Unicode.h"
#include "support/OracleText.h"
#include "workbook/drawingml/XpgDrawingText.h"

namespace xls::test {

namespace {

using namespace xls::chartml;

// The first reference present wins, in the order number, string, multi-level string. A source with
// none of them, such as one holding only literal data, gives an empty text.
std::u16string AxisReference(const TCT_AxDataSource* ASource) {
  if (!ASource) return {};
  if (const TCT_NumRef* ref = ASource->NumRef()) return ref->F();
  if (const TCT_StrRef* ref = ASource->StrRef()) return ref->F();
  if (const TCT_MultiLvlStrRef* ref = ASource->MultiLvlStrRef()) return ref->F();
  return {};
}

std::u16string NumberReference(const TCT_NumDataSource* ASource) {
  const TCT_NumRef* ref = ASource ? ASource->NumRef() : nullptr;
  return ref ? ref->F() : std::u16string();
}

// A series of any kind: its values and categories are c:val and c:cat, or
// c:yVal and c:xVal.
template <class TSer>
TChartSeriesFacts SeriesFacts(const std::string& AKind, const TSer& ASer) {
  TChartSeriesFacts facts;
  facts.Kind = AKind;
  // Decided per series type at compile time: the branch not taken is never instantiated, so a type
  // without YVal or XVal still compiles.
  if constexpr (requires { ASer.Val(); }) {
    facts.Values = NumberReference(ASer.Val());
    facts.Categories = AxisReference(ASer.Cat());
  } else {
    facts.Values = NumberReference(ASer.YVal());
    facts.Categories = AxisReference(ASer.XVal());
  }
  // A reference takes precedence over the literal text. Without the shared elements or their Tx
  // the name stays empty.
  if (const TCT_SerTx* tx = ASer.SerShared() ? ASer.SerShared()->Tx() : nullptr)
    facts.Name = tx->StrRef() ? tx->StrRef()->F() : tx->V();
  return facts;
}

template <class TList>
void AddSeries(TChartFacts& AFacts, const std::string& AKind, const TList* AList) {
  // The null test sits in the loop condition, so a group without a series list adds nothing. Null
  // items are skipped and do not count in the series total.
  for (int32_t i = 0; AList && i < AList->Count(); ++i)
    if (AList->Items(i)) AFacts.Series.push_back(SeriesFacts(AKind, *AList->Items(i)));
}

// The series list of a chart group, which some kinds hold in a group of
// elements they share with their 3-D kind.
template <class TGroup>
auto SeriesList(const TGroup& AGroup) {
  // The last branch has no test of its own: a new group type with none of these accessors fails to
  // compile here until it gets a branch.
  if constexpr (requires { AGroup.SerXpgList(); })
    return AGroup.SerXpgList();
  else if constexpr (requires { AGroup.BarChartShared(); })
    return AGroup.BarChartShared() ? AGroup.BarChartShared()->SerXpgList() : nullptr;
  else if constexpr (requires { AGroup.LineChartShared(); })
    return AGroup.LineChartShared() ? AGroup.LineChartShared()->SerXpgList() : nullptr;
  else if constexpr (requires { AGroup.AreaChartShared(); })
    return AGroup.AreaChartShared() ? AGroup.AreaChartShared()->SerXpgList() : nullptr;
  else if constexpr (requires { AGroup.PieChartShared(); })
    return AGroup.PieChartShared() ? AGroup.PieChartShared()->SerXpgList() : nullptr;
  else
    return AGroup.SurfaceChartShared() ? AGroup.SurfaceChartShared()->SerXpgList() : nullptr;
}

template <class TGroup>
void AddGroupSeries(TChartFacts& AFacts, const std::string& AKind, const TXPGBase& AGroup) {
  // The cast is unchecked, so TGroup must be the object's real type; AddGroup ensures this only if
  // AKind belongs to the same list item as AGroup.
  AddSeries(AFacts, AKind, SeriesList(static_cast<const TGroup&>(AGroup)));
}

void AddGroup(TChartFacts& AFacts, int32_t AKind, const std::string& AName, const TXPGBase& AGroup) {
  switch (AKind) {
    case TCT_PlotArea::kCharts_AreaChart: return AddGroupSeries<TCT_AreaChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_Area3DChart: return AddGroupSeries<TCT_Area3DChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_LineChart: return AddGroupSeries<TCT_LineChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_Line3DChart: return AddGroupSeries<TCT_Line3DChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_StockChart: return AddGroupSeries<TCT_StockChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_RadarChart: return AddGroupSeries<TCT_RadarChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_ScatterChart: return AddGroupSeries<TCT_ScatterChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_PieChart: return AddGroupSeries<TCT_PieChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_Pie3DChart: return AddGroupSeries<TCT_Pie3DChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_DoughnutChart: return AddGroupSeries<TCT_DoughnutChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_BarChart: return AddGroupSeries<TCT_BarChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_Bar3DChart: return AddGroupSeries<TCT_Bar3DChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_OfPieChart: return AddGroupSeries<TCT_OfPieChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_SurfaceChart: return AddGroupSeries<TCT_SurfaceChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_Surface3DChart:
      return AddGroupSeries<TCT_Surface3DChart>(AFacts, AName, AGroup);
    case TCT_PlotArea::kCharts_BubbleChart: return AddGroupSeries<TCT_BubbleChart>(AFacts, AName, AGroup);
    // A kind not listed above adds no series, though ChartFactsOf has already recorded its name.
    default: return;
  }
}

// "c:barChart" -> "bar".
std::string GroupName(std::u16string AElement) {
  const size_t colon = AElement.find(u':');
  if (colon != std::u16string::npos) AElement.erase(0, colon + 1);
  // The suffix is five characters long, and "c:bar3DChart" becomes "bar3D". Names without a prefix
  // or the suffix keep that part unchanged.
  if (AElement.ends_with(u"Chart")) AElement.resize(AElement.size() - 5);
  return U8(AElement);
}

std::u16string TitleText(const TCT_Title* ATitle) {
  const TCT_Tx* tx = ATitle ? ATitle->Tx() : nullptr;
  if (!tx) return {};
  if (const TCT_StrRef* ref = tx->StrRef()) return ref->F();
  if (const drawingml::TCT_TextBody* rich = tx->Rich()) return drawingml::PlainText(*rich);
  return {};
}

}  // namespace

TChartFacts ChartFactsOf(const TCT_ChartSpace& ASpace) {
  TChartFacts facts;
  const TCT_Chart* chart = ASpace.Chart();
  if (!chart) return facts;
  facts.Title = TitleText(chart->Title());
  const TCT_PlotArea* plot = chart->PlotArea();
  const TXPGChoiceList* groups = plot ? plot->Charts() : nullptr;
  for (int32_t i = 0; groups && i < groups->Count(); ++i) {
    const int32_t kind = groups->Kind(i);
    // The name is recorded before the null test, so a group without an object still appears in
    // Kinds. AddGroup receives a reference to this element, which stays valid because it appends
    // to Series and never to Kinds.
    facts.Kinds.push_back(GroupName(groups->KindName(kind)));
    if (const TXPGBase* group = groups->GetItems(i)) AddGroup(facts, kind, facts.Kinds.back(), *group);
  }
  return facts;
}

std::string ChartLines(int32_t ASheet, const std::string& ACell, const TChartFacts& AFacts) {
  const std::string prefix = std::to_string(ASheet) + "\t" + ACell + "\t";
  std::string kinds;
  // Kinds "bar" and "line" give "bar+line"; repeated kinds are kept. Empty facts still produce the
  // chart line, with no kinds and a count of 0.
  for (const std::string& k : AFacts.Kinds) kinds += (kinds.empty() ? "" : "+") + k;
  std::string out = prefix + "chart\t" + kinds + "\t" + std::to_string(AFacts.Series.size()) + "\t" +
                    Esc(AFacts.Title) + "\n";
  for (const TChartSeriesFacts& s : AFacts.Series)
    out += prefix + "series\t" + s.Kind + "\t" + Esc(s.Values) + "\t" + Esc(s.Categories) + "\t" + Esc(s.Name) + "\n";
  return out;
}

}  // namespace xls::test
