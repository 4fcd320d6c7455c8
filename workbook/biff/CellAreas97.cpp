#include "workbook/biff/CellAreas97.h"

#include <algorithm>
#include <climits>

#include "platform/Exception.h"
#include "workbook/biff/BIFFCodecs.h"

namespace xls {

namespace {

constexpr const char* kMergedCellText = "Can not change part of a merged cell";

// Bounds in 64-bit, so that a delta added to them can never wrap around.
struct TRect {
  int64_t C1, R1, C2, R2;
};

TRect RectOf(const TCellArea97& A) { return {A.Col1(), A.Row1(), A.Col2(), A.Row2()}; }

bool Intersect(const TRect& A, const TRect& B, TRect& AResult) {
  AResult = {std::max(A.C1, B.C1), std::max(A.R1, B.R1), std::min(A.C2, B.C2), std::min(A.R2, B.R2)};
  return AResult.C2 >= AResult.C1 && AResult.R2 >= AResult.R1;
}

bool Intersects(const TRect& A, const TRect& B) {
  TRect r;
  return Intersect(A, B, r);
}

bool Inside(const TRect& A, const TRect& AOuter) {
  return A.C1 >= AOuter.C1 && A.C2 <= AOuter.C2 && A.R1 >= AOuter.R1 && A.R2 <= AOuter.R2;
}

TRect Shifted(const TRect& A, int64_t ADeltaCol, int64_t ADeltaRow) {
  return {A.C1 + ADeltaCol, A.R1 + ADeltaRow, A.C2 + ADeltaCol, A.R2 + ADeltaRow};
}

// False when nothing of the rectangle lies on the 97 grid; otherwise cuts off
// what lies outside it.
bool ClipToGrid(TRect& A) {
  if (A.C1 > XLS_MAXCOL97 || A.R1 > XLS_MAXROW97 || A.C2 < 0 || A.R2 < 0) return false;
  A.C1 = std::max<int64_t>(A.C1, 0);
  A.R1 = std::max<int64_t>(A.R1, 0);
  A.C2 = std::min<int64_t>(A.C2, XLS_MAXCOL97);
  A.R2 = std::min<int64_t>(A.R2, XLS_MAXROW97);
  return true;
}

// The parts of A outside R (which intersects A): top, bottom, left, right.
int Split(const TRect& A, const TRect& R, TRect AParts[4]) {
  int n = 0;
  const bool top = A.R1 < R.R1, bottom = R.R2 < A.R2;
  const int64_t t = top ? R.R1 : A.R1, b = bottom ? R.R2 : A.R2;
  if (top) AParts[n++] = {A.C1, A.R1, A.C2, R.R1 - 1};
  if (bottom) AParts[n++] = {A.C1, R.R2 + 1, A.C2, A.R2};
  if (A.C1 < R.C1) AParts[n++] = {A.C1, t, R.C1 - 1, b};
  if (R.C2 < A.C2) AParts[n++] = {R.C2 + 1, t, A.C2, b};
  return n;
}

// Only called with bounds that came from 32-bit values or were clipped.
void SetBounds(TCellArea97& A, const TRect& R) {
  A.SetSize(int32_t(R.C1), int32_t(R.R1), int32_t(R.C2), int32_t(R.R2));
}

}  // namespace

TRecCellArea ReadRecCellArea(TBIFFByteReader& AReader) {
  TRecCellArea a;
  AReader.Require(kRecCellAreaSize);
  a.Row1 = AReader.Word();
  a.Row2 = AReader.Word();
  a.Col1 = AReader.Word();
  a.Col2 = AReader.Word();
  return a;
}

void AppendRecCellArea(std::vector<uint8_t>& ABytes, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  for (int32_t v : {ARow1, ARow2, ACol1, ACol2}) {
    ABytes.push_back(static_cast<uint8_t>(v));
    ABytes.push_back(static_cast<uint8_t>(v >> 8));
  }
}

// ---- TCellArea97 -------------------------------------------------------------------

TRecCellAreaI TCellArea97::AsRecArea() const { return MakeCellArea(FCol1, FRow1, FCol2, FRow2); }

void TCellArea97::SetAsRecArea(const TRecCellAreaI& AArea) { SetSize(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2); }

void TCellArea97::Assign(const TCellArea97& ASource) {
  SetSize(ASource.FCol1, ASource.FRow1, ASource.FCol2, ASource.FRow2);
}

bool TCellArea97::CellInArea(int32_t ACol, int32_t ARow) const {
  return ACol >= FCol1 && ACol <= FCol2 && ARow >= FRow1 && ARow <= FRow2;
}

bool TCellArea97::Equal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  return FCol1 == ACol1 && FRow1 == ARow1 && FCol2 == ACol2 && FRow2 == ARow2;
}

