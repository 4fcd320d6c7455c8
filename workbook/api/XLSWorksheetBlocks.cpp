// The block operations of a sheet: copying, moving, clearing and deleting
// areas of cells, inserting and deleting whole rows and columns, writing
// arrays of values and filling an area with random numbers. Everything tied
// to cells follows: merged areas, hyperlinks, validations, conditional
// formats, the autofilter, tables, notes, drawing anchors, array formulas,
// the formulas of every sheet and the defined names.
//
// Every walk goes over the cells and objects that exist (the cell store's
// row vectors and items, the collections' entries), never over the positions
// of an area, so a whole-column edit on a small sheet costs what the sheet
// holds.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/api/XLSCellFormulas.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/SheetEdit.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// Detached copies of cells, freed with the list.
class TBlockCellCopies {
public:
  struct TItem {
    int32_t Col, Row;
    TXLSCellItem Cell;
  };
  explicit TBlockCellCopies(TXLSCellMMU& ACells) : FCells(ACells) {}
  ~TBlockCellCopies() {
    for (TItem& i : FItems) FCells.FreeCell(i.Cell);
  }
  TBlockCellCopies(const TBlockCellCopies&) = delete;
  TBlockCellCopies& operator=(const TBlockCellCopies&) = delete;
  void Take(int32_t ACol, int32_t ARow) { FItems.push_back({ACol, ARow, FCells.CopyCell(ACol, ARow)}); }
  std::vector<TItem>& Items() { return FItems; }

private:
  TXLSCellMMU& FCells;
  std::vector<TItem> FItems;
};

// The positions of the stored cells of an area, row by row.
std::vector<std::pair<int32_t, int32_t>> BlockCellsIn(TXLSCellMMU& ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                                      int32_t ARow2) {
  std::vector<std::pair<int32_t, int32_t>> found;
  for (int32_t row = ACells.NextRowWithVector(ARow1); row >= 0 && row <= ARow2;
       row = row < XLS_MAXROW ? ACells.NextRowWithVector(row + 1) : -1)
    for (int32_t col = ACells.NextCellInRow(row, ACol1); col >= 0 && col <= ACol2;
         col = col < XLS_MAXCOL ? ACells.NextCellInRow(row, col + 1) : -1)
      found.emplace_back(col, row);
  return found;
}

// The bounds of an area ordered and checked: every bound on the sheet.
void BlockCheckArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  if (ACol1 < 0 || ARow1 < 0 || ACol2 > XLS_MAXCOL || ARow2 > XLS_MAXROW)
    throw EXLSException("Area is outside sheet limits");
}

// Columns or rows A1..A2, ordered; every one on the sheet.
void BlockCheckSpan(int32_t& A1, int32_t& A2, int32_t AMax) {
  if (A1 > A2) std::swap(A1, A2);
  if (A1 < 0 || A2 > AMax)
    throw EXLSException(AMax == XLS_MAXCOL ? "Columns are outside sheet limits" : "Rows are outside sheet limits");
}

void BlockCheckCell(int32_t ACol, int32_t ARow) {
  if (!CellInSheetLimits(ACol, ARow)) throw EXLSException("Cell is outside sheet limits");
}

TXPGDocXLSXDrawing* BlockDrawingDoc(TXc12DataWorksheet& ASheet) {
  return dynamic_cast<TXPGDocXLSXDrawing*>(&ASheet.Drawing());
}

}  // namespace

// ---- Arrays ---------------------------------------------------------------------------------------

void TXLSWorksheet::BlockCheckArrays(bool ARows, int32_t AAt, int32_t ADelta) const {
  TXLSCellMMU& cells = *FCells;
  for (const auto& [col, row] : BlockFormulaCells(cells)) {
    const TXLSCellItem cell = cells.FindCell(col, row);
    TXLSFormulaArea a;
    if (!cells.GetFormulaTargetArea(cell, a)) continue;
    const int64_t first = ARows ? a.Row1 : a.Col1, last = ARows ? a.Row2 : a.Col2;
    const bool cut = ADelta > 0 ? first < AAt && last >= AAt
                                : first <= int64_t{AAt} - ADelta - 1 && last >= AAt &&
                                      (first < AAt || last > int64_t{AAt} - ADelta - 1);
    if (cut) throw EXLSException("Can not change part of an array");
  }
}

