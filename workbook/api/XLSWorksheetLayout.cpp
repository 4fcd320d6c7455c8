// The sheet's layout operations: merging cells, outline groups of rows and
// columns, frozen and split panes, applying the autofilter, hyperlink cells
// and the pixel size of a drawing object.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSSelection.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawingObjects.h"
#include "workbook/model/Xc12DataSheetViews.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// The selected areas of more than one cell, as bounds (the list may change
// under the operation applied to them).
std::vector<TXLSCellArea> LayoutMultiCellAreas(const TCellAreas* AAreas) {
  // Callers loop over this copy, so a null selection gives an empty list and they simply do
  // nothing.
  std::vector<TXLSCellArea> areas;
  if (!AAreas) return areas;
  for (int32_t i = 0; i < AAreas->Count(); ++i) {
    const TCellArea& a = *AAreas->Items(i);
    // Single cells are dropped: a selection of B2 and D4:E5 yields only D4:E5.
    if (a.Col1() != a.Col2() || a.Row1() != a.Row2()) areas.push_back(a.AsRecArea());
  }
  return areas;
}

}  // namespace

// ---- Merged cells ----------------------------------------------------------------------------

bool TXLSWorksheet::MergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // The corners may come in any order; everything below relies on the first being the upper left.
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  // The limits are counts of the workbook, so the last valid index is one less than each.
  if (ACol1 < 0 || ARow1 < 0 || ACol2 >= FOwner->MaxColCount() || ARow2 >= FOwner->MaxRowCount()) return false;
  if (ACol1 == ACol2 && ARow1 == ARow2) return false;
  // The collection has the last word: a null result means nothing was merged, and no cell has been
  // touched by then. The bounds used from here on are the ones it returns, not the arguments.
  const TCellArea* merged = MergedCells().Include(ACol1, ARow1, ACol2, ARow2);
  if (!merged) return false;
  const TXLSCellArea area = merged->AsRecArea();

  // The stored cells of the merged area, row by row; the first one with a
  // value is kept.
  std::vector<std::pair<int32_t, int32_t>> cells;
  // The positions are gathered before any cell changes, because MoveCell and StoreBlank alter the
  // storage this walk reads. The order is by row, then by column, so the first value is the
  // leftmost one in the topmost row that has any. The test against XLS_MAXROW keeps the search
  // from starting past the last row.
  for (int32_t row = FCells->NextRowWithVector(area.Row1); row >= 0 && row <= area.Row2;
       row = row < XLS_MAXROW ? FCells->NextRowWithVector(row + 1) : -1)
    for (int32_t col = FCells->NextCellInRow(row, area.Col1); col >= 0 && col <= area.Col2;
         col = col < XLS_MAXCOL ? FCells->NextCellInRow(row, col + 1) : -1)
      cells.emplace_back(col, row);
  bool kept = false;
  for (const auto& [col, row] : cells) {
    const TXLSCellType type = CellType(col, row);
    // Blanks already have nothing to lose, and skipping them leaves their formats alone.
    if (type == xctBlank || type == xctNone) continue;
    if (!kept) {
      kept = true;
      // A value found away from the upper left corner is moved there. For B2:D4 with C2 = 5 and B3
      // = 7, the 5 goes to B2, C2 becomes a blank, and B3 is blanked further down. The corner
      // can't be cleared by a later pass, since it comes first in the list.
      if (col != area.Col1 || row != area.Row1) {
        // The style has to be read before the move, as the blank stored afterwards at the old
        // position takes it.
        const int32_t style = FCells->GetStyle(Find(col, row));
        FCells->MoveCell(col, row, area.Col1, area.Row1);
        FCells->StoreBlank(col, row, style);
      }
      continue;
    }
    // Values after the first are discarded, but the cell stays stored as a blank that carries a
    // format.
    FCells->UpdateBlankOF(col, row, NewCellFormat(col, row));
  }
  return true;
}

void TXLSWorksheet::MergeCells() {
  // Each selected area is merged on its own. The result is not looked at, so an area that is
  // refused doesn't stop the ones after it.
  for (const TXLSCellArea& a : LayoutMultiCellAreas(SelectedAreas())) MergeCells(a.Col1, a.Row1, a.Col2, a.Row2);
}

