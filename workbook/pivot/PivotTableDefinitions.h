#pragma once
// A sheet's pivot tables: each table is its definition part, read into the
// pivot element model and written back from it, tied to one cache of the
// workbook (which it uses and never owns). A table owns the range of its
// sheet it covers, which its location element writes its ref from: the
// table follows the sheet's edits with it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "workbook/model/SheetObjectList.h"
#include "workbook/model/XLSClassFactory.h"

namespace xls {

class TCT_pivotCacheDefinition;
class TOPCItem;
class TXLSSharedItemsValueBase;
class TXLSRelCells;
class TStream;

// The cache id a pivot table part names (its root element's cacheId), read
// from the start of the part without the model, or -1: for a part kept as
// read, whose id must stay bound to the same cache.
int32_t PivotTablePartCacheId(TStream& AData);

// One pivot table: the part that holds it. It keeps the name of the root
// element of its part, and wraps the generated element of that name
// (pivot::TCT_pivotTableDefinition, Definition()), which holds what the
// part says; this class adds the part's document, its cache and the range
// the table covers.
class TCT_pivotTableDefinition {
public:
  TCT_pivotTableDefinition();
  ~TCT_pivotTableDefinition();
  TCT_pivotTableDefinition(const TCT_pivotTableDefinition&) = delete;
  TCT_pivotTableDefinition& operator=(const TCT_pivotTableDefinition&) = delete;

  // The definition's element tree (never nullptr).
  pivot::TCT_pivotTableDefinition* Definition() const { return FDocument->PivotTableDefinition(); }
  TXPGDocPivot& Document() const { return *FDocument; }
  void SetDocument(std::unique_ptr<TXPGDocPivot> ADocument);

  // The cache the table summarises, or nullptr (a table read with a cache id
  // the workbook has no cache of). The table counts as a use of its cache
  // while it lives and names it.
  TCT_pivotCacheDefinition* Cache() const { return FCache; }
  void SetCache(TCT_pivotCacheDefinition* AValue);

  // The range of the sheet the table covers, which the table owns and its
  // location refers to; nullptr for a table whose location could not be
  // bound (it writes its ref as read). Setting one frees the one before;
  // the range set stays on its sheet (TXLSRelCells::StaysOnSheet): cells
  // moved to another sheet do not take the table along.
  TXLSRelCells* LocationCells() const { return FLocationCells.get(); }
  void SetLocationCells(std::unique_ptr<TXLSRelCells> ARange);

  // The cache value row item AIndex (column item: GetColItemValue) stands
  // for: its first member, an item of the pivot field of the row field its
  // r names, whose x is the value's index among its cache field's shared
  // items. nullptr for an index outside the row items, a field, an item or
  // a value that is not there (the data values' field, an item without
  // x), an item without members, a grand total or blank line (which stand
  // for no value), a field whose items are groups of its values, and a
  // table without a cache.
  const TXLSSharedItemsValueBase* GetRowItemValue(int32_t AIndex) const;
  const TXLSSharedItemsValueBase* GetColItemValue(int32_t AIndex) const;

  // The cache id the table was read with (its cacheId attribute).
  int32_t CacheId() const { return FCacheId; }
  void SetCacheId(int32_t AValue) { FCacheId = AValue; }

  // The package item the table was last written to (valid during and right
  // after that write), nullptr before.
  TOPCItem* PackageItem() const { return FPackageItem; }
  void SetPackageItem(TOPCItem* AValue) { FPackageItem = AValue; }

  // The id of the sheet's relationship the table was read by: a write
  // gives it the same id when it is free, so that what the sheet names by
  // it (a pivot selection) still finds it.
  const std::u16string& PartId() const { return FPartId; }
  void SetPartId(std::u16string AValue) { FPartId = std::move(AValue); }

  // A program made the table and has not laid its report out yet: it has
  // no fields to save, and is not written.
  bool Unmade() const { return FUnmade; }
  void SetUnmade(bool AValue) { FUnmade = AValue; }

private:
  // Declared first, so that the document that refers to it goes first.
  std::unique_ptr<TXLSRelCells> FLocationCells;
  std::unique_ptr<TXPGDocPivot> FDocument;
  TCT_pivotCacheDefinition* FCache = nullptr;
  int32_t FCacheId = 0;
  TOPCItem* FPackageItem = nullptr;
  std::u16string FPartId;
  bool FUnmade = false;
};

// The pivot tables of one sheet, in package order (the order of the sheet's
// pivot table relationships) or the order they were added.
//
// Registered on its sheet's object list, the list moves a table with a
// block of cells moved that holds it whole, and drops a table whose every
// row or column is deleted (with a warning): a report over cells that are
// gone would point at nonsense. Lines inserted or deleted elsewhere move
// the table's range by themselves (the workbook's ranges follow line
// edits), and it takes its sheet's new name; a copy of the sheet holds the
// report's cells but no table.
class TCT_pivotTableDefinitions : public TXLSPivotTablesIntf, public TSheetObject {
public:
  TCT_pivotTableDefinitions();
  ~TCT_pivotTableDefinitions() override;

  TCT_pivotTableDefinition* Add();
  void Clear() override;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TCT_pivotTableDefinition* Items(int32_t AIndex) const;
  void Delete(int32_t AIndex);
  // Takes the table at AIndex out of the list, alive while the list is (a
  // report laid out over it may still refer to it), and gives its cache
  // back.
  void Withdraw(int32_t AIndex);
  // The first table that uses the cache and is written (not Unmade).
  TCT_pivotTableDefinition* FindByCache(const TCT_pivotCacheDefinition* ACache) const override;
  void FollowEdit(const TSheetEdit& AEdit) override;

  // Reads a table definition part and appends its table (cache id as the
  // part states it, no cache yet); raises EXLSPivotPartError, with nothing
  // added, when the part cannot be read.
  TCT_pivotTableDefinition* LoadFromStream(TStream& AStream, std::u16string_view AName = u"");
  // Writes the table at AIndex as a complete part to AStream, with the cache
  // id of its cache, and remembers AItem as the item it was written to.
  // A table without a cache cannot be written (its cache id would bind it
  // to whatever cache has that id).
  void SaveToStream(TStream& AStream, int32_t AIndex, TOPCItem* AItem) const;

private:
  void FollowLines(const TLineEdit& ALines, const TSheetEdit& AEdit);
  void FollowMove(const TBlockCopyEdit& AMove, const TSheetEdit& AEdit);

  std::vector<std::unique_ptr<TCT_pivotTableDefinition>> FItems;
  // Tables whose every cell an edit deleted: out of the list (never
  // written, their caches given back), but alive while the sheet is, since
  // a report a program laid out over one may still refer to it.
  std::vector<std::unique_ptr<TCT_pivotTableDefinition>> FGone;
};

}  // namespace xls
