#pragma once
// What the many small holder classes of the sheet and workbook data share:
// an owning list of items and the accessor pairs of plain fields.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"

// The reader Name() and the writer SetName(v) of the field FName.
#define XC12_PROPERTY(AType, AName)            \
  AType AName() const { return F##AName; }     \
  void Set##AName(AType AValue) { F##AName = AValue; }

// The same for a text field.
#define XC12_PROPERTY_STR(AName)                                   \
  const std::u16string& AName() const { return F##AName; }         \
  void Set##AName(std::u16string AValue) { F##AName = std::move(AValue); }

// The reader of an owned member object FName (never nullptr).
#define XC12_MEMBER(AType, AName)                  \
  AType& AName() { return F##AName; }              \
  const AType& AName() const { return F##AName; }

namespace xls {

// A one-byte enumeration field holding this value has no value given.
constexpr uint8_t Xc12NotGiven = 255;

// An owning list of items of class T, in order. T is default-constructible
// (its constructor gives the item its cleared values).
template <typename T>
class TXc12ObjectList {
public:
  TXc12ObjectList() = default;
  TXc12ObjectList(const TXc12ObjectList&) = delete;
  TXc12ObjectList& operator=(const TXc12ObjectList&) = delete;
  virtual ~TXc12ObjectList() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises EListError outside 0..Count - 1.
  T* Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<size_t>(AIndex)].get();
  }
  T* operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new item with its cleared values, appended.
  T* Add() { return Append(std::make_unique<T>()); }
  // Appends the item (nullptr raises EListError) and answers it.
  T* Append(std::unique_ptr<T> AItem) {
    if (!AItem) throw EListError("List item is nil");
    FItems.push_back(std::move(AItem));
    return FItems.back().get();
  }
  void Delete(int32_t AIndex) {
    Items(AIndex);
    FItems.erase(FItems.begin() + AIndex);
  }
  // Frees the items.
  void Clear() { FItems.clear(); }
  // Empties the list, then appends a copy (T::Assign) of every item of ASource.
  void AssignItems(const TXc12ObjectList& ASource) {
    if (&ASource == this) return;
    Clear();
    for (const auto& item : ASource.FItems) Add()->Assign(*item);
  }

protected:
  std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace xls
