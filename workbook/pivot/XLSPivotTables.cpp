/*
 * Computes a pivot report from the rows of its source range, writes it into the sheet and brings
 * the cache and table definitions in line with it. Make runs the steps in a fixed order over one
 * shared TLayout: BuildItems and PlanLayout work everything out and may refuse before a cell is
 * written, then WriteCells, UpdateCache and UpdateDefinition put it in place. A value's index
 * after sorting ties the steps together: tree nodes, filter flags, cache items and pivot items use
 * the same number. TXLSPivotTables holds the reports of one sheet, and both a new table and an
 * existing one opened for editing enter it through Add.
 */
#include "workbook/pivot/XLSPivotTables.h"

#include <algorithm>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "gen/workbook/pivot/XpgPivotTable.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/model/SheetEdit.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/PivotCacheFill.h"
#include "workbook/pivot/PivotTableDefinitions.h"

namespace xls {

namespace {

// The item of a label cell's value among AValues (added when new), by the
// rule of the cache's items (TXLSRelCells::GetSharedItemType).
int32_t LabelItem(const TXLSRelCells& ARange, int32_t ACol, int32_t ARow, TXLSPivotItemValues& AValues) {
  TXLSCellValue value;
  switch (ARange.GetSharedItemType(ACol, ARow, value)) {
    case xsivtBoolean: return AValues.AddBoolean(value.Boolean());
    case xsivtString: return AValues.AddText(value.Text());
    case xsivtNumeric: return AValues.AddNumber(value.Number(), false);
    case xsivtDate: return AValues.AddNumber(value.Number(), true);
    case xsivtError: return AValues.Add(std::make_unique<TXLSSharedItemsValueError>(value.Error()));
    case xsivtBlank: break;
  }
  // A blank cell is an item like the others, so rows without a label form a group of their own
  // instead of dropping out.
  return AValues.Add(std::make_unique<TXLSSharedItemsValueBlank>());
}

// An item's label in a cell: its value, the blank item's caption as text.
void WriteItem(TXLSRelCells& ADest, int32_t ACol, int32_t ARow, const TXLSSharedItemsValueBase& AValue) {
  if (AValue.Type_() == xsivtBlank) ADest.SetAsString(ACol, ARow, AValue.AsText());
  else ADest.SetAsSharedItem(ACol, ARow, AValue);
}

// What a data cell gives its data value: a number, an error, some other
// value (a text, a Boolean: counted by Count only) or nothing.
TXLSPivotSourceKind DataValue(const TXLSRelCells& ARange, int32_t ACol, int32_t ARow, double& AValue) {
  // AValue is set for a number alone. For the other kinds it keeps what an earlier row left there,
  // which does no harm because the accumulator looks at the kind before it uses the number.
  const TXLSCellValue value = ARange.GetValue(ACol, ARow);
  switch (value.Kind()) {
    case xcvNumber: AValue = value.Number(); return xpskNumber;
    // An empty text counts as nothing, so Count passes over it as over an empty cell.
    case xcvText: return value.IsEmptyText() ? xpskEmpty : xpskOther;
    case xcvBoolean: return xpskOther;
    case xcvError: return xpskError;
    default: return xpskEmpty;
  }
}

void FillStore(pivot::TCT_SharedItems& AItems, const TXLSPivotItemValues& AValues) {
  // The values are known and distinct: buckets enough that the store never
  // grows (which would copy every value once more) while it takes them.
  AItems.BeginFill(std::max(AValues.Count() / (TXLSUniqueSharedItemsValues::kMaxLoad / 2), 2));
  // The values go in by ascending index, because the pivot items written by UpdateDefinition name
  // a value by this index and EditTable looks it up in the store by the same number.
  for (int32_t i = 0; i < AValues.Count(); ++i) {
    const TXLSSharedItemsValueBase& v = AValues.Value(i);
    switch (v.Type_()) {
      case xsivtBoolean: AItems.UpdateBoolean(v.AsBoolean()); break;
      case xsivtDate: AItems.UpdateDate(v.AsDate()); break;
      case xsivtNumeric: AItems.UpdateNum(v.AsNumeric()); break;
      case xsivtString: AItems.UpdateString(v.AsString()); break;
      case xsivtError: AItems.UpdateError(v.AsError()); break;
      case xsivtBlank: AItems.UpdateBlank(); break;
    }
  }
}

template <class TList>
TList& Emptied(TList* AList) {
  // Make can run many times on one definition; without the clearing, each run would append its
  // elements after those of the run before.
  AList->Clear();
  return *AList;
}

}  // namespace

// What one Make works out before anything is written.
struct TXLSPivotTable::TLayout {
  enum TSlotKind : uint8_t { skItem, skSubtotal, skGrand };
  // One report column to the right of the label column. With one column label of 3 values, 2 data
  // values and the grand total shown there are 3 * 2 + 2 = 8 slots.
  struct TSlot {
    const TXLSPivotRCItem* Node;  // the column item (the root for values and grand totals)
    // Index into Funcs and the data values. It is 0 when the report has no data values, so check
    // DataFieldCount before using it as an index.
    int32_t Data;
    TSlotKind Kind;
  };
  // Not owned: the range belongs to the cache's worksheet source.
  TXLSRelCells* Source = nullptr;
  // How many fields are row labels, column labels, values and report
  // filters; each column item spans DataColumnsPerItem columns, one per
  // value (one when there are none).
  int32_t RowFieldCount = 0, ColumnFieldCount = 0, DataFieldCount = 0, PageFieldCount = 0;
  int32_t DataColumnsPerItem = 1;
  // The fields whose values are told apart (labels, report filters and any
  // field with a filter), their values and, per value, whether it passes.
  std::vector<TXLSPivotField*> Keyed;
  // By field index: the field's place in Keyed, Values and Held, or -1 for a field whose values
  // are not told apart. Check for -1 before using it as an index, unless the field is known to be
  // a label or to have a filter.
  std::vector<int32_t> KeyedOf;
  std::vector<TXLSPivotItemValues> Values;
  // By place in Keyed, then by the value's index after sorting: 1 when rows with that value take
  // part.
  std::vector<std::vector<char>> Held;
  std::vector<TXLSPivotFunc> Funcs;
  std::vector<TSlot> Slots;
  // The row items in the order they are shown, each with its depth (0 for the outermost label).
  std::vector<std::pair<const TXLSPivotRCItem*, int32_t>> Lines;
  bool TotalRow = false;
  // The first row of values, counted from the top of the body (the
  // header rows of the column labels come before it); the rows of the
  // report filters, with the blank row under them; the report's size and
  // its top left cell.
  int32_t FirstDataRow = 2, PageRows = 0, Width = 0, Height = 0, FirstCol = 0, FirstRow = 0;