void TXLSWorksheet::UnMergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  TXLSMergedCells& merged = MergedCells();
  // The loop runs from the end because Delete shifts the later entries down; going forward would
  // skip the entry after each deleted one.
  for (int32_t i = merged.Count() - 1; i >= 0; --i)
    if (merged[i]->InArea(ACol1, ARow1, ACol2, ARow2)) merged.Delete(i);
}

void TXLSWorksheet::UnMergeCells() {
  // A lone selected cell is filtered out by LayoutMultiCellAreas, so it takes no merged area apart
  // here.
  for (const TXLSCellArea& a : LayoutMultiCellAreas(SelectedAreas())) UnMergeCells(a.Col1, a.Row1, a.Col2, a.Row2);
}

// ---- Outline groups --------------------------------------------------------------------------

void TXLSWorksheet::GroupRows(int32_t AFirst, int32_t ALast, bool ACollapsed) {
  if (AFirst > ALast) std::swap(AFirst, ALast);
  // Unlike UngroupRows, which returns false, a bad range throws here.
  if (AFirst < 0 || ALast > TXLSRows::MaxRow) throw EXLSException("Invalid row");
  // Every level is checked before any changes.
  for (int32_t row = FCells->NextRowWithVector(AFirst); row >= 0 && row <= ALast;
       row = row < XLS_MAXROW ? FCells->NextRowWithVector(row + 1) : -1)
    if (const TXLSMMURowHeader* header = FCells->FindRow(row); header && header->OutlineLevel() >= 7)
      throw EXLSException("Row grouping level more than 7.");
  TXLSRows& rows = Rows();
  for (int32_t row = AFirst; row <= ALast; ++row) {
    TXLSRow& r = rows[row];
    // Grouping adds one level to what each row has, so nested groups come from repeated calls:
    // rows at level 1 go to 2. The check above lets a row at 6 rise to 7 and refuses one already
    // at 7.
    r.SetOutlineLevel(r.OutlineLevel() + 1);
    r.SetCollapsedOutline(ACollapsed);
    // Hidden follows ACollapsed in both directions, so an expanded group also shows rows that were
    // hidden before the call.
    r.SetHidden(ACollapsed);
  }
}

void TXLSWorksheet::GroupColumns(int32_t AFirst, int32_t ALast, bool ACollapsed) {
  if (AFirst > ALast) std::swap(AFirst, ALast);
  if (AFirst < 0 || ALast > TXLSColumns::MaxCol) throw EXLSException("Invalid columns");
  TXLSColumns& columns = Columns();
  // As with rows, the whole range is tested first, so an exception leaves no column half changed.
  // A column without a record has no level to test.
  for (int32_t col = AFirst; col <= ALast; ++col)
    if (const TXc12Column* record = columns.Find(col); record && record->OutlineLevel() >= 7)
      throw EXLSException("Column grouping level more than 7.");
  for (int32_t col = AFirst; col <= ALast; ++col) {
    TXLSColumn& c = columns[col];
    c.SetOutlineLevel(c.OutlineLevel() + 1);
    c.SetCollapsedOutline(ACollapsed);
    c.SetHidden(ACollapsed);
  }
}

bool TXLSWorksheet::UngroupRows(int32_t AFirst, int32_t ALast) {
  if (AFirst > ALast) std::swap(AFirst, ALast);
  if (AFirst < 0 || ALast > TXLSRows::MaxRow) return false;
  // -1 stands for no row seen yet, so the first row sets the level the others must match.
  int32_t level = -1;
  for (int32_t row = AFirst; row <= ALast; ++row) {
    const TXLSMMURowHeader* header = FCells->FindRow(row);
    // Every row needs a header and the same level. Levels 2, 2, 1 end here with false, and nothing
    // has been written.
    if (!header || (level >= 0 && header->OutlineLevel() != level)) return false;
    level = header->OutlineLevel();
  }
  // Level 0 means the rows are in no group, so there is nothing to lower.
  if (level <= 0) return false;
  // FindRow can't return null here, because the loop above has already found a header for each row
  // of the range.
  for (int32_t row = AFirst; row <= ALast; ++row) FCells->FindRow(row)->SetOutlineLevel(static_cast<uint8_t>(level - 1));
  return true;
}

