#include "workbook/biff/BIFFFontNumbers.h"

#include <vector>

#include "workbook/biff/BIFF5.h"
#include "workbook/biff/XLSWriteII.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls {

TBIFFFontNumbers::TBIFFFontNumbers(const TBIFF5& ABIFF) : FFonts(ABIFF.Fonts()) {
  const std::vector<int32_t> order = WrittenFontOrder(ABIFF);
  for (size_t j = 0; j < order.size(); ++j) {
    const uint16_t number = WrittenFontNumber(j);
    FToFile.emplace(order[j], number);
    FToModel.emplace(number, order[j]);
  }
}

TXc12Font* TBIFFFontNumbers::ModelFont(uint16_t AFileIndex) const {
  const auto found = FToModel.find(AFileIndex);
  return found != FToModel.end() && found->second < FFonts.Count() ? FFonts.Items(found->second) : nullptr;
}

uint16_t TBIFFFontNumbers::FileIndex(const TXc12Font* AFont) const {
  if (AFont == nullptr) return 0;
  const auto found = FToFile.find(AFont->Index());
  return found != FToFile.end() ? found->second : 0;
}

}  // namespace xls