TCellEdges TCellArea97::GetEdges(int32_t ACol, int32_t ARow) const {
  TCellEdges e;
  if (!CellInArea(ACol, ARow)) return e;
  if (ACol == FCol1) e.Include(ceLeft);
  if (ARow == FRow1) e.Include(ceTop);
  if (ACol == FCol2) e.Include(ceRight);
  if (ARow == FRow2) e.Include(ceBottom);
  return e;
}

void TCellArea97::Normalize() {
  if (FCol1 > FCol2) std::swap(FCol1, FCol2);
  if (FRow1 > FRow2) std::swap(FRow1, FRow2);
}

void TCellArea97::SetSize(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  FCol1 = ACol1;
  FRow1 = ARow1;
  FCol2 = ACol2;
  FRow2 = ARow2;
}

// ---- TBaseCellAreas97 ----------------------------------------------------------------

TCellArea97* TBaseCellAreas97::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[size_t(AIndex)].get();
}

void TBaseCellAreas97::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

std::unique_ptr<TCellArea97> TBaseCellAreas97::CreateMember() { return std::make_unique<TCellArea97>(); }

TCellArea97* TBaseCellAreas97::Append(std::unique_ptr<TCellArea97> AArea) {
  AArea->FId = FIdCount++;
  FItems.push_back(std::move(AArea));
  return FItems.back().get();
}

std::unique_ptr<TCellArea97> TBaseCellAreas97::NewArea(int64_t ACol1, int64_t ARow1, int64_t ACol2, int64_t ARow2) {
  std::unique_ptr<TCellArea97> a = CreateMember();
  SetBounds(*a, {ACol1, ARow1, ACol2, ARow2});
  return a;
}

TCellArea97* TBaseCellAreas97::Add() { return Append(CreateMember()); }

TCellArea97* TBaseCellAreas97::Add(const TRecCellArea& AArea) {
  return Add(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2);
}

TCellArea97* TBaseCellAreas97::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return Append(NewArea(ACol1, ARow1, ACol2, ARow2));
}

void TBaseCellAreas97::Assign(const TBaseCellAreas97& AAreas) {
  if (&AAreas == this) return;
  Clear();
  for (const auto& a : AAreas.FItems) Add(a->Col1(), a->Row1(), a->Col2(), a->Row2());
}

int32_t TBaseCellAreas97::FindArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Equal(ACol1, ARow1, ACol2, ARow2)) return int32_t(i);
  return -1;
}

bool TBaseCellAreas97::AreaInAreas(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  for (const auto& a : FItems)
    if (Intersects(RectOf(*a), r)) return true;
  return false;
}

int32_t TBaseCellAreas97::CellInAreas(int32_t ACol, int32_t ARow) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->CellInArea(ACol, ARow)) return int32_t(i);
  return -1;
}

TRecCellAreaI TBaseCellAreas97::TotExtent() const {
  TRecCellAreaI e = MakeCellArea(INT32_MAX, INT32_MAX, 0, 0);
  for (const auto& a : FItems) {
    e.Col1 = std::min(e.Col1, a->Col1());
    e.Row1 = std::min(e.Row1, a->Row1());
    e.Col2 = std::max(e.Col2, a->Col2());
    e.Row2 = std::max(e.Row2, a->Row2());
  }
  return e;
}

void TBaseCellAreas97::NormalizeAll() {
  for (auto& a : FItems) a->Normalize();
}

void TBaseCellAreas97::SendAllInArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  if (!FFoundAreaEvent) return;
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  // By index: the handler may look at the list, but the areas found are
  // fixed before it runs.
  std::vector<int32_t> found;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (Intersects(RectOf(*FItems[i]), r)) found.push_back(int32_t(i));
  for (int32_t i : found) FFoundAreaEvent(*this, i);
}

