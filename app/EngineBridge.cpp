#include "app/EngineBridge.h"

#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSWorksheet.h"

namespace xls {

void SetCellFontRed(TXLSWorksheet& ASheet, int32_t ACol, int32_t ARow) {
  TXLSCmdFormat format(ASheet.Manager());
  format.BeginEdit(&ASheet);
  format.Font().Color().SetRGB(0xFF0000);
  format.Apply(ACol, ARow);
}

void SetColumnWidth(TXLSWorksheet& ASheet, int32_t ACol, int32_t AWidth) { ASheet.Columns()[ACol].SetWidth(AWidth); }

}  // namespace xls