void TXLSWorksheet::BlockCheckArrays(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  TXLSCellMMU& cells = *FCells;
  for (const auto& [col, row] : BlockFormulaCells(cells)) {
    TXLSFormulaArea a;
    if (!cells.GetFormulaTargetArea(cells.FindCell(col, row), a)) continue;
    const TXLSCellArea area = MakeCellArea(a.Col1, a.Row1, a.Col2, a.Row2);
    const TXLSCellArea block = MakeCellArea(ACol1, ARow1, ACol2, ARow2);
    if (CellAreasMeet(area, block) && !CellAreaInside(area, block))
      throw EXLSException("Can not change part of an array");
  }
}

// ---- The sheet's objects ---------------------------------------------------------------------------

void TXLSWorksheet::TellObjects(TSheetEdit AEdit) {
  FExtentValid = false;
  AEdit.Errors = FManager->Errors();
  AEdit.Sheet = Index();
  AEdit.Code = FOwner ? FOwner->Formulas() : nullptr;
  if (!AEdit.As<TLineEdit>() || !FOwner) {
    const TBlockCopyEdit* copy = AEdit.As<TBlockCopyEdit>();
    const bool moved = copy && copy->Move && FOwner;
    bool tablesMoved = false;
    if (moved) {
      const TXc12Tables& tables = FXc12Sheet->Tables();
      for (int32_t i = 0; i < tables.Count() && !tablesMoved; ++i) tablesMoved = copy->Carries(tables[i]->Ref());
    }
    AEdit.Here = AEdit.Sheet;
    FXc12Sheet->ObjectList().Follow(AEdit);
    if (!moved) return;
    // The formulas of the other sheets that name a table the move took
    // along follow it.
    if (tablesMoved)
      for (int32_t s = 0; s < FOwner->Count(); ++s) {
        if (s == AEdit.Sheet) continue;
        AEdit.Here = s;
        FOwner->Items(s)->FCellFormulas->FollowEdit(AEdit);
      }
    // The workbook's ranges (charts' series, pivot sources and reports)
    // go with cells moved from under them, whichever sheet shows them.
    AEdit.Here = -1;
    FManager->ObjectList().Follow(AEdit);
    return;
  }
  // A formula still held as text names the tables as they stand before the
  // edit only until they follow it: compiled first, its references to them
  // then follow the edit once, as its other references do.
  const TXc12Tables& tables = FXc12Sheet->Tables();
  if (tables.Count() > 0)
    for (int32_t s = 0; s < FOwner->Count(); ++s) FOwner->Items(s)->CompileFormulas();
  // Tables the edit deletes take their places in the sheet's list with
  // them: the references to the tables after them follow their new places.
  TXLSFormulaHandler* code = FOwner->Formulas();
  std::vector<int32_t> places;
  int32_t next = 0;
  for (int32_t i = 0; i < tables.Count(); ++i) {
    TXLSCellArea area = tables[i]->Ref();
    places.push_back(AEdit.As<TLineEdit>()->MapArea(area) ? next++ : -1);
  }
  const bool gone = next < tables.Count();
  if (code && gone) code->SetTablePlaces(AEdit.Sheet, std::move(places));
  const TScopeExit forget([&] {
    if (code && gone) code->SetTablePlaces(-1, {});
  });
  // The edited sheet first: its tables follow before any formula does, so
  // every formula finds them where the edit put them.
  AEdit.Here = AEdit.Sheet;
  FXc12Sheet->ObjectList().Follow(AEdit);
  for (int32_t s = 0; s < FOwner->Count(); ++s) {
    if (s == AEdit.Sheet) continue;
    AEdit.Here = s;
    FOwner->Items(s)->FXc12Sheet->ObjectList().Follow(AEdit);
  }
  AEdit.Here = -1;
  FManager->ObjectList().Follow(AEdit);
}

// ---- Copying and moving cells ---------------------------------------------------------------------

void TXLSWorksheet::CopyCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                              int32_t ADestRow, TCopyCellsOptions AOptions) {
  BlockTransfer(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, AOptions, false);
}

void TXLSWorksheet::MoveCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                              int32_t ADestRow, TCopyCellsOptions AOptions) {
  BlockTransfer(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, AOptions, true);
}

