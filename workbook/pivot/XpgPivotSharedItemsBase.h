#pragma once
// The hand-written part of a cache field's sharedItems element: its value
// store (XLSSharedItemsValuesHash.h).
//
// Reading: each value element (m, n, b, e, s, d) is read as the element
// list of the model reads it, keeping whatever it holds beyond its value,
// and its value goes into the store at the same place, with its unused flag
// (u). A value's place is its index, by which the records and the group
// items refer to it, so every value read is kept in order, also one equal
// to a value before it; such a repeat is reported ("Duplicate Value").
// The element's attributes (containsString, minValue, count, ...) are kept
// as read: a field read without value elements, whose values stand in the
// records, writes the flags it was read with.
//
// Filling from cells (BeginFill and the Update operations): the store is
// refilled with the distinct values of the cells, and on writing the value
// elements are made from the store and every attribute is derived from the
// kinds present (containsSemiMixedTypes, containsNonDate, containsDate,
// containsString, containsBlank, containsMixedTypes, containsNumber,
// containsInteger, minValue/maxValue, minDate/maxDate, count, longText).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/core/XpgBase.h"
#include "workbook/pivot/XLSSharedItemsValuesHash.h"

namespace xls::pivot {

class TXPGSharedItemsBase : public TXPGBase {
public:
  TXPGSharedItemsBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc);
  ~TXPGSharedItemsBase() override;

  // The values (never nullptr).
  TXLSSharedItemsValuesHash* Store() const { return FStore.get(); }
  // The store was filled from cells since it was read or made: the element
  // is written from it.
  bool FilledFromCells() const { return FFilledFromCells; }

  // Empties the store for a fill from cells with ABuckets hash buckets.
  void BeginFill(int32_t ABuckets);
  void UpdateBlank();
  void UpdateBoolean(bool AValue);
  void UpdateDate(double AValue);
  void UpdateNum(double AValue);
  void UpdateString(std::u16string_view AValue);
  void UpdateError(TXc12CellError AValue, std::u16string_view AText = {});

  // The generic reading; a value element that ended goes into the store.
  void EndChild(TXPGReader& AReader) override;
  // Filled from cells: the value elements and the attributes made from the
  // store first. Read: the unused flags of the store's values go to their
  // elements.
  int32_t CheckAssigned() override;
  // The store goes too.
  void Clear() override;
  // The generic copy, and a copy of the source's store.
  void Assign(const TXPGBase& ASource) override;

private:
  void MarkFilled();
  // The value elements and attributes of a store filled from cells.
  void WriteStoreToElements();

  std::unique_ptr<TXLSSharedItemsValuesHash> FStore;
  // The value elements already taken into the store.
  int32_t FTaken = 0;
  bool FFilledFromCells = false;
};

}  // namespace xls::pivot
