/*
 * Keeps an ordered list of owned values and, in the derived class, a hash index beside it that
 * tells whether a value is held. The typed Find and Add forms wrap their argument in a value
 * object and go through the virtual Find and Add, so the derived class's rules apply to them too.
 * The index holds clones rather than pointers into the list, so sorting the list leaves it valid.
 * In the derived class both adding methods end in Take, which fills the bucket, appends to the
 * list and then may enlarge the index.
 */
#include "workbook/pivot/XLSSharedItemsValueLists.h"

#include <algorithm>
#include <utility>

#include "platform/Exception.h"

namespace xls {

// ---- TXLSSharedItemsValues ----------------------------------------------------

TXLSSharedItemsValues::~TXLSSharedItemsValues() = default;

TXLSSharedItemsValueBase* TXLSSharedItemsValues::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return FItems[static_cast<size_t>(AIndex)].get();
}

void TXLSSharedItemsValues::Clear() { FItems.clear(); }

// Goes round the virtual Add, so that Take can append a repeat without having it refused.
void TXLSSharedItemsValues::Append(std::unique_ptr<TXLSSharedItemsValueBase> AValue) {
  FItems.push_back(std::move(AValue));
}

bool TXLSSharedItemsValues::Find(const TXLSSharedItemsValueBase& AValue) const { return FindValue(AValue) >= 0; }

bool TXLSSharedItemsValues::FindBoolean(bool AValue) const { return Find(TXLSSharedItemsValueBoolean(AValue)); }
bool TXLSSharedItemsValues::FindDate(double AValue) const { return Find(TXLSSharedItemsValueDate(AValue)); }
bool TXLSSharedItemsValues::FindError(TXc12CellError AValue, std::u16string_view AText) const {
  return Find(TXLSSharedItemsValueError(AValue, std::u16string(AText)));
}
bool TXLSSharedItemsValues::FindBlank() const { return Find(TXLSSharedItemsValueBlank()); }
bool TXLSSharedItemsValues::FindFloat(double AValue) const { return Find(TXLSSharedItemsValueNumeric(AValue)); }
bool TXLSSharedItemsValues::FindString(std::u16string_view AValue) const {
  return Find(TXLSSharedItemsValueString(std::u16string(AValue)));
}

bool TXLSSharedItemsValues::Add(std::unique_ptr<TXLSSharedItemsValueBase> AValue) {
  if (!AValue) return false;
  Append(std::move(AValue));
  return true;
}

bool TXLSSharedItemsValues::AddBoolean(bool AValue) {
  return Add(std::make_unique<TXLSSharedItemsValueBoolean>(AValue));
}
bool TXLSSharedItemsValues::AddDate(double AValue) { return Add(std::make_unique<TXLSSharedItemsValueDate>(AValue)); }
bool TXLSSharedItemsValues::AddError(TXc12CellError AValue, std::u16string_view AText) {
  return Add(std::make_unique<TXLSSharedItemsValueError>(AValue, std::u16string(AText)));
}
bool TXLSSharedItemsValues::AddBlank() { return Add(std::make_unique<TXLSSharedItemsValueBlank>()); }
bool TXLSSharedItemsValues::AddFloat(double AValue) {
  return Add(std::make_unique<TXLSSharedItemsValueNumeric>(AValue));
}
bool TXLSSharedItemsValues::AddString(std::u16string_view AValue) {
  return Add(std::make_unique<TXLSSharedItemsValueString>(std::u16string(AValue)));
}

// Not virtual: on a unique list this still scans the whole list, while Find there scans one
// bucket.
int32_t TXLSSharedItemsValues::FindValue(const TXLSSharedItemsValueBase& AValue) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Equal(AValue)) return static_cast<int32_t>(i);
  return -1;
}

double TXLSSharedItemsValues::Compare(int32_t I, int32_t J) const {
  return CompareSharedItemsValues(*GetItems(I), *GetItems(J));
}

void TXLSSharedItemsValues::Sort() {
  if (!FItems.empty()) SortRange(0, Count() - 1);
}

// Quicksort around the middle item, which is followed as it moves; the
// smaller side is sorted by recursion and the larger one by the loop, so
// that the depth stays within the logarithm of the count.
void TXLSSharedItemsValues::SortRange(int32_t L, int32_t R) {
  while (L < R) {
    int32_t I = L, J = R, P = L + (R - L) / 2;
    // The scans need no bounds test: the pivot stops both in the first pass, and items already
    // swapped stop them in later ones.
    do {
      while (Compare(I, P) < 0) ++I;
      while (Compare(J, P) > 0) --J;
      if (I <= J) {
        if (I != J) {
          std::swap(FItems[static_cast<size_t>(I)], FItems[static_cast<size_t>(J)]);
          // The pivot may be one of the two items swapped, so P moves with it: with I = 0, J = 2
          // and P = 2, the pivot lands at 0 and P becomes 0.
          if (P == I) P = J;
          else if (P == J) P = I;
        }
        ++I;
        --J;
      }
    } while (I <= J);
    if (J - L < R - I) {
      if (L < J) SortRange(L, J);
      L = I;
    } else {
      if (I < R) SortRange(I, R);
      R = J;
    }
  }
}

