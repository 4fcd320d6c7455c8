/*
 * Keeps a sheet's objects in the order they follow edits and passes each edit on to them. List and
 * object point at each other, and whichever is destroyed first clears the link on the other side.
 */
#include "workbook/model/SheetObjectList.h"

#include <algorithm>

namespace xls {

TSheetObject::~TSheetObject() {
  if (FList) FList->Unregister(*this);
}

TSheetObjectList::~TSheetObjectList() {
  for (TEntry& e : FItems) e.Object->FList = nullptr;
}

void TSheetObjectList::Register(TSheetObject& AObject, TSheetObjectOrder AOrder, TSheetObjectScope AScope) {
  if (AObject.FList) AObject.FList->Unregister(AObject);
  // Inserting before the first entry of a higher order keeps equal orders in the sequence they
  // registered.
  const auto at = std::find_if(FItems.begin(), FItems.end(), [&](const TEntry& E) { return E.Order > AOrder; });
  FItems.insert(at, TEntry{&AObject, AOrder, AScope});
  AObject.FList = this;
}

void TSheetObjectList::Unregister(TSheetObject& AObject) {
  if (AObject.FList != this) return;
  FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [&](const TEntry& E) { return E.Object == &AObject; }),
               FItems.end());
  AObject.FList = nullptr;
}

bool TSheetObjectList::Contains(const TSheetObject& AObject) const {
  return std::any_of(FItems.begin(), FItems.end(), [&](const TEntry& E) { return E.Object == &AObject; });
}

void TSheetObjectList::Follow(const TSheetEdit& AEdit) {
  const bool here = AEdit.OnEditedSheet();
  // A copy of the pointers, because FollowEdit may register or unregister objects and so change
  // FItems during the walk. An object registered meanwhile is not told this edit.
  std::vector<TSheetObject*> objects;
  objects.reserve(FItems.size());
  for (const TEntry& e : FItems)
    if (here || e.Scope == sosEveryEdit) objects.push_back(e.Object);
  for (TSheetObject* o : objects)
    if (Contains(*o)) o->FollowEdit(AEdit);
}

}  // namespace xls