  // Not for a tree's root: it is made with -1 in place of a value and a field, and would index
  // before the start of KeyedOf.
  const TXLSSharedItemsValueBase& ValueOf(const TXLSPivotRCItem& AItem) const {
    return Values[static_cast<size_t>(KeyedOf[static_cast<size_t>(AItem.CacheX())])].Value(AItem.Value());
  }
  int32_t BodyTop() const { return FirstRow + PageRows; }
};

// ---- TXLSPivotTable ----------------------------------------------------------------------------

TXLSPivotTable::TXLSPivotTable(TXLSPivotTables* AOwner, xls::TCT_pivotTableDefinition* ATableDef,
                               std::unique_ptr<TXLSRelCells> ADestRef)
    : FOwner(AOwner),
      FTableDef(ATableDef),
      FDestRef(std::move(ADestRef)),
      FRows(std::make_unique<TXLSPivotRCItem>(nullptr, -1, -1, 0)),
      FCols(std::make_unique<TXLSPivotRCItem>(nullptr, -1, -1, 0)) {
  // Two ranges are kept: FDestRef for the whole report with its filter rows, and FBodyRef for the
  // table's location without them. The second is handed to the table definition and then read back
  // from it. Both shrink to the top left cell until a report is laid out.
  FTableDef->SetLocationCells(FOwner->Followed(FDestRef->CreateNew()));
  FBodyRef = FTableDef->LocationCells();
  FBodyRef->SetArea(FDestRef->Col1(), FDestRef->Row1(), FDestRef->Col1(), FDestRef->Row1());
  FDestRef->SetArea(FDestRef->Col1(), FDestRef->Row1(), FDestRef->Col1(), FDestRef->Row1());
  pivot::TCT_pivotTableDefinition& def = *FTableDef->Definition();
  if (TCT_pivotCacheDefinition* cache = FTableDef->Cache()) {
    const pivot::TCT_CacheFields* cacheFields = cache->Definition()->CacheFields();
    const pivot::TCT_PivotFields* pivotFields = def.PivotFields();
    // The cache decides how many fields there are, so a field's index is also its cache field's
    // index and its column within the source range. A definition with fewer pivot fields leaves
    // the remaining ones with a null pivot field.
    const int32_t n = cacheFields ? cacheFields->CacheFieldXpgList()->Count() : 0;
    for (int32_t i = 0; i < n; ++i) {
      pivot::TCT_PivotField* pf = pivotFields && i < pivotFields->PivotFieldXpgList()->Count()
                               ? pivotFields->PivotFieldXpgList()->Items(i)
                               : nullptr;
      FFields.Add(cacheFields->CacheFieldXpgList()->Items(i), pf, cache->Definition());
    }
  }
}

TXLSPivotTable::~TXLSPivotTable() = default;

// Compares by identity, not by name. Make asks this first, because a table taken out of the
// sheet's list must not write a report any more.
bool TXLSPivotTable::Listed() const {
  const TCT_pivotTableDefinitions& tables = FOwner->SheetTables();
  for (int32_t i = 0; i < tables.Count(); ++i)
    if (tables.Items(i) == FTableDef) return true;
  return false;
}

std::u16string TXLSPivotTable::Name() const { return FTableDef->Definition()->Name(); }
bool TXLSPivotTable::RowsGrandTotals() const { return FTableDef->Definition()->RowGrandTotals(); }
void TXLSPivotTable::SetRowsGrandTotals(bool AValue) { FTableDef->Definition()->SetRowGrandTotals(AValue); }
bool TXLSPivotTable::ColsGrandTotals() const { return FTableDef->Definition()->ColGrandTotals(); }
void TXLSPivotTable::SetColsGrandTotals(bool AValue) { FTableDef->Definition()->SetColGrandTotals(AValue); }

// Follows cache, source and worksheet source, and gives nullptr as soon as one of them is missing;
// Make turns that into an exception.
TXLSRelCells* TXLSPivotTable::SrcRef() const {
  const TCT_pivotCacheDefinition* cache = FTableDef->Cache();
  const pivot::TCT_CacheSource* source = cache ? cache->Definition()->CacheSource() : nullptr;
  return source && source->WorksheetSource() ? source->WorksheetSource()->RCells() : nullptr;
}

// Drops what the last run computed but keeps the chosen labels and data values; BuildItems calls
// it before it grows the trees again.
void TXLSPivotTable::Clear() {
  FRows->Clear();
  FCols->Clear();
  FPivResult.Reset(1);
}

// Drops the choice of labels, filters and data values along with the computed cells. The item
// trees stay until the next BuildItems clears them.
void TXLSPivotTable::ClearReport() {
  FReportFilter.Clear();
  FColumnLabels.Clear();
  FRowLabels.Clear();
  FDataValues.Clear();
  FPivResult.Reset(1);
}

// Needs Funcs filled by BuildItems. The same text goes into the header cell and into the data
// field's name, so that the two agree. A function captioned Sum over a field shown as Sales gives
// "Sum of Sales", clipped to the length a pivot name may have.
std::u16string TXLSPivotTable::Caption(const TLayout& ALayout, int32_t AData) const {
  return std::u16string(
      pivot::PivotClipped(PivotFuncCaption(ALayout.Funcs[static_cast<size_t>(AData)]) + u" of " + FDataValues[AData]->DisplayName()));
}

// Gives true or throws. A refusal in BuildItems or PlanLayout comes before any cell is written, so
// a report already on the sheet stays as it was.
bool TXLSPivotTable::Make() {
  if (!Listed() || !FTableDef->Cache()) throw EXLSException("The pivot table is no longer in its sheet's list");
  TLayout layout;
  layout.Source = SrcRef();
  if (!layout.Source || layout.Source->SheetIndex() < 0) throw EXLSException("The pivot cache has no source range");
  {
    // A table never laid out has no report to keep: refused, it leaves the
    // lists as they were before it was made.
    auto withdraw = OnScopeFailure([this] {
      // Unmade is still set only for a table that has not finished a first Make; one with a report
      // stays listed when a new layout is refused.
      if (FTableDef->Unmade()) FOwner->Withdraw(this);
    });
    if (layout.Source->Rows() < 2 || !layout.Source->Valid())
      throw EXLSException("The pivot source needs a header row and at least one row of data on the sheet");
    BuildItems(layout);
    PlanLayout(layout);
  }
  // The guard's scope has ended, so an exception from here on no longer withdraws the table. The
  // cells come first because UpdateDefinition takes over the area they cover.
  WriteCells(layout);
  UpdateCache(layout);
  UpdateDefinition(layout);
  FTableDef->SetUnmade(false);
  FDirty = false;
  return true;
}

// Works in three passes: number the values of the fields told apart, build the two item trees from
// the rows that take part, then add those rows to the cells. The later passes need the final value
// indexes, so sorting comes before the trees.
void TXLSPivotTable::BuildItems(TLayout& L) {
  const TXLSRelCells& src = *L.Source;
  L.RowFieldCount = FRowLabels.Count();
  L.ColumnFieldCount = FColumnLabels.Count();
  L.DataFieldCount = FDataValues.Count();
  L.PageFieldCount = FReportFilter.Count();
  L.DataColumnsPerItem = std::max(L.DataFieldCount, 1);
  L.KeyedOf.assign(static_cast<size_t>(FFields.Count()), -1);
  // Gives a field one place however often it is met: a row label that also has a filter is read
  // and sorted once and shares one set of indexes.
  auto keep = [&L](TXLSPivotField* AField) {
    int32_t& k = L.KeyedOf[static_cast<size_t>(AField->Index())];
    if (k < 0) {
      k = static_cast<int32_t>(L.Keyed.size());
      L.Keyed.push_back(AField);
    }
  };
  for (TXLSPivotFieldsDest* list : {&FRowLabels, &FColumnLabels, &FReportFilter})
    for (int32_t i = 0; i < list->Count(); ++i) keep((*list)[i]);
  for (int32_t i = 0; i < FFields.Count(); ++i)
    if (FFields[i]->Filter().Count() > 0) keep(FFields[i]);
  for (int32_t k = 0; k < L.DataFieldCount; ++k) {
    TXLSPivotField& f = *FDataValues[k];
    // The fields come from the cache and the range from the sheet, so they need not agree. A range
    // of 3 columns takes field indexes 0 to 2; anything higher would read cells beside the source.
    if (f.Index() >= src.Cols()) throw EXLSException("A pivot data field lies outside the source range");
    L.Funcs.push_back(f.EffectiveFunc());
  }

  // The values of the fields told apart, each row's value by its index.
  const int32_t firstRow = src.Row1() + 1;
  // At least 1, since Make has refused a range of fewer than two rows; the header row is not
  // counted.
  const size_t rowCount = static_cast<size_t>(src.Row2() - firstRow + 1);
  const size_t keyedCount = L.Keyed.size();
  L.Values.resize(keyedCount);
  L.Held.resize(keyedCount);
  // One flat array, field after field: with 100 rows, row 5 of the keyed field at place 2 is at 2
  // * 100 + 5 = 205.
  std::vector<int32_t> ids(keyedCount * rowCount, -1);
  for (size_t k = 0; k < keyedCount; ++k) {
    const int32_t col = src.Col1() + L.Keyed[k]->Index();
    if (L.Keyed[k]->Index() >= src.Cols()) throw EXLSException("A pivot field lies outside the source range");
    int32_t* fieldIds = ids.data() + k * rowCount;
    for (size_t r = 0; r < rowCount; ++r)
      fieldIds[r] = LabelItem(src, col, firstRow + static_cast<int32_t>(r), L.Values[k]);
    // Until now the indexes follow the order in which values were first met. Sort returns the new
    // index for each old one: if b, a, c were met as 0, 1, 2, rank is 1, 0, 2, and a row holding b
    // changes from 0 to 1. The rows must be renumbered before anything else uses their indexes.
    const std::vector<int32_t> rank = L.Values[k].Sort(FOwner->Collation());
    for (size_t r = 0; r < rowCount; ++r) fieldIds[r] = rank[static_cast<size_t>(fieldIds[r])];
    const TXLSUniqueSharedItemsValues& filter = L.Keyed[k]->Filter();
    // Without a filter every value passes. With one, they all start as left out and the loop below
    // lets in those the filter names; a filter value that no row holds is passed over, so a filter
    // may leave no row at all.
    L.Held[k].assign(static_cast<size_t>(L.Values[k].Count()), filter.Count() == 0);
    for (int32_t i = 0; i < filter.Count(); ++i)
      if (const int32_t item = L.Values[k].Find(*filter[i]); item >= 0) L.Held[k][static_cast<size_t>(item)] = 1;
  }

  // One pass over the rows: each row that takes part joins the item trees
  // (a node's child found by the node's id and the value's index in one map
  // per tree) and keeps its row and column leaves.
  Clear();
  // A node's id is its position in these arrays, the root being 0. The parent arrays below grow in
  // step with them, so that climbing a tree needs integers only.
  std::vector<TXLSPivotRCItem*> rowNodes{FRows.get()}, colNodes{FCols.get()};
  // Per node: its parent's id.
  std::vector<int32_t> rowParent{-1}, colParent{-1};
  TXLSPivotIdMap rowChilds, colChilds;
  constexpr int32_t kLeftOut = -1;
  // A left-out row is marked in rowLeaf alone, so test that before using its colLeaf. Without
  // labels on an axis the leaf is the root, 0.
  std::vector<int32_t> rowLeaf(rowCount, kLeftOut), colLeaf(rowCount, 0);
  auto idOf = [&](const TXLSPivotField* AField, size_t ARow) {
    return ids[static_cast<size_t>(L.KeyedOf[static_cast<size_t>(AField->Index())]) * rowCount + ARow];
  };
  int64_t partRows = 0;
  for (size_t r = 0; r < rowCount; ++r) {
    bool takesPart = true;
    // A row must pass in every keyed field; the first value that is not held ends the test.
    for (size_t k = 0; k < keyedCount && takesPart; ++k)
      takesPart = L.Held[k][static_cast<size_t>(ids[k * rowCount + r])];
    if (!takesPart) continue;
    ++partRows;
    int32_t node = 0;
    // Walks from the root to the row's leaf, adding the nodes that are missing. The rows (East,
    // A), (East, B), (West, A) make East 1, A 2, B 3, West 4 and a second A 5, and their leaves
    // are 2, 3 and 5. The two A nodes differ because the map's key includes the parent's id.
    for (int32_t l = 0; l < L.RowFieldCount; ++l) {
      const int32_t id = idOf(FRowLabels[l], r);
      const int32_t next = static_cast<int32_t>(rowNodes.size());
      // The map gets the id a new node would have. If that id comes back the pair was new and the
      // node must be added now; otherwise the answer is the id of the node made earlier.
      const int32_t child = rowChilds.Add(TXLSPivotIdMap::KeyOf(node, id), next);
      if (child == next) {
        rowNodes.push_back(rowNodes[static_cast<size_t>(node)]->Add(id, FRowLabels[l]->Index(), next));
        rowParent.push_back(node);
      }
      node = child;
    }
    rowLeaf[r] = node;
    node = 0;
    for (int32_t l = 0; l < L.ColumnFieldCount; ++l) {
      const int32_t id = idOf(FColumnLabels[l], r);
      const int32_t next = static_cast<int32_t>(colNodes.size());
      const int32_t child = colChilds.Add(TXLSPivotIdMap::KeyOf(node, id), next);
      if (child == next) {
        colNodes.push_back(colNodes[static_cast<size_t>(node)]->Add(id, FColumnLabels[l]->Index(), next));
        colParent.push_back(node);
      }
      node = child;
    }
    colLeaf[r] = node;
  }
  rowChilds.Clear();
  colChilds.Clear();

  // Each row that takes part is added to every cell it belongs to: its row
  // item and those above it, by its column leaf and every level above it
  // (their subtotal columns, the root's grand total). The cells are one
  // table unless it would be much larger than the cells rows can make.
  const int64_t tableCells = static_cast<int64_t>(rowNodes.size()) * static_cast<int64_t>(colNodes.size());
  // A row reaches (row labels + 1) * (column labels + 1) cells at most. With 100000 rows, 2 row
  // labels and 1 column label the limit is 2 * 100000 * 3 * 2 = 1200000 table cells; past it the
  // cells are kept in a map. Tables of up to 65536 cells are made whatever the number of rows.
  if (L.DataFieldCount > 0 &&
      tableCells <= std::max<int64_t>(int64_t{1} << 16, 2 * partRows * (L.RowFieldCount + 1) * (L.ColumnFieldCount + 1)))
    FPivResult.ResetTable(L.DataFieldCount, static_cast<int32_t>(rowNodes.size()), static_cast<int32_t>(colNodes.size()));
  else
    FPivResult.Reset(L.DataFieldCount);
  if (L.DataFieldCount > 0) {
    std::vector<TXLSPivotSourceKind> kinds(static_cast<size_t>(L.DataFieldCount));
    std::vector<double> numbers(static_cast<size_t>(L.DataFieldCount));
    std::vector<int32_t> dataCols(static_cast<size_t>(L.DataFieldCount));
    for (int32_t k = 0; k < L.DataFieldCount; ++k) dataCols[static_cast<size_t>(k)] = src.Col1() + FDataValues[k]->Index();
    for (size_t r = 0; r < rowCount; ++r) {
      if (rowLeaf[r] == kLeftOut) continue;
      const int32_t row = firstRow + static_cast<int32_t>(r);
      // Each data cell is read once per row, before the loops, although its value goes into
      // several cells.
      for (size_t k = 0; k < static_cast<size_t>(L.DataFieldCount); ++k) kinds[k] = DataValue(src, dataCols[k], row, numbers[k]);
      // Climbs both trees from the leaves to the roots, whose parent is -1. With two row labels
      // and one column label a row is added to 3 * 2 = 6 cells, the grand total among them. Totals
      // thus come from the source rows themselves and not from other totals, which an average
      // needs.
      for (int32_t rowItem = rowLeaf[r]; rowItem >= 0; rowItem = rowParent[static_cast<size_t>(rowItem)])
        for (int32_t colItem = colLeaf[r]; colItem >= 0; colItem = colParent[static_cast<size_t>(colItem)]) {
          // Use the pointer before the next call of Cell: making a cell in the map form may move
          // the whole array.
          TXLSPivotAccumulator* cell = FPivResult.Cell(rowItem, colItem);
          for (size_t k = 0; k < static_cast<size_t>(L.DataFieldCount); ++k) cell[k].Add(L.Funcs[k], kinds[k], numbers[k]);
        }
    }
  }
  // Sorting can wait until the cells are filled, because a cell is found by its nodes' ids and not
  // by their place among their siblings. It must be done before PlanLayout, which takes over the
  // order of the children.
  FRows->Sort();
  FCols->Sort();
}

// Turns the sorted trees into a list of columns and a list of rows, works out the report's size
// and refuses a place it cannot have. It changes only the layout, so that a refusal leaves the
// sheet untouched.
void TXLSPivotTable::PlanLayout(TLayout& L) {
  using TSlot = TLayout::TSlot;
  // Without column labels the root's columns already hold the totals, so no grand total column is
  // added. DataColumnsPerItem is at least 1, which gives one column even without data values.
  if (L.ColumnFieldCount == 0) {
    for (int32_t k = 0; k < L.DataColumnsPerItem; ++k) L.Slots.push_back({FCols.get(), k, TLayout::skItem});
  } else {
    // Goes depth first: the innermost items become columns, and an outer item adds its subtotal
    // columns after those of its children. For a year 2020 with Q1 and Q2 and one data value the
    // columns are Q1, Q2 and the total of 2020.
    auto walk = [&](auto& self, const TXLSPivotRCItem& ANode, int32_t ADepth) -> void {
      for (int32_t i = 0; i < ANode.Count(); ++i) {
        const TXLSPivotRCItem* child = ANode.GetItems(i);
        if (ADepth + 1 == L.ColumnFieldCount)
          for (int32_t k = 0; k < L.DataColumnsPerItem; ++k) L.Slots.push_back(TSlot{child, k, TLayout::skItem});
        else
          self(self, *child, ADepth + 1);
        if (ADepth + 1 < L.ColumnFieldCount)
          for (int32_t k = 0; k < L.DataColumnsPerItem; ++k) L.Slots.push_back(TSlot{child, k, TLayout::skSubtotal});
      }
    };
    walk(walk, *FCols, 0);
    // The grand totals of the rows stand in the last columns, those of the columns in the last
    // row; hence this property is asked here and ColsGrandTotals for TotalRow.
    if (RowsGrandTotals())
      for (int32_t k = 0; k < L.DataColumnsPerItem; ++k) L.Slots.push_back(TSlot{FCols.get(), k, TLayout::skGrand});
  }
  // Unlike the columns, an outer item comes before its children here, and its own line carries its
  // totals, so rows need no subtotal lines.
  auto lines = [&](auto& self, const TXLSPivotRCItem& ANode, int32_t ADepth) -> void {
    for (int32_t i = 0; i < ANode.Count(); ++i) {
      L.Lines.emplace_back(ANode.GetItems(i), ADepth);
      self(self, *ANode.GetItems(i), ADepth + 1);
    }
  };
  lines(lines, *FRows, 0);
  // Without row labels the total row is the one row that shows values, so it is there whatever the
  // property says.
  L.TotalRow = ColsGrandTotals() || L.RowFieldCount == 0;
  // Column labels (or the values as columns, two or more of them) take
  // the header rows above the "Row Labels" row; without them the body
  // starts at that row, where other programs put it on a refresh.
  if (L.ColumnFieldCount > 0 || L.DataFieldCount >= 2)
    L.FirstDataRow = std::max(L.ColumnFieldCount, 1) + 1 + (L.ColumnFieldCount > 0 && L.DataFieldCount >= 2 ? 1 : 0);
  else
    L.FirstDataRow = 1;
  // Two report filters take 3 rows: one each and the blank one.
  L.PageRows = L.PageFieldCount > 0 ? L.PageFieldCount + 1 : 0;
  L.FirstCol = FDestRef->Col1();
  L.FirstRow = FDestRef->Row1();
  // Without any row or column labels the report is a fixed box of 2 by 2 cells under the filters,
  // and neither Slots nor Lines counts towards its size.
  if (L.RowFieldCount == 0 && L.ColumnFieldCount == 0) {
    L.Width = 2;
    L.Height = L.PageRows + 2;
  } else {
    // With 4 slots the report is 5 columns wide. With 2 report filters, FirstDataRow 2, 10 lines
    // and a total row it is 3 + 2 + 10 + 1 = 16 rows high.
    L.Width = 1 + static_cast<int32_t>(L.Slots.size());
    L.Height = L.PageRows + L.FirstDataRow + static_cast<int32_t>(L.Lines.size()) + (L.TotalRow ? 1 : 0);
  }
  // The sums are made in 64 bits so that a huge report cannot overflow and pass as a small one.
  // The last column and row of the sheet may still be used.
  if (int64_t{L.FirstCol} + L.Width - 1 > XLS_MAXCOL || int64_t{L.FirstRow} + L.Height - 1 > XLS_MAXROW)
    throw EXLSException(u"The pivot report of " + IntToText(L.Width) + u" columns and " + IntToText(L.Height) +
                        u" rows does not fit on the sheet from " + FDestRef->ShortRef());
  // Written over its own source, the report would destroy the data it sums.
  const TXLSRelCells& src = *L.Source;
  if (src.SheetIndex() == FDestRef->SheetIndex() &&
      CellAreasMeet(MakeCellArea(L.FirstCol, L.FirstRow, L.FirstCol + L.Width - 1, L.FirstRow + L.Height - 1),
                    MakeCellArea(src.Col1(), src.Row1(), src.Col2(), src.Row2())))
    throw EXLSException(u"The pivot report of " + IntToText(L.Width) + u" columns and " + IntToText(L.Height) +
                        u" rows from " + FDestRef->ShortRef() + u" would overlap its source " + src.ShortRef());
  // Nor over another table of the sheet (its location, or the cells its
  // report last wrote): that report would be lost, and other programs
  // refuse tables that overlap.
  const TXLSCellArea area = MakeCellArea(L.FirstCol, L.FirstRow, L.FirstCol + L.Width - 1, L.FirstRow + L.Height - 1);
  // A missing range, one on another sheet or one that is no longer valid meets nothing.
  const auto meets = [&](const TXLSRelCells* ACells) {
    return ACells && ACells->SheetIndex() == FDestRef->SheetIndex() && ACells->Valid() &&
           CellAreasMeet(area, MakeCellArea(ACells->Col1(), ACells->Row1(), ACells->Col2(), ACells->Row2()));
  };
  const TCT_pivotTableDefinitions& tables = FOwner->SheetTables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const xls::TCT_pivotTableDefinition* other = tables.Items(i);
    // The table's own earlier report does not count, since WriteCells clears it before writing the
    // new one.
    if (other == FTableDef) continue;
    bool hit = meets(other->LocationCells());
    // The location leaves out the filter rows, so the area another report has written is compared
    // as well. A report that was set up but not yet written has no cells to lose.
    for (int32_t r = 0; r < FOwner->Count() && !hit; ++r) {
      const TXLSPivotTable& report = *FOwner->GetItems(r);
      hit = report.FTableDef == other && report.FWritten && meets(report.DestRef());
    }
    if (hit)
      throw EXLSException(u"The pivot report of " + IntToText(L.Width) + u" columns and " + IntToText(L.Height) +
                          u" rows from " + FDestRef->ShortRef() + u" would overlap the pivot table \"" +
                          other->Definition()->Name() + u"\"");
  }
}

