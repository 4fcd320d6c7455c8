// The settings of a worksheet part into the sheet's data.

#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSX.h"
#include "workbook/xlsx/XLSXConvert.h"
#include "workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

void TXLSReadXLSX::ReadSheetSettings(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet) {
  TXLSCellArea dim;
  A1TextToCellArea(AWs.Dimension()->Ref(), dim);
  ASheet.SetDimension(dim);
}

}  // namespace xls