void TBaseCellAreas97::Copy(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void TBaseCellAreas97::Delete(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TBaseCellAreas97.Delete");
}

void TBaseCellAreas97::Include(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TBaseCellAreas97.Include");
}

void TBaseCellAreas97::Move(int32_t, int32_t) { throw EAbstractError("Abstract error: TBaseCellAreas97.Move"); }

void TBaseCellAreas97::Move(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TBaseCellAreas97.Move");
}

// ---- TCellAreas97 ---------------------------------------------------------------------

void TCellAreas97::DeleteRect(int64_t ACol1, int64_t ARow1, int64_t ACol2, int64_t ARow2,
                              const TCellArea97* AExcept) {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  std::vector<bool> cut(FItems.size(), false);
  std::vector<TRect> pieces;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TCellArea97* a = FItems[i].get();
    const TRect ar = RectOf(*a);
    if (a == AExcept || !Intersects(ar, r)) continue;
    cut[i] = true;
    TRect parts[4];
    const int n = Split(ar, r, parts);
    for (int k = 0; k < n; ++k) pieces.push_back(parts[k]);
  }
  if (std::find(cut.begin(), cut.end(), true) == cut.end()) return;
  // Make the pieces first, so that a failing allocation leaves the list as it was.
  std::vector<std::unique_ptr<TCellArea97>> made;
  for (const TRect& p : pieces) made.push_back(NewArea(p.C1, p.R1, p.C2, p.R2));
  std::vector<std::unique_ptr<TCellArea97>> items;
  items.reserve(FItems.size() + made.size());
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!cut[i]) items.push_back(std::move(FItems[i]));
  FItems.swap(items);
  for (auto& m : made) Append(std::move(m));
}

void TCellAreas97::Place(int64_t ACol1, int64_t ARow1, int64_t ACol2, int64_t ARow2) {
  const TRect n{ACol1, ARow1, ACol2, ARow2};
  for (const auto& a : FItems)
    if (Inside(n, RectOf(*a))) return;
  for (const auto& item : FItems) {
    TCellArea97* a = item.get();
    const TRect ar = RectOf(*a);
    const bool tall = ar.C1 == n.C1 && ar.C2 == n.C2 &&
                      ((ar.R1 - 1 <= n.R2 && n.R2 <= ar.R2) || (ar.R1 <= n.R1 && n.R1 <= ar.R2 + 1));
    const bool wide = ar.R1 == n.R1 && ar.R2 == n.R2 &&
                      ((ar.C1 - 1 <= n.C2 && n.C2 <= ar.C2) || (ar.C1 <= n.C1 && n.C1 <= ar.C2 + 1));
    if (!tall && !wide) continue;
    // The area grows over the new one; whatever else lay there gives way.
    DeleteRect(n.C1, n.R1, n.C2, n.R2, a);
    SetBounds(*a, {std::min(ar.C1, n.C1), std::min(ar.R1, n.R1), std::max(ar.C2, n.C2), std::max(ar.R2, n.R2)});
    return;
  }
  DeleteRect(n.C1, n.R1, n.C2, n.R2, nullptr);
  Append(NewArea(n.C1, n.R1, n.C2, n.R2));
}

void TCellAreas97::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                        int32_t ADeltaRow) {
  // Every copy is taken before the first is placed: a placed copy may cut
  // areas that still have to be copied.
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  std::vector<TRect> copies;
  for (const auto& a : FItems) {
    TRect x;
    if (!Intersect(RectOf(*a), r, x)) continue;
    x = Shifted(x, ADeltaCol, ADeltaRow);
    if (ClipToGrid(x)) copies.push_back(x);
  }
  for (const TRect& c : copies) Place(c.C1, c.R1, c.C2, c.R2);
}

void TCellAreas97::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  DeleteRect(ACol1, ARow1, ACol2, ARow2, nullptr);
}

void TCellAreas97::Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  std::vector<std::unique_ptr<TCellArea97>> items;
  for (auto& a : FItems) {
    TRect x;
    if (!Intersect(RectOf(*a), r, x)) continue;
    SetBounds(*a, x);
    items.push_back(std::move(a));
  }
  FItems.swap(items);
}

