/*
 * Carries items that apply to cell areas, and may hold formulas, along when a block of cells is
 * moved or copied, and takes them off cells that are deleted. A transfer first records each item's
 * overlap with the source and its anchor, then clears cells, and only then attaches the shifted
 * pieces, so overlapping source and destination lose nothing. Items left without cells go last,
 * because the recorded pieces refer to items by index.
 */
#include "workbook/model/AreaItemTransfer.h"

#include <algorithm>
#include <utility>

#include "workbook/model/SheetEdit.h"

namespace xls {

namespace {

// The anchor is the top left cell of the first area, not of the box around all areas.
bool AreaItemAnchor(const TAreaItemList& AList, int32_t AIndex, int32_t& ACol, int32_t& ARow) {
  const std::vector<TXLSCellArea> areas = AList.ItemAreas(AIndex);
  if (areas.empty()) return false;
  ACol = areas[0].Col1;
  ARow = areas[0].Row1;
  return true;
}

}  // namespace

void TransferAreaItems(TAreaItemList& AList, const TXLSCellArea& ASource, int32_t ADeltaCol, int32_t ADeltaRow,
                       const TGridLimits& AGrid, bool AMove) {
  struct TPiece {
    int32_t Item;
    std::vector<TXLSCellArea> Areas;
  };
  struct TAnchor {
    int32_t Col = -1, Row = -1;
  };
  const int32_t count = AList.Count();
  std::vector<TPiece> pieces;
  std::vector<TAnchor> anchors(static_cast<size_t>(count));
  // An item read with no area applies nowhere, and no edit of cells makes
  // it go: only an item the transfer leaves without cells does.
  std::vector<bool> hadAreas(static_cast<size_t>(count), false);
  for (int32_t i = 0; i < count; ++i) {
    AreaItemAnchor(AList, i, anchors[i].Col, anchors[i].Row);
    hadAreas[i] = !AList.ItemAreas(i).empty();
    TPiece piece{i, {}};
    for (const TXLSCellArea& area : AList.ItemAreas(i)) {
      TXLSCellArea hit;
      if (!IntersectCellAreas(area, ASource, hit)) continue;
      if (ShiftAreaOnGrid(hit, ADeltaCol, ADeltaRow, AGrid)) piece.Areas.push_back(hit);
    }
    if (!piece.Areas.empty()) pieces.push_back(std::move(piece));
  }
  // The destination cells take the source cells' items, none included.
  TXLSCellArea dest = ASource;
  const bool landed = ShiftAreaOnGrid(dest, ADeltaCol, ADeltaRow, AGrid);
  for (int32_t i = 0; i < count; ++i) {
    if (AMove) AList.RemoveCells(i, ASource);
    if (landed) AList.RemoveCells(i, dest);
  }
  std::vector<bool> moved(static_cast<size_t>(count), false);
  for (const TPiece& p : pieces) {
    // An item with formulas that keeps cells outside the source is split, since its moved part and
    // its rest are retexted differently. Moving columns 2-3 by 4 out of an item on columns 1-5
    // leaves 1 and 4-5; a copy takes 6-7, while without formulas the one item holds all three.
    const bool split = AMove && !AList.ItemAreas(p.Item).empty() && AList.HasFormulas(p.Item);
    const int32_t target = AMove && !split ? p.Item : AList.AddCopy(p.Item);
    std::vector<TXLSCellArea> areas;
    if (target == p.Item) areas = AList.ItemAreas(target);
    areas.insert(areas.end(), p.Areas.begin(), p.Areas.end());
    AList.SetItemAreas(target, areas);
    if (target == p.Item) moved[p.Item] = true;
    const TAnchor& was = anchors[p.Item];
    if (was.Col >= 0) AList.Retext(target, was.Col, was.Row, true);
  }
  // The items that kept their cells but lost some of them.
  for (int32_t i = 0; i < count; ++i) {
    const TAnchor& was = anchors[i];
    int32_t col, row;
    // Moved items were already retexted above; emptied ones have no new anchor.
    if (moved[i] || was.Col < 0 || !AreaItemAnchor(AList, i, col, row)) continue;
    if (col != was.Col || row != was.Row) AList.Retext(i, was.Col, was.Row, false);
  }
  // Backwards, so that a deletion does not shift indexes still to be visited.
  for (int32_t i = AList.Count() - 1; i >= 0; --i)
    if ((i >= count || hadAreas[i]) && AList.ItemAreas(i).empty()) AList.Delete(i);
}

void DeleteAreaItems(TAreaItemList& AList, const TXLSCellArea& AArea) {
  for (int32_t i = AList.Count() - 1; i >= 0; --i) {
    const std::vector<TXLSCellArea> areas = AList.ItemAreas(i);
    // Also true for an item without areas, which therefore stays.
    if (std::none_of(areas.begin(), areas.end(), [&](const TXLSCellArea& A) { return CellAreasMeet(A, AArea); }))
      continue;
    AList.RemoveCells(i, AArea);
    if (AList.ItemAreas(i).empty()) AList.Delete(i);
  }
}

}  // namespace xls
