/*
 * Keeps the compiled formulas of one sheet in step with edits made on that sheet or another.
 * FollowEdit sorts the edit: a move of cells goes to FollowTablesMoved, and inserted or deleted
 * lines are handled in place. Both take the list of formula cells first, adjust a copy of each
 * cell's tokens through the workbook's formula handler, and store the copy only when it differs.
 * The free functions do the shared work of finding formula cells and relinking arrays.
 */
#include "workbook/api/XLSCellFormulas.h"

#include <algorithm>

#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {

TXLSCellFormulas::TXLSCellFormulas(TXLSWorksheet& ASheet) : FSheet(ASheet) {
  ASheet.Xc12Sheet()->ObjectList().Register(*this, sooFormulas);
}

// Only the first token is looked at, and the test is a range, so the token values from
// xptgArrayChild to xptgDataTableChild must stay together in the enumeration. Empty code answers
// false.
bool BlockIsPseudoCode(const uint8_t* APtgs, int32_t ASize) {
  return ASize > 0 && APtgs[0] >= xptgArrayChild && APtgs[0] <= xptgDataTableChild;
}

// Loads the formula into the store's shared helper, changes its parent link or target area there,
// and stores it again. The two corners of an area are mapped separately, so AMap must give a
// sensible result for each alone. Callers must go on with the returned item, not with the one they
// passed in.
TXLSCellItem BlockRelinkArray(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow, TXLSCellItem ACell,
                              const std::function<void(int32_t& ACol, int32_t& ARow)>& AMap) {
  const bool child = BlockIsArrayChild(ACells.FormulaType(ACell));
  TXLSFormulaArea target;
  // An ordinary formula has no target area and leaves here before the helper is loaded.
  if (!child && !ACells.GetFormulaTargetArea(ACell, target)) return ACell;
  ACells.RetriveFormula(ACell);
  TXLSFormulaHelper& h = ACells.FormulaHelper();
  h.SetCol(ACol);
  h.SetRow(ARow);
  if (child) {
    int32_t col = h.ParentCol(), row = h.ParentRow();
    AMap(col, row);
    h.SetParentCol(col);
    h.SetParentRow(row);
  } else {
    int32_t c1 = target.Col1, r1 = target.Row1, c2 = target.Col2, r2 = target.Row2;
    AMap(c1, r1);
    AMap(c2, r2);
    h.SetTargetRef(c1, r1, c2, r2);
  }
  ACells.StoreFormula();
  return ACells.FindCell(ACol, ARow);
}

// The positions are collected before anything is changed, so callers can store formulas in their
// own loop without an iteration still running over the same cells.
std::vector<std::pair<int32_t, int32_t>> BlockFormulaCells(TXLSCellMMU& ACells) {
  std::vector<std::pair<int32_t, int32_t>> found;
  ACells.BeginIterate(0);
  while (ACells.IterateNext())
    if (ACells.IsFormula(ACells.IterCell())) found.emplace_back(ACells.IterCellCol(), ACells.IterCellRow());
  return found;
}

void TXLSCellFormulas::FollowEdit(const TSheetEdit& AEdit) {
  // A block copy or move changes its cells' formulas itself, but the
  // references to the tables a move takes along follow them from every
  // cell; a block delete leaves the references to the cleared cells.
  if (!AEdit.Code || AEdit.Sheet < 0 || !FSheet.Owner()) return;
  TXLSFormulaHandler& handler = *FSheet.Owner()->Formulas();
  if (const TBlockCopyEdit* move = AEdit.As<TBlockCopyEdit>(); move && move->Move) {
    FollowTablesMoved(handler, AEdit.Sheet, *move);
    return;
  }
  // A copy that is not a move ends here, as does any other edit that is not a change of lines.
  const TLineEdit* lines = AEdit.As<TLineEdit>();
  if (!lines) return;
  const bool here = AEdit.OnEditedSheet();
  const TLineEdit& change = *lines;
  const bool rows = change.Rows;
  const int32_t at = static_cast<int32_t>(change.At), delta = static_cast<int32_t>(change.Delta);
  TXLSCellMMU& cells = FSheet.Xc12Sheet()->Cells();
  std::vector<TXLSPtgs> code;
  for (const auto& [col, row] : BlockFormulaCells(cells)) {
    // Compiling comes before the lookup: a formula held as text has no tokens to adjust. One that
    // is still not compiled afterwards is skipped below.
    FSheet.CompileFormula(col, row);
    TXLSCellItem cell = cells.FindCell(col, row);
    if (here) {
      // Array formulas: their area and the link of their cells to the
      // first cell follow the lines (an array is never cut: checked).
      cell = BlockRelinkArray(cells, col, row, cell, [&](int32_t& ACol, int32_t& ARow) {
        int64_t line = rows ? ARow : ACol;
        change.MapLine(line);
        (rows ? ARow : ACol) = static_cast<int32_t>(line);
      });
    }
    if (!cells.IsFormulaCompiled(cell)) continue;
    const TXLSPtgs* ptgs = nullptr;
    const int32_t size = cells.GetFormulaPtgs(cell, ptgs);
    if (size <= 0 || !ptgs || BlockIsPseudoCode(ptgs, size)) continue;
    // The handler changes tokens in place, so it works on a copy. The stored tokens stay as they
    // were for the comparison at the end of the loop, and nothing may store to this cell before
    // that.
    code.assign(ptgs, ptgs + size);
    if (here) {
      if (rows)
        handler.AdjustCellRowsChanged(code.data(), size, AEdit.Sheet, at, delta);
      else
        handler.AdjustCellColsChanged(code.data(), size, AEdit.Sheet, at, delta);
    } else {
      if (rows)
        handler.AdjustCellRowsChanged1d(code.data(), size, AEdit.Sheet, at, delta);
      else
        handler.AdjustCellColsChanged1d(code.data(), size, AEdit.Sheet, at, delta);
    }
    if (!std::equal(code.begin(), code.end(), ptgs)) cells.SetFormulaPtgs(col, row, cell, code.data(), size);
  }
}

void TXLSCellFormulas::FollowTablesMoved(TXLSFormulaHandler& AHandler, int32_t ASheet, const TBlockCopyEdit& AMove) {
  TXLSWorkbook* book = FSheet.Owner();
  // Without tables on the edited sheet no reference can need following, which spares the walk over
  // this sheet's formulas.
  if (ASheet >= book->Count() || book->Items(ASheet)->Xc12Sheet()->Tables().Count() == 0) return;
  // Formulas still held as text find their tables when they are compiled.
  TXLSCellMMU& cells = FSheet.Xc12Sheet()->Cells();
  std::vector<TXLSPtgs> code;
  for (const auto& [col, row] : BlockFormulaCells(cells)) {
    const TXLSCellItem cell = cells.FindCell(col, row);
    if (!cells.IsFormulaCompiled(cell)) continue;
    const TXLSPtgs* ptgs = nullptr;
    const int32_t size = cells.GetFormulaPtgs(cell, ptgs);
    if (size <= 0 || !ptgs || BlockIsPseudoCode(ptgs, size)) continue;
    code.assign(ptgs, ptgs + size);
    // Two sheets matter here: FSheet.Index() is the sheet that holds the formula, ASheet the one
    // where the cells moved. They may be the same.
    AHandler.AdjustTablesMoved(code.data(), size, FSheet.Index(), ASheet, AMove);
    if (!std::equal(code.begin(), code.end(), ptgs)) cells.SetFormulaPtgs(col, row, cell, code.data(), size);
  }
}

}  // namespace xls
