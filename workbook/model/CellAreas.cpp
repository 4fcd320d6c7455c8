#include "workbook/model/CellAreas.h"

#include <algorithm>
#include <climits>

#include "platform/Exception.h"
#include "workbook/model/XLSUtils.h"

namespace xls {

namespace {

constexpr const char* kMergedCellText = "Can not change part of a merged cell";

// Bounds in 64-bit, so that a delta added to them can never wrap around.
struct TRect {
  int64_t C1, R1, C2, R2;
};

TRect RectOf(const TCellArea& A) { return {A.Col1(), A.Row1(), A.Col2(), A.Row2()}; }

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

// False when nothing of the rectangle lies on the sheet; otherwise cuts off
// what lies outside.
bool ClipToSheet(TRect& A) {
  if (A.C1 > XLS_MAXCOL || A.R1 > XLS_MAXROW || A.C2 < 0 || A.R2 < 0) return false;
  A.C1 = std::max<int64_t>(A.C1, 0);
  A.R1 = std::max<int64_t>(A.R1, 0);
  A.C2 = std::min<int64_t>(A.C2, XLS_MAXCOL);
  A.R2 = std::min<int64_t>(A.R2, XLS_MAXROW);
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

void SetBounds(TCellArea& A, const TRect& R) {
  A.SetSize(int32_t(R.C1), int32_t(R.R1), int32_t(R.C2), int32_t(R.R2));
}

}  // namespace

// ---- TCellArea ------------------------------------------------------------------

void TCellArea::Assign(const TCellArea& ASource) {
  SetSize(ASource.Col1(), ASource.Row1(), ASource.Col2(), ASource.Row2());
  FObject = ASource.FObject;
}

TXLSCellArea TCellArea::AsRecArea() const { return MakeCellArea(Col1(), Row1(), Col2(), Row2()); }

void TCellArea::SetAsRecArea(const TXLSCellArea& AArea) { SetSize(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2); }

std::u16string TCellArea::AsString() const {
  if (Col1() == Col2() && Row1() == Row2()) return CellToA1Text(Col1(), Row1());
  return AreaToA1Text(Col1(), Row1(), Col2(), Row2());
}

std::u16string TCellArea::AsStringAbs() const {
  if (Col1() == Col2() && Row1() == Row2()) return CellToA1TextAbs(Col1(), Row1(), true, true);
  return AreaToA1TextAbs(Col1(), Row1(), Col2(), Row2(), true, true, true, true);
}

void TCellArea::SetSize(int32_t ACol, int32_t ARow) { SetSize(ACol, ARow, ACol, ARow); }

void TCellArea::SetSize(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  SetCol1(ACol1);
  SetRow1(ARow1);
  SetCol2(ACol2);
  SetRow2(ARow2);
}

bool TCellArea::CellInArea(int32_t ACol, int32_t ARow) const {
  return ACol >= Col1() && ACol <= Col2() && ARow >= Row1() && ARow <= Row2();
}

bool TCellArea::InArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  return Inside(RectOf(*this), {ACol1, ARow1, ACol2, ARow2});
}

bool TCellArea::CornerInArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  const auto in = [&](int32_t c, int32_t r) { return c >= ACol1 && c <= ACol2 && r >= ARow1 && r <= ARow2; };
  return in(Col1(), Row1()) || in(Col2(), Row1()) || in(Col1(), Row2()) || in(Col2(), Row2());
}

bool TCellArea::CornerInArea(const TCellArea& AArea) const {
  return CornerInArea(AArea.Col1(), AArea.Row1(), AArea.Col2(), AArea.Row2());
}

bool TCellArea::Equal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  return Col1() == ACol1 && Row1() == ARow1 && Col2() == ACol2 && Row2() == ARow2;
}

int32_t TCellArea::Width() const { return int32_t(int64_t(Col2()) - Col1() + 1); }

int32_t TCellArea::Height() const { return int32_t(int64_t(Row2()) - Row1() + 1); }

int64_t TCellArea::CellCount() const {
  return (int64_t(Col2()) - Col1() + 1) * (int64_t(Row2()) - Row1() + 1);
}

bool TCellArea::IsColumn() const { return Row1() == 0 && Row2() == XLS_MAXROW; }

bool TCellArea::IsRow() const { return Col1() == 0 && Col2() == XLS_MAXCOL; }

