#include "workbook/model/Xc12DataPrint.h"

namespace xls {

void TXc12PrintOptions::Clear() { *this = TXc12PrintOptions(); }

void TXc12PageMargins::Clear() { *this = TXc12PageMargins(); }

void TXc12PageSetup::Clear() {
  FPaperSize = 0;
  FScale = 100;
  FFirstPageNumber = 1;
  FFitToWidth = 1;
  FFitToHeight = 1;
  FPageOrder = x12poDownThenOver;
  // No orientation of its own: printed upright, and a package written
  // names none, so that a reader keeps its own default paper (an explicit
  // orientation makes the paper size's default, letter, stand).
  FOrientation = x12oDefault;
  FUsePrinterDefaults = true;
  FBlackAndWhite = false;
  FDraft = false;
  FCellComments = x12ccNone;
  FUseFirstPageNumber = false;
  FErrors = x12peDisplayed;
  FHorizontalDpi = 600;
  FVerticalDpi = 600;
  FCopies = 1;
  FPrinterSettings.reset();
}

void TXc12PageSetup::SetPrinterSettings(std::unique_ptr<TStream> AValue) {
  FPrinterSettings.reset();
  if (!AValue) return;
  auto copy = std::make_unique<TMemoryStream>();
  copy->CopyFrom(*AValue, 0);
  copy->SetPosition(0);
  FPrinterSettings = std::move(copy);
}

void TXc12HeaderFooter::Clear() { *this = TXc12HeaderFooter(); }

int32_t TXc12PageBreaks::Find(int32_t AId) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->Id() == AId) return i;
  return -1;
}

int32_t TXc12PageBreaks::Hits(int32_t AId) const {
  int32_t hits = 0;
  for (const auto& item : FItems)
    if (item->Min() <= AId && AId <= item->Max()) ++hits;
  return hits;
}

}  // namespace xls
