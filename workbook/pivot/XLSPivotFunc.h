#pragma once
// The summary function of a pivot report's data value: its caption, and
// the consolidation function a data field stores so that other programs
// show the same one. "Count" counts the non-empty values, "Count numbers"
// the numbers only.

#include <cstdint>
#include <string>

#include "gen/workbook/pivot/XpgPivotAreas.h"

namespace xls {

enum TXLSPivotFunc : uint8_t {
  xpfSum, xpfCount, xpfAverage, xpfMax, xpfMin, xpfProduct, xpfCountNumbers,
  xpfStdDev, xpfStdDevp, xpfVar, xpfVarp, xpfDefault, xpfNone
};

// "Sum", "Count", "Average", ... ; "Default" and "None" for the last two.
std::u16string PivotFuncCaption(TXLSPivotFunc AFunc);
// The data field's subtotal attribute: xpfDefault (and xpfNone) store sum.
pivot::TST_DataConsolidateFunction PivotFuncConsolidate(TXLSPivotFunc AFunc);
// The function a data field's subtotal attribute names.
TXLSPivotFunc PivotFuncOfConsolidate(pivot::TST_DataConsolidateFunction AValue);

}  // namespace xls