void TCellArea::Normalize() {
  int32_t c1 = Col1(), r1 = Row1(), c2 = Col2(), r2 = Row2();
  NormalizeArea(c1, r1, c2, r2);
  SetSize(c1, r1, c2, r2);
}

TCellEdges TCellArea::GetEdges(int32_t ACol, int32_t ARow) const {
  TCellEdges e;
  if (!CellInArea(ACol, ARow)) return e;
  if (ACol == Col1()) e.Include(ceLeft);
  if (ARow == Row1()) e.Include(ceTop);
  if (ACol == Col2()) e.Include(ceRight);
  if (ARow == Row2()) e.Include(ceBottom);
  return e;
}

// ---- TBaseCellAreas -------------------------------------------------------------

TCellArea* TBaseCellAreas::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[size_t(AIndex)].get();
}

void TBaseCellAreas::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

TCellArea* TBaseCellAreas::Append(std::unique_ptr<TCellArea> AArea) {
  FItems.push_back(std::move(AArea));
  return FItems.back().get();
}

std::unique_ptr<TCellArea> TBaseCellAreas::NewArea(const TCellArea* ASource, int64_t ACol1, int64_t ARow1,
                                                   int64_t ACol2, int64_t ARow2) {
  std::unique_ptr<TCellArea> a = CreateMember();
  if (ASource) a->Assign(*ASource);
  SetBounds(*a, {ACol1, ARow1, ACol2, ARow2});
  return a;
}

TCellArea* TBaseCellAreas::Add() { return Append(CreateMember()); }

TCellArea* TBaseCellAreas::Add(int32_t ACol, int32_t ARow) { return Add(ACol, ARow, ACol, ARow); }

TCellArea* TBaseCellAreas::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return Append(NewArea(nullptr, ACol1, ARow1, ACol2, ARow2));
}

TCellArea* TBaseCellAreas::Add(const TXLSCellArea& AArea) {
  return Add(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2);
}

TCellArea* TBaseCellAreas::Add(std::u16string_view ARef) {
  int32_t c1, r1, c2, r2;
  const size_t colon = ARef.find(u':');
  if (colon == std::u16string_view::npos || colon == 0) {
    if (!A1TextToCell(ARef, c1, r1)) return nullptr;
    c2 = c1;
    r2 = r1;
  } else if (!A1TextToArea(ARef, c1, r1, c2, r2)) {
    return nullptr;
  }
  return Add(c1, r1, c2, r2);
}

void TBaseCellAreas::Assign(const TBaseCellAreas& AAreas) {
  if (&AAreas == this) return;
  Clear();
  for (const auto& a : AAreas.FItems) Append(NewArea(a.get(), a->Col1(), a->Row1(), a->Col2(), a->Row2()));
}

std::u16string TBaseCellAreas::DelimitedText() const {
  std::u16string s;
  for (const auto& a : FItems) {
    if (!s.empty()) s += Delimiter();
    s += a->AsString();
  }
  return s;
}

bool TBaseCellAreas::SetDelimitedText(std::u16string_view AText) {
  Clear();
  bool all = true;
  while (!AText.empty()) {
    const size_t p = AText.find(Delimiter());
    const std::u16string_view part = AText.substr(0, p);
    AText = p == std::u16string_view::npos ? std::u16string_view() : AText.substr(p + 1);
    if (part.empty()) continue;
    if (!Add(part)) all = false;
  }
  return all;
}

int32_t TBaseCellAreas::FindArea(int32_t ACol, int32_t ARow) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->CellInArea(ACol, ARow)) return int32_t(i);
  return -1;
}

int32_t TBaseCellAreas::CellInAreas(int32_t ACol, int32_t ARow) const { return FindArea(ACol, ARow); }

int32_t TBaseCellAreas::FindArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Equal(ACol1, ARow1, ACol2, ARow2)) return int32_t(i);
  return -1;
}

bool TBaseCellAreas::AreaInAreas(const TCellArea& AArea) const {
  return AreaInAreas(AArea.Col1(), AArea.Row1(), AArea.Col2(), AArea.Row2());
}

bool TBaseCellAreas::AreaInAreas(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  for (const auto& a : FItems)
    if (Intersects(RectOf(*a), r)) return true;
  return false;
}

bool TBaseCellAreas::FillHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                 TBaseCellAreas& AList) const {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  // By index and up to the first count: AList may be this very list.
  const size_t n = FItems.size();
  for (size_t i = 0; i < n; ++i) {
    const TCellArea& a = *FItems[i];
    if (Inside(RectOf(a), r)) AList.Append(AList.NewArea(&a, a.Col1(), a.Row1(), a.Col2(), a.Row2()));
  }
  return AList.Count() > 0;
}

