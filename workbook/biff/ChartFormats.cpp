#include "workbook/biff/ChartFormats.h"

namespace xls {

TChartRecord& TRecordObject::CheckedRecord() const {
  if (!FRecord) throw EXLSException("Property has no data.");
  return *FRecord;
}

}  // namespace xls
