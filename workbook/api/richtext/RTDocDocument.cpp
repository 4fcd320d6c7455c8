#include "workbook/api/richtext/RTDocDocument.h"

namespace xls {}  // namespace xls