void TXLSPivotTable::WriteCells(const TLayout& L) {
  TXLSRelCells& dest = *FDestRef;
  // Must run before SetArea, while the range still covers the old report. Otherwise a report that
  // became smaller would leave its former edges on the sheet.
  if (FWritten) dest.ClearAll(dest.Col1(), dest.Row1(), dest.Col2(), dest.Row2());
  dest.SetArea(L.FirstCol, L.FirstRow, L.FirstCol + L.Width - 1, L.FirstRow + L.Height - 1);
  // From now on the next run clears this area, and other tables of the sheet must keep off it.
  FWritten = true;
  const int32_t top = L.BodyTop();
  const int32_t lastCol = L.FirstCol + L.Width - 1, lastRow = L.FirstRow + L.Height - 1;
  // Formats go through the owner's formatter; without one the report is written as plain values.
  auto format = [this](int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, const TXLSPivotCellFormat& AFormat) {
    if (FOwner->Formatter()) FOwner->Formatter()->Apply(ACol1, ARow1, ACol2, ARow2, AFormat);
  };

  for (int32_t i = 0; i < L.PageFieldCount; ++i) {
    const TXLSPivotField& f = *FReportFilter[i];
    dest.SetAsString(L.FirstCol, L.FirstRow + i, f.DisplayName());
    const size_t k = static_cast<size_t>(L.KeyedOf[static_cast<size_t>(f.Index())]);
    // Counts the values that pass and remembers the last of them, which is the value to show when
    // there is just one.
    int32_t held = 0, last = -1;
    for (size_t v = 0; v < L.Held[k].size(); ++v)
      if (L.Held[k][v]) ++held, last = static_cast<int32_t>(v);
    // What decides is how many values found in the rows pass, not the filter's length: a filter on
    // East and North over rows that hold only East shows East. If neither is found, the text for
    // several items is shown.
    if (f.Filter().Count() == 0) dest.SetAsString(L.FirstCol + 1, L.FirstRow + i, u"(All)");
    else if (held == 1) WriteItem(dest, L.FirstCol + 1, L.FirstRow + i, L.Values[k].Value(last));
    // A filter on one value that no row holds shows that value, over an
    // empty report.
    else if (held == 0 && f.Filter().Count() == 1) WriteItem(dest, L.FirstCol + 1, L.FirstRow + i, *f.Filter()[0]);
    else dest.SetAsString(L.FirstCol + 1, L.FirstRow + i, u"(Multiple Items)");
  }

  // No slots or lines are used in this form; the box gets its text and colour, and the method ends
  // before the header code.
  if (L.RowFieldCount == 0 && L.ColumnFieldCount == 0) {
    dest.SetAsString(L.FirstCol, top, u"Pivot table");
    format(L.FirstCol, top, L.FirstCol + 1, top + 1, {.Color = FColorCols});
    return;
  }

  // The header block.
  if (L.ColumnFieldCount > 0 && L.DataFieldCount == 1) dest.SetAsString(L.FirstCol, top, Caption(L, 0));
  if (L.ColumnFieldCount > 0) dest.SetAsString(L.FirstCol + 1, top, u"Column Labels");
  else if (L.DataFieldCount >= 2) dest.SetAsString(L.FirstCol + 1, top, u"Values");
  if (L.RowFieldCount > 0) dest.SetAsString(L.FirstCol, top + L.FirstDataRow - 1, u"Row Labels");
  // The node last written in each header row, outermost first. An item's label is written over the
  // first of its columns and is not repeated over the others.
  std::vector<const TXLSPivotRCItem*> shown(static_cast<size_t>(L.ColumnFieldCount), nullptr);
  for (size_t s = 0; s < L.Slots.size(); ++s) {
    const TLayout::TSlot& slot = L.Slots[s];
    const int32_t col = L.FirstCol + 1 + static_cast<int32_t>(s);
    if (L.ColumnFieldCount == 0) {
      if (L.DataFieldCount > 0) dest.SetAsString(col, top + L.FirstDataRow - 1, Caption(L, slot.Data));
      continue;
    }
    // With several data values an item has as many columns; its labels go over the first of them,
    // where Data is 0.
    if (slot.Kind == TLayout::skItem && slot.Data == 0) {
      std::vector<const TXLSPivotRCItem*> chain;
      // Climbs to the root, which has no parent and is left out, and inserts at the front, so the
      // chain runs from the outermost item to the innermost.
      for (const TXLSPivotRCItem* n = slot.Node; n->Parent(); n = n->Parent()) chain.insert(chain.begin(), n);
      for (size_t l = 0; l < chain.size(); ++l)
        if (shown[l] != chain[l]) {
          // Nodes are compared, not values: Q1 of 2021 is another node than Q1 of 2020, so it gets
          // its label again although the text is the same.
          shown[l] = chain[l];
          WriteItem(dest, col, top + 1 + static_cast<int32_t>(l), L.ValueOf(*chain[l]));
        }
    } else if (slot.Kind == TLayout::skSubtotal && slot.Data == 0) {
      // In the header row of its group's level.
      int32_t level = 0;
      // The steps from the item's parent up to the root: 0 for an outermost item, whose total
      // stands in the first row under "Column Labels", and 1 for an item one level further in.
      for (const TXLSPivotRCItem* n = slot.Node->Parent(); n->Parent(); n = n->Parent()) ++level;
      dest.SetAsString(col, top + 1 + level, L.ValueOf(*slot.Node).AsText() + u" Total");
    } else if (slot.Kind == TLayout::skGrand && slot.Data == 0) {
      dest.SetAsString(col, top + 1, u"Grand Total");
    }
    if (L.DataFieldCount >= 2)
      dest.SetAsString(col, top + 1 + L.ColumnFieldCount, (slot.Kind == TLayout::skGrand ? u"Total " : u"") + Caption(L, slot.Data));
  }

  // The rows, then the grand-total row.
  auto writeValues = [&](const TXLSPivotRCItem& AItem, int32_t ARow) {
    // Fills one report row with the cells where the item's node crosses each column's node. A
    // total is read in the same way as a single item, because BuildItems has filled the cells of
    // the inner nodes and the roots too.
    if (L.DataFieldCount == 0) return;
    for (size_t s = 0; s < L.Slots.size(); ++s) {
      const TLayout::TSlot& slot = L.Slots[s];
      const TXLSPivotAccumulator* cell = FPivResult.Find(AItem.Id(), slot.Node->Id());
      // No source row belongs to both items: the cell stays empty instead of showing 0.
      if (!cell) continue;
      const int32_t col = L.FirstCol + 1 + static_cast<int32_t>(s);
      const TXLSPivotFunc func = L.Funcs[static_cast<size_t>(slot.Data)];
      // An error among the added values takes precedence over the division by zero. Both must be
      // tested before Value, which knows nothing of Error.
      if (cell[slot.Data].Error || cell[slot.Data].DividesByZero(func)) {
        dest.SetAsError(col, ARow, cell[slot.Data].Error ? errValue : errDiv0);
        continue;
      }
      const auto value = cell[slot.Data].Value(func);
      // A function without a result, such as the average of texts alone, leaves the cell empty.
      if (value) dest.SetAsFloat(col, ARow, *value);
    }
  };
  // With two column labels and two data values FirstDataRow is 2 + 1 + 1 = 4: the "Column Labels"
  // row, a row for each of the labels and the row of value captions come first, so the values
  // start 4 rows below the top of the body.
  int32_t row = top + L.FirstDataRow;
  for (const auto& [item, depth] : L.Lines) {
    const TXLSSharedItemsValueBase& value = L.ValueOf(*item);
    WriteItem(dest, L.FirstCol, row, value);
    writeValues(*item, row);
    // The indent shows the depth, an item at depth 2 getting 6. Labels that are numbers, dates,
    // Booleans or errors are written without it.
    if (depth > 0 && (value.Type_() == xsivtString || value.Type_() == xsivtBlank)) {
      format(L.FirstCol, row, L.FirstCol, row, {.Indent = 3 * depth});
    }
    // Items with others below them act as group headings: the whole line is bold, and the
    // outermost ones also get a coloured line beneath.
    if (item->Count() > 0) {
      format(L.FirstCol, row, lastCol, row, {.BorderBottomColor = depth == 0 ? FColorCols : -1, .Bold = true});
    }
    ++row;
  }
  if (L.TotalRow) {
    dest.SetAsString(L.FirstCol, row, u"Grand Total");
    // The root of the row tree stands for all rows that take part, so its cells are the grand
    // totals.
    writeValues(*FRows, row);
    format(L.FirstCol, row, lastCol, row, {.Color = FColorCols, .Bold = true});
  }

  format(L.FirstCol, top, lastCol, top + L.FirstDataRow - 1, {.Color = FColorCols, .Bold = true});
  // Runs after the header's format because both set a colour: in a subtotal column the later one
  // is to apply to the header cells too. It stops above the total row, which keeps its own colour.
  for (size_t s = 0; s < L.Slots.size(); ++s)
    if (L.Slots[s].Kind == TLayout::skSubtotal) {
      const int32_t col = L.FirstCol + 1 + static_cast<int32_t>(s);
      format(col, top, col, L.TotalRow ? lastRow - 1 : lastRow, {.Color = FColorSubs});
    }
  // Comes last, so that the widths are worked out from the finished texts and formats.
  for (int32_t c = L.FirstCol; c <= lastCol; ++c) dest.AutoWidthCol(c);
}

