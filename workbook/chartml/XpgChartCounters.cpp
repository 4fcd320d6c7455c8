#include "workbook/chartml/XpgChartCounters.h"

#include "gen/workbook/chartml/XpgChartAxes.h"
#include "platform/Exception.h"
#include "workbook/chartml/XPGDocXLSXChart.h"

namespace xls::chartml {

TXpgChartCounters& ChartCountersOf(const TXPGBase& AElement) {
  auto* document = dynamic_cast<TXPGDocXLSXChart*>(AElement.Owner());
  if (!document) throw EXLSException("A chart element outside a chart document");
  return document->Counters();
}

TXPGChartAxisBase::TXPGChartAxisBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc) : TXPGBase(AOwner, ADesc) {
  // The axis group (c:axId and the other children every kind of axis
  // shares) is the first child of each axis class.
  const TXpgFieldDesc& group = Desc().Children[0];
  if (group.Node != xnkGroup || group.Class != &TEG_AxShared::kDesc)
    throw EXLSException("An axis class without the axis group first");
  const uint32_t id = ChartCountersOf(*this).NextAxisId();
  static_cast<TEG_AxShared*>(LazyChildElement(0))->Create_AxId()->SetVal(id);
}

TXPGBase* TXPGPlotAreaBase::HandleElement(TXPGReader& AReader) {
  TXpgChartCounters& counters = ChartCountersOf(*this);
  TXPGBase* child = HandleChild(AReader);
  (child ? child : this)->SetTag(counters.NextPlotAreaReadOrder());
  return child;
}

}  // namespace xls::chartml
