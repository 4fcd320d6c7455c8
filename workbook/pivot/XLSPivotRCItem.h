#pragma once
// The row and column item trees of a pivot report, and the distinct values
// of the fields they are made of.
//
// A field's values (TXLSPivotItemValues) are the distinct values of its
// source column, texts that differ only in letter case being one value
// (the first met stands for all). Once sorted, a value's index is its rank:
// numbers, then dates, by size; then texts, by the collation; then
// Booleans, false first. A node of a tree (TXLSPivotRCItem) stands for one
// value of one field under its parent's value.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FormatSettings.h"
#include "workbook/model/XLSSharedItemsValues.h"

namespace xls {

class TXLSPivotItemValues {
public:
  // The index of the value's item, added when new (the value is kept for a
  // new item, freed otherwise).
  int32_t Add(std::unique_ptr<TXLSSharedItemsValueBase> AValue);
  // The same for a source cell's text (not empty), number (a date when
  // ADate) or Boolean: a value is made only for a new item, and a text is
  // matched without a folded copy of it.
  int32_t AddText(std::u16string_view AText);
  int32_t AddNumber(double AValue, bool ADate);
  int32_t AddBoolean(bool AValue);
  // The index of the item the value belongs to, or -1.
  int32_t Find(const TXLSSharedItemsValueBase& AValue) const;
  int32_t Count() const { return static_cast<int32_t>(FValues.size()); }
  const TXLSSharedItemsValueBase& Value(int32_t AIndex) const { return *FValues.at(static_cast<size_t>(AIndex)); }
  // Sorts the values by rank, texts by the collation; answers the new index
  // of each old one.
  std::vector<int32_t> Sort(TTextCollation ACollation = xtcLinguistic);
  void Clear();

private:
  struct TProbe;
  // The slot of the probe's item, or the empty slot where it goes.
  size_t SlotOf(const TProbe& AProbe) const;
  int32_t Intern(const TProbe& AProbe, std::unique_ptr<TXLSSharedItemsValueBase> (*AMake)(const TProbe&),
                 std::unique_ptr<TXLSSharedItemsValueBase> AValue = nullptr);

  struct TSlot {
    uint32_t Hash = 0;
    int32_t Item = -1;
  };
  std::vector<std::unique_ptr<TXLSSharedItemsValueBase>> FValues;
  // Open addressing by the hash of a value's item key, at most half full.
  std::vector<TSlot> FSlots;
};

class TXLSPivotRCItem {
public:
  // AValue: the index of the node's value among its field's values (-1 for
  // a root); ACacheX: the field's index (-1 for a root); AId: the node's
  // number in its tree (0 for a root).
  TXLSPivotRCItem(TXLSPivotRCItem* AParent, int32_t AValue, int32_t ACacheX, int32_t AId);
  ~TXLSPivotRCItem();
  TXLSPivotRCItem(const TXLSPivotRCItem&) = delete;
  TXLSPivotRCItem& operator=(const TXLSPivotRCItem&) = delete;

  TXLSPivotRCItem* Parent() const { return FParent; }
  int32_t Value() const { return FValue; }
  int32_t CacheX() const { return FCacheX; }
  int32_t Id() const { return FId; }
  int32_t Count() const { return static_cast<int32_t>(FChilds.size()); }
  TXLSPivotRCItem* GetItems(int32_t AIndex) const { return FChilds.at(static_cast<size_t>(AIndex)).get(); }
  // A new last child (the caller made sure it is not there yet: the report
  // finds a node's children through one map of the whole tree).
  TXLSPivotRCItem* Add(int32_t AValue, int32_t ACacheX, int32_t AId);
  void Clear();
  // The number of all nodes below this one.
  int64_t TotalCount() const;
  // Children by value index, at every depth.
  void Sort();

private:
  TXLSPivotRCItem* FParent;
  int32_t FValue;
  int32_t FCacheX;
  int32_t FId;
  std::vector<std::unique_ptr<TXLSPivotRCItem>> FChilds;
};

}  // namespace xls