// Gives the cache's fields the values the new report refers to. It has to follow BuildItems, whose
// sorted values it copies for the fields used as labels or filters.
void TXLSPivotTable::UpdateCache(const TLayout& L) {
  pivot::TCT_PivotCacheDefinition& cache = *FTableDef->Cache()->Definition();
  // The report is computed from the cells; other programs refresh the
  // cache from the same cells when they open the workbook, so no records
  // are kept.
  cache.SetRefreshOnLoad(true);
  cache.SetSaveData(false);
  cache.SetRecordCount(0);
  FTableDef->Cache()->SetRecords(nullptr);
  for (int32_t i = 0; i < FFields.Count(); ++i) {
    TXLSPivotField& f = *FFields[i];
    pivot::TCT_SharedItems& items = *f.CacheField()->Create_SharedItems();
    // A field that has a filter but stands on no axis does not count here: its pivot field gets no
    // items, so no index has to match and the general way of filling is enough.
    const bool axis = FRowLabels.Find(&f) >= 0 || FColumnLabels.Find(&f) >= 0 || FReportFilter.Find(&f) >= 0;
    items.Store()->SetUsed(axis);
    if (axis) FillStore(items, L.Values[static_cast<size_t>(L.KeyedOf[static_cast<size_t>(i)])]);
    else PivotCacheValues(cache, i);
  }
}

