// Merged cells, hyperlinks, comments and their VML shapes, tables and chart
// sheets.

#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSX.h"
#include "workbook/xlsx/XLSXConvert.h"
#include "workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

void TXLSReadXLSX::ReadMergedCell(const TXPGBase&) {}
void TXLSReadXLSX::ReadHyperlink(const TXPGBase&) {}
void TXLSReadXLSX::ReadTables(const xlsx::TCT_Worksheet&, TXc12DataWorksheet&) {}
void TXLSReadXLSX::ReadVmlDrawing(const xlsx::TCT_LegacyDrawing&, TXc12DataWorksheet&) {}
void TXLSReadXLSX::ReadComments(TXc12DataWorksheet&) {}
void TXLSReadXLSX::ReadChartsheet(TXc12DataWorksheet&) {}

}  // namespace xls
