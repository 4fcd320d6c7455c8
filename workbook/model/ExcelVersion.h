#pragma once
// The format version of a workbook, from none to an encrypted package.

#include <cstdint>

namespace xls {

enum TExcelVersion : uint8_t {
  xvNone,
  xvExcelUnknown,
  xvExcel21,
  xvExcel30,
  xvExcel40,
  xvExcel50,
  xvExcel97,
  xvExcel2007,
  xvOffice2007Encrypted
};

}  // namespace xls