void TXLSPivotTable::UpdateDefinition(const TLayout& L) {
  pivot::TCT_pivotTableDefinition& def = *FTableDef->Definition();
  // The pivot fields, made again.
  std::vector<std::u16string> userNames;
  // The names are gathered before the list is emptied, since clearing it removes the pivot fields
  // that the table's fields have been using.
  for (int32_t i = 0; i < FFields.Count(); ++i) userNames.push_back(FFields[i]->UserName());
  pivot::TCT_PivotFieldXpgList& pivotFields = Emptied(def.Create_PivotFields()->PivotFieldXpgList());
  for (int32_t i = 0; i < FFields.Count(); ++i) {
    TXLSPivotField& f = *FFields[i];
    pivot::TCT_PivotField* pf = pivotFields.Add();
    // Ties the field to its new element at once; the old one went with the emptied list.
    f.SetPivotField(pf);
    if (!userNames[static_cast<size_t>(i)].empty()) pf->SetName(userNames[static_cast<size_t>(i)]);
    pf->SetShowAll(false);
    if (FDataValues.Find(&f) >= 0) pf->SetDataField(true);
    const bool row = FRowLabels.Find(&f) >= 0, col = FColumnLabels.Find(&f) >= 0, page = FReportFilter.Find(&f) >= 0;
    if (!row && !col && !page) continue;
    // A field has one axis in the definition: rows come before columns, and columns before report
    // filters.
    pf->SetAxis(row ? pivot::staAxisRow : col ? pivot::staAxisCol : pivot::staAxisPage);
    const size_t k = static_cast<size_t>(L.KeyedOf[static_cast<size_t>(i)]);
    pivot::TCT_Items& items = *pf->Create_Items();
    // One pivot item per value, added in index order, so that an item's position equals its
    // value's index; the row, column and page items below rely on that. Values the filter keeps
    // out stay in the list but are marked hidden.
    for (int32_t v = 0; v < L.Values[k].Count(); ++v) {
      pivot::TCT_Item* item = items.ItemXpgList()->Add();
      item->SetX(static_cast<uint32_t>(v));
      if (!L.Held[k][static_cast<size_t>(v)]) item->SetH(true);
    }
    // The closing item stands for the field's subtotal and is counted too: 3 values make 4 items.
    items.ItemXpgList()->Add()->SetT(pivot::stitDefault);
    items.SetCount_(static_cast<uint32_t>(items.ItemXpgList()->Count()));
    if (page && f.Filter().Count() > 1) pf->SetMultipleItemSelectionAllowed(true);
  }
  def.PivotFields()->SetCount_(static_cast<uint32_t>(FFields.Count()));

  // Row fields and items: one item per row, r its depth (the leading
  // indexes it shares with the row before), then the grand total.
  if (L.RowFieldCount > 0) {
    pivot::TCT_FieldXpgList& fields = Emptied(def.Create_RowFields()->FieldXpgList());
    for (int32_t i = 0; i < L.RowFieldCount; ++i) fields.Add()->SetX(FRowLabels[i]->Index());
    def.RowFields()->SetCount_(static_cast<uint32_t>(L.RowFieldCount));
  } else {
    def.Free_RowFields();
  }
  pivot::TCT_IXpgList& rowItems = Emptied(def.Create_RowItems()->IXpgList());
  for (const auto& [item, depth] : L.Lines) {
    pivot::TCT_I* i = rowItems.Add();
    if (depth > 0) i->SetR(static_cast<uint32_t>(depth));
    // The value's index serves as the position among the field's items. Only the innermost index
    // is written; the outer ones are those shared with the row before, as told by the depth.
    i->XXpgList()->Add()->SetV(item->Value());
  }
  if (L.TotalRow) {
    pivot::TCT_I* i = rowItems.Add();
    if (L.RowFieldCount > 0) {
      i->SetT(pivot::stitGrand);
      // Left without an index: a grand total belongs to no item.
      i->XXpgList()->Add();
    }
  }
  def.RowItems()->SetCount_(static_cast<uint32_t>(rowItems.Count()));

  // Column fields (the data values as field -2 when there are two or
  // more) and items: each column its path (with the data value's index
  // last, for two or more) from the first index it does not share with
  // the column before.
  if (L.ColumnFieldCount > 0 || L.DataFieldCount >= 2) {
    pivot::TCT_FieldXpgList& fields = Emptied(def.Create_ColFields()->FieldXpgList());
    for (int32_t i = 0; i < L.ColumnFieldCount; ++i) fields.Add()->SetX(FColumnLabels[i]->Index());
    if (L.DataFieldCount >= 2) fields.Add()->SetX(-2);
    def.ColFields()->SetCount_(static_cast<uint32_t>(fields.Count()));
  } else {
    def.Free_ColFields();
  }
  pivot::TCT_IXpgList& colItems = Emptied(def.Create_ColItems()->IXpgList());
  // The path of the column before, to leave out the leading indexes the two share.
  std::vector<int32_t> previous;
  for (const TLayout::TSlot& slot : L.Slots) {
    pivot::TCT_I* i = colItems.Add();
    if (slot.Data > 0) i->SetI(static_cast<uint32_t>(slot.Data));
    std::vector<int32_t> path;
    // The indexes from the outermost item to this one; empty for the root, as in a report without
    // column labels.
    for (const TXLSPivotRCItem* n = slot.Node; n->Parent(); n = n->Parent()) path.insert(path.begin(), n->Value());
    if (slot.Kind != TLayout::skItem) {
      i->SetT(slot.Kind == TLayout::skGrand ? pivot::stitGrand : pivot::stitDefault);
      // A grand total names only its data value; a subtotal its item too.
      if (slot.Kind == TLayout::skGrand) path.clear();
      if (L.DataFieldCount >= 2) path.push_back(slot.Data);
      // Keeps at least one index in a total's item, for instance in the grand total of a single
      // data value.
      if (path.empty()) path.push_back(0);
      for (int32_t v : path) i->XXpgList()->Add()->SetV(v);
      // A total's path is not one to continue from, so the column after it writes its path in
      // full.
      previous.clear();
      continue;
    }
    if (L.DataFieldCount >= 2) path.push_back(slot.Data);
    size_t r = 0;
    while (r < path.size() && r < previous.size() && path[r] == previous[r]) ++r;
    // Leaves at least the last index to write if the whole path equals the one before. Normally
    // only the front is shared: after {0, 0} the path {0, 1} gets r 1 and writes 1, and {1, 0}
    // after that gets r 0 and writes both.
    if (r == path.size() && r > 0) --r;
    if (r > 0) i->SetR(static_cast<uint32_t>(r));
    for (size_t x = r; x < path.size(); ++x) i->XXpgList()->Add()->SetV(path[x]);
    previous = std::move(path);
  }
  // Happens when there are column labels but no row takes part and the grand totals are off: the
  // list still gets one item.
  if (L.Slots.empty()) colItems.Add();
  def.ColItems()->SetCount_(static_cast<uint32_t>(colItems.Count()));

  if (L.PageFieldCount > 0) {
    pivot::TCT_PageFieldXpgList& pages = Emptied(def.Create_PageFields()->PageFieldXpgList());
    for (int32_t p = 0; p < L.PageFieldCount; ++p) {
      const TXLSPivotField& f = *FReportFilter[p];
      pivot::TCT_PageField* page = pages.Add();
      page->SetFld(f.Index());
      page->SetHier(-1);
      // With exactly one value held, the page names it by its index, which is also its item's
      // position. Otherwise no item is set, and the hidden marks of the pivot field tell what is
      // filtered.
      const auto& held = L.Held[static_cast<size_t>(L.KeyedOf[static_cast<size_t>(f.Index())])];
      if (f.Filter().Count() > 0 && std::count(held.begin(), held.end(), 1) == 1)
        page->SetItem(static_cast<uint32_t>(std::find(held.begin(), held.end(), 1) - held.begin()));
    }
    def.PageFields()->SetCount_(static_cast<uint32_t>(L.PageFieldCount));
  } else {
    def.Free_PageFields();
  }

  if (L.DataFieldCount > 0) {
    pivot::TCT_DataFieldXpgList& data = Emptied(def.Create_DataFields()->DataFieldXpgList());
    for (int32_t k = 0; k < L.DataFieldCount; ++k) {
      pivot::TCT_DataField* field = data.Add();
      // Built by the same Caption as the header cell, so that the data field's name and the text
      // on the sheet match.
      field->SetName(Caption(L, k));
      field->SetFld(static_cast<uint32_t>(FDataValues[k]->Index()));
      field->SetSubtotal(PivotFuncConsolidate(L.Funcs[static_cast<size_t>(k)]));
      field->SetBaseField(0);
      field->SetBaseItem(0);
    }
    def.DataFields()->SetCount_(static_cast<uint32_t>(L.DataFieldCount));
  } else {
    def.Free_DataFields();
  }

  // The location: every cell written but the report filters and the blank
  // row under them, which other programs put that far above it.
  FBodyRef->SetArea(L.FirstCol, L.BodyTop(), L.FirstCol + L.Width - 1, L.FirstRow + L.Height - 1);
  pivot::TCT_Location& location = *def.Create_Location();
  // The location refers to the table's own body range and also gets its text; both must be set
  // after SetArea, or the text would be that of the old report.
  location.SetRCells(FBodyRef);
  location.SetRef(FBodyRef->ShortRef());
  // These are counted from the top left cell of the location, not of the sheet. The data column is
  // 1 because the row labels share a single column whatever their number.
  location.SetFirstHeaderRow(1);
  location.SetFirstDataRow(static_cast<uint32_t>(L.FirstDataRow));
  location.SetFirstDataCol(1);
  if (L.PageFieldCount > 0) {
    location.SetRowPageCount(static_cast<uint32_t>(L.PageFieldCount));
    location.SetColPageCount(1);
  }

  pivot::TCT_PivotTableStyle& style = *def.Create_PivotTableStyleInfo();
  style.SetName(u"PivotStyleLight16");
  style.SetShowRowHeaders(true);
  style.SetShowColHeaders(true);
  style.SetShowRowStripes(false);
  style.SetShowColStripes(false);
  style.SetShowLastColumn(true);
}

