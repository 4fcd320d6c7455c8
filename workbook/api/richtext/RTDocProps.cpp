#include "workbook/api/richtext/RTDocProps.h"

namespace xls {}  // namespace xls
