/*
 * Turns the workbook's pivot model into package parts in three passes that have to run in order.
 * The first settles the ids of the caches to be saved and reserves part names, the second writes a
 * sheet's tables and leaves on each the package item it was given, and the third writes the caches
 * and relates those items to them. The items therefore have to stay valid from the second pass
 * until the third has ended, and a table without one takes no part in the third.
 */
#include "workbook/xlsx/XLSWriteXLSXPivot.h"

#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/PivotTableDefinitions.h"
#include "workbook/xlsx/XLSWriteXLSXContext.h"

namespace xls {

namespace {

// Gives null when the workbook's list is of another type; Enumerate then still reserves the part
// names, while WriteCaches has nothing to do.
TCT_PivotCacheDefinitions* CacheList(TXc12Manager& AManager) {
  return dynamic_cast<TCT_PivotCacheDefinitions*>(&AManager.Workbook().PivotCaches());
}

}  // namespace

// Enumerate numbers by this test and WriteCaches writes by it, so nothing between the two calls
// may change its answer, or ids and parts would no longer match.
bool TXLSWriteXLSXPivots::Written(const TCT_pivotCacheDefinition& ACache) const {
  return ACache.Referred() || FContext.Manager->FindPivotTable(&ACache);
}

void TXLSWriteXLSXPivots::Enumerate() {
  if (TCT_PivotCacheDefinitions* caches = CacheList(*FContext.Manager))
    caches->Enumerate([this](const TCT_pivotCacheDefinition& ACache) { return Written(ACache); });
  // A pivot table kept as read keeps its part name: the tables written
  // from the model, those of the sheets before its own too, pass over it.
  TXc12FileData& data = FContext.Manager->FileData();
  for (int32_t s = 0; s < data.SavedSheetCount(); ++s) {
    TXLSSavedFileDataSheet* sheet = data.SavedSheet(s);
    for (int32_t i = 0; sheet && i < sheet->SheetData().Count(); ++i) {
      const TXLSSavedFileData& part = *sheet->SheetData()[i];
      if (part.Type_() != kOPCRelPivotTable || part.External()) continue;
      // The target is relative to the sheet part in xl/worksheets.
      const std::u16string& target = part.Target();
      // All forms are brought to a name from the package root: /xl/pivotTables/t.xml and
      // ../pivotTables/t.xml both reserve xl/pivotTables/t.xml, and a bare t.xml reserves
      // xl/worksheets/t.xml.
      if (target.starts_with(u"/"))
        data.OPC().ReserveName(target.substr(1));
      else if (target.starts_with(u"../"))
        data.OPC().ReserveName(u"xl/" + target.substr(3));
      else
        data.OPC().ReserveName(u"xl/worksheets/" + target);
    }
  }
}

void TXLSWriteXLSXPivots::WriteSheetTables(TXc12DataWorksheet& ASheet) {
  auto* tables = dynamic_cast<TCT_pivotTableDefinitions*>(&ASheet.PivotTables());
  if (!tables) return;
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  for (int32_t i = 0; i < tables->Count(); ++i) {
    TCT_pivotTableDefinition& table = *tables->Items(i);
    // Cleared before the skips below, so that a table passed over now doesn't keep the item of an
    // earlier save, which WriteCaches would take for a part of this one.
    table.SetPackageItem(nullptr);
    // Made by a program and never laid out: no fields to save.
    if (table.Unmade()) continue;
    if (!table.Cache()) {
      // Its cache id would bind it to whatever cache has that id.
      FContext.Manager->Errors()->Warning(u"The pivot table \"" + table.Definition()->Name() + u"\" of sheet \"" +
                                              ASheet.Name() + u"\" has no pivot cache; it is not written",
                                          kWarnPart);
      continue;
    }
    // The item has to exist before the table is serialized, because SaveToStream takes it.
    TOPCItem* item = opc.CreatePivotTable(table.PartId());
    TMemoryStream stream;
    tables->SaveToStream(stream, i, item);
    opc.ItemWrite(item, stream);
    opc.ItemClose(item);
  }
}

void TXLSWriteXLSXPivots::WarnOfLostSource(const TCT_pivotCacheDefinition& ACache) const {
  const pivot::TCT_CacheSource* source = ACache.Definition()->CacheSource();
  const pivot::TCT_WorksheetSource* area = source ? source->WorksheetSource() : nullptr;
  const TXLSRelCells* range = area ? area->RCells() : nullptr;
  // The sheet or the lines the source stood on were deleted (or it never
  // named a sheet of the workbook): the records still hold the data, but a
  // refresh finds none.
  if (range && range->SheetIndex() < 0)
    FContext.Manager->Errors()->Warning(u"The source " + QuoteSheetName(area->Sheet()) + u"!" + area->Ref() +
                                            u" of pivot cache " + IntToText(ACache.CacheId()) +
                                            u" is on no sheet of the workbook; it is written as it was read",
                                        kWarnPart);
}

void TXLSWriteXLSXPivots::WriteCaches() {
  TXc12Manager& manager = *FContext.Manager;
  TCT_PivotCacheDefinitions* caches = CacheList(manager);
  if (!caches) return;
  TOPC_XLSX& opc = manager.FileData().OPC();
  int32_t number = 0;
  for (int32_t i = 0; i < caches->Count(); ++i) {
    TCT_pivotCacheDefinition& cache = *caches->Items(i);
    if (!Written(cache)) continue;
    // Counts only the caches written, from 1: when the middle one of three is passed over, the
    // others get parts 1 and 2. The records part shares the number of its definition.
    TOPCItem* definition = opc.CreatePivotCacheDefinition(nullptr, ++number);
    pivot::TCT_PivotCacheDefinition& element = *cache.Definition();
    WarnOfLostSource(cache);
    if (cache.HasRecords()) {
      TOPCItem* records = opc.CreatePivotCacheRecords(definition, number);
      TMemoryStream stream;
      caches->RecordsSaveToStream(stream, i);
      opc.ItemWrite(records, stream);
      opc.ItemClose(records);
      // The ids of the records and of the source book go into the element here, since the
      // definition is serialized only after both relationships exist.
      element.SetR_Id(records->Id());
    }
    if (pivot::TCT_WorksheetSource* area = element.CacheSource() ? element.CacheSource()->WorksheetSource() : nullptr;
        area && !cache.SourceBook().empty()) {
      TOPCItem* book = opc.ItemCreateExternal(definition, kOPCRelExternalLinkPath, cache.SourceBook());
      opc.ItemClose(book);
      area->SetR_Id(book->Id());
    }
    TMemoryStream stream;
    caches->SaveToStream(stream, i);
    opc.ItemWrite(definition, stream);
    opc.ItemClose(definition);
    // Every table that uses the cache relates to its definition part.
    const std::u16string target = u"../" + definition->Target();
    for (int32_t s = 0; s < manager.Worksheets().Count(); ++s) {
      auto* tables = dynamic_cast<TCT_pivotTableDefinitions*>(&manager.Worksheets().Items(s)->PivotTables());
      for (int32_t t = 0; tables && t < tables->Count(); ++t) {
        TCT_pivotTableDefinition& table = *tables->Items(t);
        // The item is what WriteSheetTables left on the table; the tables it passed over have none
        // and get no relationship.
        if (table.Cache() != &cache || !table.PackageItem()) continue;
        TOPCItem* relation = opc.ItemCreate(table.PackageItem(), kOPCRelPivotCacheDefinition, target, {}, {});
        opc.ItemClose(relation);
      }
    }
    // Pairs the cache's id with the relationship id of its definition part, which is known only
    // now that the part exists.
    FContext.PivotCaches.emplace_back(cache.CacheId(), definition->Id());
  }
}

}  // namespace xls
