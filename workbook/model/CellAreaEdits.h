#pragma once
// The edits that every list of cell areas makes when a sheet copies, moves
// or deletes cells: clipping, splitting, moving and merging rectangles. The
// model's lists (CellAreas.h) and the lists of the .xls records live on
// grids of different sizes and hold different kinds of area, so the edits
// take the grid as limits and the area type as a template parameter; an
// area needs only Col1(), Row1(), Col2(), Row2() and SetSize(c1, r1, c2, r2).
//
// A list hands the editor its items and two hooks: how a new area is made
// (what it carries over from the area it comes from is the list's affair)
// and how one is taken into the list (a list may number its areas). Every
// area an edit places or splits off goes through both hooks; an area that
// is only moved or cut down stays the same object.
//
// Bounds are inclusive, columns 0..MaxCol and rows 0..MaxRow, and are held
// in 64-bit while they are edited, so that no delta can wrap a bound around.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

// The last column and row of a grid; the first are 0.
struct TGridLimits {
  int32_t MaxCol;
  int32_t MaxRow;
};

constexpr TGridLimits kSheetGrid{XLS_MAXCOL, XLS_MAXROW};

namespace areas {

// The text every never-split list raises when an edit would cut an area.
inline constexpr const char* kMergedCellText = "Can not change part of a merged cell";

// Bounds in 64-bit, so that a delta added to them can never wrap around.
struct TRect {
  int64_t C1, R1, C2, R2;
};

template <class TArea>
TRect RectOf(const TArea& A) {
  return {A.Col1(), A.Row1(), A.Col2(), A.Row2()};
}

// Only called with bounds that came from 32-bit values or were clipped.
template <class TArea>
void SetBounds(TArea& A, const TRect& R) {
  A.SetSize(int32_t(R.C1), int32_t(R.R1), int32_t(R.C2), int32_t(R.R2));
}

// False when A and B share no cell; AResult is their intersection otherwise.
bool Intersect(const TRect& A, const TRect& B, TRect& AResult);
bool Intersects(const TRect& A, const TRect& B);
bool Inside(const TRect& A, const TRect& AOuter);
TRect Shifted(const TRect& A, int64_t ADeltaCol, int64_t ADeltaRow);
// False when nothing of the rectangle lies on the grid; otherwise cuts off
// what lies outside it.
bool ClipToGrid(TRect& A, const TGridLimits& AGrid);
// The parts of A outside R (which intersects A): top, bottom, left, right.
int Split(const TRect& A, const TRect& R, TRect AParts[4]);

// Which edges of the area the cell lies on; empty when it is outside.
template <class TArea>
TCellEdges EdgesOf(const TArea& A, int32_t ACol, int32_t ARow) {
  TCellEdges e;
  if (ACol < A.Col1() || ACol > A.Col2() || ARow < A.Row1() || ARow > A.Row2()) return e;
  if (ACol == A.Col1()) e.Include(ceLeft);
  if (ARow == A.Row1()) e.Include(ceTop);
  if (ACol == A.Col2()) e.Include(ceRight);
  if (ARow == A.Row2()) e.Include(ceBottom);
  return e;
}

// Smallest Col1 and Row1 (0x7FFFFFFF for no areas) and largest Col2 and
// Row2 (0 for no areas).
template <class TArea>
TXLSCellArea TotExtent(const std::vector<std::unique_ptr<TArea>>& AItems) {
  TXLSCellArea e = MakeCellArea(INT32_MAX, INT32_MAX, 0, 0);
  for (const auto& a : AItems) {
    e.Col1 = std::min(e.Col1, a->Col1());
    e.Row1 = std::min(e.Row1, a->Row1());
    e.Col2 = std::max(e.Col2, a->Col2());
    e.Row2 = std::max(e.Row2, a->Row2());
  }
  return e;
}

// Some area intersects the rectangle.
template <class TArea>
bool AnyIntersects(const std::vector<std::unique_ptr<TArea>>& AItems, const TRect& R) {
  for (const auto& a : AItems)
    if (Intersects(RectOf(*a), R)) return true;
  return false;
}

}  // namespace areas

// The edits of one list of areas on one grid.
template <class TArea>
class TAreaListEditor {
public:
  using TRect = areas::TRect;
  using TItems = std::vector<std::unique_ptr<TArea>>;
  // A new area, not yet in the list, with the bounds given; ASource is the
  // area it comes from (nullptr for none).
  using TMakeArea = std::function<std::unique_ptr<TArea>(const TArea* ASource, const TRect& ABounds)>;
  // Appends a new area to the list.
  using TAppendArea = std::function<void(std::unique_ptr<TArea> AArea)>;
  // How a moved rectangle shifts one axis of an area that lies within the
  // rectangle on the other axis: the span AFirst..ALast against the
  // rectangle's AFrom..ATo, moved by ADelta.
  using TShiftSpan = void (*)(int64_t& AFirst, int64_t& ALast, int64_t AFrom, int64_t ATo, int64_t ADelta);