bool TBaseCellAreas::FillAndClipHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                        TBaseCellAreas& AList, void* AObject) const {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  const size_t n = FItems.size();
  for (size_t i = 0; i < n; ++i) {
    TRect x;
    if (!Intersect(RectOf(*FItems[i]), r, x)) continue;
    TCellArea* a = AList.Append(AList.NewArea(nullptr, x.C1, x.R1, x.C2, x.R2));
    if (AObject) {
      a->SetObj(AObject);
      a->SetTag(int32_t(i));
    }
  }
  return AList.Count() > 0;
}

bool TBaseCellAreas::FillAndClipHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                        int32_t ADestCol, int32_t ADestRow, TBaseCellAreas& AList) const {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  const int64_t dc = int64_t(ADestCol) - ACol1, dr = int64_t(ADestRow) - ARow1;
  const size_t n = FItems.size();
  for (size_t i = 0; i < n; ++i) {
    TRect x;
    if (!Intersect(RectOf(*FItems[i]), r, x)) continue;
    x = Shifted(x, dc, dr);
    if (ClipToSheet(x)) AList.Append(AList.NewArea(nullptr, x.C1, x.R1, x.C2, x.R2));
  }
  return AList.Count() > 0;
}

int64_t TBaseCellAreas::CellCount() const {
  int64_t n = 0;
  for (const auto& a : FItems) n += a->CellCount();
  return n;
}

TXLSCellArea TBaseCellAreas::TotExtent() const {
  TXLSCellArea e = MakeCellArea(INT32_MAX, INT32_MAX, 0, 0);
  for (const auto& a : FItems) {
    e.Col1 = std::min(e.Col1, a->Col1());
    e.Row1 = std::min(e.Row1, a->Row1());
    e.Col2 = std::max(e.Col2, a->Col2());
    e.Row2 = std::max(e.Row2, a->Row2());
  }
  return e;
}

void TBaseCellAreas::NormalizeAll() {
  for (auto& a : FItems) a->Normalize();
}

int32_t TBaseCellAreas::MaxWidth() const {
  int32_t w = 0;
  for (const auto& a : FItems) w = std::max(w, a->Width());
  return w;
}

int32_t TBaseCellAreas::MaxHeight() const {
  int32_t h = 0;
  for (const auto& a : FItems) h = std::max(h, a->Height());
  return h;
}

std::unique_ptr<TCellArea> TBaseCellAreas::CreateMember() { return std::make_unique<TCellAreaImpl>(); }

void TBaseCellAreas::Copy(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void TBaseCellAreas::Delete(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TBaseCellAreas.Delete");
}

void TBaseCellAreas::DeleteAndAdjust(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TBaseCellAreas.DeleteAndAdjust");
}

TCellArea* TBaseCellAreas::Include(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TBaseCellAreas.Include");
}

void TBaseCellAreas::Move(int32_t, int32_t) { throw EAbstractError("Abstract error: TBaseCellAreas.Move"); }

void TBaseCellAreas::Move(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TBaseCellAreas.Move");
}

void TBaseCellAreas::AdjustForDelete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // Only what lies on the sheet can be deleted; clamping the spans also keeps
  // the shifts below 2^20, so no bound can overflow.
  const auto clampSpan = [](int32_t& A, int32_t& B, int32_t AMax) {
    if (A > B || B < 0 || A > AMax) return false;
    A = std::max(A, 0);
    B = std::min(B, AMax);
    return true;
  };
  const bool rows = clampSpan(ARow1, ARow2, XLS_MAXROW);
  const bool cols = clampSpan(ACol1, ACol2, XLS_MAXCOL);
  for (size_t i = FItems.size(); i-- > 0;) {
    TCellArea& a = *FItems[i];
    int32_t c1 = a.Col1(), r1 = a.Row1(), c2 = a.Col2(), r2 = a.Row2();
    bool alive = !rows || AdjustSpanForDelete(r1, r2, ARow1, ARow2);
    if (alive && cols) alive = AdjustSpanForDelete(c1, c2, ACol1, ACol2);
    if (alive)
      a.SetSize(c1, r1, c2, r2);
    else
      FItems.erase(FItems.begin() + std::ptrdiff_t(i));
  }
}

// ---- TCellAreas -----------------------------------------------------------------

