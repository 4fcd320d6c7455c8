#include "workbook/pivot/PivotTableDefinitions.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "workbook/pivot/PivotCacheDefinitions.h"

namespace xls {

int32_t PivotTablePartCacheId(TStream& AData) {
  std::string head(static_cast<size_t>(std::min<int64_t>(AData.Size(), 4096)), '\0');
  const int64_t position = AData.Position();
  AData.SetPosition(0);
  head.resize(static_cast<size_t>(AData.Read(head.data(), static_cast<int64_t>(head.size()))));
  AData.SetPosition(position);
  const size_t at = head.find(" cacheId=\"");
  if (at == std::string::npos) return -1;
  int64_t value = 0;
  size_t i = at + 10;
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9' && value <= INT32_MAX; ++i)
    value = value * 10 + (head[i] - '0');
  if (i == at + 10 || i >= head.size() || head[i] != '"' || value > INT32_MAX) return -1;
  return static_cast<int32_t>(value);
}

TCT_pivotTableDefinition::TCT_pivotTableDefinition() : FDocument(std::make_unique<TXPGDocPivot>()) {}

TCT_pivotTableDefinition::~TCT_pivotTableDefinition() = default;

void TCT_pivotTableDefinition::SetDocument(std::unique_ptr<TXPGDocPivot> ADocument) {
  if (ADocument) FDocument = std::move(ADocument);
}

TCT_pivotTableDefinitions::TCT_pivotTableDefinitions() = default;
TCT_pivotTableDefinitions::~TCT_pivotTableDefinitions() = default;

TCT_pivotTableDefinition* TCT_pivotTableDefinitions::Add() {
  FItems.push_back(std::make_unique<TCT_pivotTableDefinition>());
  return FItems.back().get();
}

void TCT_pivotTableDefinitions::Clear() { FItems.clear(); }

TCT_pivotTableDefinition* TCT_pivotTableDefinitions::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EXLSException("Pivot table index out of range");
  return FItems[static_cast<size_t>(AIndex)].get();
}

void TCT_pivotTableDefinitions::Delete(int32_t AIndex) {
  Items(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

TCT_pivotTableDefinition* TCT_pivotTableDefinitions::FindByCache(const TCT_pivotCacheDefinition* ACache) const {
  for (const auto& item : FItems)
    if (item->Cache() == ACache) return item.get();
  return nullptr;
}

TCT_pivotTableDefinition* TCT_pivotTableDefinitions::LoadFromStream(TStream& AStream, std::u16string_view AName) {
  std::unique_ptr<TXPGDocPivot> document = LoadPivotPart(AStream, TPivotPartKind::TableDefinition, AName);
  const int32_t cacheId = static_cast<int32_t>(document->PivotTableDefinition()->CacheId());
  TCT_pivotTableDefinition* table = Add();
  table->SetDocument(std::move(document));
  table->SetCacheId(cacheId);
  return table;
}

void TCT_pivotTableDefinitions::SaveToStream(TStream& AStream, int32_t AIndex, TOPCItem* AItem) const {
  TCT_pivotTableDefinition& table = *Items(AIndex);
  if (!table.Cache())
    throw EXLSException(u"The pivot table \"" + table.Definition()->Name() + u"\" has no pivot cache");
  table.SetCacheId(table.Cache()->CacheId());
  table.Definition()->SetCacheId(static_cast<uint32_t>(table.CacheId()));
  table.SetPackageItem(AItem);
  SavePivotPart(table.Document(), AStream);
}

}  // namespace xls
