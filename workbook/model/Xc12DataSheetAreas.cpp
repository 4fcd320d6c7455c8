#include "workbook/model/Xc12DataSheetAreas.h"

namespace xls {

TXc12MergedCell* TXc12MergedCells::Add(const TXLSCellArea& ARef) {
  std::unique_ptr<TXc12MergedCell> item = RequireFactoryObject(
      RequireClassFactory(FClassFactory, xcftMergedCellsMember).CreateMergedCellsMember(), xcftMergedCellsMember);
  item->SetRef(ARef);
  return static_cast<TXc12MergedCell*>(Append(std::move(item)));
}

std::unique_ptr<TCellArea> TXc12MergedCells::CreateMember() { return std::make_unique<TXc12MergedCell>(); }

void TXc12Hyperlink::Clear() {
  FHyperlinkType = xhltUnknown;
  FDisplay.clear();
  FAddress.clear();
  FAddressEncoded = false;
  FLocation.clear();
  ClearCellArea(FRef);
  FTooltip.clear();
}

void TXc12Hyperlink::Assign(const TCellArea& ASource) {
  if (&ASource == this) return;
  TCellArea::Assign(ASource);
  const auto* link = dynamic_cast<const TXc12Hyperlink*>(&ASource);
  if (link == nullptr) return;
  FHyperlinkType = link->FHyperlinkType;
  FDisplay = link->FDisplay;
  FAddress = link->FAddress;
  FLocation = link->FLocation;
  FRef = link->FRef;
  FTooltip = link->FTooltip;
  FTargetFrame = link->FTargetFrame;
  FScreenTip = link->FScreenTip;
  FHyperlinkEnc = link->FHyperlinkEnc;
  FAddressEncoded = link->FAddressEncoded;
}

void TXc12Hyperlink::SetRawAddress(std::u16string AValue) {
  FAddress = std::move(AValue);
  FAddressEncoded = false;
  AddressChanged();
}

std::unique_ptr<TCellArea> TXc12Hyperlinks::CreateMember() {
  std::unique_ptr<TXc12Hyperlink> item = RequireFactoryObject(
      RequireClassFactory(FClassFactory, xcftHyperlinksMember).CreateHyperlinksMember(this), xcftHyperlinksMember);
  item->Clear();
  return item;
}

void TXc12Hyperlinks::Assign(const TXc12Hyperlinks& AHLinks) {
  if (&AHLinks == this) return;
  Clear();
  for (int32_t i = 0; i < AHLinks.Count(); ++i) Add()->Assign(*AHLinks.Items(i));
}

}  // namespace xls