// ---- TXLSPivotTables ---------------------------------------------------------------------------

TXLSPivotTables::TXLSPivotTables(TXc12Manager* AManager, std::unique_ptr<TXLSRelCells> AOwnerRef,
                                 std::unique_ptr<TXLSPivotFormatter> AFormatter)
    : FManager(AManager), FOwnerRef(std::move(AOwnerRef)), FFormatter(std::move(AFormatter)) {}

TXLSPivotTables::~TXLSPivotTables() = default;

TXLSPivotTable* TXLSPivotTables::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("Pivot table index out of range");
  return FItems[static_cast<size_t>(AIndex)].get();
}

// Looks the sheet up again on each call, as the index of the followed range may change or become
// negative when sheets are moved or deleted. Throws instead of returning a null, so callers can
// use the result directly.
TCT_pivotTableDefinitions& TXLSPivotTables::SheetTables() const {
  const int32_t sheet = FOwnerRef->SheetIndex();
  if (sheet < 0 || sheet >= FManager->Worksheets().Count()) throw EXLSException("The pivot tables' sheet is gone");
  auto* tables = dynamic_cast<TCT_pivotTableDefinitions*>(&FManager->Worksheets().Items(sheet)->PivotTables());
  if (!tables) throw EXLSException("The sheet keeps no pivot tables of this kind");
  return *tables;
}

