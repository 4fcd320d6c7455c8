/*
 * Keeps a sheet's pane state and its selection, a list of cell areas with an active cell and
 * active area index. Init, Move and the Add that takes corners change list and active values
 * together; the plain setters don't check against the list.
 */
#include "workbook/biff/SelectedAreas.h"

#include <algorithm>

#include "platform/Exception.h"

namespace xls {

// ---- TPane -----------------------------------------------------------------------------------

void TPane::Clear() {
  FPaneType = bptNone;
  FSplitColX = 0;
  FSplitRowY = 0;
  FLeftCol = 0;
  FTopRow = 0;
  FActivePane = 3;
  FSelections.Clear();
}

void TPane::SetActivePane(int32_t AValue) {
  // Checked before narrowing, since 256 would become 0 in the byte.
  if (AValue < 0 || AValue > 3) throw EXLSException("Value out of range");
  FActivePane = uint8_t(AValue);
}

// ---- TSelectedArea ---------------------------------------------------------------------------

void TSelectedArea::Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // The result is the bounding box of both: columns 2-4 widened by 6-7 give 2-7, column 5
  // included.
  SetSize(std::min(Col1(), ACol1), std::min(Row1(), ARow1), std::max(Col2(), ACol2), std::max(Row2(), ARow2));
}

// ---- TSelectedAreas --------------------------------------------------------------------------

std::unique_ptr<TCellArea97> TSelectedAreas::CreateMember() { return std::make_unique<TSelectedArea>(); }

void TSelectedAreas::Clear() {
  TCellAreas97::Clear();
  FActiveCol = 0;
  FActiveRow = 0;
  FActiveArea = 0;
}

void TSelectedAreas::Init(int32_t ACol, int32_t ARow) { Init(ACol, ARow, ACol, ARow, ACol, ARow); }

void TSelectedAreas::Init(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t AActiveCol,
                          int32_t AActiveRow) {
  Clear();
  TCellAreas97::Add(ACol1, ARow1, ACol2, ARow2);
  FActiveCol = AActiveCol;
  FActiveRow = AActiveRow;
  FActiveArea = 0;
}

TSelectedArea* TSelectedAreas::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  TSelectedArea* a = static_cast<TSelectedArea*>(TCellAreas97::Add(ACol1, ARow1, ACol2, ARow2));
  FActiveCol = ACol1;
  FActiveRow = ARow1;
  // Taken after the append, so it is the new area's index.
  FActiveArea = Count() - 1;
  return a;
}

void TSelectedAreas::Move(int32_t ACol, int32_t ARow) {
  if (Count() == 0) {
    Init(ACol, ARow);
    return;
  }
  // The list holds at least one area here, so this only shrinks it and the first area object is
  // reused.
  FItems.resize(1);
  FItems.front()->SetSize(ACol, ARow, ACol, ARow);
  FActiveCol = ACol;
  FActiveRow = ARow;
  FActiveArea = 0;
}

int32_t TSelectedAreas::CellInAreas(int32_t ACol, int32_t ARow, int32_t& AAreaHit, int32_t& AEdgeHit) const {
  AAreaHit = ACol == FActiveCol && ARow == FActiveRow ? 3 : 0;
  AEdgeHit = 0;
  int32_t found = -1;
  uint32_t notOn = 0;  // edges the cell is not on in some area holding it
  for (int32_t i = 0; i < Count(); ++i) {
    const TCellArea97& a = *FItems[size_t(i)];
    if (!a.CellInArea(ACol, ARow)) continue;
    if (AAreaHit != 3) AAreaHit = 2;
    uint32_t bits = 0;
    if (ACol != a.Col1()) bits |= 1;
    if (ARow != a.Row1()) bits |= 2;
    if (ACol != a.Col2()) bits |= 4;
    if (ARow != a.Row2()) bits |= 8;
    // An interior cell ends the search at once, replacing a 2 from an earlier area; the active
    // cell goes on and keeps its 3.
    if (AAreaHit != 3 && bits == 15) {
      AAreaHit = 1;
      return i;
    }
    notOn |= bits;
    found = i;
  }
  // A cell on the left edge of one area (bits 14) and the top left corner of another (bits 12)
  // gives notOn 14, leaving only left (1).
  if (found >= 0) AEdgeHit = int32_t(~notOn & 15);
  return found;
}

}  // namespace xls
