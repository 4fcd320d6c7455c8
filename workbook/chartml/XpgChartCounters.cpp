#include "workbook/chartml/XpgChartCounters.h"

#include <atomic>

#include "gen/workbook/chartml/XpgChartAxes.h"
#include "platform/Exception.h"

namespace xls::chartml {

namespace {

constexpr uint32_t kAxisIdBase = 1000;

std::atomic<uint32_t> GAxisId{kAxisIdBase};
std::atomic<int32_t> GPlotAreaReadOrder{0};

}  // namespace

uint32_t NextAxisId() { return ++GAxisId; }

int32_t NextPlotAreaReadOrder() { return GPlotAreaReadOrder++; }

void ResetChartCounters() {
  GAxisId = kAxisIdBase;
  GPlotAreaReadOrder = 0;
}

TXPGChartAxisBase::TXPGChartAxisBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc) : TXPGBase(AOwner, ADesc) {
  // The axis group (c:axId and the other children every kind of axis
  // shares) is the first child of each axis class.
  const TXpgFieldDesc& group = Desc().Children[0];
  if (group.Node != xnkGroup || group.Class != &TEG_AxShared::kDesc)
    throw EXLSException("An axis class without the axis group first");
  static_cast<TEG_AxShared*>(LazyChildElement(0))->Create_AxId()->SetVal(NextAxisId());
}

TXPGBase* TXPGPlotAreaBase::HandleElement(TXPGReader& AReader) {
  TXPGBase* child = HandleChild(AReader);
  (child ? child : this)->SetTag(NextPlotAreaReadOrder());
  return child;
}

}  // namespace xls::chartml
