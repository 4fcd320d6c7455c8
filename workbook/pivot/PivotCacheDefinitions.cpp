#include "workbook/pivot/PivotCacheDefinitions.h"

#include <stdexcept>

#include "platform/Stream.h"

namespace xls {

namespace {

const char16_t* RootName(TPivotPartKind AKind) {
  switch (AKind) {
    case TPivotPartKind::TableDefinition: return u"pivotTableDefinition";
    case TPivotPartKind::CacheDefinition: return u"pivotCacheDefinition";
    case TPivotPartKind::CacheRecords: return u"pivotCacheRecords";
  }
  return u"";
}

TXPGBase* RootOfKind(const TXPGDocPivot& ADocument, TPivotPartKind AKind) {
  switch (AKind) {
    case TPivotPartKind::TableDefinition: return ADocument.PivotTableDefinition();
    case TPivotPartKind::CacheDefinition: return ADocument.PivotCacheDefinition();
    case TPivotPartKind::CacheRecords: return ADocument.PivotCacheRecords();
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TXPGDocPivot> LoadPivotPart(TStream& AStream, TPivotPartKind AKind, std::u16string_view AName) {
  const int64_t limit =
      AKind == TPivotPartKind::CacheRecords ? TCT_pivotCacheDefinition::kMaxModelledRecordsBytes : kMaxPivotPartBytes;
  if (AStream.Size() > limit)
    throw EXLSPivotPartError(u"The pivot part \"" + std::u16string(AName) + u"\" is too large to be read");
  auto document = std::make_unique<TXPGDocPivot>();
  const std::u16string root = RootName(AKind);
  try {
    document->LoadFromStream(AStream);
  } catch (const std::exception& e) {
    // The reader's own message says where the text stops being XML.
    const auto* engine = dynamic_cast<const EXLSException*>(&e);
    throw EXLSPivotPartError(u"The pivot part \"" + std::u16string(AName) + u"\" is not well-formed XML" +
                             (engine ? u": " + engine->Message() : std::u16string()));
  }
  // A part holds one document element: the one its relationship promises,
  // and none of the other pivot kinds.
  int32_t read = 0;
  for (const TPivotPartKind kind :
       {TPivotPartKind::TableDefinition, TPivotPartKind::CacheDefinition, TPivotPartKind::CacheRecords})
    if (RootOfKind(*document, kind)->Available()) ++read;
  if (read != 1 || !RootOfKind(*document, AKind)->Available())
    throw EXLSPivotPartError(u"The pivot part \"" + std::u16string(AName) + u"\" holds no " + root + u" element");
  return document;
}

void SavePivotPart(TXPGDocPivot& ADocument, TStream& AStream) {
  // Elements are written without a prefix: a part made by a program, or one
  // read with the spreadsheet namespace under a prefix, would otherwise be
  // written in no namespace at all, and other readers would see no pivot
  // element in it.
  ADocument.Root()->DeclareNamespace(u"", u"http://schemas.openxmlformats.org/spreadsheetml/2006/main");
  // The records and a source in another workbook are named by relationship.
  const pivot::TCT_PivotCacheDefinition* cache = ADocument.PivotCacheDefinition();
  const pivot::TCT_CacheSource* source = cache ? cache->CacheSource() : nullptr;
  const pivot::TCT_WorksheetSource* area = source ? source->WorksheetSource() : nullptr;
  if (cache && (!cache->R_Id().empty() || (area && !area->R_Id().empty())))
    ADocument.Root()->DeclareNamespace(u"r", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  ADocument.SaveToStream(AStream);
}

TCT_pivotCacheDefinition::TCT_pivotCacheDefinition() : FDocument(std::make_unique<TXPGDocPivot>()) {
  // A new cache is a definition, whatever else its document could hold.
  FDocument->PivotCacheDefinition()->Create_CacheSource();
}

TCT_pivotCacheDefinition::~TCT_pivotCacheDefinition() = default;

void TCT_pivotCacheDefinition::SetDocument(std::unique_ptr<TXPGDocPivot> ADocument) {
  if (ADocument) FDocument = std::move(ADocument);
}

void TCT_pivotCacheDefinition::SetRecords(std::unique_ptr<TXPGDocPivot> ARecords) {
  FRecords = std::move(ARecords);
  FRecordsBytes.clear();
}

void TCT_pivotCacheDefinition::SetRecordsBytes(std::string AValue) {
  FRecords.reset();
  FRecordsBytes = std::move(AValue);
}

TCT_PivotCacheDefinitions::TCT_PivotCacheDefinitions() = default;
TCT_PivotCacheDefinitions::~TCT_PivotCacheDefinitions() = default;

TCT_pivotCacheDefinition* TCT_PivotCacheDefinitions::Add() {
  FItems.push_back(std::make_unique<TCT_pivotCacheDefinition>());
  return FItems.back().get();
}

void TCT_PivotCacheDefinitions::Clear() {
  FItems.clear();
  FKeptIds.clear();
}

TCT_pivotCacheDefinition* TCT_PivotCacheDefinitions::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EXLSException("Pivot cache index out of range");
  return FItems[static_cast<size_t>(AIndex)].get();
}

void TCT_PivotCacheDefinitions::Delete(int32_t AIndex) {
  Items(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

void TCT_PivotCacheDefinitions::Withdraw(int32_t AIndex) {
  Items(AIndex);
  FGone.push_back(std::move(FItems[static_cast<size_t>(AIndex)]));
  FItems.erase(FItems.begin() + AIndex);
}

TCT_pivotCacheDefinition* TCT_PivotCacheDefinitions::Find(int32_t ACacheId) const {
  for (const auto& item : FItems)
    if (item->CacheId() == ACacheId) return item.get();
  return nullptr;
}

void TCT_PivotCacheDefinitions::Enumerate(const std::function<bool(const TCT_pivotCacheDefinition&)>& AWritten) {
  // A cache that parts outside the pivot model name by id keeps that id
  // (the first of two caches claiming one id); the others go around it.
  std::set<int32_t> taken = FKeptIds;
  std::vector<bool> keeps(FItems.size(), false);
  for (size_t i = 0; i < FItems.size(); ++i)
    keeps[i] = FItems[i]->Referred() && taken.insert(FItems[i]->CacheId()).second;
  int32_t id = 0;
  for (const bool written : {true, false})
    for (size_t i = 0; i < FItems.size(); ++i) {
      TCT_pivotCacheDefinition& item = *FItems[i];
      if (keeps[i] || (!AWritten || AWritten(item)) != written) continue;
      while (taken.count(id)) ++id;
      item.SetCacheId(id++);
    }
}

TCT_pivotCacheDefinition* TCT_PivotCacheDefinitions::LoadFromStream(TStream& AStream, std::u16string_view AName) {
  std::unique_ptr<TXPGDocPivot> document = LoadPivotPart(AStream, TPivotPartKind::CacheDefinition, AName);
  TCT_pivotCacheDefinition* cache = Add();
  cache->SetDocument(std::move(document));
  return cache;
}

void TCT_PivotCacheDefinitions::SaveToStream(TStream& AStream, int32_t AIndex) const {
  SavePivotPart(Items(AIndex)->Document(), AStream);
}

void TCT_PivotCacheDefinitions::RecordsSaveToStream(TStream& AStream, int32_t AIndex) const {
  TCT_pivotCacheDefinition& cache = *Items(AIndex);
  if (!cache.RecordsBytes().empty()) {
    AStream.Write(cache.RecordsBytes().data(), static_cast<int64_t>(cache.RecordsBytes().size()));
    return;
  }
  if (!cache.RecordsDocument()) throw EXLSException("The pivot cache holds no records");
  SavePivotPart(*cache.RecordsDocument(), AStream);
}

}  // namespace xls