TCT_PivotCacheDefinitions& TXLSPivotTables::Caches() const {
  auto* caches = dynamic_cast<TCT_PivotCacheDefinitions*>(&FManager->Workbook().PivotCaches());
  if (!caches) throw EXLSException("The workbook keeps no pivot caches of this kind");
  return *caches;
}

TTextCollation TXLSPivotTables::Collation() const { return FManager->FormatSettings().Collation; }

// Enters a range in the manager's list of reference ranges and returns it; used for the source,
// the destination and the body of a table.
std::unique_ptr<TXLSRelCells> TXLSPivotTables::Followed(std::unique_ptr<TXLSRelCells> ARange) const {
  return FManager->Ranges().ListReferenceCells(std::move(ARange));
}

TXLSPivotTable* TXLSPivotTables::Add(xls::TCT_pivotTableDefinition* ATableDef, std::unique_ptr<TXLSRelCells> ADestRef) {
  if (!ADestRef) throw EListError("List item is nil");
  // The report stands on this list's sheet, where its table stays.
  ADestRef->SetStaysOnSheet(true);
  // The list owns the table through a pointer, so the address returned stays good when FItems
  // grows.
  FItems.push_back(std::make_unique<TXLSPivotTable>(this, ATableDef, Followed(std::move(ADestRef))));
  return FItems.back().get();
}

// Takes a table back out: its definition from the sheet's list, its cache when nothing else uses
// it, and the report from this list. Make calls it when a first layout is refused.
void TXLSPivotTables::Withdraw(TXLSPivotTable* ATable) {
  TCT_pivotTableDefinitions& tables = SheetTables();
  TCT_PivotCacheDefinitions& caches = Caches();
  TCT_pivotCacheDefinition* cache = ATable->TableDef()->Cache();
  for (int32_t i = 0; i < tables.Count(); ++i)
    if (tables.Items(i) == ATable->TableDef()) tables.Withdraw(i);
  // Must come after the table has left the sheet's list, so that the usage is judged without it. A
  // cache that another table uses, or that is referred to otherwise, stays.
  for (int32_t i = 0; cache && cache->UsageCount() == 0 && !cache->Referred() && i < caches.Count(); ++i)
    if (caches.Items(i) == cache) caches.Withdraw(i);
  const auto it = std::find_if(FItems.begin(), FItems.end(), [ATable](const auto& AItem) { return AItem.get() == ATable; });
  if (it == FItems.end()) return;
  // The report is moved aside and not destroyed, because the call comes from within its own Make
  // and the caller may still hold the pointer.
  FGone.push_back(std::move(*it));
  FItems.erase(it);
}

// Tests the whole report with its filter rows, not just the location. Before the first layout that
// is the top left cell alone.
TXLSPivotTable* TXLSPivotTables::Hit(int32_t ACol, int32_t ARow) const {
  for (const auto& t : FItems)
    if (t->DestRef()->Hit(ACol, ARow)) return t.get();
  return nullptr;
}

