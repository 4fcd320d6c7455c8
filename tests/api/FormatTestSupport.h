#pragma once
// The red-font round trip of the formatting tests: a workbook written by
// another program gets a red font on one cell through the formatting
// command, is saved as .xls and read back by python3-xlrd, which must show
// that cell red with everything else of its format as it was, and every
// other cell unchanged. Repeating it on a cell of the same format must add
// no cell format.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "ApiTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {

struct TCellFormats {
  std::map<std::string, std::vector<std::string>> Cells;  // "0!C5" -> font, color, rest
  int32_t XFCount = -1;
  std::string NearRed = "#FF0000";
};

TCellFormats XlrdFormats(const std::filesystem::path& AFile);

int32_t CellFormatCount(TXLSSpreadsheet& ABook);

// AFirst and ASecond are cells of the first sheet with the same format
// ("0!C5" names them in the dump). Saves the copies into ADir.
void CheckRedRoundTrip(const std::filesystem::path& AXls, const std::filesystem::path& ADir, int32_t ACol1,
                       int32_t ARow1, int32_t ACol2, int32_t ARow2);

}  // namespace xls::test
