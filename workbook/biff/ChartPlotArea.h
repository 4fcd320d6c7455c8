#pragma once
// The plot area of a chart: its AXISPARENT record, with the chart-group
// style, the axes and the frame.

#include "workbook/biff/ChartFormats.h"

namespace xls {

class TChartPlotArea : public TRecordObject {};

}  // namespace xls
