// The hand-written writing of the lists of OLE objects and of controls:
// plain items and blocks of alternate content kept whole, in model order.

#include "workbook/xlsx/XLSXSheetObjectsHooks.h"

#include <algorithm>

#include "gen/workbook/xlsx/XpgXLSXSheetLayout.h"

namespace xls::xlsx {

void TXLSXWrappedItemsBase::AddWrapped(int32_t APosition, const TXPGAnyElement* ABlock) {
  if (!ABlock) return;
  const int32_t position = std::max(APosition, 0);
  // Kept in position order; a later block at an equal position follows.
  const auto at = std::upper_bound(FWrapped.begin(), FWrapped.end(), position,
                                   [](int32_t APos, const TWrapped& AItem) { return APos < AItem.Position; });
  FWrapped.insert(at, {position, ABlock});
}

int32_t TXLSXWrappedItemsBase::CountWrapped(int32_t AGeneric) {
  if (FWrapped.empty()) return AGeneric;
  TXpgAssigneds flags = Assigneds();
  flags.Include(xaElements);
  SetAssigneds(flags);
  return AGeneric + WrappedCount();
}

void TXLSXWrappedItemsBase::WriteWithWrapped(TXpgWriteXML& AWriter, const TXPGBaseObjectList* AItems,
                                             std::u16string_view AName) {
  if (FWrapped.empty()) {
    TXPGBase::Write(AWriter);
    return;
  }
  // Elements kept by a read of this element go first, as the generic
  // writing puts those read before any item.
  WriteKeptAfter(AWriter, -1);
  const int32_t count = AItems ? AItems->Count() : 0;
  size_t next = 0;
  for (int32_t i = 0; i <= count; ++i) {
    for (; next < FWrapped.size() && (FWrapped[next].Position <= i || i == count); ++next)
      FWrapped[next].Block->Write(AWriter);
    if (i < count) WriteChildElement(AWriter, AItems->GetItems(i), AName, true);
  }
  WriteKeptAfter(AWriter, 0);
}

// ---------------------------------------------------------------------------

int32_t TCT_OleObjects::CheckAssigned() { return CountWrapped(TXPGBase::CheckAssigned()); }

void TCT_OleObjects::Write(TXpgWriteXML& AWriter) { WriteWithWrapped(AWriter, OleObjectXpgList(), u"oleObject"); }

void TCT_OleObjects::Clear() {
  TXPGBase::Clear();
  ClearWrapped();
}

int32_t TCT_Controls::CheckAssigned() { return CountWrapped(TXPGBase::CheckAssigned()); }

void TCT_Controls::Write(TXpgWriteXML& AWriter) { WriteWithWrapped(AWriter, ControlXpgList(), u"control"); }

void TCT_Controls::Clear() {
  TXPGBase::Clear();
  ClearWrapped();
}

}  // namespace xls::xlsx
