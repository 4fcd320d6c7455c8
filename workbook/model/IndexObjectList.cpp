#include "workbook/model/IndexObjectList.h"

namespace xls {

void* TIndexObject::RequestObject(std::type_index) { return nullptr; }

TIndexObject* TIndexObjectList::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

int32_t TIndexObjectList::Add(std::unique_ptr<TIndexObject> AItem) {
  if (!AItem) throw EListError("List item is nil");
  AItem->FIndex = Count();
  FItems.push_back(std::move(AItem));
  return Count() - 1;
}

void TIndexObjectList::Insert(int32_t AIndex, std::unique_ptr<TIndexObject> AItem) {
  if (AIndex < 0 || AIndex > Count()) RaiseListIndexError(AIndex);
  if (!AItem) throw EListError("List item is nil");
  FItems.insert(FItems.begin() + AIndex, std::move(AItem));
  // Every item from the insertion point on has moved.
  ReIndexFrom(AIndex);
}

void TIndexObjectList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  // Take the item out first, so that its destructor sees a consistent list.
  std::unique_ptr<TIndexObject> item = TakeItemAt(FItems, AIndex);
  ReIndexFrom(AIndex);
}

std::unique_ptr<TIndexObject> TIndexObjectList::Extract(TIndexObject* AItem) {
  if (AItem == nullptr) return nullptr;
  const int32_t at = PositionOfItem(FItems, AItem, AItem->FIndex);
  if (at < 0) return nullptr;
  std::unique_ptr<TIndexObject> item = TakeItemAt(FItems, at);
  ReIndexFrom(at);
  return item;
}

void TIndexObjectList::Clear() {
  // The items are freed after the list is empty; nothing is re-indexed.
  std::vector<std::unique_ptr<TIndexObject>> items;
  items.swap(FItems);
}

void TIndexObjectList::ReIndex() { ReIndexFrom(0); }

void TIndexObjectList::ReIndexFrom(int32_t AFirst) {
  for (int32_t i = AFirst; i < Count(); ++i) FItems[static_cast<size_t>(i)]->FIndex = i;
}

}  // namespace xls
