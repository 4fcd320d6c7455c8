#include "workbook/model/XLSUtils.h"

namespace xls {

bool AdjustSpanForDelete(int32_t& AFirst, int32_t& ALast, int32_t A, int32_t B) {
  const int32_t n = B - A + 1;
  if (B < AFirst) {  // wholly before the span
    AFirst -= n;
    ALast -= n;
  } else if (A <= AFirst && B < ALast) {  // covers the start of the span
    AFirst = A;
    ALast -= n;
  } else if (A <= AFirst) {  // covers the whole span
    return false;
  } else if (B <= ALast) {  // inside the span
    ALast -= n;
  } else if (A <= ALast) {  // covers the end of the span
    ALast = A - 1;
  }
  return true;
}

}  // namespace xls
