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
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "workbook/api/XLSBIFFLink.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/SheetEdit.h"
#include "workbook/model/SheetFormulaCode.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

bool BlockIsPseudoCode(const TXLSPtgs* APtgs, int32_t ASize) {
  return ASize > 0 && APtgs[0] >= xptgArrayChild && APtgs[0] <= xptgDataTableChild;
}

bool BlockIsArrayChild(TXLSCellFormulaType AType) {
  return AType == xcftArrayChild || AType == xcftArrayChild97 || AType == xcftDataTableChild;
}

// A cell of an array formula (or a data table) after its array moved: the
// first cell's area, or another cell's link to the first cell, with each
// corner mapped by AMap (a cell position, in place). Answers the cell found
// again; other formula cells are left as they are.
template <class TMap>
TXLSCellItem BlockRelinkArray(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow, TXLSCellItem ACell, TMap AMap) {
  const bool child = BlockIsArrayChild(ACells.FormulaType(ACell));
  TXLSFormulaArea target;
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

// The positions of the formula cells of a store.
std::vector<std::pair<int32_t, int32_t>> BlockFormulaCells(TXLSCellMMU& ACells) {
  std::vector<std::pair<int32_t, int32_t>> found;
  ACells.BeginIterate(0);
  while (ACells.IterateNext())
    if (ACells.IsFormula(ACells.IterCell())) found.emplace_back(ACells.IterCellCol(), ACells.IterCellRow());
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

void TXLSWorksheet::TellObjects(TSheetEdit& AEdit) {
  AEdit.Errors = FManager->Errors();
  AEdit.Sheet = Index();
  AEdit.Code = FOwner ? FOwner->Formulas() : nullptr;
  if (AEdit.Kind != sekLines || !FOwner) {
    AEdit.Here = AEdit.Sheet;
    FXc12Sheet->ObjectList().Follow(AEdit);
    return;
  }
  for (int32_t s = 0; s < FOwner->Count(); ++s) {
    AEdit.Here = s;
    FOwner->Items(s)->FXc12Sheet->ObjectList().Follow(AEdit);
  }
  AEdit.Here = -1;
  FManager->ObjectList().Follow(AEdit);
  AEdit.Here = AEdit.Sheet;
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
  if (AMove && (AOptions.Contains(ccoCopyValues) || AOptions.Contains(ccoCopyNotes)))
    BlockMoveNotes(ACol1, ARow1, ACol2, ARow2, dCol, dRow);
  BlockTransferObjects(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, AOptions, AMove);
  FExtentValid = false;
}

void TXLSWorksheet::BlockMoveNotes(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                                   int32_t ADeltaRow) {
  // A note goes with its cell, and replaces the note of the cell it lands
  // on as the moved value replaces the value there. Notes on cells the
  // move does not land on stay, moved notes or not, so overlapping areas
  // come out right. A .xls read keeps each note with its comment, so the
  // notes of that side follow at the save.
  const auto inArea = [&](const TXLSComment& ANote) {
    return ANote.Col() >= ACol1 && ANote.Col() <= ACol2 && ANote.Row() >= ARow1 && ANote.Row() <= ARow2;
  };
  std::vector<std::pair<int32_t, int32_t>> landing;
  for (int32_t i = 0; i < FComments->Count(); ++i) {
    const TXLSComment& note = *FComments->Items(i);
    if (inArea(note)) landing.emplace_back(note.Col() + ADeltaCol, note.Row() + ADeltaRow);
  }
  if (landing.empty()) return;
  std::sort(landing.begin(), landing.end());
  for (int32_t i = FComments->Count() - 1; i >= 0; --i) {
    const TXLSComment& note = *FComments->Items(i);
    if (!inArea(note) && std::binary_search(landing.begin(), landing.end(), std::pair{note.Col(), note.Row()}))
      FComments->Delete(i);
  }
  std::vector<TXLSComment*> moved;
  for (int32_t i = 0; i < FComments->Count(); ++i)
    if (inArea(*FComments->Items(i))) moved.push_back(FComments->Items(i));
  for (TXLSComment* note : moved) {
    note->SetCol(note->Col() + ADeltaCol);
    note->SetRow(note->Row() + ADeltaRow);
  }
}

void TXLSWorksheet::BlockTransferObjects(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                         int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions, bool AMove) {
  const int32_t dCol = ADestCol - ACol1, dRow = ADestRow - ARow1;
  TXLSFormulaHandler* handler = FOwner ? FOwner->Formulas() : nullptr;
  const int32_t self = Index();
  TSheetEdit edit = TSheetEdit::BlockCopy(MakeCellArea(ACol1, ARow1, ACol2, ARow2), dCol, dRow, AOptions, AMove);
  TellObjects(edit);
  // The rules a .xls read keeps on this sheet follow as the workbook's own.
  if (TBIFF5* biff = FOwner ? FOwner->BIFF() : nullptr; biff && handler &&
      (AOptions.Contains(ccoCopyValidations) || AOptions.Contains(ccoCopyCondFmt)))
    BIFFTransferRules(*biff, self, TBIFFArea{ACol1, ARow1, ACol2, ARow2}, dCol, dRow, AMove,
                      AOptions.Contains(ccoCopyCondFmt), AOptions.Contains(ccoCopyValidations),
                      [&](uint8_t* ATokens, int32_t ASize, int32_t AOldCol, int32_t AOldRow, int32_t ANewCol,
                          int32_t ANewRow, bool AMoved) {
                        EditBIFF8Tokens(ATokens, ASize, [&](uint8_t* ACode, int32_t ACodeSize) {
                          handler->EditAnchored(ACode, ACodeSize, edit, AOldCol, AOldRow, ANewCol, ANewRow, AMoved);
                        });
                      });
  if (AOptions.Contains(ccoCopyShapes) && AMove) {
    // Drawing objects whose top-left cell lies in the area move with it.
    if (TXPGDocXLSXDrawing* doc = BlockDrawingDoc(*FXc12Sheet)) {
      drawingml::TCT_TwoCellAnchorXpgList& anchors = doc->TwoCellAnchors();
      for (int32_t i = 0; i < anchors.Count(); ++i) {
        drawingml::TCT_Marker& from = *anchors[i]->From();
        drawingml::TCT_Marker& to = *anchors[i]->To_();
        if (from.Col() < ACol1 || from.Col() > ACol2 || from.Row() < ARow1 || from.Row() > ARow2) continue;
        from.SetCol(std::clamp(from.Col() + dCol, 0, XLS_MAXCOL));
        from.SetRow(std::clamp(from.Row() + dRow, 0, XLS_MAXROW));
        to.SetCol(std::clamp(to.Col() + dCol, 0, XLS_MAXCOL));
        to.SetRow(std::clamp(to.Row() + dRow, 0, XLS_MAXROW));
      }
    }
    // Those a .xls read keeps move when they lie wholly in the area; the
    // notes go with their comments.
    if (TBIFF5* biff = FOwner ? FOwner->BIFF() : nullptr)
      BIFFMapAnchors(*biff, Index(), [&](TBIFFAnchor& AAnchor) {
        TBIFFAnchorCorner &from = AAnchor.From, &to = AAnchor.To;
        if (AAnchor.Note || from.Col < ACol1 || to.Col > ACol2 || from.Row < ARow1 || to.Row > ARow2) return;
        for (TBIFFAnchorCorner* c : {&from, &to}) {
          c->Col += dCol;
          c->Row += dRow;
        }
      });
  }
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
  {
    TSheetEdit edit = TSheetEdit::BlockDelete(MakeCellArea(ACol1, ARow1, ACol2, ARow2), AOptions);
    TellObjects(edit);
  }
  if (AOptions.Contains(xdoComments)) FComments->Delete(ACol1, ARow1, ACol2, ARow2);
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
  BlockLinesChanged(true, ARow, ACount);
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

void TXLSWorksheet::InsertColumns(int32_t ACol, int32_t ACount) {
  if (ACount <= 0) return;
  BlockCheckCell(ACol, 0);
  if (ACount > XLS_MAXCOL + 1 - ACol) throw EXLSException("Too many columns to insert");
  CalcDimensions();
  if (!FCells->IsEmpty() && FCells->Dimension().Col2 >= ACol && int64_t{FCells->Dimension().Col2} + ACount > XLS_MAXCOL)
    throw EXLSException("Can not shift cells off the sheet");
  BlockCheckArrays(false, ACol, ACount);
  FCells->InsertColumns(ACol, ACount);
  BlockLinesChanged(false, ACol, ACount);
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
  CalcDimensions();
}

void TXLSWorksheet::DeleteRows(int32_t ARow1, int32_t ARow2) {
  if (ARow2 < ARow1) return;
  BlockCheckSpan(ARow1, ARow2, XLS_MAXROW);
  BlockCheckArrays(true, ARow1, -(ARow2 - ARow1 + 1));
  FCells->DeleteAndShiftRows(ARow1, ARow2);
  BlockLinesChanged(true, ARow1, -(ARow2 - ARow1 + 1));
  CalcDimensions();
}

void TXLSWorksheet::DeleteColumns(int32_t ACol1, int32_t ACol2) {
  if (ACol2 < ACol1) return;
  BlockCheckSpan(ACol1, ACol2, XLS_MAXCOL);
  BlockCheckArrays(false, ACol1, -(ACol2 - ACol1 + 1));
  Columns().DeleteColumns(ACol1, ACol2);
  FCells->DeleteAndShiftColumns(ACol1, ACol2);
  BlockLinesChanged(false, ACol1, -(ACol2 - ACol1 + 1));
  CalcDimensions();
}

void TXLSWorksheet::BlockLinesChanged(bool ARows, int32_t AAt, int32_t ADelta) {
  FExtentValid = false;
  TXc12DataWorksheet& sheet = *FXc12Sheet;
  TSheetEdit edit = TSheetEdit::LinesChanged(ARows, AAt, ADelta);
  const TLineEdit& change = edit.Lines;
  // Merged areas, hyperlinks, validations, conditional formats, the
  // autofilter and tables follow by themselves.
  TellObjects(edit);
  // Notes on deleted lines go; the others move.
  for (int32_t i = FComments->Count() - 1; i >= 0; --i) {
    TXLSComment& note = *FComments->Items(i);
    int64_t line = ARows ? note.Row() : note.Col();
    if (!change.MapLine(line)) {
      FComments->Delete(i);
      continue;
    }
    if (ARows)
      note.SetRow(static_cast<int32_t>(line));
    else
      note.SetCol(static_cast<int32_t>(line));
  }
  if (TXPGDocXLSXDrawing* doc = BlockDrawingDoc(sheet)) {
    const auto mapCorner = [&](drawingml::TCT_Marker& AMarker) {
      int32_t line = ARows ? AMarker.Row() : AMarker.Col();
      const bool kept = change.MapCorner(line);
      if (ARows) {
        AMarker.SetRow(line);
        if (!kept) AMarker.SetRowOff(0);
      } else {
        AMarker.SetCol(line);
        if (!kept) AMarker.SetColOff(0);
      }
    };
    drawingml::TCT_TwoCellAnchorXpgList& anchors = doc->TwoCellAnchors();
    for (int32_t i = 0; i < anchors.Count(); ++i) {
      mapCorner(*anchors[i]->From());
      mapCorner(*anchors[i]->To_());
    }
  }
  if (TBIFF5* biff = FOwner ? FOwner->BIFF() : nullptr) {
    // The drawing objects a .xls read keeps follow the same rule, within
    // the smaller sheet of that format.
    const TLineEdit xlsChange = change.OnGrid(ARows ? kBIFFAnchorMaxRow : kBIFFAnchorMaxCol);
    const auto mapCorner = [&](TBIFFAnchorCorner& ACorner) {
      if (!xlsChange.MapCorner(ARows ? ACorner.Row : ACorner.Col)) (ARows ? ACorner.RowOffset : ACorner.ColOffset) = 0;
    };
    BIFFMapAnchors(*biff, Index(), [&](TBIFFAnchor& AAnchor) {
      mapCorner(AAnchor.From);
      mapCorner(AAnchor.To);
      // A note's cell moves as its comment did (one on a deleted line goes
      // with the comment at the save).
      if (AAnchor.Note) xlsChange.MapCorner(ARows ? AAnchor.CellRow : AAnchor.CellCol);
    });
  }
  if (!FOwner) return;
  // The formulas of every sheet and the defined names.
  TXLSFormulaHandler& handler = *FOwner->Formulas();
  const int32_t self = Index();
  std::vector<TXLSPtgs> code;
  for (int32_t s = 0; s < FOwner->Count(); ++s) {
    TXLSWorksheet& ws = *FOwner->Items(s);
    TXLSCellMMU& cells = ws.MMUCells();
    for (const auto& [col, row] : BlockFormulaCells(cells)) {
      ws.CompileFormula(col, row);
      TXLSCellItem cell = cells.FindCell(col, row);
      if (&ws == this) {
        // Array formulas: their area and the link of their cells to the
        // first cell follow the lines (an array is never cut: checked).
        cell = BlockRelinkArray(cells, col, row, cell, [&](int32_t& ACol, int32_t& ARow) {
          int64_t line = ARows ? ARow : ACol;
          change.MapLine(line);
          (ARows ? ARow : ACol) = static_cast<int32_t>(line);
        });
      }
      if (!cells.IsFormulaCompiled(cell)) continue;
      const TXLSPtgs* ptgs = nullptr;
      const int32_t size = cells.GetFormulaPtgs(cell, ptgs);
      if (size <= 0 || !ptgs || BlockIsPseudoCode(ptgs, size)) continue;
      code.assign(ptgs, ptgs + size);
      if (&ws == this) {
        if (ARows)
          handler.AdjustCellRowsChanged(code.data(), size, self, AAt, ADelta);
        else
          handler.AdjustCellColsChanged(code.data(), size, self, AAt, ADelta);
      } else {
        if (ARows)
          handler.AdjustCellRowsChanged1d(code.data(), size, self, AAt, ADelta);
        else
          handler.AdjustCellColsChanged1d(code.data(), size, self, AAt, ADelta);
      }
      if (!std::equal(code.begin(), code.end(), ptgs)) cells.SetFormulaPtgs(col, row, cell, code.data(), size);
    }
  }
  const TSheetTokenEdit otherEdit = [&](uint8_t* ATokens, int32_t ASize) { handler.EditElsewhere(ATokens, ASize, edit); };
  TBIFF5* biff = FOwner->BIFF();
  for (int32_t s = 0; s < FOwner->Count(); ++s) {
    TXLSWorksheet& ws = *FOwner->Items(s);
    if (&ws == this) {
      // The rules a .xls read keeps follow as the workbook's own do, within
      // the smaller sheet of that format.
      if (!biff) continue;
      const TLineEdit xlsChange = change.OnGrid(ARows ? kBIFFAnchorMaxRow : kBIFFAnchorMaxCol);
      BIFFEditRules(
          *biff, self,
          [&](TBIFFArea& AArea) { return xlsChange.MapArea(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2); },
          [&](uint8_t* ATokens, int32_t ASize, int32_t AOldCol, int32_t AOldRow, int32_t ANewCol, int32_t ANewRow) {
            EditBIFF8Tokens(ATokens, ASize, [&](uint8_t* ACode, int32_t ACodeSize) {
              handler.EditAnchored(ACode, ACodeSize, edit, AOldCol, AOldRow, ANewCol, ANewRow, false);
            });
          });
      continue;
    }
    if (biff)
      BIFFEditRules(*biff, ws.Index(), nullptr,
                    [&](uint8_t* ATokens, int32_t ASize, int32_t, int32_t, int32_t, int32_t) {
                      EditBIFF8Tokens(ATokens, ASize, otherEdit);
                    });
  }
  TXLSNames& names = FOwner->Names();
  for (int32_t i = 0; i < names.Count(); ++i) {
    TXc12DefinedName* name = names.TXc12DefinedNames::Items(i);
    if (name->Deleted() || name->VbProcedure() || name->Function_() || !name->Ptgs()) continue;
    code.assign(name->Ptgs(), name->Ptgs() + name->PtgsSz());
    if (ARows)
      handler.AdjustCellRowsChanged(code.data(), name->PtgsSz(), self, AAt, ADelta);
    else
      handler.AdjustCellColsChanged(code.data(), name->PtgsSz(), self, AAt, ADelta);
    if (std::equal(code.begin(), code.end(), name->Ptgs())) continue;
    name->SetPtgs(code.data(), static_cast<int32_t>(code.size()));
    names.UpdateSimpleName(*name);
  }
  // The series of the charts a .xls read keeps, on any sheet or a chart
  // sheet: their 3-D references to this sheet follow as a formula's on
  // another sheet does. A link whose tokens can not be walked stays as read.
  if (biff)
    BIFFEditChartFormulas(*biff, [&](uint8_t* ATokens, int32_t ASize) { EditBIFF8Tokens(ATokens, ASize, otherEdit); });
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