void TXLSWorksheet::BlockTransfer(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                                  int32_t ADestRow, TCopyCellsOptions AOptions, bool AMove) {
  BlockCheckArea(ACol1, ARow1, ACol2, ARow2);
  BlockCheckCell(ADestCol, ADestRow);
  const int32_t dCol = ADestCol - ACol1, dRow = ADestRow - ARow1;
  if (dCol == 0 && dRow == 0) return;
  // A move empties its source: what would land off the sheet would be lost.
  if (AMove && (int64_t{ACol2} + dCol > XLS_MAXCOL || int64_t{ARow2} + dRow > XLS_MAXROW))
    throw EXLSException("Cells can not be moved past the end of the sheet");
  TXLSCellMMU& cells = *FCells;
  if (AOptions.Contains(ccoCopyValues)) {
    BlockCheckArrays(ACol1, ARow1, ACol2, ARow2);
    const auto found = BlockCellsIn(cells, ACol1, ARow1, ACol2, ARow2);
    for (const auto& [col, row] : found) CompileFormula(col, row);
    // Every source cell is read before any destination cell is written, so
    // the two areas may overlap in any direction.
    TBlockCellCopies copies(cells);
    copies.Items().reserve(found.size());
    for (const auto& [col, row] : found) copies.Take(col, row);
    if (AMove)
      for (const auto& [col, row] : found) cells.DeleteCell(col, row);
    const bool adjust = !AMove || AOptions.Contains(ccoAdjustCells) || AOptions.Contains(ccoLockStartRow);
    const bool lock = AOptions.Contains(ccoLockStartRow);
    std::vector<TXLSPtgs> code;
    for (auto& c : copies.Items()) {
      const int64_t col64 = int64_t{c.Col} + dCol, row64 = int64_t{c.Row} + dRow;
      if (col64 < 0 || row64 < 0 || col64 > XLS_MAXCOL || row64 > XLS_MAXROW) continue;
      const int32_t col = static_cast<int32_t>(col64), row = static_cast<int32_t>(row64);
      cells.InsertCell(col, row, c.Cell);
      TXLSCellItem cell = cells.FindCell(col, row);
      if (!cells.IsFormula(cell)) continue;
      if (!AMove && AOptions.Contains(ccoCopyClearFormulas)) {
        cells.ClearFormulaKeepValue(col, row);
        continue;
      }
      // An array moves whole (checked above): its area and its cells' link
      // to the first cell move by the same distance.
      cell = BlockRelinkArray(cells, col, row, cell, [&](int32_t& ACol, int32_t& ARow) {
        ACol += dCol;
        ARow += dRow;
      });
      if (!adjust || !cells.IsFormulaCompiled(cell)) continue;
      const TXLSPtgs* ptgs = nullptr;
      const int32_t size = cells.GetFormulaPtgs(cell, ptgs);
      if (size <= 0 || !ptgs || BlockIsPseudoCode(ptgs, size)) continue;
      code.assign(ptgs, ptgs + size);
      FOwner->Formulas()->AdjustCell(code.data(), size, dCol, dRow, lock);
      cells.SetFormulaPtgs(col, row, cell, code.data(), size);
    }
  }
  TellObjects(TSheetEdit::BlockCopy(MakeCellArea(ACol1, ARow1, ACol2, ARow2), dCol, dRow, AOptions, AMove));
}

void TXLSWorksheet::CopyColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol) {
  BlockCheckSpan(ACol1, ACol2, XLS_MAXCOL);
  BlockCheckCell(ADestCol, 0);
  if (ACol1 == ADestCol) return;
  CopyCells(ACol1, 0, ACol2, XLS_MAXROW, ADestCol, 0, CopyLineCells);
  Columns().CopyColumns(ACol1, ACol2, ADestCol);
}

void TXLSWorksheet::MoveColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol) {
  BlockCheckSpan(ACol1, ACol2, XLS_MAXCOL);
  BlockCheckCell(ADestCol, 0);
  if (ACol1 == ADestCol) return;
  MoveCells(ACol1, 0, ACol2, XLS_MAXROW, ADestCol, 0, CopyLineCells);
  Columns().MoveColumns(ACol1, ACol2, ADestCol);
}

void TXLSWorksheet::CopyRows(int32_t ARow1, int32_t ARow2, int32_t ADestRow) {
  BlockCheckSpan(ARow1, ARow2, XLS_MAXROW);
  BlockCheckCell(0, ADestRow);
  if (ARow1 == ADestRow) return;
  FCells->CopyRowHeaders(ARow1, ARow2, ADestRow);
  CopyCells(0, ARow1, XLS_MAXCOL, ARow2, 0, ADestRow, CopyLineCells);
}