TCellArea* TCellAreas::Last() const {
  if (FItems.empty()) RaiseListIndexError(-1);
  return FItems.back().get();
}

void TCellAreas::DeleteRect(int64_t ACol1, int64_t ARow1, int64_t ACol2, int64_t ARow2, const TCellArea* AExcept) {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  // Make every piece before the list changes, so that a failing CreateMember
  // leaves the list as it was.
  std::vector<bool> cut(FItems.size(), false);
  std::vector<std::unique_ptr<TCellArea>> pieces;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TCellArea* a = FItems[i].get();
    const TRect ar = RectOf(*a);
    if (a == AExcept || !Intersects(ar, r)) continue;
    cut[i] = true;
    TRect parts[4];
    const int n = Split(ar, r, parts);
    for (int k = 0; k < n; ++k) pieces.push_back(NewArea(a, parts[k].C1, parts[k].R1, parts[k].C2, parts[k].R2));
  }
  if (pieces.empty() && std::find(cut.begin(), cut.end(), true) == cut.end()) return;
  std::vector<std::unique_ptr<TCellArea>> items;
  items.reserve(FItems.size() + pieces.size());
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!cut[i]) items.push_back(std::move(FItems[i]));
  for (auto& p : pieces) items.push_back(std::move(p));
  FItems.swap(items);
}

void TCellAreas::Place(std::unique_ptr<TCellArea> AArea) {
  const TRect n = RectOf(*AArea);
  for (const auto& a : FItems)
    if (Inside(n, RectOf(*a))) return;
  for (const auto& item : FItems) {
    TCellArea* a = item.get();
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
  Append(std::move(AArea));
}

void TCellAreas::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow) {
  // Every copy is taken from the list as it was before the first one is
  // placed: a placed copy may cut areas that still have to be copied.
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  std::vector<std::unique_ptr<TCellArea>> copies;
  for (const auto& a : FItems) {
    TRect x;
    if (!Intersect(RectOf(*a), r, x)) continue;
    x = Shifted(x, ADeltaCol, ADeltaRow);
    if (ClipToSheet(x)) copies.push_back(NewArea(a.get(), x.C1, x.R1, x.C2, x.R2));
  }
  for (auto& c : copies) Place(std::move(c));
}

void TCellAreas::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  DeleteRect(ACol1, ARow1, ACol2, ARow2, nullptr);
}

void TCellAreas::DeleteAndAdjust(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  AdjustForDelete(ACol1, ARow1, ACol2, ARow2);
}

TCellArea* TCellAreas::Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  TCellArea* last = nullptr;
  std::vector<std::unique_ptr<TCellArea>> items;
  for (auto& a : FItems) {
    TRect x;
    if (!Intersect(RectOf(*a), r, x)) continue;
    SetBounds(*a, x);
    last = a.get();
    items.push_back(std::move(a));
  }
  FItems.swap(items);
  return last;
}

void TCellAreas::Move(int32_t ADeltaCol, int32_t ADeltaRow) {
  std::vector<std::unique_ptr<TCellArea>> items;
  for (auto& a : FItems) {
    TRect x = Shifted(RectOf(*a), ADeltaCol, ADeltaRow);
    if (!ClipToSheet(x)) continue;
    SetBounds(*a, x);
    items.push_back(std::move(a));
  }
  FItems.swap(items);
}

void TCellAreas::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow) {
  // As Copy, the moved parts are all taken before the list changes; then the
  // source parts are cut out and the moved parts placed.
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  std::vector<std::unique_ptr<TCellArea>> moved;
  for (const auto& a : FItems) {
    TRect x;
    if (!Intersect(RectOf(*a), r, x)) continue;
    x = Shifted(x, ADeltaCol, ADeltaRow);
    if (ClipToSheet(x)) moved.push_back(NewArea(a.get(), x.C1, x.R1, x.C2, x.R2));
  }
  DeleteRect(ACol1, ARow1, ACol2, ARow2, nullptr);
  for (auto& m : moved) Place(std::move(m));
}

// ---- TSolidCellAreas ---------------------------------------------------------------

