#pragma once
// The row and column item trees of a pivot report, and the distinct values
// of the fields they are made of.
//
// A field's values (TXLSPivotItemValues) are the distinct values of its
// source column, texts that differ only in letter case being one value
// (the first met stands for all). Once sorted, a value's index is its rank:
// numbers, then dates, by size; then texts, by PivotCompareText; then
// Booleans, false first. A node of a tree (TXLSPivotRCItem) stands for one
// value of one field under its parent's value; its children are found by
// value index through a hash made with the first child, so that a tree of a
// million nodes is built in one pass.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/FormatSettings.h"
#include "workbook/model/XLSSharedItemsValues.h"

namespace xls {

// Orders texts by the collation: linguistic, as people sort words (letters
// without their accents and case first, e < é < f, then accents, then
// case), or by code units with letter case aside. Negative, 0 or positive.
int32_t PivotCompareText(std::u16string_view A, std::u16string_view B, TTextCollation ACollation = xtcLinguistic);

class TXLSPivotItemValues {
public:
  // The key of a value: equal for values that make one item.
  static std::u16string Key(const TXLSSharedItemsValueBase& AValue);

  // The index of the value's item, added when new (the value is kept for a
  // new item, freed otherwise).
  int32_t Add(std::unique_ptr<TXLSSharedItemsValueBase> AValue);
  // The index of the item the value belongs to, or -1.
  int32_t Find(const TXLSSharedItemsValueBase& AValue) const;
  int32_t Count() const { return static_cast<int32_t>(FValues.size()); }
  const TXLSSharedItemsValueBase& Value(int32_t AIndex) const { return *FValues.at(static_cast<size_t>(AIndex)); }
  // Sorts the values by rank, texts by the collation; answers the new index
  // of each old one.
  std::vector<int32_t> Sort(TTextCollation ACollation = xtcLinguistic);
  void Clear();

private:
  std::vector<std::unique_ptr<TXLSSharedItemsValueBase>> FValues;
  std::unordered_map<std::u16string, int32_t> FIndex;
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
  // The child of that value, or nullptr.
  TXLSPivotRCItem* Find(int32_t AValue) const;
  // A new last child (the caller made sure it is not there yet).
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
  std::unique_ptr<std::unordered_map<int32_t, TXLSPivotRCItem*>> FFind;
};

}  // namespace xls