void TXLSWorksheet::MoveRows(int32_t ARow1, int32_t ARow2, int32_t ADestRow) {
  BlockCheckSpan(ARow1, ARow2, XLS_MAXROW);
  BlockCheckCell(0, ADestRow);
  if (ARow1 == ADestRow) return;
  if (int64_t{ARow2} + ADestRow - ARow1 > XLS_MAXROW)
    throw EXLSException("Cells can not be moved past the end of the sheet");
  // The headers go first: a row whose last cell goes takes its header along.
  FCells->CopyRowHeaders(ARow1, ARow2, ADestRow);
  // The source rows that the moved ones do not land on lose their headers.
  const int32_t d1 = ADestRow, d2 = ADestRow + ARow2 - ARow1;
  if (ARow1 < d1) FCells->ClearRowHeaders(ARow1, std::min(ARow2, d1 - 1));
  if (ARow2 > d2) FCells->ClearRowHeaders(std::max(ARow1, d2 + 1), ARow2);
  MoveCells(0, ARow1, XLS_MAXCOL, ARow2, 0, ADestRow, CopyLineCells);
}

// ---- Deleting and clearing ------------------------------------------------------------------------

void TXLSWorksheet::DeleteCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                TXLSDeleteOptions AOptions) {
  BlockCheckArea(ACol1, ARow1, ACol2, ARow2);
  TXLSCellMMU& cells = *FCells;
  if (AOptions.Contains(xdoCellValues)) {
    const bool withFormats = AOptions.Contains(xdoFormats);
    for (const auto& [col, row] : BlockCellsIn(cells, ACol1, ARow1, ACol2, ARow2)) {
      if (withFormats)
        cells.DeleteCell(col, row);
      else
        cells.ClearCell(col, row);
    }
    FExtentValid = false;
  }
  TellObjects(TSheetEdit::BlockDelete(MakeCellArea(ACol1, ARow1, ACol2, ARow2), AOptions));
  if (AOptions.Contains(xdoDrawing) && BlockDrawingDoc(*FXc12Sheet)) Drawing().Delete(ACol1, ARow1, ACol2, ARow2);
}

void TXLSWorksheet::ClearCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  DeleteCells(ACol1, ARow1, ACol2, ARow2, TXLSDeleteOptions{xdoCellValues});
}

void TXLSWorksheet::ClearCell(int32_t ACol, int32_t ARow) {
  DeleteCells(ACol, ARow, ACol, ARow, TXLSDeleteOptions{xdoCellValues});
}

void TXLSWorksheet::ClearColumns(int32_t ACol1, int32_t ACol2) {
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  DeleteCells(ACol1, 0, ACol2, XLS_MAXROW, DeleteAll);
  Columns().ClearColumns(ACol1, ACol2);
}

void TXLSWorksheet::ClearRows(int32_t ARow1, int32_t ARow2) {
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  DeleteCells(0, ARow1, XLS_MAXCOL, ARow2, DeleteAll);
  FCells->ClearRowHeaders(ARow1, ARow2);
}

void TXLSWorksheet::ClearData() {
  CalcDimensions();
  if (!FCells->IsEmpty()) {
    const TXLSCellArea used = FCells->Dimension();
    DeleteCells(used.Col1, used.Row1, used.Col2, used.Row2, DeleteAll);
  }
  FXc12Sheet->MergedCells().Clear();
  FXc12Sheet->DataValidations().Clear();
  FXc12Sheet->Hyperlinks().Clear();
  FXc12Sheet->ConditionalFormatting().Clear();
  FXc12Sheet->Autofilter().Clear();
  FComments->Clear();
  FCells->ClearRowHeaders(0, XLS_MAXROW);
  Columns().Clear();
  CalcDimensions();
}

// ---- Inserting and deleting rows and columns ------------------------------------------------------

