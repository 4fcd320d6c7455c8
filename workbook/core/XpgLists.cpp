// The lists of elements: TXPGBaseObjectList (one class) and TXPGChoiceList
// (the alternatives of a repeated choice, in document order).

#include "workbook/core/XpgBase.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "workbook/core/XpgBaseShared.h"

namespace xls {

// ---------------------------------------------------------------------------
// TXPGBaseObjectList

TXPGBaseObjectList::TXPGBaseObjectList(TXPGDocBase* AOwner, const TXpgClassDesc& AItemDesc)
    : FOwner(AOwner), FItemDesc(&AItemDesc) {}

TXPGBaseObjectList::~TXPGBaseObjectList() = default;

// The pointer is borrowed: the list keeps the element, and Delete destroys it.
TXPGBase* TXPGBaseObjectList::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

// The item descriptor creates the element, so the list works without knowing the concrete class.
// The element belongs to the list.
TXPGBase* TXPGBaseObjectList::AddItem() {
  FItems.emplace_back(FItemDesc->New(FOwner));
  return FItems.back().get();
}

void TXPGBaseObjectList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

void TXPGBaseObjectList::Exchange(int32_t AIndex1, int32_t AIndex2) {
  if (AIndex1 < 0 || AIndex1 >= Count()) RaiseListIndexError(AIndex1);
  if (AIndex2 < 0 || AIndex2 >= Count()) RaiseListIndexError(AIndex2);
  std::swap(FItems[static_cast<size_t>(AIndex1)], FItems[static_cast<size_t>(AIndex2)]);
}

// An item counts for at least one even when its own sum is 0, because an empty element in a list
// is still written. Three items that answer 0, 4 and 0 give 1 + 4 + 1 = 6. Only a list without
// items counts as unassigned.
int32_t TXPGBaseObjectList::CheckAssigned() {
  int32_t sum = 0;
  for (const auto& item : FItems) sum += std::max(1, item->CheckAssigned());
  FAssigned = sum > 0;
  return sum;
}

void TXPGBaseObjectList::Write(TXpgWriteXML& AWriter, std::u16string_view AName) {
  for (const auto& item : FItems) TXPGBase::WriteChildElement(AWriter, item.get(), AName, true);
}

void TXPGBaseObjectList::Assign(const TXPGBaseObjectList& ASource) {
  // Appending to the vector that the loop walks would invalidate its iterators. For another source
  // the copies go behind the items already here.
  if (&ASource == this) return;
  for (const auto& item : ASource.FItems) AddItem()->Assign(*item);
}

// ---------------------------------------------------------------------------
// TXPGChoiceList

TXPGChoiceList::TXPGChoiceList(TXPGDocBase* AOwner, const TXpgFieldDesc& AField) : FOwner(AOwner), FField(&AField) {}

TXPGChoiceList::~TXPGChoiceList() = default;

// The range check for kinds, shared by KindName and InsertItem.
const TXpgFieldDesc& TXPGChoiceList::Alternative(int32_t AKind) const {
  if (AKind < 0 || AKind >= FField->ChoiceCount) RaiseListIndexError(AKind);
  return FField->Choices[AKind];
}

std::u16string TXPGChoiceList::KindName(int32_t AKind) const {
  const TXpgFieldDesc& a = Alternative(AKind);
  // With the flag set the prefix depends on the document, so the name is put together at each
  // call.
  if (!(a.Flags & xffDocPrefix)) return std::u16string(a.WName);
  return DocumentName(DocumentPrefixOf(FOwner, *a.Class->Model), a.WName);
}

TXPGBase* TXPGChoiceList::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].Element.get();
}

int32_t TXPGChoiceList::Kind(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].Kind;
}

TXPGBase* TXPGChoiceList::ItemOfKind(int32_t AIndex, int32_t AKind) const {
  // Kind() has checked the index by the time the element is read.
  return Kind(AIndex) == AKind ? FItems[static_cast<size_t>(AIndex)].Element.get() : nullptr;
}

TXPGBase* TXPGChoiceList::AddItem(int32_t AKind) {
  return InsertItem(Count(), AKind);
}

// AIndex may equal Count(), which appends; AddItem relies on that. Index and kind are both checked
// before the insertion, so a bad argument leaves the list as it was.
TXPGBase* TXPGChoiceList::InsertItem(int32_t AIndex, int32_t AKind) {
  if (AIndex < 0 || AIndex > Count()) RaiseListIndexError(AIndex);
  const TXpgFieldDesc& a = Alternative(AKind);
  auto at = FItems.insert(FItems.begin() + AIndex, TItem{AKind, std::unique_ptr<TXPGBase>(a.Class->New(FOwner))});
  return at->Element.get();
}

void TXPGChoiceList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

// Deletes in one pass instead of shifting the vector once per element. Items A, B, C, D with the
// elements of D and B given leave A, C in their old order and answer 2. Pointers that are not in
// the list are ignored. The matched elements are destroyed, so the caller's pointers to them are
// dead afterwards.
int32_t TXPGChoiceList::DeleteElements(std::span<TXPGBase* const> AElements) {
  if (AElements.empty()) return 0;
  std::vector<const TXPGBase*> gone(AElements.begin(), AElements.end());
  // std::less orders unrelated pointers reliably, which a plain '<' does not promise. Sort and
  // search must use the same order.
  std::sort(gone.begin(), gone.end(), std::less<>());
  const auto kept = std::remove_if(FItems.begin(), FItems.end(), [&](const TItem& AItem) {
    return std::binary_search(gone.begin(), gone.end(), AItem.Element.get(), std::less<>());
  });
  // Counted before the erase, which invalidates both iterators.
  const auto deleted = static_cast<int32_t>(FItems.end() - kept);
  FItems.erase(kept, FItems.end());
  return deleted;
}

int32_t TXPGChoiceList::CheckAssigned() {
  int32_t sum = 0;
  for (const auto& item : FItems) sum += std::max(1, item.Element->CheckAssigned());
  FAssigned = sum > 0;
  return sum;
}

void TXPGChoiceList::WriteItem(TXpgWriteXML& AWriter, int32_t AIndex) const {
  const TItem& item = FItems[static_cast<size_t>(AIndex)];
  // InsertItem checked the stored kind, so it indexes the alternatives directly.
  const TXpgFieldDesc& a = FField->Choices[item.Kind];
  if (a.Flags & xffDocPrefix)
    TXPGBase::WriteChildElement(AWriter, item.Element.get(), KindName(item.Kind), true);
  else
    TXPGBase::WriteChildElement(AWriter, item.Element.get(), a.WName, true);
}

void TXPGChoiceList::Write(TXpgWriteXML& AWriter) const {
  for (int32_t i = 0; i < Count(); ++i) WriteItem(AWriter, i);
}

void TXPGChoiceList::Assign(const TXPGChoiceList& ASource) {
  // AddItem would invalidate the iterators of a loop over this same list.
  if (&ASource == this) return;
  for (const auto& item : ASource.FItems) AddItem(item.Kind)->Assign(*item.Element);
}

}  // namespace xls