bool TXLSWorksheet::UngroupColumns(int32_t AFirst, int32_t ALast) {
  if (AFirst > ALast) std::swap(AFirst, ALast);
  if (AFirst < 0 || ALast > TXLSColumns::MaxCol) return false;
  TXLSColumns& columns = Columns();
  int32_t level = -1;
  for (int32_t col = AFirst; col <= ALast; ++col) {
    const TXc12Column* record = columns.Find(col);
    // The rule is the one for rows: a column without a record, or with another level than its
    // neighbours, rejects the whole range before any change.
    if (!record || (level >= 0 && record->OutlineLevel() != level)) return false;
    level = record->OutlineLevel();
  }
  if (level <= 0) return false;
  for (int32_t col = AFirst; col <= ALast; ++col) columns[col].SetOutlineLevel(level - 1);
  return true;
}

// ---- Panes -----------------------------------------------------------------------------------

TXc12SheetView* TXLSWorksheet::StoredView() {
  TXc12SheetViews& views = FXc12Sheet->SheetViews();
  if (views.Count() == 0) {
    // The view the sheet's settings went to until now becomes the sheet's.
    if (!FOwnedSheetView) FOwnedSheetView = std::make_unique<TXc12SheetView>();
    // Ownership passes to the collection and the member is left null. As the collection was empty,
    // the appended view is the one returned below.
    views.Append(std::move(FOwnedSheetView));
  }
  return views[0];
}

void TXLSWorksheet::FreezePanes(int32_t AColumns, int32_t ARows) {
  // Zero is allowed and freezes nothing in that direction. The upper limit leaves at least one
  // column and one row to scroll.
  if (AColumns < 0 || ARows < 0 || AColumns >= FOwner->MaxColCount() || ARows >= FOwner->MaxRowCount())
    throw EXLSException("Invalid pane");
  TXc12Pane& data = StoredView()->Pane();
  // Clearing first keeps settings of an earlier frozen or split pane from surviving into the new
  // one.
  data.Clear();
  data.SetExcel97(FOwner->BIFF() != nullptr);
  TXLSPane pane(data);
  pane.SetSplitColX(AColumns);
  pane.SetSplitRowY(ARows);
  // The scrolling part starts right after the frozen one, so the same number serves as count and
  // as zero-based index. FreezePanes(1, 2) holds column A and rows 1 and 2, and the scrolling part
  // begins at B3.
  pane.SetLeftCol(AColumns);
  pane.SetTopRow(ARows);
  pane.SetActivePane(apBottomLeft);
  pane.SetPaneType(ptFrozen);
}

void TXLSWorksheet::SplitPanes(double AWidth, double AHeight) {
  // The finite test is needed besides the sign test, since every comparison with NaN is false and
  // would let it through.
  if (!std::isfinite(AWidth) || !std::isfinite(AHeight) || AWidth < 0 || AHeight < 0)
    throw EXLSException("Invalid pane");
  TXc12Pane& data = StoredView()->Pane();
  data.Clear();
  data.SetExcel97(FOwner->BIFF() != nullptr);
  TXLSPane pane(data);
  // Here the split fields hold scaled lengths instead of the column and row counts FreezePanes
  // stores: a width of 100 is written as 2000.
  pane.SetSplitColX(AWidth * 20);
  pane.SetSplitRowY(AHeight * 20);
  data.SetTopLeftCell(CellAreaOfCell(0, 0));
  pane.SetActivePane(apTopLeft);
  pane.SetPaneType(ptSplit);
}

// The pane's type is not tested, so a split pane is removed just as a frozen one is.
void TXLSWorksheet::UnfreezePanes() { View()->Pane().Clear(); }

void TXLSWorksheet::UnsplitPanes() { View()->Pane().Clear(); }

// ---- Autofilter ------------------------------------------------------------------------------