void TXLSWorksheet::InsertRows(int32_t ARow, int32_t ACount) {
  if (ACount <= 0) return;
  BlockCheckCell(0, ARow);
  if (ACount > XLS_MAXROW + 1 - ARow) throw EXLSException("Too many rows to insert");
  // Rows pushed off the sheet would lose their cells: refused instead.
  CalcDimensions();
  if (!FCells->IsEmpty() && FCells->Dimension().Row2 >= ARow && int64_t{FCells->Dimension().Row2} + ACount > XLS_MAXROW)
    throw EXLSException("Can not shift cells off the sheet");
  BlockCheckArrays(true, ARow, ACount);
  FCells->InsertRows(ARow, ACount);
  TellObjects(TSheetEdit::LinesChanged(true, ARow, ACount));
  if (ARow == 0) return;
  // The new rows take the formats of the row above them.
  const TXLSMMURowHeader* above = FCells->FindRow(ARow - 1);
  if (above && above->Style() != 0) {
    const int32_t style = above->Style();
    for (int32_t r = ARow; r < ARow + ACount; ++r) FCells->SetRowStyle(r, style);
  }
  std::vector<std::pair<int32_t, int32_t>> formats;
  for (int32_t col = FCells->NextCellInRow(ARow - 1, 0); col >= 0;
       col = col < XLS_MAXCOL ? FCells->NextCellInRow(ARow - 1, col + 1) : -1) {
    const int32_t style = FCells->GetStyle(FCells->FindCell(col, ARow - 1));
    if (style != 0) formats.emplace_back(col, style);
  }
  for (int32_t r = ARow; r < ARow + ACount; ++r)
    for (const auto& [col, style] : formats) FCells->StoreBlank(col, r, style);
  CalcDimensions();
}

namespace {

// Columns inserted inside a table became table columns with new names; the
// table's header row shows them, as it shows every column's name.
void NameInsertedTableColumns(const TXc12DataWorksheet& ASheet, TXLSCellMMU& ACells, int32_t ACol, int32_t ACount) {
  const TXc12Tables& tables = ASheet.Tables();
  for (int32_t t = 0; t < tables.Count(); ++t) {
    const TXc12Table& table = *tables[t];
    const TXLSCellArea& ref = table.Ref();
    if (table.HeaderRowCount() <= 0 || table.TableColumns().Count() != ref.Col2 - ref.Col1 + 1) continue;
    for (int32_t c = std::max(ACol, ref.Col1); c < ACol + ACount && c <= ref.Col2; ++c) {
      TXLSCellItem cell;
      const bool found = ACells.FindCell(c, ref.Row1, cell);
      if (found && ACells.CellType(cell) != xctBlank) continue;
      ACells.StoreString(c, ref.Row1, found ? ACells.GetStyle(cell) : 0, table.TableColumns()[c - ref.Col1]->Name());
    }
  }
}

}  // namespace

void TXLSWorksheet::InsertColumns(int32_t ACol, int32_t ACount) {
  if (ACount <= 0) return;
  BlockCheckCell(ACol, 0);
  if (ACount > XLS_MAXCOL + 1 - ACol) throw EXLSException("Too many columns to insert");
  CalcDimensions();
  if (!FCells->IsEmpty() && FCells->Dimension().Col2 >= ACol && int64_t{FCells->Dimension().Col2} + ACount > XLS_MAXCOL)
    throw EXLSException("Can not shift cells off the sheet");
  BlockCheckArrays(false, ACol, ACount);
  FCells->InsertColumns(ACol, ACount);
  TellObjects(TSheetEdit::LinesChanged(false, ACol, ACount));
  Columns().InsertColumns(ACol, ACount);
  if (ACol == 0) return;
  // The new cells of each row take the format of the cell left of them.
  std::vector<std::pair<int32_t, int32_t>> formats;
  for (int32_t row = FCells->NextRowWithVector(0); row >= 0;
       row = row < XLS_MAXROW ? FCells->NextRowWithVector(row + 1) : -1) {
    TXLSCellItem cell;
    if (!FCells->FindCell(ACol - 1, row, cell)) continue;
    const int32_t style = FCells->GetStyle(cell);
    if (style != 0) formats.emplace_back(row, style);
  }
  for (const auto& [row, style] : formats)
    for (int32_t c = ACol; c < ACol + ACount; ++c) FCells->StoreBlank(c, row, style);
  if (FXc12Sheet) NameInsertedTableColumns(*FXc12Sheet, *FCells, ACol, ACount);
  CalcDimensions();
}

void TXLSWorksheet::DeleteRows(int32_t ARow1, int32_t ARow2) {
  if (ARow2 < ARow1) return;
  BlockCheckSpan(ARow1, ARow2, XLS_MAXROW);
  BlockCheckArrays(true, ARow1, -(ARow2 - ARow1 + 1));
  FCells->DeleteAndShiftRows(ARow1, ARow2);
  TellObjects(TSheetEdit::LinesChanged(true, ARow1, -(ARow2 - ARow1 + 1)));
  CalcDimensions();
}