  TAreaListEditor(TItems& AItems, TGridLimits AGrid, TMakeArea AMakeArea, TAppendArea AAppendArea)
      : FItems(AItems), FGrid(AGrid), FMakeArea(std::move(AMakeArea)), FAppendArea(std::move(AAppendArea)) {}

  // ---- Lists that may split their areas: their edits are set operations
  // on the cells they cover, and areas that were disjoint stay disjoint.

  // Adds the part of the areas inside R, moved by the delta and clipped.
  void Copy(const TRect& R, int64_t ADeltaCol, int64_t ADeltaRow) {
    // Every copy is taken from the list as it was before the first one is
    // placed: a placed copy may cut areas that still have to be copied.
    for (auto& c : ClippedCopies(R, ADeltaCol, ADeltaRow)) Place(std::move(c));
  }

  // Removes R from the areas, splitting those it cuts into up to four parts.
  void Delete(const TRect& R) { DeleteRect(R, nullptr); }

  // Keeps only the part of the areas inside R; answers the last area cut
  // down, nullptr when none is left.
  TArea* Include(const TRect& R) {
    TArea* last = nullptr;
    TItems items;
    for (auto& a : FItems) {
      TRect x;
      if (!areas::Intersect(areas::RectOf(*a), R, x)) continue;
      areas::SetBounds(*a, x);
      last = a.get();
      items.push_back(std::move(a));
    }
    FItems.swap(items);
    return last;
  }

  // Moves every area by the delta; what leaves the grid is clipped or dropped.
  void Move(int64_t ADeltaCol, int64_t ADeltaRow) {
    TItems items;
    for (auto& a : FItems) {
      TRect x = areas::Shifted(areas::RectOf(*a), ADeltaCol, ADeltaRow);
      if (!areas::ClipToGrid(x, FGrid)) continue;
      areas::SetBounds(*a, x);
      items.push_back(std::move(a));
    }
    FItems.swap(items);
  }

  // Removes the part of the areas inside R and adds it again moved by the delta.
  void Move(const TRect& R, int64_t ADeltaCol, int64_t ADeltaRow) {
    // As Copy, the moved parts are all taken before the list changes; then
    // the source parts are cut out and the moved parts placed.
    TItems moved = ClippedCopies(R, ADeltaCol, ADeltaRow);
    DeleteRect(R, nullptr);
    for (auto& m : moved) Place(std::move(m));
  }

  // ---- Lists whose areas are never split (merged cells).

  // Removes the areas inside R; an area R cuts keeps what is left when that
  // is one rectangle, otherwise nothing changes and the call raises.
  void DeleteWhole(const TRect& R) {
    // Check every area before changing any, so that a refused delete changes nothing.
    std::vector<int> action(FItems.size(), 0);  // 0 keep, 1 remove, 2 cut
    std::vector<TRect> rest(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i) {
      const TRect ar = areas::RectOf(*FItems[i]);
      if (!areas::Intersects(ar, R)) continue;
      if (areas::Inside(ar, R)) {
        action[i] = 1;
        continue;
      }
      TRect parts[4];
      if (areas::Split(ar, R, parts) != 1) throw EXLSException(areas::kMergedCellText);
      action[i] = 2;
      rest[i] = parts[0];
    }
    TItems items;
    for (size_t i = 0; i < FItems.size(); ++i) {
      if (action[i] == 1) continue;
      if (action[i] == 2) areas::SetBounds(*FItems[i], rest[i]);
      items.push_back(std::move(FItems[i]));
    }
    FItems.swap(items);
  }