void TXLSWorksheet::ApplyAutofilter() {
  TXLSAutofilter& filter = Autofilter();
  const TXc12FilterColumns& filterColumns = filter.FilterColumns();
  // Leaving here changes no row, so rows hidden earlier keep their state.
  if (filterColumns.Count() == 0 || !filter.Active()) return;
  TXLSCellArea area = filter.Ref();
  if (area.Col1 > area.Col2) std::swap(area.Col1, area.Col2);
  if (area.Row1 > area.Row2) std::swap(area.Row1, area.Row2);
  area.Col2 = std::min(area.Col2, XLS_MAXCOL);
  area.Row2 = std::min(area.Row2, XLS_MAXROW);
  // The columns that filter, by column; a filter of a kind the tests do
  // not read (top ten, dynamic, colour, icon) lets every value pass.
  std::vector<std::pair<int32_t, const TXLSAutofilterColumn*>> tested;
  for (int32_t i = 0; i < filterColumns.Count(); ++i) {
    const auto* column = dynamic_cast<const TXLSAutofilterColumn*>(filterColumns.Items(i));
    if (!column || !column->HasValueCriteria()) continue;
    // The column id counts from the left edge of the filter area: in an area starting at C (index
    // 2), id 2 means E (index 4). The sum is made in 64 bits so that a large id can't overflow
    // before the range test.
    const int64_t col = int64_t{area.Col1} + column->ColId();
    if (column->ColId() < 0 || col > area.Col2) continue;
    tested.emplace_back(static_cast<int32_t>(col), column);
  }
  const char16_t decimal = FOwner->FormatSettings().DecimalSeparator;
  TXLSRows& rows = Rows();
  // The first row holds the column headings and is never filtered. A row
  // without a record holds no cell, so every cell of it passes and it is
  // already shown.
  if (area.Row1 >= XLS_MAXROW) return;
  for (int32_t row = FCells->NextRowWithVector(area.Row1 + 1); row >= 0 && row <= area.Row2;
       row = row < XLS_MAXROW ? FCells->NextRowWithVector(row + 1) : -1) {
    // Filters on several columns combine as "and": a row starts as passing, and the first column
    // that rejects it ends the tests.
    bool passes = true;
    for (const auto& [col, column] : tested) {
      const TXLSCellValue value = Value(col, row);
      // The kind of the value picks the Apply overload. Kinds not listed, such as an empty cell,
      // leave the row passing.
      switch (value.Kind()) {
        case xcvBoolean: passes = column->Apply(value.Boolean()); break;
        case xcvText: passes = column->Apply(AsString(col, row)); break;
        case xcvNumber: passes = column->Apply(value.Number(), decimal); break;
        default: break;
      }
      if (!passes) break;
    }
    // The flag is written for passing rows too, so a row hidden by an earlier run reappears once
    // it meets the criteria. With no tested columns, each stored row below the headings is shown.
    rows[row].SetHidden(!passes);
  }
}

// ---- Hyperlink cells -------------------------------------------------------------------------

void TXLSWorksheet::MakeHyperlink(int32_t ACol, int32_t ARow, const std::u16string& AAddress,
                                  const std::u16string& AText) {
  SetAsHyperlink(ACol, ARow, AAddress);
  // The text is written after the link, so AText is what the cell holds in the end.
  SetAsString(ACol, ARow, AText);
  TXLSCmdFormat format(FManager);
  // The edit must be opened before the font is changed, and only Apply brings the collected
  // changes to the cell.
  format.BeginEdit(this);
  format.Font().Color().SetRGB(0x0000FF);
  format.Font().SetUnderline(xulSingle);
  format.Apply(ACol, ARow);
}

void TXLSWorksheet::MakeHyperlink(int32_t ACol, int32_t ARow, const std::u16string& AAddress,
                                  const std::u16string& AText, const std::u16string& AToolTip) {
  MakeHyperlink(ACol, ARow, AAddress, AText);
  // The shorter overload has to run first, as the link must be in the collection to be found. If
  // it isn't found, the tooltip is dropped silently.
  if (TXLSHyperlink* link = Hyperlinks().Find(ACol, ARow)) link->SetToolTip(AToolTip);
}

// ---- Drawing objects ---------------------------------------------------------------------------

void TXLSWorksheet::GetShapePixelSize(const TXLSDrwTwoPosShape& AShape, int32_t& AWidth, int32_t& AHeight) const {
  AWidth = AShape.PixelSize(xdaColumns);
  AHeight = AShape.PixelSize(xdaRows);
}

}  // namespace xls
