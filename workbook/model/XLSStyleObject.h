#pragma once
// The common base of every formatting item of a workbook (fonts, fills,
// borders, number formats, cell formats, ...) and of the position-indexed
// lists that hold them. Cells and records refer to an item by its position,
// so each item knows its position; items are shared and use-counted, found
// again by value through a cached hash, and default items are locked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/model/IndexObjectList.h"

namespace xls {

class TXLSIndexObjectList;
class TXLSStyleObjectList;

class TXLSStyleObject : public TIndexObject {
public:
  explicit TXLSStyleObject(TXLSStyleObjectList* AOwner = nullptr) : FOwner(AOwner) {}
  TXLSStyleObject(const TXLSStyleObject&) = delete;
  TXLSStyleObject& operator=(const TXLSStyleObject&) = delete;

  // How many cells, records and parent items use the item. There is no lower
  // bound; compaction treats zero and below alike.
  int32_t RefCount() const { return FRefCount; }
  void IncRefCount() { ++FRefCount; }
  void DecRefCount() { --FRefCount; }

  // A locked item is never freed, reused or moved by compaction.
  bool Locked() const { return FLocked; }
  void SetLocked(bool AValue) { FLocked = AValue; }

  // The list the item belongs to; nullptr for a free-standing item.
  TXLSStyleObjectList* Owner() const { return FOwner; }

  // Computes the hash of the item's value into FHash. Equal items always
  // have equal hashes.
  virtual void CalcHash() = 0;
  // True when the two items have the same value.
  virtual bool Equal(const TXLSStyleObject& AItem) const = 0;
  // A readable dump, indented by AIndent levels of two spaces.
  virtual std::u16string AsString(int32_t AIndent) const;

  // The hash of the current value. An item's value may depend on other
  // items (a cell format on its font), so it is computed on every request.
  uint32_t Hash();
  bool HashValid() const { return FHashValid; }

protected:
  // Every setter calls this when the value changes: the cached hash and the
  // owner's hash of its items are out of date.
  void Changed();

  bool FHashValid = false;
  uint32_t FHash = 0;

private:
  friend class TXLSIndexObjectList;

  int32_t FRefCount = 0;
  bool FLocked = false;
  TXLSStyleObjectList* FOwner;
};

// A bucket hash over style items: chains of items per bucket; among equal
// items the one added last is found first.
class TXLSStyleObjectHash {
public:
  explicit TXLSStyleObjectHash(int32_t ASize);

  void Add(TXLSStyleObject* AKey);
  void Remove(TXLSStyleObject* AKey);
  // The item that equals AKey, or nullptr.
  TXLSStyleObject* Find(TXLSStyleObject& AKey) const;
  void Clear();

private:
  std::vector<TXLSStyleObject*>& Bucket(TXLSStyleObject& AKey);
  std::vector<std::vector<TXLSStyleObject*>> FBuckets;
};

// An owning list of style items that keeps each item's Index equal to its
// position. A slot may be empty (nullptr): the cell-format list frees unused
// formats in place so that the positions of all others stay.
class TXLSIndexObjectList {
public:
  TXLSIndexObjectList() = default;
  TXLSIndexObjectList(const TXLSIndexObjectList&) = delete;
  TXLSIndexObjectList& operator=(const TXLSIndexObjectList&) = delete;
  virtual ~TXLSIndexObjectList();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The item at a position; nullptr for an empty slot.
  // Inline: every cell stored or freed looks its format up here.
  TXLSStyleObject* Items(int32_t AIndex) const {
    CheckIndex(AIndex);
    return FItems[static_cast<size_t>(AIndex)].get();
  }
  TXLSStyleObject* operator[](int32_t AIndex) const { return Items(AIndex); }

  // Appends the item (nullptr raises EListError), becomes its owner and
  // answers its position.
  int32_t Add(std::unique_ptr<TXLSStyleObject> AItem);
  // Frees the item at the position; the items after it move down one.
  void Delete(int32_t AIndex);
  // Removes the item without freeing it; nullptr when it is not in the list.
  std::unique_ptr<TXLSStyleObject> Extract(TXLSStyleObject* AItem);
  // Frees every item; the list is empty.
  virtual void Clear();
  // Sets the position of every item from AIndex to the end.
  void ReIndexFrom(int32_t AIndex);

protected:
  // Frees the item at the position and leaves the slot empty.
  void FreeSlot(int32_t AIndex);
  // Puts a new item into an empty slot.
  void FillSlot(int32_t AIndex, std::unique_ptr<TXLSStyleObject> AItem);
  // Called after every change of the list.
  virtual void Changed() {}

private:
  void CheckIndex(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  }
  std::vector<std::unique_ptr<TXLSStyleObject>> FItems;
};

class TXLSStyleObjectList : public TXLSIndexObjectList {
public:
  explicit TXLSStyleObjectList(int32_t AHashSize = 256) : FItemHash(AHashSize) {}

  // The number of leading locked items (the list's default items).
  int32_t DefaultCount() const;
  // The hash lookup: the item equal to AItem, the last such item in list
  // order when there are several; nullptr when none is equal. The concrete
  // lists declare their own Find, a search in list order.
  TXLSStyleObject* Find(TXLSStyleObject& AItem);
  // Empties the list and adds its default items again.
  void Clear() override;
  // Adds the list's default items; the base list has none to give and
  // raises EAbstractError.
  virtual void SetIsDefault();

protected:
  void Changed() override { FItemHashValid = false; }

private:
  friend class TXLSStyleObject;
  TXLSStyleObjectHash FItemHash;
  bool FItemHashValid = false;
};

// Typed access for a list whose items are all of class T. T is constructed
// from its owner list.
template <typename T>
class TXLSStyleObjectListOf : public TXLSStyleObjectList {
public:
  using TXLSStyleObjectList::TXLSStyleObjectList;

  T* Items(int32_t AIndex) const { return static_cast<T*>(TXLSStyleObjectList::Items(AIndex)); }
  T* operator[](int32_t AIndex) const { return Items(AIndex); }

  // Appends a new item with its default value.
  T* Add() {
    T* item = new T(this);
    TXLSStyleObjectList::Add(std::unique_ptr<TXLSStyleObject>(item));
    return item;
  }
  // Appends the given item; the list becomes its owner.
  int32_t Add(std::unique_ptr<T> AItem) { return TXLSStyleObjectList::Add(std::move(AItem)); }
  // Appends a new locked item: readers add what they read from a file so
  // that it keeps its position.
  T* AddLocked() {
    T* item = Add();
    item->SetLocked(true);
    return item;
  }
};

// The common base of the data-model objects (the style sheet, the shared
// strings, the workbook data, comments and table data).
class TXc12Data {
public:
  virtual ~TXc12Data() = default;
};

}  // namespace xls
