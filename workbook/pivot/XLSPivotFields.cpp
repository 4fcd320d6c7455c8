/*
 * Ties each pivot field to its cache field and to a pivot field definition that may be absent, and
 * settles which name and summary function the field shows. One list owns the fields and numbers
 * them in the order they are added. The placing lists hold bare pointers to such fields, so they
 * must not be used after the owner is cleared. Lookups by name go through DisplayName, so a new
 * user name changes what they find.
 */
#include "workbook/pivot/XLSPivotFields.h"

#include <algorithm>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "gen/workbook/pivot/XpgPivotFields.h"
#include "platform/Exception.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/pivot/PivotCacheFill.h"

namespace xls {

TXLSPivotField::TXLSPivotField(int32_t AIndex, pivot::TCT_CacheField* ACacheField, pivot::TCT_PivotField* APivotField,
                               const pivot::TCT_PivotCacheDefinition* ACache)
    : FIndex(AIndex), FCacheField(ACacheField), FPivFld(APivotField), FCache(ACache) {}

const std::u16string& TXLSPivotField::Name() const { return FCacheField->Name(); }

std::u16string TXLSPivotField::UserName() const { return FPivFld ? FPivFld->Name() : std::u16string(); }

void TXLSPivotField::SetUserName(std::u16string AValue) {
  // Without a pivot field the name is dropped, and DisplayName goes on giving the cache field's
  // name.
  if (FPivFld) FPivFld->SetName(std::move(AValue));
}

std::u16string TXLSPivotField::DisplayName() const {
  std::u16string user = UserName();
  return user.empty() ? Name() : user;
}

TXLSPivotFunc TXLSPivotField::EffectiveFunc() const {
  if (FFunc != xpfDefault && FFunc != xpfNone) return FFunc;
  const pivot::TCT_CacheSource* source = FCache ? FCache->CacheSource() : nullptr;
  const TXLSRelCells* range = source && source->WorksheetSource() ? source->WorksheetSource()->RCells() : nullptr;
  // FIndex doubles as the column offset in the source range: a range of 3 columns serves fields 0
  // to 2, and field 3 falls through to the shared items.
  if (range && range->SheetIndex() >= 0 && range->Valid() && FIndex < range->Cols())
    return pivot::PivotSourceNumeric(*FCache, FIndex) ? xpfSum : xpfCount;
  const pivot::TCT_SharedItems* items = FCacheField->SharedItems();
  // Missing shared items give Count.
  return items && items->Store()->IsNumeric() ? xpfSum : xpfCount;
}

std::u16string TXLSPivotField::FuncName() const { return PivotFuncCaption(EffectiveFunc()); }

TXLSPivotField* TXLSPivotFields::Add(pivot::TCT_CacheField* ACacheField, pivot::TCT_PivotField* APivotField,
                                     const pivot::TCT_PivotCacheDefinition* ACache) {
  // Count() is read before the new field goes in, so the first field gets index 0.
  FItems.push_back(std::make_unique<TXLSPivotField>(Count(), ACacheField, APivotField, ACache));
  return FItems.back().get();
}

TXLSPivotField* TXLSPivotFields::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("Pivot field index out of range");
  return FItems[static_cast<size_t>(AIndex)].get();
}

TXLSPivotField* TXLSPivotFields::Find(std::u16string_view AName) const {
  for (const auto& f : FItems)
    if (f->DisplayName() == AName) return f.get();
  return nullptr;
}

TXLSPivotField* TXLSPivotFieldsDest::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("Pivot field index out of range");
  return FItems[static_cast<size_t>(AIndex)];
}

int32_t TXLSPivotFieldsDest::Find(const TXLSPivotField* AField) const {
  const auto it = std::find(FItems.begin(), FItems.end(), AField);
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

int32_t TXLSPivotFieldsDest::Find(std::u16string_view AName) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->DisplayName() == AName) return static_cast<int32_t>(i);
  return -1;
}

bool TXLSPivotFieldsDest::Remove(const TXLSPivotField* AField) {
  const int32_t i = Find(AField);
  if (i < 0) return false;
  // Later fields move down one index; a second placing of the same field stays.
  FItems.erase(FItems.begin() + i);
  return true;
}

bool TXLSPivotFieldsDest::Remove(std::u16string_view AName) {
  const int32_t i = Find(AName);
  if (i < 0) return false;
  FItems.erase(FItems.begin() + i);
  return true;
}

}  // namespace xls
