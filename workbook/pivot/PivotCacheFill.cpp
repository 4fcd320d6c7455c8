#include "workbook/pivot/PivotCacheFill.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/pivot/XLSSharedItemsValuesHash.h"

namespace xls::pivot {

namespace {

// Every name holds more than blanks and control characters.
bool NamesValid(const TCT_CacheFieldXpgList& AFields) {
  for (int32_t i = 0; i < AFields.Count(); ++i) {
    const std::u16string& name = AFields[i]->Name();
    if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c <= u' '; })) return false;
  }
  return true;
}

// Adds the values of the range's column ACol below the header to AStore.
void AddColumnValues(const TXLSRelCells& ARange, int32_t ACol, TXLSSharedItemsValuesHash& AStore) {
  const int32_t col = ARange.Col1() + ACol;
  for (int32_t row = ARange.Row1() + 1; row <= ARange.Row2(); ++row) {
    TXLSCellValue value;
    switch (ARange.GetSharedItemType(col, row, value)) {
      case xsivtBlank: AStore.Add(); break;
      case xsivtBoolean: AStore.AddBoolean(value.Boolean()); break;
      case xsivtString: AStore.AddString(value.Text()); break;
      case xsivtNumeric: AStore.AddFloat(value.Number()); break;
      case xsivtDate: AStore.AddDateTime(value.Number()); break;
      case xsivtError: AStore.AddError(value.Error()); break;
    }
  }
}

TXLSRelCells& BoundRange(const TCT_PivotCacheDefinition& ADefinition) {
  const TCT_CacheSource* source = ADefinition.CacheSource();
  TXLSRelCells* range = source && source->WorksheetSource() ? source->WorksheetSource()->RCells() : nullptr;
  if (!range) throw EXLSException("The pivot cache is bound to no cell range");
  return *range;
}

}  // namespace

std::u16string_view PivotClipped(std::u16string_view AText, size_t AMax) {
  if (AText.size() <= AMax) return AText;
  if (AMax > 0 && AText[AMax - 1] >= 0xD800 && AText[AMax - 1] <= 0xDBFF) --AMax;
  return AText.substr(0, AMax);
}

bool PivotCacheAddFields(TCT_PivotCacheDefinition& ADefinition, std::unique_ptr<TXLSRelCells> ARange,
                         int32_t* AClipped) {
  if (!ARange) throw EXLSException("No cell range for the pivot cache");
  if (AClipped) *AClipped = 0;
  TCT_CacheSource* source = ADefinition.Create_CacheSource();
  source->SetType_(ststWorksheet);
  TCT_WorksheetSource* sheetSource = source->Create_WorksheetSource();
  sheetSource->SetRCells(std::move(ARange));
  const TXLSRelCells& range = *sheetSource->RCells();
  TCT_CacheFields& cacheFields = *ADefinition.Create_CacheFields();
  TCT_CacheFieldXpgList& fields = *cacheFields.CacheFieldXpgList();
  // The names taken, in upper case (spreadsheet programs compare field
  // names without case), with the empty one: the new field stands in the
  // list, unnamed, while its name is sought, so an empty header takes 2 at
  // once. Each header text remembers the number it tried last, so that a
  // row of one repeated header is named in linear time.
  std::unordered_set<std::u16string> taken{std::u16string()};
  for (int32_t i = 0; i < fields.Count(); ++i) taken.insert(UnicodeUpperCase(fields[i]->Name()));
  std::unordered_map<std::u16string, int64_t> nextNumber;
  for (int32_t col = range.Col1(); col <= range.Col2(); ++col) {
    TCT_CacheField* field = fields.Add();
    const std::u16string header = range.GetAsString(col, range.Row1());
    if (AClipped && header.size() > kPivotNameLength) ++*AClipped;
    const std::u16string text(PivotClipped(header));
    std::u16string name = text;
    std::u16string key = UnicodeUpperCase(name);
    if (taken.contains(key)) {
      int64_t& n = nextNumber.try_emplace(key, 2).first->second;
      do {
        const std::u16string number = IntToText(n++);
        name = std::u16string(PivotClipped(text, kPivotNameLength - number.size())) + number;
        key = UnicodeUpperCase(name);
      } while (taken.contains(key));
    }
    taken.insert(std::move(key));
    field->SetName(std::move(name));
    field->SetNumFmtId(0);
    // A field's values get their buckets when they are filled: a source as
    // wide as the sheet costs little until then.
    field->Create_SharedItems()->Store()->ValueList().Resize(2);
  }
  cacheFields.SetCount_(static_cast<uint32_t>(fields.Count()));
  if (!NamesValid(fields)) {
    ADefinition.Clear();
    return false;
  }
  ADefinition.SetRecordCount(static_cast<uint32_t>(std::max(range.Rows() - 1, 0)));
  return true;
}

void PivotCacheValues(TCT_PivotCacheDefinition& ADefinition, int32_t ACol) {
  const TXLSRelCells& range = BoundRange(ADefinition);
  const TCT_CacheFields* cacheFields = ADefinition.CacheFields();
  const int32_t fieldCount = cacheFields ? cacheFields->CacheFieldXpgList()->Count() : 0;
  if (ACol < 0 || ACol >= range.Cols() || ACol >= fieldCount)
    throw EXLSException("Pivot cache field " + std::to_string(ACol) + " is outside the cache");
  TCT_SharedItems* items = cacheFields->CacheFieldXpgList()->Items(ACol)->Create_SharedItems();
  items->BeginFill(std::max(range.Rows() / 16, 2));
  AddColumnValues(range, ACol, *items->Store());
}

bool PivotSourceNumeric(const TCT_PivotCacheDefinition& ADefinition, int32_t ACol) {
  const TXLSRelCells& range = BoundRange(ADefinition);
  if (ACol < 0 || ACol >= range.Cols()) throw EXLSException("Pivot cache field " + std::to_string(ACol) + " is outside the cache");
  TXLSSharedItemsValuesHash store;
  store.ValueList().Resize(std::max(range.Rows() / 16, 2));
  store.SetUsed(true);
  AddColumnValues(range, ACol, store);
  return store.IsNumeric();
}

void PivotCacheValues(TCT_PivotCacheDefinition& ADefinition) {
  const int32_t cols = BoundRange(ADefinition).Cols();
  for (int32_t col = 0; col < cols; ++col) PivotCacheValues(ADefinition, col);
}

}  // namespace xls::pivot
