#pragma once
// The pivot caches of the workbook part and the pivot tables of each sheet,
// read into the workbook's pivot lists. The caches are read with the
// workbook part, before any sheet, so that each table is tied to its cache
// as it is read.
//
// A pivot part that cannot be read (not XML, another document element, a
// table whose cache id names no cache, a part with relationships the model
// does not write) stays a kept part of the package, as read, with a
// warning; so do the cache it belongs to and every other table of that
// cache, so that the kept parts and the model never share a cache.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "workbook/xlsx/XLSReadXLSXContext.h"

namespace xls {

class TCT_pivotCacheDefinition;
class TCT_pivotTableDefinition;
class TCT_pivotTableDefinitions;
class TOPCItem;
class TXc12DataWorksheet;

class TXLSXReadPivots : public TXLSXReadPart {
public:
  explicit TXLSXReadPivots(TXLSXReadContext& AContext) : TXLSXReadPart(AContext) {}

  // A new load.
  void Reset();
  // The workbook's pivotCache entries (cache id, relationship id), in
  // document order.
  void ReadCaches(const std::vector<std::pair<int32_t, std::u16string>>& AEntries);
  // The pivot tables of the sheet whose part is the package's current
  // sheet, ASheetItem.
  void ReadSheetTables(TXc12DataWorksheet& ASheet, TOPCItem& ASheetItem);
  // After every sheet: the caches and tables of a group that could not be
  // read whole go back to the kept parts.
  void Finish();

private:
  struct TReadCache {
    TCT_pivotCacheDefinition* Cache;
    TOPCItem* Item;
  };
  struct TReadTable {
    TCT_pivotTableDefinitions* List;
    TCT_pivotTableDefinition* Table;
    TOPCItem* Item;
  };
  // The cache a table part names by its own relationship, nullptr when it
  // has none or names no cache the model read.
  TCT_pivotCacheDefinition* CacheOfRelationship(const TOPCItem& ATableItem) const;
  void KeepTable(TOPCItem& AItem, TCT_pivotCacheDefinition* ACache, int32_t ACacheId);

  std::vector<TReadCache> FCaches;
  std::vector<TReadTable> FTables;
  // Caches whose group is kept as read; cache ids kept parts name.
  std::set<TCT_pivotCacheDefinition*> FKeptCaches;
  std::set<int32_t> FKeptIds;
};

}  // namespace xls
