#pragma once
// The fields of a pivot report: one per cache field, in cache-field order
// (a field's index is its cache field's index and its column offset in the
// source range), and the lists that place them as report filters, column
// labels, row labels and data values.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/pivot/XLSPivotFunc.h"
#include "workbook/pivot/XLSSharedItemsValueLists.h"

namespace xls {

namespace pivot {
class TCT_CacheField;
class TCT_PivotCacheDefinition;
class TCT_PivotField;
}  // namespace pivot

class TXLSPivotField {
public:
  // ACache: the cache the field is one of (nullptr: none known).
  TXLSPivotField(int32_t AIndex, pivot::TCT_CacheField* ACacheField, pivot::TCT_PivotField* APivotField,
                 const pivot::TCT_PivotCacheDefinition* ACache = nullptr);

  int32_t Index() const { return FIndex; }
  pivot::TCT_CacheField* CacheField() const { return FCacheField; }
  pivot::TCT_PivotField* PivotField() const { return FPivFld; }
  // The definition's pivot fields are made again by each layout.
  void SetPivotField(pivot::TCT_PivotField* AValue) { FPivFld = AValue; }
  // The cache field's name (the header text of its column).
  const std::u16string& Name() const;
  // The pivot field's name attribute; empty when none was given.
  std::u16string UserName() const;
  void SetUserName(std::u16string AValue);
  // UserName when not empty, else Name.
  std::u16string DisplayName() const;
  // The summary function when the field is a data value.
  TXLSPivotFunc Func() const { return FFunc; }
  void SetFunc(TXLSPivotFunc AValue) { FFunc = AValue; }
  // The caption of EffectiveFunc, the function Make computes.
  std::u16string FuncName() const;
  // Func, with xpfDefault (and xpfNone) resolved as Make resolves it: Sum
  // when numbers are the most common kind of the field's values in the
  // cache's source cells, else Count; without a source bound to the sheet,
  // by the values the cache field holds.
  TXLSPivotFunc EffectiveFunc() const;
  // When not empty, only source rows whose value in this field it holds
  // (texts compared without regard to case) take part in the report.
  TXLSUniqueSharedItemsValues& Filter() { return FFilter; }
  const TXLSUniqueSharedItemsValues& Filter() const { return FFilter; }

private:
  int32_t FIndex;
  pivot::TCT_CacheField* FCacheField;
  pivot::TCT_PivotField* FPivFld;
  const pivot::TCT_PivotCacheDefinition* FCache;
  TXLSPivotFunc FFunc = xpfDefault;
  // Grows with the values added: most fields have no filter.
  TXLSUniqueSharedItemsValues FFilter{2};
};

// Owns its fields.
class TXLSPivotFields {
public:
  TXLSPivotField* Add(pivot::TCT_CacheField* ACacheField, pivot::TCT_PivotField* APivotField,
                      const pivot::TCT_PivotCacheDefinition* ACache = nullptr);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TXLSPivotField* GetItems(int32_t AIndex) const;
  TXLSPivotField* operator[](int32_t AIndex) const { return GetItems(AIndex); }
  // The first field whose DisplayName is AName exactly, or nullptr.
  TXLSPivotField* Find(std::u16string_view AName) const;
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TXLSPivotField>> FItems;
};

// Places fields of a TXLSPivotFields (not owned), in placing order.
class TXLSPivotFieldsDest {
public:
  void Add(TXLSPivotField* AField) { FItems.push_back(AField); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TXLSPivotField* GetItems(int32_t AIndex) const;
  TXLSPivotField* operator[](int32_t AIndex) const { return GetItems(AIndex); }
  // The index of the field, or -1; by name: of the first field whose
  // DisplayName is AName.
  int32_t Find(const TXLSPivotField* AField) const;
  int32_t Find(std::u16string_view AName) const;
  // Takes out the first match; true when one was taken out.
  bool Remove(const TXLSPivotField* AField);
  bool Remove(std::u16string_view AName);
  void Clear() { FItems.clear(); }

private:
  std::vector<TXLSPivotField*> FItems;
};

}  // namespace xls
