#include "workbook/model/Xc12DataSheetAreas.h"

#include <vector>

#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {

TXc12MergedCell* TXc12MergedCells::Add(const TXLSCellArea& ARef) {
  std::unique_ptr<TXc12MergedCell> item = RequireFactoryObject(
      RequireClassFactory(FClassFactory, xcftMergedCellsMember).CreateMergedCellsMember(), xcftMergedCellsMember);
  item->SetRef(ARef);
  return static_cast<TXc12MergedCell*>(Append(std::move(item)));
}

std::unique_ptr<TCellArea> TXc12MergedCells::CreateMember() { return std::make_unique<TXc12MergedCell>(); }

void TXc12MergedCells::FollowEdit(const TSheetEdit& AEdit) {
  if (!AEdit.OnEditedSheet()) return;
  switch (AEdit.Kind) {
    case sekLines:
      AEdit.Lines.MapAreas(*this, true);
      break;
    case sekBlockCopy:
      if (AEdit.CopyOptions.Contains(ccoCopyMerged)) FollowBlockCopy(AEdit);
      break;
    case sekBlockDelete:
      if (!AEdit.DeleteOptions.Contains(xdoCellValues)) break;
      for (int32_t i = Count() - 1; i >= 0; --i)
        if (CellAreaInside(Items(i)->AsRecArea(), AEdit.Source)) Delete(i);
      break;
    case sekSheetCopy: {
      TXc12MergedCells& target = AEdit.Target->MergedCells();
      if (&target == this) break;
      target.Clear();
      for (int32_t i = 0; i < Count(); ++i) target.Add(Items(i)->AsRecArea());
      break;
    }
  }
}

void TXc12MergedCells::FollowBlockCopy(const TSheetEdit& AEdit) {
  std::vector<TXLSCellArea> placed;
  std::vector<int32_t> inside;
  bool cut = false;
  for (int32_t i = 0; i < Count(); ++i) {
    TXLSCellArea a = Items(i)->AsRecArea();
    if (!CellAreasMeet(a, AEdit.Source)) continue;
    if (!CellAreaInside(a, AEdit.Source)) {
      cut = true;  // left where it is
      continue;
    }
    inside.push_back(i);
    if (ShiftAreaOnGrid(a, AEdit.DeltaCol, AEdit.DeltaRow, kSheetGrid) && !CellAreaIsSingleCell(a)) placed.push_back(a);
  }
  if (cut && AEdit.Errors) AEdit.Errors->Warning(u"", kWarnMergedCellPart);
  if (AEdit.Move)
    for (auto i = inside.rbegin(); i != inside.rend(); ++i) Delete(*i);
  // A merged area never overlaps another: those in the way give way.
  for (int32_t i = Count() - 1; i >= 0 && !placed.empty(); --i) {
    const TXLSCellArea a = Items(i)->AsRecArea();
    for (const TXLSCellArea& p : placed)
      if (CellAreasMeet(a, p)) {
        Delete(i);
        break;
      }
  }
  for (const TXLSCellArea& p : placed) Add(p);
}

void TXc12Hyperlinks::FollowEdit(const TSheetEdit& AEdit) {
  if (!AEdit.OnEditedSheet()) return;
  const TXLSCellArea& src = AEdit.Source;
  switch (AEdit.Kind) {
    case sekLines:
      AEdit.Lines.MapAreas(*this, false);
      break;
    case sekBlockCopy: {
      std::vector<std::unique_ptr<TCellArea>> placed;
      for (int32_t i = 0; i < Count(); ++i) {
        TXLSCellArea hit;
        if (!IntersectCellAreas(Items(i)->AsRecArea(), src, hit)) continue;
        if (!ShiftAreaOnGrid(hit, AEdit.DeltaCol, AEdit.DeltaRow, kSheetGrid)) continue;
        std::unique_ptr<TCellArea> copy = CreateMember();
        copy->Assign(*Items(i));
        copy->SetAsRecArea(hit);
        placed.push_back(std::move(copy));
      }
      if (AEdit.Move && !placed.empty()) Delete(src.Col1, src.Row1, src.Col2, src.Row2);
      for (const auto& p : placed) Delete(p->Col1(), p->Row1(), p->Col2(), p->Row2());
      for (const auto& p : placed) Add()->Assign(*p);
      break;
    }
    case sekBlockDelete:
      if (AEdit.DeleteOptions.Contains(xdoCellValues) && AreaInAreas(src.Col1, src.Row1, src.Col2, src.Row2))
        Delete(src.Col1, src.Row1, src.Col2, src.Row2);
      break;
    case sekSheetCopy:
      AEdit.Target->Hyperlinks().Assign(*this);
      break;
  }
}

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