void TCellAreas97::Move(int32_t ADeltaCol, int32_t ADeltaRow) {
  std::vector<std::unique_ptr<TCellArea97>> items;
  for (auto& a : FItems) {
    TRect x = Shifted(RectOf(*a), ADeltaCol, ADeltaRow);
    if (!ClipToGrid(x)) continue;
    SetBounds(*a, x);
    items.push_back(std::move(a));
  }
  FItems.swap(items);
}

void TCellAreas97::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                        int32_t ADeltaRow) {
  // As Copy, the moved parts are all taken before the list changes; then the
  // source parts are cut out and the moved parts placed.
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  std::vector<TRect> moved;
  for (const auto& a : FItems) {
    TRect x;
    if (!Intersect(RectOf(*a), r, x)) continue;
    x = Shifted(x, ADeltaCol, ADeltaRow);
    if (ClipToGrid(x)) moved.push_back(x);
  }
  DeleteRect(ACol1, ARow1, ACol2, ARow2, nullptr);
  for (const TRect& m : moved) Place(m.C1, m.R1, m.C2, m.R2);
}

// ---- TSolidCellAreas97 ------------------------------------------------------------------

void TSolidCellAreas97::Copy(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void TSolidCellAreas97::Include(int32_t, int32_t, int32_t, int32_t) {}

void TSolidCellAreas97::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  // Check every area before changing any, so that a refused delete changes nothing.
  std::vector<int> action(FItems.size(), 0);  // 0 keep, 1 remove, 2 cut
  std::vector<TRect> rest(FItems.size());
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TRect ar = RectOf(*FItems[i]);
    if (!Intersects(ar, r)) continue;
    if (Inside(ar, r)) {
      action[i] = 1;
      continue;
    }
    TRect parts[4];
    if (Split(ar, r, parts) != 1) throw EXLSException(kMergedCellText);
    action[i] = 2;
    rest[i] = parts[0];
  }
  std::vector<std::unique_ptr<TCellArea97>> items;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (action[i] == 1) continue;
    if (action[i] == 2) SetBounds(*FItems[i], rest[i]);
    items.push_back(std::move(FItems[i]));
  }
  FItems.swap(items);
}

void TSolidCellAreas97::Move(int32_t, int32_t) { throw EXLSException("TSolidCellAreas.Move not implemented"); }

void TSolidCellAreas97::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                             int32_t ADeltaRow) {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  const int64_t corners[4][2] = {{r.C1, r.R1}, {r.C2, r.R1}, {r.C1, r.R2}, {r.C2, r.R2}};
  for (const auto& a : FItems) {
    const TRect ar = RectOf(*a);
    for (const auto& c : corners)
      if (c[0] > ar.C1 && c[0] < ar.C2 && c[1] > ar.R1 && c[1] < ar.R2) throw EXLSException(kMergedCellText);
  }
  // A bound moves with the cells of its line only when the area lies within
  // the rectangle on the other axis: an area beside or below a moved block
  // stays where its cells stay.
  const auto shift = [](int64_t& ABound, int64_t AFrom, int64_t ATo, int64_t ADelta) {
    if (ABound >= AFrom && ABound <= ATo) ABound += ADelta;
  };
  std::vector<bool> keep(FItems.size(), false);
  std::vector<TRect> moved(FItems.size());
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TRect ar = RectOf(*FItems[i]);
    TRect m = ar;
    if (ar.R1 >= r.R1 && ar.R2 <= r.R2) {
      shift(m.C1, r.C1, r.C2, ADeltaCol);
      shift(m.C2, r.C1, r.C2, ADeltaCol);
    }
    if (ar.C1 >= r.C1 && ar.C2 <= r.C2) {
      shift(m.R1, r.R1, r.R2, ADeltaRow);
      shift(m.R2, r.R1, r.R2, ADeltaRow);
    }
    keep[i] = m.C1 <= m.C2 && m.R1 <= m.R2 && ClipToGrid(m);
    moved[i] = m;
  }
  std::vector<std::unique_ptr<TCellArea97>> items;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (!keep[i]) continue;
    SetBounds(*FItems[i], moved[i]);
    items.push_back(std::move(FItems[i]));
  }
  FItems.swap(items);
}

}  // namespace xls
