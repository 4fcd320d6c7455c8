#pragma once
// One data point of a chart series: a DATAFORMAT record with its formats.

#include "workbook/biff/ChartFormats.h"

namespace xls {

class TDataPoint : public TRecordObject {};

}  // namespace xls