  // Shifts the areas for cells that move: raises, changing nothing, when a
  // corner of R lies strictly inside an area. AShiftSpan moves the column
  // bounds of an area whose rows lie within R's rows, and the row bounds of
  // one whose columns lie within R's columns. Areas ending reversed or
  // wholly off the grid are removed, the others clipped.
  void MoveWhole(const TRect& R, int64_t ADeltaCol, int64_t ADeltaRow, TShiftSpan AShiftSpan) {
    const int64_t corners[4][2] = {{R.C1, R.R1}, {R.C2, R.R1}, {R.C1, R.R2}, {R.C2, R.R2}};
    for (const auto& a : FItems) {
      const TRect ar = areas::RectOf(*a);
      for (const auto& c : corners)
        if (c[0] > ar.C1 && c[0] < ar.C2 && c[1] > ar.R1 && c[1] < ar.R2) throw EXLSException(areas::kMergedCellText);
    }
    // A bound moves with the cells of its line only when the area lies
    // within the rectangle on the other axis: an area beside or below a
    // moved block stays where its cells stay.
    std::vector<bool> keep(FItems.size(), false);
    std::vector<TRect> moved(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i) {
      const TRect ar = areas::RectOf(*FItems[i]);
      TRect m = ar;
      if (ar.R1 >= R.R1 && ar.R2 <= R.R2) AShiftSpan(m.C1, m.C2, R.C1, R.C2, ADeltaCol);
      if (ar.C1 >= R.C1 && ar.C2 <= R.C2) AShiftSpan(m.R1, m.R2, R.R1, R.R2, ADeltaRow);
      keep[i] = m.C1 <= m.C2 && m.R1 <= m.R2 && areas::ClipToGrid(m, FGrid);
      moved[i] = m;
    }
    TItems items;
    for (size_t i = 0; i < FItems.size(); ++i) {
      if (!keep[i]) continue;
      areas::SetBounds(*FItems[i], moved[i]);
      items.push_back(std::move(FItems[i]));
    }
    FItems.swap(items);
  }

private:
  // New areas for the part of every area inside R, moved by the delta and
  // clipped to the grid; parts left wholly off the grid are dropped.
  TItems ClippedCopies(const TRect& R, int64_t ADeltaCol, int64_t ADeltaRow) const {
    TItems copies;
    for (const auto& a : FItems) {
      TRect x;
      if (!areas::Intersect(areas::RectOf(*a), R, x)) continue;
      x = areas::Shifted(x, ADeltaCol, ADeltaRow);
      if (areas::ClipToGrid(x, FGrid)) copies.push_back(FMakeArea(a.get(), x));
    }
    return copies;
  }

  // Adds the area: nothing when an area holds it already; an area with the
  // same columns (rows) that it overlaps or touches above or below (left or
  // right) grows to take it in; otherwise it is appended. Either way the
  // rest of the list no longer overlaps it.
  void Place(std::unique_ptr<TArea> AArea) {
    const TRect n = areas::RectOf(*AArea);
    for (const auto& a : FItems)
      if (areas::Inside(n, areas::RectOf(*a))) return;
    for (const auto& item : FItems) {
      TArea* a = item.get();
      const TRect ar = areas::RectOf(*a);
      const bool tall = ar.C1 == n.C1 && ar.C2 == n.C2 &&
                        ((ar.R1 - 1 <= n.R2 && n.R2 <= ar.R2) || (ar.R1 <= n.R1 && n.R1 <= ar.R2 + 1));
      const bool wide = ar.R1 == n.R1 && ar.R2 == n.R2 &&
                        ((ar.C1 - 1 <= n.C2 && n.C2 <= ar.C2) || (ar.C1 <= n.C1 && n.C1 <= ar.C2 + 1));
      if (!tall && !wide) continue;
      // The area grows over the new one; whatever else lay there gives way.
      DeleteRect(n, a);
      areas::SetBounds(*a,
                       {std::min(ar.C1, n.C1), std::min(ar.R1, n.R1), std::max(ar.C2, n.C2), std::max(ar.R2, n.R2)});
      return;
    }
    DeleteRect(n, nullptr);
    FAppendArea(std::move(AArea));
  }

  // Removes R from every area but AExcept; the pieces left of an area cut
  // are new areas, appended after the areas R leaves alone.
  void DeleteRect(const TRect& R, const TArea* AExcept) {
    // Make every piece before the list changes, so that a failing
    // allocation leaves the list as it was.
    std::vector<bool> cut(FItems.size(), false);
    bool anyCut = false;
    TItems pieces;
    for (size_t i = 0; i < FItems.size(); ++i) {
      const TArea* a = FItems[i].get();
      const TRect ar = areas::RectOf(*a);
      if (a == AExcept || !areas::Intersects(ar, R)) continue;
      cut[i] = anyCut = true;
      TRect parts[4];
      const int n = areas::Split(ar, R, parts);
      for (int k = 0; k < n; ++k) pieces.push_back(FMakeArea(a, parts[k]));
    }
    if (!anyCut) return;
    TItems items;
    // Room for the pieces too, so that appending them cannot fail.
    items.reserve(FItems.size() + pieces.size());
    for (size_t i = 0; i < FItems.size(); ++i)
      if (!cut[i]) items.push_back(std::move(FItems[i]));
    FItems.swap(items);
    for (auto& p : pieces) FAppendArea(std::move(p));
  }

  TItems& FItems;
  TGridLimits FGrid;
  TMakeArea FMakeArea;
  TAppendArea FAppendArea;
};

}  // namespace xls
