#include "workbook/xlsx/XLSReadXLSXPivot.h"

#include <algorithm>

#include "platform/NumberText.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12GraphicManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/PivotTableDefinitions.h"

namespace xls {

namespace {

TCT_PivotCacheDefinitions* CacheList(TXc12Manager& AManager) {
  return dynamic_cast<TCT_PivotCacheDefinitions*>(&AManager.Workbook().PivotCaches());
}

// The item and everything below it go back to the parts the package keeps.
void Uncheck(TOPCItem& AItem) {
  std::vector<TOPCItem*> pending{&AItem};
  while (!pending.empty()) {
    TOPCItem* item = pending.back();
    pending.pop_back();
    item->SetCheckedOut(false);
    for (int32_t i = 0; i < item->Count(); ++i) pending.push_back(item->GetItems(i));
  }
}

// The number in a relationship id ("rId10" -> 10), or -1.
int64_t IdNumber(const std::u16string& AId) {
  size_t i = AId.size();
  while (i > 0 && AId[i - 1] >= u'0' && AId[i - 1] <= u'9') --i;
  if (i == AId.size() || AId.size() - i > 9) return -1;
  int64_t value = 0;
  for (; i < AId.size(); ++i) value = value * 10 + (AId[i] - u'0');
  return value;
}

// The part's relationships are those the model writes again: none but, of
// AAllowedType, at most one to a part inside the package, and AAlso.
void RequireOnlyRelationship(const TOPCItem& AItem, std::u16string_view AAllowedType,
                             const TOPCItem* AAlso = nullptr) {
  int32_t allowed = 0;
  for (int32_t i = 0; i < AItem.Count(); ++i) {
    const TOPCItem& child = *AItem.GetItems(i);
    if (&child == AAlso) continue;
    if (child.Type_() == AAllowedType && child.TargetMode() == otmInternal && ++allowed == 1) continue;
    throw EXLSPivotPartError(u"The pivot part \"" + AItem.AbsoluteTarget() + u"\" relates to \"" + child.Target() +
                             u"\", which is not written from the pivot model");
  }
}

// A cache whose data comes from an area of a sheet of this workbook takes a
// range of the workbook for it, bound when the load ends: from then on the
// source follows the sheet's renaming and the lines inserted or deleted
// around the area. A named source, another workbook's, or a text the
// workbook cannot bind keeps the texts it was read with.
void BindSheetSource(TXc12Manager& AManager, pivot::TCT_PivotCacheDefinition& ADefinition) {
  pivot::TCT_CacheSource* source = ADefinition.CacheSource();
  pivot::TCT_WorksheetSource* area = source ? source->WorksheetSource() : nullptr;
  if (!area || area->Ref().empty() || area->Sheet().empty() || !area->Name().empty() || !area->R_Id().empty())
    return;
  const std::u16string text = QuoteSheetNameAlways(area->Sheet()) + u"!" + area->Ref();
  if (std::unique_ptr<TXLSRelCells> range = AManager.Ranges().CreateReferenceCells(text))
    area->SetRCells(std::move(range));
}

}  // namespace

void TXLSXReadPivots::Reset() {
  FCaches.clear();
  FTables.clear();
  FKeptCaches.clear();
  FKeptIds.clear();
}

void TXLSXReadPivots::ReadCaches(const std::vector<std::pair<int32_t, std::u16string>>& AEntries) {
  TCT_PivotCacheDefinitions* caches = CacheList(*FManager);
  TOPC_XLSX& opc = FManager->FileData().OPC();
  TOPCItem* workbook = opc.Workbook();
  if (!caches || !workbook) return;
  // A slicer or timeline cache of the workbook names pivot caches by their
  // own ids: every cache stays in the package, used by a table or not.
  bool referred = false;
  for (int32_t i = 0; i < workbook->Count(); ++i)
    referred = referred || IsOPCSlicerOrTimelineCacheType(workbook->GetItems(i)->Type_());
  for (const auto& [cacheId, rId] : AEntries) {
    TOPCItem* item = workbook->Find(rId);
    if (!item || item->Type_() != kOPCRelPivotCacheDefinition || item->TargetMode() != otmInternal) {
      Warn(kWarnPart, u"The pivot cache " + IntToText(cacheId) + u" names \"" + rId +
                          u"\", which is no pivot cache definition of the package; the entry is left out");
      continue;
    }
    if (caches->Find(cacheId) || item->CheckedOut()) {
      Warn(kWarnPart, u"The pivot cache id " + IntToText(cacheId) +
                          u" is listed twice; the second entry is left out");
      continue;
    }
    const std::u16string name = item->AbsoluteTarget();
    try {
      std::unique_ptr<TStream> stream = opc.ReadPivotCacheDefinition(rId);
      std::unique_ptr<TXPGDocPivot> definition = LoadPivotPart(*stream, TPivotPartKind::CacheDefinition, name);
      stream.reset();
      // A source in another workbook, named by an external relationship.
      const pivot::TCT_CacheSource* source = definition->PivotCacheDefinition()->CacheSource();
      const pivot::TCT_WorksheetSource* area = source ? source->WorksheetSource() : nullptr;
      const TOPCItem* book = area && !area->R_Id().empty() ? item->Find(area->R_Id()) : nullptr;
      if (book && (book->TargetMode() != otmExternal || book->Type_() != kOPCRelExternalLinkPath)) book = nullptr;
      RequireOnlyRelationship(*item, kOPCRelPivotCacheRecords, book);
      std::unique_ptr<TXPGDocPivot> records;
      std::string recordsBytes;
      const std::u16string recordsId = definition->PivotCacheDefinition()->R_Id();
      if (!recordsId.empty()) {
        TOPCItem* recordsItem = item->Find(recordsId);
        if (!recordsItem || recordsItem->Type_() != kOPCRelPivotCacheRecords)
          throw EXLSPivotPartError(u"The pivot part \"" + name + u"\" names records \"" + recordsId +
                                   u"\" the package does not hold");
        std::unique_ptr<TStream> data = opc.ReadPivotCacheRecords(rId, recordsId);
        // The archive tells the size before anything is inflated.
        // A part that ends short of its size fails the read: the cache is then
        // kept as read rather than written back cut.
        if (data->Size() > TCT_pivotCacheDefinition::kMaxModelledRecordsBytes) {
          recordsBytes = data->ReadRest();
        } else {
          records = LoadPivotPart(*data, TPivotPartKind::CacheRecords, recordsItem->AbsoluteTarget());
        }
      } else if (item->Count() > (book ? 1 : 0)) {
        throw EXLSPivotPartError(u"The pivot part \"" + name + u"\" relates to records it does not name");
      }
      TCT_pivotCacheDefinition* cache = caches->Add();
      cache->SetDocument(std::move(definition));
      if (records)
        cache->SetRecords(std::move(records));
      else if (!recordsBytes.empty())
        cache->SetRecordsBytes(std::move(recordsBytes));
      cache->SetCacheId(cacheId);
      cache->SetReferred(referred);
      if (book) cache->SetSourceBook(book->Target());
      item->CheckoutAll();
      FCaches.push_back({cache, item});
    } catch (const EXLSException& e) {
      Warn(kWarnPart, e.Message() + u"; the pivot cache " + IntToText(cacheId) + u" and its tables are kept as read");
      Uncheck(*item);
      FKeptIds.insert(cacheId);
    }
  }
}

TCT_pivotCacheDefinition* TXLSXReadPivots::CacheOfRelationship(const TOPCItem& ATableItem) const {
  TOPCItem* relation = ATableItem.FindByType(kOPCRelPivotCacheDefinition);
  if (!relation || relation->TargetMode() != otmInternal) return nullptr;
  const std::u16string name = relation->AbsoluteTarget();
  for (const TReadCache& read : FCaches)
    if (read.Item->AbsoluteTarget() == name) return read.Cache;
  return nullptr;
}

void TXLSXReadPivots::ReadSheetTables(TXc12DataWorksheet& ASheet, TOPCItem& ASheetItem) {
  auto* tables = dynamic_cast<TCT_pivotTableDefinitions*>(&ASheet.PivotTables());
  TCT_PivotCacheDefinitions* caches = CacheList(*FManager);
  if (!tables || !caches) return;
  std::vector<TOPCItem*> items;
  for (int32_t i = 0; i < ASheetItem.Count(); ++i)
    if (ASheetItem.GetItems(i)->Type_() == kOPCRelPivotTable && ASheetItem.GetItems(i)->TargetMode() == otmInternal)
      items.push_back(ASheetItem.GetItems(i));
  // Package order is the order of the relationship ids by their number:
  // rId2 before rId10.
  std::stable_sort(items.begin(), items.end(), [](const TOPCItem* A, const TOPCItem* B) {
    const int64_t a = IdNumber(A->Id()), b = IdNumber(B->Id());
    return a != b ? a < b : A->Id() < B->Id();
  });
  TOPC_XLSX& opc = FManager->FileData().OPC();
  for (TOPCItem* item : items) {
    const std::u16string name = item->AbsoluteTarget();
    TCT_pivotCacheDefinition* named = CacheOfRelationship(*item);
    int32_t cacheId = -1;
    try {
      RequireOnlyRelationship(*item, kOPCRelPivotCacheDefinition);
      std::unique_ptr<TStream> stream = opc.ReadPivotTable(item->Id());
      cacheId = PivotTablePartCacheId(*stream);
      TCT_pivotTableDefinition* table = tables->LoadFromStream(*stream, name);
      cacheId = table->CacheId();
      TCT_pivotCacheDefinition* cache = named ? named : caches->Find(cacheId);
      if (!cache && FKeptIds.count(cacheId)) {
        // Its cache is kept as read (and was warned of): so is the table.
        tables->Delete(tables->Count() - 1);
        KeepTable(*item, nullptr, cacheId);
        continue;
      }
      if (!cache) {
        tables->Delete(tables->Count() - 1);
        throw EXLSPivotPartError(u"The pivot table \"" + name + u"\" names the cache id " + IntToText(cacheId) +
                                 u", which the workbook has no pivot cache of");
      }
      table->SetCache(cache);
      table->SetPartId(item->Id());
      item->CheckoutAll();
      FTables.push_back({tables, table, item});
      // The table takes the range it covers on its sheet, bound when the
      // load ends, and follows the sheet's edits with it; a location outside
      // the sheet is written back as it was read.
      const std::u16string& ref = table->Definition()->Location()->Ref();
      int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
      if (!A1TextToArea(ref, c1, r1, c2, r2))
        Warn(kWarnPart, u"The pivot table \"" + table->Definition()->Name() + u"\" of sheet \"" + ASheet.Name() +
                            u"\" stands at \"" + ref + u"\", outside the sheet; it is written as it was read");
      else
        table->SetLocationCells(
            FManager->Ranges().CreateReferenceCells(QuoteSheetNameAlways(ASheet.Name()) + u"!" + ref));
    } catch (const EXLSException& e) {
      Warn(kWarnPart, e.Message() + u"; the pivot table is kept as read");
      KeepTable(*item, named, cacheId);
    }
  }
}

void TXLSXReadPivots::KeepTable(TOPCItem& AItem, TCT_pivotCacheDefinition* ACache, int32_t ACacheId) {
  Uncheck(AItem);
  // The kept table's bytes name its cache by id: that id stays the cache's.
  if (ACacheId >= 0) FKeptIds.insert(ACacheId);
  TCT_PivotCacheDefinitions* caches = CacheList(*FManager);
  if (!ACache && caches && ACacheId >= 0) ACache = caches->Find(ACacheId);
  if (ACache) FKeptCaches.insert(ACache);
}

void TXLSXReadPivots::Finish() {
  TCT_PivotCacheDefinitions* caches = CacheList(*FManager);
  if (!caches) return;
  // A cache with a table kept as read is kept as read with all its tables:
  // the kept table and the cache stay the parts and ids they were.
  for (const TReadTable& read : FTables) {
    if (!FKeptCaches.count(read.Table->Cache())) continue;
    Uncheck(*read.Item);
    for (int32_t i = 0; i < read.List->Count(); ++i)
      if (read.List->Items(i) == read.Table) {
        read.List->Delete(i);
        break;
      }
  }
  for (const TReadCache& read : FCaches) {
    if (!FKeptCaches.count(read.Cache)) continue;
    FKeptIds.insert(read.Cache->CacheId());
    Uncheck(*read.Item);
    for (int32_t i = 0; i < caches->Count(); ++i)
      if (caches->Items(i) == read.Cache) {
        caches->Delete(i);
        break;
      }
  }
  for (const int32_t id : FKeptIds) caches->KeepId(id);
  for (int32_t i = 0; i < caches->Count(); ++i)
    if (pivot::TCT_PivotCacheDefinition* definition = caches->Items(i)->Definition())
      BindSheetSource(*FManager, *definition);
  Reset();
}

}  // namespace xls
