#pragma once
// Small list classes from which the data model derives its collections: a
// list and a stack of integers, and an owning list whose items know their
// own position.

#include <cstdint>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/Exception.h"

namespace xls {

class TIntegerList {
public:
  int32_t Add(int32_t AValue) {
    FItems.push_back(AValue);
    return Count() - 1;
  }
  int32_t Items(int32_t AIndex) const {
    Check(AIndex);
    return FItems[static_cast<size_t>(AIndex)];
  }
  int32_t operator[](int32_t AIndex) const { return Items(AIndex); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Delete(int32_t AIndex) {
    Check(AIndex);
    FItems.erase(FItems.begin() + AIndex);
  }
  void Clear() { FItems.clear(); }

private:
  void Check(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  }
  std::vector<int32_t> FItems;
};

// Popping or peeking an empty stack raises EListError.
class TIntegerStack : public TIntegerList {
public:
  void Push(int32_t AValue) { Add(AValue); }
  int32_t Pop() {
    const int32_t value = Peek();
    Delete(Count() - 1);
    return value;
  }
  int32_t Peek() const { return Items(Count() - 1); }
};

// The position of AItem among AItems, tried first at AHint (the index the
// item believes it has) and then looked up; -1 when the list does not hold
// it.
template <typename T>
int32_t PositionOfItem(const std::vector<std::unique_ptr<T>>& AItems, const T* AItem, int32_t AHint) {
  const int32_t count = static_cast<int32_t>(AItems.size());
  if (AHint >= 0 && AHint < count && AItems[static_cast<size_t>(AHint)].get() == AItem) return AHint;
  for (int32_t i = 0; i < count; ++i)
    if (AItems[static_cast<size_t>(i)].get() == AItem) return i;
  return -1;
}

// Moves item AAt out of AItems and closes the gap.
template <typename T>
std::unique_ptr<T> TakeItemAt(std::vector<std::unique_ptr<T>>& AItems, int32_t AAt) {
  std::unique_ptr<T> item = std::move(AItems[static_cast<size_t>(AAt)]);
  AItems.erase(AItems.begin() + AAt);
  return item;
}

class TIndexObjectList;

class TIndexObject {
public:
  virtual ~TIndexObject() = default;

  // The object's position in its list.
  int32_t Index() const { return FIndex; }
  // An object of class AClass that this object can supply, or nullptr.
  virtual void* RequestObject(std::type_index AClass);

protected:
  int32_t FIndex = 0;

private:
  friend class TIndexObjectList;
};

// Owns its items and keeps each item's Index equal to its position.
class TIndexObjectList {
public:
  TIndexObjectList() = default;
  TIndexObjectList(const TIndexObjectList&) = delete;
  TIndexObjectList& operator=(const TIndexObjectList&) = delete;
  virtual ~TIndexObjectList() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TIndexObject* Items(int32_t AIndex) const;
  TIndexObject* operator[](int32_t AIndex) const { return Items(AIndex); }

  // A nullptr item raises EListError.
  int32_t Add(std::unique_ptr<TIndexObject> AItem);
  // AIndex 0..Count; the items from AIndex on are renumbered.
  void Insert(int32_t AIndex, std::unique_ptr<TIndexObject> AItem);
  void Delete(int32_t AIndex);
  // Removes the item without freeing it; nullptr when it is not in the list.
  std::unique_ptr<TIndexObject> Extract(TIndexObject* AItem);
  void Clear();
  // Item i gets Index i.
  void ReIndex();

private:
  void ReIndexFrom(int32_t AFirst);
  std::vector<std::unique_ptr<TIndexObject>> FItems;
};

// Typed access for a list whose items are all of class T; Add and Insert
// take only T, so the casts of Items stay sound.
template <typename T>
class TIndexObjectListOf : public TIndexObjectList {
public:
  int32_t Add(std::unique_ptr<T> AItem) { return TIndexObjectList::Add(std::move(AItem)); }
  void Insert(int32_t AIndex, std::unique_ptr<T> AItem) { TIndexObjectList::Insert(AIndex, std::move(AItem)); }
  T* Items(int32_t AIndex) const { return static_cast<T*>(TIndexObjectList::Items(AIndex)); }
  T* operator[](int32_t AIndex) const { return Items(AIndex); }
};

}  // namespace xls