void TXLSWorksheet::DeleteColumns(int32_t ACol1, int32_t ACol2) {
  if (ACol2 < ACol1) return;
  BlockCheckSpan(ACol1, ACol2, XLS_MAXCOL);
  BlockCheckArrays(false, ACol1, -(ACol2 - ACol1 + 1));
  Columns().DeleteColumns(ACol1, ACol2);
  FCells->DeleteAndShiftColumns(ACol1, ACol2);
  TellObjects(TSheetEdit::LinesChanged(false, ACol1, -(ACol2 - ACol1 + 1)));
  CalcDimensions();
}

// ---- Arrays of values and random numbers ----------------------------------------------------------

namespace {

// The cells an array of ACount values covers from (ACol, ARow) along a row
// (ARow true: columns advance) or a column, checked before anything is
// written.
void BlockCheckValues(int32_t ACol, int32_t ARow, size_t ACount, bool AAlongRow) {
  BlockCheckCell(ACol, ARow);
  const int64_t room = AAlongRow ? int64_t{XLS_MAXCOL} - ACol + 1 : int64_t{XLS_MAXROW} - ARow + 1;
  if (static_cast<int64_t>(std::min<size_t>(ACount, INT64_MAX)) > room)
    throw EXLSException("The values reach past the end of the sheet");
}

}  // namespace

void TXLSWorksheet::InsertRowValues(int32_t ACol, int32_t ARow, const std::vector<TXLSVariant>& AValues) {
  BlockCheckValues(ACol, ARow, AValues.size(), true);
  for (size_t i = 0; i < AValues.size(); ++i) SetAsVariant(ACol + static_cast<int32_t>(i), ARow, AValues[i]);
}

void TXLSWorksheet::InsertColValues(int32_t ACol, int32_t ARow, const std::vector<TXLSVariant>& AValues) {
  BlockCheckValues(ACol, ARow, AValues.size(), false);
  for (size_t i = 0; i < AValues.size(); ++i) SetAsVariant(ACol, ARow + static_cast<int32_t>(i), AValues[i]);
}

void TXLSWorksheet::InsertStringRowValues(int32_t ACol, int32_t ARow, const std::vector<std::u16string>& AValues) {
  BlockCheckValues(ACol, ARow, AValues.size(), true);
  for (size_t i = 0; i < AValues.size(); ++i) SetAsString(ACol + static_cast<int32_t>(i), ARow, AValues[i]);
}

void TXLSWorksheet::InsertStringColValues(int32_t ACol, int32_t ARow, const std::vector<std::u16string>& AValues) {
  BlockCheckValues(ACol, ARow, AValues.size(), false);
  for (size_t i = 0; i < AValues.size(); ++i) SetAsString(ACol, ARow + static_cast<int32_t>(i), AValues[i]);
}

void TXLSWorksheet::InsertFloatRowValues(int32_t ACol, int32_t ARow, const std::vector<double>& AValues) {
  BlockCheckValues(ACol, ARow, AValues.size(), true);
  for (size_t i = 0; i < AValues.size(); ++i) SetAsFloat(ACol + static_cast<int32_t>(i), ARow, AValues[i]);
}

void TXLSWorksheet::InsertFloatColValues(int32_t ACol, int32_t ARow, const std::vector<double>& AValues) {
  BlockCheckValues(ACol, ARow, AValues.size(), false);
  for (size_t i = 0; i < AValues.size(); ++i) SetAsFloat(ACol, ARow + static_cast<int32_t>(i), AValues[i]);
}

void TXLSWorksheet::FillRandom(std::u16string_view AArea, int32_t ABound) {
  int32_t c1, r1, c2, r2;
  if (!A1TextToArea(AArea, c1, r1, c2, r2)) throw EXLSException("Invalid area");
  if (ABound < 1) throw EXLSException("The upper bound of random numbers must be 1 or more");
  NormalizeArea(c1, r1, c2, r2);
  if (int64_t{c2 - c1 + 1} * (r2 - r1 + 1) > FillRandomMaxCells) throw EXLSException("Area is too large to fill");
  std::random_device seed;
  std::mt19937 generator(seed());
  std::uniform_int_distribution<int32_t> draw(0, ABound - 1);
  for (int32_t r = r1; r <= r2; ++r)
    for (int32_t c = c1; c <= c2; ++c) SetAsFloat(c, r, draw(generator));
}

}  // namespace xls
