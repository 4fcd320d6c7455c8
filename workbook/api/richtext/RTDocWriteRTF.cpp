#include "workbook/api/richtext/RTDocWriteRTF.h"

namespace xls {}  // namespace xls
