#pragma once
// The counters of a chart document and the two element bases that draw on
// them.
//
// Every axis object takes a new axis id from its chart document when it is
// made, whether a program makes it or a chart part is read into it (where
// the id read then replaces it), so that the axes made in one chart never
// share an id: the first id of a document is 1001. Every child element read
// into a plot area is stamped with the value of a second counter of the
// document, which tells the order elements were read in across its plot
// areas. The counters belong to the document, so that the same chart made
// or read twice, in one process or in two, has the same ids and stamps.

#include <cstdint>

#include "workbook/core/XpgBase.h"

namespace xls::chartml {

// The counters of one chart document (TXPGDocXLSXChart::Counters).
class TXpgChartCounters {
public:
  // The next axis id: one more than the last one drawn (1001 first).
  uint32_t NextAxisId() { return ++FAxisId; }
  // The stamp the next element read into a plot area gets (0 first).
  int32_t NextPlotAreaReadOrder() { return FPlotAreaReadOrder++; }

private:
  static constexpr uint32_t kAxisIdBase = 1000;

  uint32_t FAxisId = kAxisIdBase;
  int32_t FPlotAreaReadOrder = 0;
};

// The counters of the chart document that AElement belongs to; raises
// EXLSException for an element of no chart document.
TXpgChartCounters& ChartCountersOf(const TXPGBase& AElement);

// c:valAx, c:catAx, c:dateAx, c:serAx: made with c:axId holding a new id.
class TXPGChartAxisBase : public TXPGBase {
public:
  TXPGChartAxisBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc);
};

// c:plotArea: every child read (an element the class does not know too,
// and then the plot area itself) gets the next read-order stamp as its Tag.
class TXPGPlotAreaBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  TXPGBase* HandleElement(TXPGReader& AReader) override;
};

}  // namespace xls::chartml
