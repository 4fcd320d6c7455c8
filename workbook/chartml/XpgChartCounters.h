#pragma once
// The run-wide counters of the chart model and the two element bases that
// draw on them.
//
// Every axis object takes a new axis id from one counter when it is made,
// whether a program makes it or a chart part is read into it (where the id
// read then replaces it), so that the axes a program makes in a run never
// share an id: the first id of a run is 1001. Every child element read into
// a plot area is stamped with the value of a second counter, which tells
// the order elements were read in across the plot areas of a run. Both
// counters run on across the chart documents of the process;
// ResetChartCounters starts them again (for tests, whose output must not
// depend on what ran before them).

#include <cstdint>

#include "workbook/core/XpgBase.h"

namespace xls::chartml {

// The next axis id: one more than the last one drawn (1001 first).
uint32_t NextAxisId();
// The stamp the next element read into a plot area gets (0 first).
int32_t NextPlotAreaReadOrder();
// Back to the start: the next axis id is 1001, the next stamp 0.
void ResetChartCounters();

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
