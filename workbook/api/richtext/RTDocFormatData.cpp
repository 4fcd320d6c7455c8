#include "workbook/api/richtext/RTDocFormatData.h"

namespace xls {}  // namespace xls
