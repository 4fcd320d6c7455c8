/*
 * Keeps tables in step with edits of their sheet and finds tables and columns by name or cell. A
 * column has no position of its own: item i of the column list stands on sheet column Col1 + i of
 * the table's area. An edit that inserts or deletes columns therefore has to rebuild that list
 * together with the area, then pass on to the autofilter and sort state.
 */
#include "workbook/model/Xc12DataTables.h"

#include <algorithm>
#include <set>

#include "platform/CaseMap.h"
#include "platform/NumberText.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

void TXc12XmlColumnPr::Clear() {
  FMapId = 0;
  FXpath.clear();
  FDenormalized = false;
  FXmlDataType = x12xdtString;
}

void TXc12TableStyleInfo::Clear() {
  FName.clear();
  FShowFirstColumn = false;
  FShowLastColumn = false;
  FShowRowStripes = false;
  FShowColumnStripes = false;
}

void TXc12TableColumn::Clear() {
  FId = 0;
  FUniqueName.clear();
  FName.clear();
  FTotalsRowFunction = x12trfNone;
  FTotalsRowLabel.clear();
  FQueryTableFieldId = 0;
  FHeaderRowDxfId.clear();
  FDataDxfId.clear();
  FTotalsRowDxfId.clear();
  FHeaderRowCellStyle.clear();
  FDataCellStyle.clear();
  FTotalsRowCellStyle.clear();
  FCalculatedColumnFormula.Clear();
  FTotalsRowFormula.Clear();
  FXmlColumnPr.Clear();
}

TXc12Table::TXc12Table(TXLSClassFactory* AClassFactory)
    : FClassFactory(AClassFactory), FAutoFilter(AClassFactory) {
  Clear();
}

void TXc12Table::Clear() {
  FHeaderRowCount = 1;
  FInsertRow = false;
  FInsertRowShift = false;
  FTotalsRowCount = 0;
  FTotalsRowShown = true;
  FPublished = false;
  FTableType = x12ttWorksheet;
  FAutoFilter.Clear();
  FSortState.Clear();
  FTableColumns.Clear();
  FTableStyleInfo.Clear();
  FQueryTable.Clear();
}

bool TXc12Table::Hit(int32_t ACol, int32_t ARow) const {
  return ACol >= FRef.Col1 && ACol <= FRef.Col2 && ARow >= FRef.Row1 && ARow <= FRef.Row2;
}

// Both names are upper-cased, so case does not matter; the first match wins and -1 means none.
int32_t TXc12Tables::Find(std::u16string_view AName) const {
  const std::u16string name = UnicodeUpperCase(AName);
  for (int32_t i = 0; i < Count(); ++i)
    if (UnicodeUpperCase(Items(i)->Name()) == name) return i;
  return -1;
}

void TXc12TableColumns::FollowColumns(const TLineEdit& ALines, const TXLSCellArea& AOldRef,
                                      const TXLSCellArea& ANewRef) {
  // Row edits leave the columns alone. A list whose length differs from the old width is also left
  // as it is, since its items cannot be matched to sheet columns.
  if (ALines.Rows || Count() != AOldRef.Col2 - AOldRef.Col1 + 1) return;
  const int32_t width = ANewRef.Col2 - ANewRef.Col1 + 1;
  // Slots of the new area, left to right; one that no old column reaches stays null and gets a new
  // column below. With B:E (1 to 4) and a column inserted at 3, the area becomes 1 to 5, the old
  // columns land in slots 0, 1, 3 and 4, and slot 2 is new.
  std::vector<std::unique_ptr<TXc12TableColumn>> placed(static_cast<size_t>(width));
  int32_t nextId = 1;
  for (size_t i = 0; i < FItems.size(); ++i) {
    // Counted before a deleted column is skipped, so its id is not given out again here.
    nextId = std::max(nextId, FItems[i]->Id() + 1);
    int64_t col = int64_t{AOldRef.Col1} + static_cast<int64_t>(i);
    if (!ALines.MapLine(col)) continue;
    const int64_t at = col - ANewRef.Col1;
    if (at >= 0 && at < width) placed[static_cast<size_t>(at)] = std::move(FItems[i]);
  }
  FItems.clear();
  // Only the columns that stay are entered, so a deleted column's name can be used again.
  std::set<std::u16string> names;
  for (const auto& column : placed)
    if (column) names.insert(UnicodeUpperCase(column->Name()));
  int32_t nextName = 1;
  for (auto& column : placed) {
    if (!column) {
      column = std::make_unique<TXc12TableColumn>();
      column->SetId(nextId++);
      std::u16string name;
      // With "column1" taken, Column1 is refused because case is ignored, and Column2 is used.
      do {
        name = u"Column" + IntToText(nextName++);
      } while (names.contains(UnicodeUpperCase(name)));
      names.insert(UnicodeUpperCase(name));
      column->SetName(name);
    }
    FItems.push_back(std::move(column));
  }
}

void TXc12Tables::FollowEdit(const TSheetEdit& AEdit) {
  if (const TBlockCopyEdit* block = AEdit.As<TBlockCopyEdit>()) {
    // A table goes with a move of all its cells; its columns, filter
    // columns and sort keys stand where they stood within it.
    for (int32_t i = 0; i < Count(); ++i) {
      TXc12Table& table = *Items(i);
      if (!block->Carries(table.Ref())) continue;
      table.SetRef(block->Moved(table.Ref()));
      table.AutoFilter().FollowEdit(AEdit);
      table.SortState().FollowEdit(AEdit);
    }
    return;
  }
  const TLineEdit* lines = AEdit.As<TLineEdit>();
  if (!lines) return;
  // Runs backwards because Delete moves the later tables down by one.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TXc12Table& table = *Items(i);
    // A copy, so that the table still holds its old area when FollowColumns compares the two.
    TXLSCellArea ref = table.Ref();
    if (!lines->MapArea(ref)) {
      Delete(i);
      continue;
    }
    table.TableColumns().FollowColumns(*lines, table.Ref(), ref);
    table.SetRef(ref);
    table.AutoFilter().FollowEdit(AEdit);
    table.SortState().FollowEdit(AEdit);
  }
}

int32_t TXc12Tables::Find(int32_t ACol, int32_t ARow) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Items(i)->Hit(ACol, ARow)) return i;
  return -1;
}

int32_t TXc12Tables::FindCol(std::u16string_view AName) const {
  std::u16string name;
  // Undoes apostrophe escapes: a doubled one stands for one, a single one is dropped, so Bob''s
  // '#1 becomes Bob's #1.
  for (size_t i = 0; i < AName.size(); ++i) {
    if (AName[i] != u'\'') {
      name += AName[i];
    } else if (i + 1 < AName.size() && AName[i + 1] == u'\'') {
      name += u'\'';
      ++i;
    }
  }
  name = UnicodeUpperCase(name);
  // Tables are searched in list order; the result is the zero-based place within the table that
  // matched.
  for (int32_t t = 0; t < Count(); ++t) {
    const TXc12TableColumns& columns = Items(t)->TableColumns();
    for (int32_t c = 0; c < columns.Count(); ++c)
      if (UnicodeUpperCase(columns[c]->Name()) == name) return c;
  }
  return -1;
}

}  // namespace xls
