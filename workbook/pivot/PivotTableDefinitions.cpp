/*
 * Reads, holds and writes the pivot tables of one sheet and keeps them in step with edits of that
 * sheet. Loading parses a part into a document and appends a table for it; the cache and the cell
 * range are attached afterwards through SetCache and SetLocationCells. A table adds itself to its
 * cache's use count and takes itself off again, so the caches must outlive the tables that name
 * them. Row and column items are resolved to cache values by following indexes through the table
 * definition and then the cache definition. Saving takes the id from the attached cache, so cache
 * ids must be final before a table is written.
 */
#include "workbook/pivot/PivotTableDefinitions.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/XLSSharedItemsValueLists.h"

namespace xls {

// Searches the raw bytes of at most the first 4096 for the attribute and puts the stream back
// where it was, so a caller can go on to copy the part. An attribute that starts or ends beyond
// those bytes gives -1.
int32_t PivotTablePartCacheId(TStream& AData) {
  std::string head(static_cast<size_t>(std::min<int64_t>(AData.Size(), 4096)), '\0');
  const int64_t position = AData.Position();
  AData.SetPosition(0);
  head.resize(static_cast<size_t>(AData.Read(head.data(), static_cast<int64_t>(head.size()))));
  AData.SetPosition(position);
  // The leading space keeps a longer attribute name that merely ends in cacheId from matching; the
  // pattern is 10 characters long, hence at + 10 below.
  const size_t at = head.find(" cacheId=\"");
  if (at == std::string::npos) return -1;
  int64_t value = 0;
  size_t i = at + 10;
  // Stopping once the value passes INT32_MAX keeps the 64-bit sum from overflowing, however many
  // digits follow.
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9' && value <= INT32_MAX; ++i)
    value = value * 10 + (head[i] - '0');
  // Without the closing quote the number may have been cut off at the end of the buffer: 12 could
  // be the start of 123. No digits, or a value such as 2147483648, is refused too.
  if (i == at + 10 || i >= head.size() || head[i] != '"' || value > INT32_MAX) return -1;
  return static_cast<int32_t>(value);
}

TCT_pivotTableDefinition::TCT_pivotTableDefinition() : FDocument(std::make_unique<TXPGDocPivot>()) {}

// Gives the use back, so that the cache's count holds only living tables.
TCT_pivotTableDefinition::~TCT_pivotTableDefinition() { SetCache(nullptr); }

// The new document's location knows nothing of the range this table owns, so it is pointed at it
// again. A null document is ignored, which keeps Definition() valid.
void TCT_pivotTableDefinition::SetDocument(std::unique_ptr<TXPGDocPivot> ADocument) {
  if (!ADocument) return;
  FDocument = std::move(ADocument);
  if (pivot::TCT_Location* location = Definition()->Location()) location->SetRCells(FLocationCells.get());
}

void TCT_pivotTableDefinition::SetCache(TCT_pivotCacheDefinition* AValue) {
  if (AValue == FCache) return;
  if (FCache) FCache->Release();
  FCache = AValue;
  if (FCache) FCache->Use();
}

void TCT_pivotTableDefinition::SetLocationCells(std::unique_ptr<TXLSRelCells> ARange) {
  // The table stays in its sheet's list whatever becomes of its cells.
  if (ARange) ARange->SetStaysOnSheet(true);
  // The range held before is freed here, so the location is given the new pointer straight after.
  FLocationCells = std::move(ARange);
  if (pivot::TCT_Location* location = Definition()->Location()) location->SetRCells(FLocationCells.get());
}

namespace {

// The cache value the item AIndex of AItems stands for, its members
// naming items of the pivot fields AFields lists.
const TXLSSharedItemsValueBase* ItemValue(const pivot::TCT_pivotTableDefinition& ADefinition,
                                          const TCT_pivotCacheDefinition* ACache,
                                          const pivot::TCT_FieldXpgList* AFields, const pivot::TCT_IXpgList* AItems,
                                          int32_t AIndex) {
  // Every index below comes from the file, so each is checked before use and a broken chain ends
  // in nullptr. Example: with row fields 3 and 5, an item with r 1 and first member 2 leads to
  // pivot field 5, its item 2, and, if that has x 7, to shared item 7 of cache field 5.
  if (!ACache || !AFields || !AItems || AIndex < 0 || AIndex >= AItems->Count()) return nullptr;
  const pivot::TCT_I& item = *AItems->Items(AIndex);
  if (item.T() == pivot::stitGrand || item.T() == pivot::stitBlank || item.XXpgList()->Count() == 0) return nullptr;
  // An item repeats no member of the fields before its r: its first
  // member is an item of field r.
  const uint32_t place = item.R();
  // r is unsigned, so comparing as unsigned also rejects values too large for the cast to int32_t
  // below.
  if (place >= static_cast<uint32_t>(AFields->Count())) return nullptr;
  const int32_t field = AFields->Items(static_cast<int32_t>(place))->X();
  const int32_t member = item.XXpgList()->Items(0)->V();
  const pivot::TCT_PivotFields* pivotFields = ADefinition.PivotFields();
  // A negative field is the data values' place among the fields, which has no pivot field behind
  // it.
  if (!pivotFields || field < 0 || field >= pivotFields->PivotFieldXpgList()->Count()) return nullptr;
  const pivot::TCT_Items* items = pivotFields->PivotFieldXpgList()->Items(field)->Items();
  if (!items || member < 0 || member >= items->ItemXpgList()->Count()) return nullptr;
  const pivot::TCT_Item& fieldItem = *items->ItemXpgList()->Items(member);
  if (!fieldItem.HasX()) return nullptr;
  const pivot::TCT_CacheFields* cacheFields = ACache->Definition()->CacheFields();
  // Pivot fields and cache fields run in parallel, so the same index serves both lists.
  if (!cacheFields || field >= cacheFields->CacheFieldXpgList()->Count()) return nullptr;
  const pivot::TCT_CacheField& cacheField = *cacheFields->CacheFieldXpgList()->Items(field);
  // The items of a grouped field index its groups, not its values.
  if (cacheField.FieldGroup() && cacheField.FieldGroup()->GroupItems()) return nullptr;
  const pivot::TCT_SharedItems* shared = cacheField.SharedItems();
  if (!shared) return nullptr;
  const TXLSUniqueSharedItemsValues& values = shared->Store()->ValueList();
  if (fieldItem.X() >= static_cast<uint32_t>(values.Count())) return nullptr;
  return values.GetItems(static_cast<int32_t>(fieldItem.X()));
}

}  // namespace

const TXLSSharedItemsValueBase* TCT_pivotTableDefinition::GetRowItemValue(int32_t AIndex) const {
  // An absent field or item list is passed on as nullptr, which ItemValue answers with nullptr.
  const pivot::TCT_pivotTableDefinition& def = *Definition();
  return ItemValue(def, FCache, def.RowFields() ? def.RowFields()->FieldXpgList() : nullptr,
                   def.RowItems() ? def.RowItems()->IXpgList() : nullptr, AIndex);
}

const TXLSSharedItemsValueBase* TCT_pivotTableDefinition::GetColItemValue(int32_t AIndex) const {
  const pivot::TCT_pivotTableDefinition& def = *Definition();
  return ItemValue(def, FCache, def.ColFields() ? def.ColFields()->FieldXpgList() : nullptr,
                   def.ColItems() ? def.ColItems()->IXpgList() : nullptr, AIndex);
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
  // Called only for its range check, which throws before the erase could touch a bad position.
  Items(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

void TCT_pivotTableDefinitions::Withdraw(int32_t AIndex) {
  // The cache is released first, since a table in FGone lives on and would otherwise still count
  // as a use.
  Items(AIndex)->SetCache(nullptr);
  FGone.push_back(std::move(FItems[static_cast<size_t>(AIndex)]));
  FItems.erase(FItems.begin() + AIndex);
}

// Passing nullptr finds the first made table that has no cache.
TCT_pivotTableDefinition* TCT_pivotTableDefinitions::FindByCache(const TCT_pivotCacheDefinition* ACache) const {
  for (const auto& item : FItems)
    if (item->Cache() == ACache && !item->Unmade()) return item.get();
  return nullptr;
}

namespace {

// The range a table covers while it is bound to a sheet, or nullptr.
TXLSRelCells* PlacedCells(const TCT_pivotTableDefinition& ATable) {
  TXLSRelCells* range = ATable.LocationCells();
  return range && range->SheetIndex() >= 0 ? range : nullptr;
}

TXLSCellArea AreaOf(const TXLSRelCells& ARange) {
  return MakeCellArea(ARange.Col1(), ARange.Row1(), ARange.Col2(), ARange.Row2());
}

void Warn(const TSheetEdit& AEdit, const TCT_pivotTableDefinition& ATable, const TXLSRelCells& ARange,
          std::u16string_view AWhat) {
  // Without an error manager on the edit, the warning is dropped.
  if (AEdit.Errors)
    AEdit.Errors->Warning(u"The pivot table \"" + ATable.Definition()->Name() + u"\" of sheet \"" +
                              ARange.SheetName() + u"\" at " + ARange.ShortRef() + u": " + std::u16string(AWhat),
                          kWarnPart);
}

}  // namespace

void TCT_pivotTableDefinitions::FollowEdit(const TSheetEdit& AEdit) {
  // Only line edits and block moves matter here; a block copy that is not a move leaves the tables
  // alone.
  if (const TLineEdit* lines = AEdit.As<TLineEdit>())
    FollowLines(*lines, AEdit);
  else if (const TBlockCopyEdit* copy = AEdit.As<TBlockCopyEdit>(); copy && copy->Move)
    FollowMove(*copy, AEdit);
}

void TCT_pivotTableDefinitions::FollowLines(const TLineEdit& ALines, const TSheetEdit& AEdit) {
  // The range itself moves with the workbook's ranges, after the sheet's
  // objects: here it still stands where it stood before the edit.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TCT_pivotTableDefinition& table = *Items(i);
    const TXLSRelCells* range = PlacedCells(table);
    if (!range) continue;
    const TXLSCellArea before = AreaOf(*range);
    TXLSCellArea after = before;
    // MapArea changes the area in place. A table on rows 3 to 7 with two rows inserted at 5
    // becomes 3 to 9, and the changed height brings the warning; a plain shift keeps the size and
    // passes silently. The loop runs backwards because Withdraw erases the entry at i.
    if (!ALines.MapArea(after)) {
      // Warned before the withdrawal, while the table is still in the list.
      Warn(AEdit, table, *range, u"every cell of it was deleted, and so is the table");
      Withdraw(i);
    } else if (after.Col2 - after.Col1 != before.Col2 - before.Col1 ||
               after.Row2 - after.Row1 != before.Row2 - before.Row1) {
      Warn(AEdit, table, *range, u"lines were inserted or deleted inside it; the report needs a refresh");
    }
  }
}

void TCT_pivotTableDefinitions::FollowMove(const TBlockCopyEdit& AMove, const TSheetEdit& AEdit) {
  for (const auto& item : FItems) {
    TXLSRelCells* range = PlacedCells(*item);
    if (!range) continue;
    TXLSCellArea area = AreaOf(*range);
    if (!CellAreasMeet(area, AMove.Source)) continue;
    // A move that takes only part of the report leaves the table where it
    // is: which of its cells would it follow?
    if (!CellAreaInside(area, AMove.Source)) {
      Warn(AEdit, *item, *range, u"cells moved took part of it; the table stays where it is");
    }
    // A table wholly inside the block moves with the workbook's ranges,
    // after the sheet's objects, as a chart's series do.
  }
}

TCT_pivotTableDefinition* TCT_pivotTableDefinitions::LoadFromStream(TStream& AStream, std::u16string_view AName) {
  // Parsed before Add, so a part that raises leaves the list as it was.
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
  // The cache may have been renumbered since the table was read, so both the table's id and the
  // element's attribute are brought up to date before the document is written.
  table.SetCacheId(table.Cache()->CacheId());
  table.Definition()->SetCacheId(static_cast<uint32_t>(table.CacheId()));
  table.SetPackageItem(AItem);
  SavePivotPart(table.Document(), AStream);
}

}  // namespace xls
