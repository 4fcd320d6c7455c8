/*
 * Style items live in lists that own them and number them by position, and a list can look an item
 * up by value through a bucket hash. The hash is built lazily: a change to an item or to its list
 * only clears the list's valid flag, and the next Find rebuilds all the buckets. The buckets hold
 * plain pointers, so they may be used only while that flag is set.
 */
#include "workbook/model/XLSStyleObject.h"

#include "platform/Exception.h"

namespace xls {

// ---- TXLSStyleObject --------------------------------------------------------

std::u16string TXLSStyleObject::AsString(int32_t) const { return {}; }

uint32_t TXLSStyleObject::Hash() {
  CalcHash();
  return FHash;
}

// A setter that skipped this would leave the item in the bucket of its old value, where Find
// misses it.
void TXLSStyleObject::Changed() {
  FHashValid = false;
  if (FOwner != nullptr) FOwner->FItemHashValid = false;
}

// ---- TXLSStyleObjectHash ----------------------------------------------------

TXLSStyleObjectHash::TXLSStyleObjectHash(int32_t ASize)
    : FBuckets(static_cast<size_t>(ASize > 0 ? ASize : 1)) {}

std::vector<TXLSStyleObject*>& TXLSStyleObjectHash::Bucket(TXLSStyleObject& AKey) {
  return FBuckets[AKey.Hash() % FBuckets.size()];
}

void TXLSStyleObjectHash::Add(TXLSStyleObject* AKey) {
  if (AKey != nullptr) Bucket(*AKey).push_back(AKey);
}

TXLSStyleObject* TXLSStyleObjectHash::Find(TXLSStyleObject& AKey) const {
  const auto& chain = const_cast<TXLSStyleObjectHash*>(this)->Bucket(AKey);
  // The chain is walked from the item added last.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->Equal(AKey)) return *it;
  return nullptr;
}

void TXLSStyleObjectHash::Remove(TXLSStyleObject* AKey) {
  if (AKey == nullptr) return;
  auto& chain = Bucket(*AKey);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->Equal(*AKey)) {
      // A reverse iterator's base lies one element further on, so the step to next is what makes
      // erase hit the matched item.
      chain.erase(std::next(it).base());
      return;
    }
}

void TXLSStyleObjectHash::Clear() {
  for (auto& chain : FBuckets) chain.clear();
}

// ---- TXLSIndexObjectList ----------------------------------------------------

TXLSIndexObjectList::~TXLSIndexObjectList() {
  // Freed from the end without re-indexing what is left.
  while (!FItems.empty()) FItems.pop_back();
}

int32_t TXLSIndexObjectList::Add(std::unique_ptr<TXLSStyleObject> AItem) {
  if (!AItem) throw EListError("List item is nil");
  AItem->FIndex = Count();
  // The cast gives nullptr in a list that is not a TXLSStyleObjectList; its items then have no
  // item hash to invalidate.
  AItem->FOwner = dynamic_cast<TXLSStyleObjectList*>(this);
  FItems.push_back(std::move(AItem));
  Changed();
  return Count() - 1;
}

void TXLSIndexObjectList::Delete(int32_t AIndex) {
  CheckIndex(AIndex);
  // Out of the list first, so that its destructor sees a consistent list.
  std::unique_ptr<TXLSStyleObject> item = TakeItemAt(FItems, AIndex);
  // Deleting position 2 of 5 turns positions 3 and 4 into 2 and 3. The item itself is freed on
  // return, after the renumbering.
  ReIndexFrom(AIndex);
  Changed();
}

std::unique_ptr<TXLSStyleObject> TXLSIndexObjectList::Extract(TXLSStyleObject* AItem) {
  if (AItem == nullptr) return nullptr;
  const int32_t at = PositionOfItem(FItems, AItem, AItem->FIndex);
  if (at < 0) return nullptr;
  std::unique_ptr<TXLSStyleObject> item = TakeItemAt(FItems, at);
  // Without this, a later change to the extracted item would reach into a list it has left,
  // perhaps one already freed.
  item->FOwner = nullptr;
  ReIndexFrom(at);
  Changed();
  return item;
}

void TXLSIndexObjectList::Clear() {
  std::vector<std::unique_ptr<TXLSStyleObject>> items;
  // The list is already empty while the items are destroyed, so a destructor that looks at it
  // meets no half-freed entries.
  items.swap(FItems);
  while (!items.empty()) items.pop_back();
  Changed();
}

void TXLSIndexObjectList::ReIndexFrom(int32_t AIndex) {
  for (int32_t i = AIndex < 0 ? 0 : AIndex; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]) FItems[static_cast<size_t>(i)]->FIndex = i;
}

void TXLSIndexObjectList::FreeSlot(int32_t AIndex) {
  CheckIndex(AIndex);
  // Count and the other positions stay as they are; FillSlot can use the slot again.
  std::unique_ptr<TXLSStyleObject> item = std::move(FItems[static_cast<size_t>(AIndex)]);
  Changed();
}

void TXLSIndexObjectList::FillSlot(int32_t AIndex, std::unique_ptr<TXLSStyleObject> AItem) {
  CheckIndex(AIndex);
  if (!AItem) throw EListError("List item is nil");
  if (FItems[static_cast<size_t>(AIndex)]) throw EListError("List slot is in use");
  AItem->FIndex = AIndex;
  AItem->FOwner = dynamic_cast<TXLSStyleObjectList*>(this);
  FItems[static_cast<size_t>(AIndex)] = std::move(AItem);
  Changed();
}

// ---- TXLSStyleObjectList ----------------------------------------------------

int32_t TXLSStyleObjectList::DefaultCount() const {
  // Counting stops at the first empty or unlocked slot: locked, locked, empty, locked gives 2.
  int32_t n = 0;
  while (n < Count() && Items(n) != nullptr && Items(n)->Locked()) ++n;
  return n;
}

TXLSStyleObject* TXLSStyleObjectList::Find(TXLSStyleObject& AItem) {
  if (!FItemHashValid) {
    FItemHash.Clear();
    // Adding in list order is what makes the last of several equal items the one found; empty
    // slots are passed over by Add.
    for (int32_t i = 0; i < Count(); ++i) FItemHash.Add(Items(i));
    FItemHashValid = true;
  }
  return FItemHash.Find(AItem);
}

void TXLSStyleObjectList::Clear() {
  // The items are gone before the defaults are added, so a list without its own SetIsDefault ends
  // up empty and raises.
  TXLSIndexObjectList::Clear();
  SetIsDefault();
}

void TXLSStyleObjectList::SetIsDefault() {
  throw EAbstractError("Abstract error: the base style list has no default items");
}

}  // namespace xls