void TSolidCellAreas::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                           int32_t ADeltaRow) {
  if (ADeltaCol == 0 && ADeltaRow == 0) return;
  FCopyFailed = false;
  const TRect r{ACol1, ARow1, ACol2, ARow2};
  std::vector<std::pair<const TCellArea*, TRect>> copies;
  for (const auto& a : FItems) {
    const TRect ar = RectOf(*a);
    if (!Inside(ar, r)) continue;
    const TRect m = Shifted(ar, ADeltaCol, ADeltaRow);
    if (m.C1 >= 0 && m.R1 >= 0 && m.C2 <= XLS_MAXCOL && m.R2 <= XLS_MAXROW) copies.emplace_back(a.get(), m);
  }
  // A copy may overlap neither an area nor another copy (merged areas added
  // without a check may overlap, and so could their copies).
  for (size_t i = 0; i < copies.size(); ++i) {
    bool clash = false;
    for (const auto& a : FItems) clash = clash || Intersects(copies[i].second, RectOf(*a));
    for (size_t k = 0; k < i; ++k) clash = clash || Intersects(copies[i].second, copies[k].second);
    if (clash) {
      FCopyFailed = true;
      return;
    }
  }
  std::vector<std::unique_ptr<TCellArea>> made;
  for (const auto& [src, m] : copies) made.push_back(NewArea(src, m.C1, m.R1, m.C2, m.R2));
  for (auto& a : made) Append(std::move(a));
}

void TSolidCellAreas::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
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
  std::vector<std::unique_ptr<TCellArea>> items;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (action[i] == 1) continue;
    if (action[i] == 2) SetBounds(*FItems[i], rest[i]);
    items.push_back(std::move(FItems[i]));
  }
  FItems.swap(items);
}

void TSolidCellAreas::DeleteAndAdjust(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  AdjustForDelete(ACol1, ARow1, ACol2, ARow2);
}

TCellArea* TSolidCellAreas::Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  if (ACol1 > ACol2 || ARow1 > ARow2 || !ValidateAndClipArea(ACol1, ARow1, ACol2, ARow2)) return nullptr;
  TRect box{ACol1, ARow1, ACol2, ARow2};
  // Grow the box until no area outside it touches it any more: a merged
  // area may never overlap another.
  std::vector<bool> taken(FItems.size(), false);
  for (bool grown = true; grown;) {
    grown = false;
    for (size_t i = 0; i < FItems.size(); ++i) {
      if (taken[i]) continue;
      const TRect ar = RectOf(*FItems[i]);
      if (!Intersects(ar, box)) continue;
      taken[i] = true;
      grown = true;
      box = {std::min(box.C1, ar.C1), std::min(box.R1, ar.R1), std::max(box.C2, ar.C2), std::max(box.R2, ar.R2)};
    }
  }
  std::unique_ptr<TCellArea> merged = NewArea(nullptr, box.C1, box.R1, box.C2, box.R2);
  std::vector<std::unique_ptr<TCellArea>> items;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!taken[i]) items.push_back(std::move(FItems[i]));
  FItems.swap(items);
  return Append(std::move(merged));
}

void TSolidCellAreas::Move(int32_t, int32_t) { throw EXLSException("TSolidCellAreas.Move not implemented"); }

void TSolidCellAreas::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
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
  const auto shiftSpan = [](int64_t& AFirst, int64_t& ALast, int64_t AFrom, int64_t ATo, int64_t ADelta) {
    const int64_t first = AFirst, last = ALast;
    if (first >= AFrom && first <= ATo) AFirst += ADelta;
    if ((last >= AFrom && last <= ATo) || (last == AFrom + ADelta && last <= ATo)) ALast += ADelta;
  };
  std::vector<bool> keep(FItems.size(), false);
  std::vector<TRect> moved(FItems.size());
  for (size_t i = 0; i < FItems.size(); ++i) {
    TRect m = RectOf(*FItems[i]);
    const TRect ar = m;
    if (ar.R1 >= r.R1 && ar.R2 <= r.R2) shiftSpan(m.C1, m.C2, r.C1, r.C2, ADeltaCol);
    if (ar.C1 >= r.C1 && ar.C2 <= r.C2) shiftSpan(m.R1, m.R2, r.R1, r.R2, ADeltaRow);
    keep[i] = m.C1 <= m.C2 && m.R1 <= m.R2 && ClipToSheet(m);
    moved[i] = m;
  }
  std::vector<std::unique_ptr<TCellArea>> items;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (!keep[i]) continue;
    SetBounds(*FItems[i], moved[i]);
    items.push_back(std::move(FItems[i]));
  }
  FItems.swap(items);
}

// ---- TCellRef, TCellRefs ------------------------------------------------------------

std::u16string TCellRef::AsString() const { return CellToA1Text(FCol, FRow); }