// ---- TXLSUniqueSharedItemsValues ----------------------------------------------

TXLSUniqueSharedItemsValues::TXLSUniqueSharedItemsValues(int32_t ASize) {
  // BucketOf takes a remainder by the bucket count, so a size of zero or less is raised to 1.
  FBuckets.resize(static_cast<size_t>(std::max(ASize, 1)));
}

TXLSUniqueSharedItemsValues::~TXLSUniqueSharedItemsValues() = default;

void TXLSUniqueSharedItemsValues::Clear() {
  TXLSSharedItemsValues::Clear();
  for (auto& bucket : FBuckets) bucket.reset();
}

void TXLSUniqueSharedItemsValues::Resize(int32_t ASize) {
  // The list is emptied first because a value's bucket depends on the bucket count, and nothing
  // here spreads held values again as Grow does.
  Clear();
  // A new vector: one cleared would keep the room of the old buckets.
  FBuckets = std::vector<std::unique_ptr<TXLSSharedItemsValues>>(static_cast<size_t>(std::max(ASize, 1)));
}

size_t TXLSUniqueSharedItemsValues::BucketOf(const TXLSSharedItemsValueBase& AValue) const {
  switch (AValue.Type_()) {
    // Booleans and blanks keep to the first two buckets, whatever the count.
    case xsivtBoolean: return std::min<size_t>(AValue.AsBoolean() ? 1 : 0, FBuckets.size() - 1);
    case xsivtBlank: return 0;
    default: return AValue.HashKey() % FBuckets.size();
  }
}

const TXLSSharedItemsValues* TXLSUniqueSharedItemsValues::BucketFor(const TXLSSharedItemsValueBase& AValue) const {
  return FBuckets[BucketOf(AValue)].get();
}

bool TXLSUniqueSharedItemsValues::Find(const TXLSSharedItemsValueBase& AValue) const {
  const TXLSSharedItemsValues* bucket = BucketFor(AValue);
  // A bucket that no value fell into is null, which answers false without a search.
  return bucket && bucket->FindValue(AValue) >= 0;
}

bool TXLSUniqueSharedItemsValues::Take(std::unique_ptr<TXLSSharedItemsValueBase> AValue, bool AIsNew) {
  if (AIsNew) {
    // AValue must not be null here; both callers test it first. The bucket gets a clone because
    // the object itself moves into the list below.
    std::unique_ptr<TXLSSharedItemsValues>& bucket = FBuckets[BucketOf(*AValue)];
    if (!bucket) bucket = std::make_unique<TXLSSharedItemsValues>();
    bucket->Add(AValue->Clone());
  }
  Append(std::move(AValue));
  // Integer division, over a count that includes the repeats AddKeepingPlace lets in. With 256
  // buckets, 2055 values give 256 and nothing happens; the 2056th gives 257 and the buckets grow
  // to 1024.
  if (Count() / kMaxLoad > BucketCount()) Grow();
  return AIsNew;
}

void TXLSUniqueSharedItemsValues::Grow() {
  std::vector<std::unique_ptr<TXLSSharedItemsValues>> old = std::move(FBuckets);
  FBuckets.clear();
  // Must come before the loop, as BucketOf works from the present size of FBuckets. The list
  // itself is not touched, so the indexes of its values stand.
  FBuckets.resize(old.size() * 4);
  for (std::unique_ptr<TXLSSharedItemsValues>& bucket : old) {
    if (!bucket) continue;
    for (int32_t i = 0; i < bucket->Count(); ++i) {
      std::unique_ptr<TXLSSharedItemsValues>& to = FBuckets[BucketOf(*bucket->GetItems(i))];
      if (!to) to = std::make_unique<TXLSSharedItemsValues>();
      to->Add(bucket->GetItems(i)->Clone());
    }
  }
}

bool TXLSUniqueSharedItemsValues::Add(std::unique_ptr<TXLSSharedItemsValueBase> AValue) {
  if (!AValue || Find(*AValue)) return false;
  return Take(std::move(AValue), true);
}

bool TXLSUniqueSharedItemsValues::AddKeepingPlace(std::unique_ptr<TXLSSharedItemsValueBase> AValue) {
  if (!AValue) return false;
  // Looked up before the move below empties AValue.
  const bool isNew = !Find(*AValue);
  return Take(std::move(AValue), isNew);
}

}  // namespace xls
