#pragma once
// The ids of the worksheet functions that the engine's code names (the
// function table's ids, as the byte code stores them): the rows of
// XLSFunctions.def that carry a constant name.

#include <cstdint>

namespace xls {

#define XLS_FUNC(...)
#define XLS_FUNC_ID(AConst, AId, ...) inline constexpr int32_t kFunc##AConst = AId;
#include "workbook/model/XLSFunctions.def"
#undef XLS_FUNC_ID
#undef XLS_FUNC

// True when a call of AFuncId with AArgCount arguments takes its first
// argument only for where it is or its size, reading none of its cells:
// ROW, COLUMN, ROWS, COLUMNS, AREAS and ISREF of one reference, and the
// base of OFFSET.
constexpr bool FirstArgumentIsPlaceOnly(int32_t AFuncId, int32_t AArgCount) {
  if (AFuncId == kFuncOffset) return AArgCount >= 1;
  return AArgCount == 1 && (AFuncId == kFuncRow || AFuncId == kFuncColumn || AFuncId == kFuncRows ||
                            AFuncId == kFuncColumns || AFuncId == kFuncAreas || AFuncId == kFuncIsRef);
}

}  // namespace xls
