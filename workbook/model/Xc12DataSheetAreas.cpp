/*
 * Keeps a sheet's merged cells and hyperlinks attached to their cells while the sheet is edited.
 * FollowEdit in either list branches on the kind of edit: inserted or deleted lines are mapped by
 * the edit itself, the other kinds are handled here. In a block copy a merged area goes whole or
 * not at all, while a hyperlink is cut to its part inside the block. Both copies first collect
 * what will land, then clear the source of a move, then the landing place, and add last, because
 * source and destination may overlap.
 */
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
  std::visit(TSheetEditVisitor{
                 [&](const TLineEdit& ALines) { ALines.MapAreas(*this, true); },
                 [&](const TBlockCopyEdit& ACopy) {
                   if (ACopy.Options.Contains(ccoCopyMerged)) FollowBlockCopy(AEdit);
                 },
                 [&](const TBlockDeleteEdit& ADelete) {
                   if (!ADelete.Options.Contains(xdoCellValues)) return;
                   // Runs backwards so that a deletion doesn't shift the indices still to be
                   // visited.
                   for (int32_t i = Count() - 1; i >= 0; --i)
                     if (CellAreaInside(Items(i)->AsRecArea(), ADelete.Source)) Delete(i);
                 },
                 [&](const TSheetCopyEdit& ACopy) {
                   TXc12MergedCells& target = ACopy.Target->MergedCells();
                   // Without this test, Clear would empty the list before it is read.
                   if (&target == this) return;
                   target.Clear();
                   for (int32_t i = 0; i < Count(); ++i) target.Add(Items(i)->AsRecArea());
                 },
             },
             AEdit.Kind);
}

void TXc12MergedCells::FollowBlockCopy(const TSheetEdit& AEdit) {
  const TBlockCopyEdit& copy = std::get<TBlockCopyEdit>(AEdit.Kind);
  std::vector<TXLSCellArea> placed;
  std::vector<int32_t> inside;
  bool cut = false;
  for (int32_t i = 0; i < Count(); ++i) {
    TXLSCellArea a = Items(i)->AsRecArea();
    if (!CellAreasMeet(a, copy.Source)) continue;
    if (!CellAreaInside(a, copy.Source)) {
      cut = true;  // left where it is
      continue;
    }
    inside.push_back(i);
    // The shift changes the area in place; one that comes out as a single cell is no merge and is
    // not placed.
    if (ShiftAreaOnGrid(a, copy.DeltaCol, copy.DeltaRow, kSheetGrid) && !CellAreaIsSingleCell(a)) placed.push_back(a);
  }
  // One warning covers the whole edit, however many areas the block cuts.
  if (cut && AEdit.Errors) AEdit.Errors->Warning(u"", kWarnMergedCellPart);
  // The indices were gathered in ascending order, so deleting from the end keeps the rest valid:
  // with 1 and 3, deleting 1 first would make 3 name the former item 4.
  if (copy.Move)
    for (auto i = inside.rbegin(); i != inside.rend(); ++i) Delete(*i);
  // A merged area never overlaps another: those in the way give way.
  for (int32_t i = Count() - 1; i >= 0 && !placed.empty(); --i) {
    const TXLSCellArea a = Items(i)->AsRecArea();
    for (const TXLSCellArea& p : placed)
      if (CellAreasMeet(a, p)) {
        Delete(i);
        // Item i is gone, so testing further placed areas could delete the item that took its
        // index.
        break;
      }
  }
  // Added after the sweep, or the placed areas would be found to meet themselves and be deleted.
  for (const TXLSCellArea& p : placed) Add(p);
}

void TXc12Hyperlinks::FollowEdit(const TSheetEdit& AEdit) {
  std::visit(TSheetEditVisitor{
                 [&](const TLineEdit& ALines) { ALines.MapAreas(*this, false); },
                 [&](const TBlockCopyEdit& ACopy) {
                   const TXLSCellArea& src = ACopy.Source;
                   std::vector<std::unique_ptr<TCellArea>> placed;
                   for (int32_t i = 0; i < Count(); ++i) {
                     TXLSCellArea hit;
                     if (!IntersectCellAreas(Items(i)->AsRecArea(), src, hit)) continue;
                     if (!ShiftAreaOnGrid(hit, ACopy.DeltaCol, ACopy.DeltaRow, kSheetGrid)) continue;
                     // Assign also copies the original bounds, so the shifted part is set after
                     // it. A link on A1:C1 with source B1:D1 and a shift of two rows gives B3:C3.
                     std::unique_ptr<TCellArea> copy = CreateMember();
                     copy->Assign(*Items(i));
                     copy->SetAsRecArea(hit);
                     placed.push_back(std::move(copy));
                   }
                   if (ACopy.Move && !placed.empty()) Delete(src.Col1, src.Row1, src.Col2, src.Row2);
                   // All landing areas are emptied before the first link is added, so copies that
                   // overlap each other all survive.
                   for (const auto& p : placed) Delete(p->Col1(), p->Row1(), p->Col2(), p->Row2());
                   for (const auto& p : placed) Add()->Assign(*p);
                 },
                 [&](const TBlockDeleteEdit& ADelete) {
                   const TXLSCellArea& src = ADelete.Source;
                   if (ADelete.Options.Contains(xdoCellValues) && AreaInAreas(src.Col1, src.Row1, src.Col2, src.Row2))
                     Delete(src.Col1, src.Row1, src.Col2, src.Row2);
                 },
                 [&](const TSheetCopyEdit& ACopy) { ACopy.Target->Hyperlinks().Assign(*this); },
             },
             AEdit.Kind);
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
  // Set before the hook runs, so that AddressChanged sees the new address with its flag. A caller
  // storing an encoded address must set the flag after this call.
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
