#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// The logical and information functions register here.
void RegisterLogicalFunctions(TXLSFuncTable&) {}

}  // namespace xls
