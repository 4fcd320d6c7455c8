#pragma once
// The workbook's pivot caches and the sheets' pivot tables written from
// their lists: the caches written are numbered 0, 1, 2, ... first (passing
// over the ids that kept pivot parts name), each sheet's tables are written with the
// sheet, and after every sheet the caches, each with its records, below
// the workbook part and below every table that uses it. A cache that no
// table uses is written only when something else in the package refers to
// it.

namespace xls {

struct TXLSWriteXLSXContext;
class TCT_pivotCacheDefinition;
class TXc12DataWorksheet;

class TXLSWriteXLSXPivots {
public:
  explicit TXLSWriteXLSXPivots(TXLSWriteXLSXContext& AContext) : FContext(AContext) {}

  // Before any sheet: the caches' ids, and the part names of the tables
  // kept as read, which no table written from the model takes.
  void Enumerate();
  // The pivot tables of the sheet being written, below its part.
  void WriteSheetTables(TXc12DataWorksheet& ASheet);
  // After all sheets, before the workbook part: the caches, noted in the
  // context's PivotCaches for the workbook element.
  void WriteCaches();

private:
  // The write stores the cache: a table uses it, or something else in the
  // package refers to it.
  bool Written(const TCT_pivotCacheDefinition& ACache) const;
  // A warning when the cache's sheet source lost its sheet.
  void WarnOfLostSource(const TCT_pivotCacheDefinition& ACache) const;

  TXLSWriteXLSXContext& FContext;
};

}  // namespace xls