bool TCellRef::SetAsString(std::u16string_view AText) {
  int32_t c, r;
  if (!A1TextToCell(AText, c, r)) return false;
  FCol = c;
  FRow = r;
  return true;
}

TCellRef* TCellRefs::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[size_t(AIndex)].get();
}

void TCellRefs::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

TCellRef* TCellRefs::Add(std::u16string_view ARef) {
  auto ref = std::make_unique<TCellRef>();
  if (!ref->SetAsString(ARef)) return nullptr;
  FItems.push_back(std::move(ref));
  return FItems.back().get();
}

// ---- TXLSMoveCopyItem, TXLSMoveCopyList -----------------------------------------------

bool TXLSMoveCopyItem::Intersect(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TXLSMoveCopyItem.Intersect");
}

void TXLSMoveCopyItem::Copy(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TXLSMoveCopyItem.Copy");
}

void TXLSMoveCopyItem::Delete(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TXLSMoveCopyItem.Delete");
}

void TXLSMoveCopyItem::Include(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TXLSMoveCopyItem.Include");
}

void TXLSMoveCopyItem::Move(int32_t, int32_t) { throw EAbstractError("Abstract error: TXLSMoveCopyItem.Move"); }

void TXLSMoveCopyItem::Move(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TXLSMoveCopyItem.Move");
}

void TXLSMoveCopyItem::Assign(const TXLSMoveCopyItem&) {
  throw EAbstractError("Abstract error: TXLSMoveCopyItem.Assign");
}

TXLSMoveCopyItem* TXLSMoveCopyList::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[size_t(AIndex)].get();
}

void TXLSMoveCopyList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

TXLSMoveCopyItem* TXLSMoveCopyList::Add() { throw EAbstractError("Abstract error: TXLSMoveCopyList.Add"); }

TXLSMoveCopyItem* TXLSMoveCopyList::AddItem(std::unique_ptr<TXLSMoveCopyItem> AItem) {
  FItems.push_back(std::move(AItem));
  return FItems.back().get();
}

void TXLSMoveCopyList::MoveLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                                 int32_t ADeltaRow) {
  for (auto& item : FItems) item->Move(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
}

void TXLSMoveCopyList::DeleteLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  for (auto& item : FItems) item->Delete(ACol1, ARow1, ACol2, ARow2);
}

namespace {

// A delta between two 32-bit positions, held to the 32-bit range; any delta
// that large moves every area off the sheet anyway.
int32_t DeltaOf(int32_t AFrom, int32_t ATo) {
  return int32_t(std::clamp<int64_t>(int64_t(ATo) - AFrom, INT32_MIN, INT32_MAX));
}

}  // namespace

void TXLSMoveCopyList::CopyLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                                 int32_t ADestRow) {
  const int32_t dc = DeltaOf(ACol1, ADestCol), dr = DeltaOf(ARow1, ADestRow);
  for (auto& item : FItems) item->Copy(ACol1, ARow1, ACol2, ARow2, dc, dr);
}

void TXLSMoveCopyList::CopyList(std::vector<TXLSMoveCopyItem*>& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                int32_t ARow2) const {
  for (const auto& item : FItems)
    if (item->Intersect(ACol1, ARow1, ACol2, ARow2)) AList.push_back(item.get());
}

void TXLSMoveCopyList::InsertList(const std::vector<TXLSMoveCopyItem*>& AList, int32_t ACol1, int32_t ARow1,
                                  int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow) {
  const int32_t dc = DeltaOf(ACol1, ADestCol), dr = DeltaOf(ARow1, ADestRow);
  for (TXLSMoveCopyItem* source : AList) {
    TXLSMoveCopyItem* item = Add();
    try {
      item->Assign(*source);
      item->Include(ACol1, ARow1, ACol2, ARow2);
      item->Move(dc, dr);
    } catch (...) {
      for (size_t i = FItems.size(); i-- > 0;)
        if (FItems[i].get() == item) {
          FItems.erase(FItems.begin() + std::ptrdiff_t(i));
          break;
        }
      throw;
    }
  }
}

void TXLSMoveCopyList::DeleteList(const std::vector<TXLSMoveCopyItem*>& AList, int32_t ACol1, int32_t ARow1,
                                  int32_t ACol2, int32_t ARow2) {
  for (TXLSMoveCopyItem* item : AList)
    for (auto& own : FItems)
      if (own.get() == item) {
        item->Delete(ACol1, ARow1, ACol2, ARow2);
        break;
      }
}

}  // namespace xls
