#include "workbook/api/XLSConditionalFormats.h"

#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {

std::unique_ptr<TXc12ConditionalFormatting> TXLSConditionalFormats::CreateMember() {
  std::unique_ptr<TXc12ConditionalFormatting> item = TXc12ConditionalFormattings::CreateMember();
  if (auto* format = dynamic_cast<TXLSConditionalFormat*>(item.get())) format->SetXc12Sheet(Xc12Sheet());
  return item;
}

}  // namespace xls
