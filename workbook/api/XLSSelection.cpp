/*
 * Keeps a sheet's selected areas with the active cell, and adapts the stored pane record to simple
 * pane properties. The selection starts as the single cell 0, 0; Add appends further areas, while
 * CursorCell empties the list and starts again from one cell. CellInAreas tells where a cell lies
 * relative to the areas. The active cell is stored apart from the areas, so code that changes one
 * has to keep the other in step.
 */
#include "workbook/api/XLSSelection.h"

#include <algorithm>

#include "platform/Exception.h"

namespace xls {

// ---- One area -----------------------------------------------------------------------------------

TXLSCellArea TXLSSelectedArea::AsRect() const {
  TXLSCellArea a;
  a.Col1 = Col1();
  a.Row1 = Row1();
  a.Col2 = Col2();
  a.Row2 = Row2();
  return a;
}

bool TXLSSelectedArea::Hit(int32_t ACol, int32_t ARow) const {
  // Both ends are inclusive. The bounds must be ordered: with Col1 greater than Col2 no cell can
  // match.
  return ACol >= Col1() && ACol <= Col2() && ARow >= Row1() && ARow <= Row2();
}

// Grows the area to the smallest rectangle covering both: columns 1 to 3 with columns 5 to 6
// become 1 to 6, gap included.
void TXLSSelectedArea::Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  SetCol1(std::min(Col1(), ACol1));
  SetRow1(std::min(Row1(), ARow1));
  SetCol2(std::max(Col2(), ACol2));
  SetRow2(std::max(Row2(), ARow2));
}

// Rows count from zero, so 1048575 is the last of the 1048576 rows of an .xlsx sheet.
bool TXLSSelectedArea::IsColumns() const { return Row1() == 0 && Row2() == 1048575; }

void TXLSSelectedArea::SetArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  SetCol1(ACol1);
  SetRow1(ARow1);
  SetCol2(ACol2);
  SetRow2(ARow2);
}

// ---- The selection ------------------------------------------------------------------------------

TXLSSelectedAreas::TXLSSelectedAreas() { Init(0, 0); }

// Members made by the base list must be of this type, because Items casts them without a check.
std::unique_ptr<TCellArea> TXLSSelectedAreas::CreateMember() { return std::make_unique<TXLSSelectedArea>(); }

TXLSSelectedArea* TXLSSelectedAreas::Items(int32_t AIndex) const {
  return static_cast<TXLSSelectedArea*>(TCellAreas::Items(AIndex));
}

void TXLSSelectedAreas::Init(int32_t ACol, int32_t ARow) { Init(ACol, ARow, ACol, ARow, ACol, ARow); }

void TXLSSelectedAreas::Init(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t AActCol,
                             int32_t AActRow) {
  // Appends without clearing, so a caller that wants a fresh selection calls Clear first, as
  // CursorCell does.
  Append(std::make_unique<TXLSSelectedArea>(ACol1, ARow1, ACol2, ARow2));
  FActiveCol = AActCol;
  FActiveRow = AActRow;
}

TXLSSelectedArea* TXLSSelectedAreas::Add() {
  return static_cast<TXLSSelectedArea*>(Append(std::make_unique<TXLSSelectedArea>()));
}

TXLSSelectedArea* TXLSSelectedAreas::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  auto* a = static_cast<TXLSSelectedArea*>(Append(std::make_unique<TXLSSelectedArea>(ACol1, ARow1, ACol2, ARow2)));
  // The first corner becomes the active cell; the overload without bounds leaves the active cell
  // where it was.
  FActiveCol = ACol1;
  FActiveRow = ARow1;
  return a;
}

void TXLSSelectedAreas::CursorCell(int32_t ACol, int32_t ARow) {
  Clear();
  Init(ACol, ARow);
}

int32_t TXLSSelectedAreas::CellInAreas(int32_t ACol, int32_t ARow, TSelectedEdgeHits& AEdgeHit,
                                       TSelectedAreaHit& AAreaHit) const {
  AAreaHit = ACol == FActiveCol && ARow == FActiveRow ? sahActiveCell : sahNo;
  // Collects the sides on which the cell is away from the border. It is not reset between areas,
  // so neighbours add up: with columns 1 to 3 and 3 to 5, a cell in column 3 away from the top and
  // bottom rows gets all four flags and counts as inside.
  TSelectedEdgeHits flags;
  for (int32_t i = 0; i < Count(); ++i) {
    const TXLSSelectedArea& a = *Items(i);
    if (!a.Hit(ACol, ARow)) continue;
    if (AAreaHit != sahActiveCell) AAreaHit = sahEdge;
    if (ACol != a.Col1()) flags.Include(sehLeft);
    if (ACol != a.Col2()) flags.Include(sehRight);
    if (ARow != a.Row1()) flags.Include(sehTop);
    if (ARow != a.Row2()) flags.Include(sehBottom);
    if (AAreaHit != sahActiveCell && flags == TSelectedEdgeHits{sehLeft, sehTop, sehRight, sehBottom}) {
      AEdgeHit = TSelectedEdgeHits();
      AAreaHit = sahInside;
      return i;
    }
  }
  // The sides never flagged are the edges hit. For one area of columns 1 to 3 and rows 1 to 3,
  // cell 1, 2 leaves just sehLeft. A cell outside the areas leaves all four, so AAreaHit must be
  // read first.
  AEdgeHit = TSelectedEdgeHits{sehLeft, sehTop, sehRight, sehBottom} - flags;
  return std::max(Count() - 1, 0);
}

// ---- The pane -----------------------------------------------------------------------------------

TPaneType TXLSPane::PaneType() const {
  switch (FXc12Pane.State()) {
    case x12psSplit: return ptSplit;
    case x12psFrozen: return ptFrozen;
    case x12psFrozenSplit: return ptFrozenSplit;
  }
  return ptNone;
}

void TXLSPane::SetPaneType(TPaneType AValue) {
  switch (AValue) {
    case ptFrozen: FXc12Pane.SetState(x12psFrozen); break;
    case ptSplit: FXc12Pane.SetState(x12psSplit); break;
    case ptFrozenSplit: FXc12Pane.SetState(x12psFrozenSplit); break;
    case ptNone: break;
  }
}

void TXLSPane::SetLeftCol(int32_t AValue) {
  TXLSCellArea a = FXc12Pane.TopLeftCell();
  a.Col1 = AValue;
  // A negative row is raised to 0 so that setting only the column still yields a usable cell;
  // SetTopRow does the same for the column.
  if (a.Row1 < 0) a.Row1 = 0;
  FXc12Pane.SetTopLeftCell(a);
  // In a frozen pane the split counts columns, so one number serves twice: 2 freezes columns 0 and
  // 1 and makes column 2 the first to scroll.
  FXc12Pane.SetXSplit(AValue);
}

void TXLSPane::SetTopRow(int32_t AValue) {
  TXLSCellArea a = FXc12Pane.TopLeftCell();
  a.Row1 = AValue;
  if (a.Col1 < 0) a.Col1 = 0;
  FXc12Pane.SetTopLeftCell(a);
  FXc12Pane.SetYSplit(AValue);
}

}  // namespace xls
