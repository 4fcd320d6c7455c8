#pragma once
// Lists of shared-item values (workbook/model/XLSSharedItemsValues.h).
//
// TXLSSharedItemsValues is an ordered list that owns its values; a value's
// place in it is its index. TXLSUniqueSharedItemsValues holds each
// value once: every value it takes is also kept, as a copy, in one of its
// hash buckets, so that a lookup searches one bucket only. Booleans go to
// bucket 1 (true) or 0 (false), blanks to bucket 0, errors by their code,
// numbers, dates and texts by their hash, modulo the bucket count; a lookup
// matches kind and value, so false and a blank share bucket 0 without being
// taken for each other. The bucket count is the one given (or set by
// Resize) until the list holds more than kMaxLoad values a bucket on
// average; then the buckets grow fourfold, so that a field of a great many
// distinct values (a large part read, a large range filled) keeps short
// buckets.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/model/XLSSharedItemsValues.h"

namespace xls {

class TXLSSharedItemsValues {
public:
  TXLSSharedItemsValues() = default;
  TXLSSharedItemsValues(const TXLSSharedItemsValues&) = delete;
  TXLSSharedItemsValues& operator=(const TXLSSharedItemsValues&) = delete;
  virtual ~TXLSSharedItemsValues();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TXLSSharedItemsValueBase* GetItems(int32_t AIndex) const;
  TXLSSharedItemsValueBase* operator[](int32_t AIndex) const { return GetItems(AIndex); }
  // Empties the list, freeing its values.
  virtual void Clear();

  // Some item holds that kind and value (the typed forms go through the
  // form of a value object).
  bool FindBoolean(bool AValue) const;
  bool FindDate(double AValue) const;
  bool FindError(TXc12CellError AValue, std::u16string_view AText = {}) const;
  bool FindBlank() const;
  bool FindFloat(double AValue) const;
  bool FindString(std::u16string_view AValue) const;
  virtual bool Find(const TXLSSharedItemsValueBase& AValue) const;
  // Appends a value of that kind (true when the list took it).
  virtual bool Add(std::unique_ptr<TXLSSharedItemsValueBase> AValue);
  bool AddBoolean(bool AValue);
  bool AddDate(double AValue);
  bool AddError(TXc12CellError AValue, std::u16string_view AText = {});
  bool AddBlank();
  bool AddFloat(double AValue);
  bool AddString(std::u16string_view AValue);

  // The index of the first item equal to AValue, or -1.
  int32_t FindValue(const TXLSSharedItemsValueBase& AValue) const;
  // Negative when item I sorts before item J, 0 together, positive after
  // (CompareSharedItemsValues). EListError outside the list.
  double Compare(int32_t I, int32_t J) const;
  // Sorts the list by Compare, in place (values that sort together may
  // change places).
  void Sort();

protected:
  // Appends without asking the subclass.
  void Append(std::unique_ptr<TXLSSharedItemsValueBase> AValue);

private:
  void SortRange(int32_t L, int32_t R);

  std::vector<std::unique_ptr<TXLSSharedItemsValueBase>> FItems;
};

class TXLSUniqueSharedItemsValues : public TXLSSharedItemsValues {
public:
  // ASize buckets (at least 1).
  explicit TXLSUniqueSharedItemsValues(int32_t ASize = 256);
  ~TXLSUniqueSharedItemsValues() override;

  static constexpr int32_t kMaxLoad = 8;

  int32_t BucketCount() const { return static_cast<int32_t>(FBuckets.size()); }
  // The values of bucket AIndex (nullptr until a value fell into it).
  const TXLSSharedItemsValues* Bucket(int32_t AIndex) const { return FBuckets.at(static_cast<size_t>(AIndex)).get(); }
  // Empties the list and the buckets, keeping the bucket count.
  void Clear() override;
  // Clear, then ASize buckets (at least 1).
  void Resize(int32_t ASize);

  // The value's bucket holds it.
  bool Find(const TXLSSharedItemsValueBase& AValue) const override;
  // A value held already changes nothing and answers false; a new one is
  // appended to the list and copied to its bucket. The object given is
  // freed either way.
  bool Add(std::unique_ptr<TXLSSharedItemsValueBase> AValue) override;

  // Appends AValue whether or not the list holds it already (a value read
  // from a file keeps its place, which others refer to by index); answers
  // whether it was new. The bucket keeps the first of equal values.
  bool AddKeepingPlace(std::unique_ptr<TXLSSharedItemsValueBase> AValue);

private:
  size_t BucketOf(const TXLSSharedItemsValueBase& AValue) const;
  const TXLSSharedItemsValues* BucketFor(const TXLSSharedItemsValueBase& AValue) const;
  // Fourfold buckets, the values spread over them again.
  void Grow();
  // Appends AValue to the list, and a copy of it to its bucket when it is
  // new there; answers AIsNew.
  bool Take(std::unique_ptr<TXLSSharedItemsValueBase> AValue, bool AIsNew);

  std::vector<std::unique_ptr<TXLSSharedItemsValues>> FBuckets;
};

}  // namespace xls