// Rebuilds from a stored definition the choices a user would have made: place, labels, filters and
// data values. Nothing is written to the sheet until Make is called on the result.
TXLSPivotTable* TXLSPivotTables::EditTable(xls::TCT_pivotTableDefinition* ATableDef) {
  if (!ATableDef || !ATableDef->Cache()) throw EXLSException("The pivot table has no cache to edit it with");
  TCT_pivotCacheDefinition& cache = *ATableDef->Cache();
  // Laying the report out sorts the cache's items again, which would move
  // them under the other tables' feet.
  if (cache.UsageCount() > 1)
    throw EXLSException(u"The pivot table \"" + ATableDef->Definition()->Name() +
                        u"\" shares its cache with other tables and cannot be edited");
  const pivot::TCT_pivotTableDefinition& def = *ATableDef->Definition();
  const pivot::TCT_Location* location = def.Location();
  std::unique_ptr<TXLSRelCells> dest = FOwnerRef->CreateNew();
  if (!location || !dest->SetShortRef(location->Ref())) throw EXLSException("The pivot table has no location");
  // The report starts above its location by its report filters and the
  // blank row under them.
  const pivot::TCT_PageFields* pages = def.PageFields();
  const pivot::TCT_ColFields* colFields = def.ColFields();
  // Two report filters mean 3 rows, so a location that begins at row index 10 gives a report that
  // begins at 7. A result above the sheet is set to 0.
  const int32_t above = pages && pages->PageFieldXpgList()->Count() > 0 ? pages->PageFieldXpgList()->Count() + 1 : 0;
  const int32_t top = std::max(dest->Row1() - above, 0);
  dest->SetArea(dest->Col1(), top, dest->Col1(), top);
  // The checks on cache and location come before this, so a table refused by them does not enter
  // the list.
  TXLSPivotTable& table = *Add(ATableDef, std::move(dest));
  TXLSPivotFields& fields = table.Fields();
  // Gives nullptr for an index that names no field. This also skips the column field -2, which
  // stands for the data values and not for a field.
  auto field = [&fields](int64_t AIndex) { return AIndex >= 0 && AIndex < fields.Count() ? fields[static_cast<int32_t>(AIndex)] : nullptr; };
  if (const pivot::TCT_RowFields* rows = def.RowFields())
    for (int32_t i = 0; i < rows->FieldXpgList()->Count(); ++i)
      if (TXLSPivotField* f = field(rows->FieldXpgList()->Items(i)->X())) table.RowLabels().Add(f);
  for (int32_t i = 0; colFields && i < colFields->FieldXpgList()->Count(); ++i)
    if (TXLSPivotField* f = field(colFields->FieldXpgList()->Items(i)->X())) table.ColumnLabels().Add(f);
  for (int32_t i = 0; pages && i < pages->PageFieldXpgList()->Count(); ++i)
    if (TXLSPivotField* f = field(pages->PageFieldXpgList()->Items(i)->Fld())) table.ReportFilter().Add(f);
  if (const pivot::TCT_DataFields* data = def.DataFields())
    for (int32_t i = 0; i < data->DataFieldXpgList()->Count(); ++i) {
      const pivot::TCT_DataField& d = *data->DataFieldXpgList()->Items(i);
      if (TXLSPivotField* f = field(d.Fld())) {
        // The stored function is set on the field itself, from where BuildItems takes it through
        // EffectiveFunc.
        f->SetFunc(PivotFuncOfConsolidate(d.Subtotal()));
        table.DataValues().Add(f);
      }
    }
  // Hidden items become filters that hold the items shown.
  for (int32_t i = 0; i < fields.Count(); ++i) {
    TXLSPivotField& f = *fields[i];
    const pivot::TCT_Items* items = f.PivotField() ? f.PivotField()->Items() : nullptr;
    const pivot::TCT_SharedItems* shared = f.CacheField()->SharedItems();
    if (!items || !shared) continue;
    const TXLSUniqueSharedItemsValues& values = shared->Store()->ValueList();
    bool hidden = false;
    // Without a hidden item the filter stays empty, which means that every value passes, including
    // values that appear in the source later.
    for (int32_t k = 0; k < items->ItemXpgList()->Count() && !hidden; ++k) hidden = items->ItemXpgList()->Items(k)->H();
    if (!hidden) continue;
    for (int32_t k = 0; k < items->ItemXpgList()->Count(); ++k) {
      const pivot::TCT_Item& item = *items->ItemXpgList()->Items(k);
      // Takes the shown items that name an existing value; the subtotal item and indexes beyond
      // the stored values are passed over. With items 0, 1 and 2 and item 1 hidden, the filter
      // gets values 0 and 2.
      if (item.H() || item.T() != pivot::stitData || !item.HasX() || static_cast<int64_t>(item.X()) >= values.Count()) continue;
      // A copy, because UpdateCache fills the cache's store anew while the filter lives on.
      f.Filter().Add(values[static_cast<int32_t>(item.X())]->Clone());
    }
  }
  // A report filter set to one item holds that item.
  for (int32_t i = 0; pages && i < pages->PageFieldXpgList()->Count(); ++i) {
    const pivot::TCT_PageField& page = *pages->PageFieldXpgList()->Items(i);
    TXLSPivotField* f = field(page.Fld());
    const pivot::TCT_Items* items = f && f->PivotField() ? f->PivotField()->Items() : nullptr;
    const pivot::TCT_SharedItems* shared = f ? f->CacheField()->SharedItems() : nullptr;
    // A filter already made from hidden items is more exact and is left alone; the page's item
    // matters when nothing was marked hidden.
    if (!f || !page.HasItem() || f->Filter().Count() > 0 || !items || !shared) continue;
    const int64_t k = page.Item();
    if (k >= items->ItemXpgList()->Count() || !items->ItemXpgList()->Items(static_cast<int32_t>(k))->HasX()) continue;
    // Two steps are needed: the page names a position among the pivot items, and that item names
    // the value by its index in the cache, which may be a different number.
    const uint32_t x = items->ItemXpgList()->Items(static_cast<int32_t>(k))->X();
    if (static_cast<int64_t>(x) < shared->Store()->ValueList().Count())
      f->Filter().Add(shared->Store()->ValueList()[static_cast<int32_t>(x)]->Clone());
  }
  return &table;
}

// Checks both ranges first, then adds a cache, a table definition and the report, in that order,
// since each refers to the one before. The report is empty until the caller picks fields and calls
// Make.
TXLSPivotTable* TXLSPivotTables::CreateTable(std::unique_ptr<TXLSRelCells> ASourceRef,
                                             std::unique_ptr<TXLSRelCells> ADestRef) {
  if (!ASourceRef || !ADestRef) throw EXLSException("A pivot table needs a source range and a destination");
  if (ASourceRef->SheetIndex() < 0 || ADestRef->SheetIndex() < 0)
    throw EXLSException("The pivot source and destination must lie on a sheet");
  // The sheet lists the table and the report is written from the
  // destination: both must be the one sheet.
  if (ADestRef->SheetIndex() != FOwnerRef->SheetIndex())
    throw EXLSException(u"The pivot destination " + ADestRef->ShortRef() + u" lies on another sheet than the table");
  if (!ASourceRef->Valid() || !ADestRef->Valid())
    throw EXLSException(u"The pivot source " + ASourceRef->ShortRef() + u" or destination " + ADestRef->ShortRef() +
                        u" lies off the sheet");
  if (ASourceRef->Rows() < 2)
    throw EXLSException(u"The pivot source " + ASourceRef->ShortRef() +
                        u" needs a header row and at least one row of data");
  // Every column needs a header to name its field: desktop programs refuse
  // a list with an unlabelled column too.
  for (int32_t col = ASourceRef->Col1(); col <= ASourceRef->Col2(); ++col) {
    // A header of spaces or control characters alone counts as missing, like an empty cell.
    const std::u16string header = ASourceRef->GetAsString(col, ASourceRef->Row1());
    if (std::all_of(header.begin(), header.end(), [](char16_t c) { return c <= u' '; }))
      throw EXLSException(u"The pivot source " + ASourceRef->ShortRef() + u" has no header in " +
                          CellToA1Text(col, ASourceRef->Row1()) + u": every column needs one to name its field");
  }
  TCT_pivotTableDefinitions& tables = SheetTables();
  TCT_PivotCacheDefinitions& caches = Caches();
  TCT_pivotCacheDefinition* cache = caches.Add();
  // Taken now, because the range is moved away two statements later while the messages still need
  // its text.
  const std::u16string sourceText = ASourceRef->ShortRef();
  int32_t clipped = 0;
  if (!PivotCacheAddFields(*cache->Definition(), Followed(std::move(ASourceRef)), &clipped)) {
    // The cache just added is the last one; removing it leaves the workbook as it was before the
    // call.
    caches.Delete(caches.Count() - 1);
    throw EXLSException(u"The pivot source " + sourceText + u" has a blank header");
  }
  if (clipped > 0 && FManager->Errors())
    FManager->Errors()->Warning(u"The pivot source " + sourceText + u" has headers longer than " +
                                    IntToText(int64_t{pivot::kPivotNameLength}) + u" characters (" + IntToText(clipped) +
                                    u"): their fields are named by the first " +
                                    IntToText(int64_t{pivot::kPivotNameLength}),
                                kWarnPivotNamesClipped);
  pivot::TCT_PivotCacheDefinition& cacheDef = *cache->Definition();
  cacheDef.SetRefreshOnLoad(true);
  cacheDef.SetSaveData(false);
  cacheDef.SetRecordCount(0);
  cacheDef.SetCreatedVersion(3);
  cacheDef.SetRefreshedVersion(3);
  cacheDef.SetMinRefreshableVersion(3);

  xls::TCT_pivotTableDefinition* table = tables.Add();
  // Lets Make withdraw the table again if its first layout is refused.
  table->SetUnmade(true);
  table->SetCache(cache);
  pivot::TCT_pivotTableDefinition& def = *table->Definition();
  // Numbered by the reports in this list: after two of them the next is PivotTable3.
  def.SetName(u"PivotTable" + IntToText(Count() + 1));
  def.SetCacheId(0);
  def.SetDataCaption(u"Values");
  def.SetUpdatedVersion(3);
  def.SetMinRefreshableVersion(3);
  def.SetCreatedVersion(3);
  def.SetUseAutoFormatting(true);
  def.SetItemPrintTitles(true);
  def.SetIndent(0);
  def.SetOutline(true);
  def.SetOutlineData(true);
  pivot::TCT_Location& location = *def.Create_Location();
  location.SetRef(ADestRef->ShortRef());
  location.SetFirstHeaderRow(1);
  location.SetFirstDataRow(1);
  location.SetFirstDataCol(1);
  pivot::TCT_PivotFieldXpgList& pivotFields = *def.Create_PivotFields()->PivotFieldXpgList();
  const int32_t n = cacheDef.CacheFields()->CacheFieldXpgList()->Count();
  // One pivot field for each cache field, matched by position. They must exist before Add, whose
  // new table pairs the two lists in its constructor.
  for (int32_t i = 0; i < n; ++i) pivotFields.Add()->SetShowAll(false);
  def.PivotFields()->SetCount_(static_cast<uint32_t>(n));
  return Add(table, std::move(ADestRef));
}

}  // namespace xls
