#include "workbook/api/richtext/RTDocBorders.h"

namespace xls {}  // namespace xls
