#include "workbook/model/CellAreas.h"

#include <algorithm>
#include <climits>

#include "platform/Exception.h"
#include "workbook/model/CellAreaEdits.h"
#include "workbook/model/XLSUtils.h"

namespace xls {

using areas::Inside;
using areas::Intersect;
using areas::Intersects;
using areas::RectOf;
using areas::SetBounds;
using areas::Shifted;
using areas::TRect;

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

TCellEdges TCellArea::GetEdges(int32_t ACol, int32_t ARow) const { return areas::EdgesOf(*this, ACol, ARow); }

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
  return areas::AnyIntersects(FItems, {ACol1, ARow1, ACol2, ARow2});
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
    if (areas::ClipToGrid(x, kSheetGrid)) AList.Append(AList.NewArea(nullptr, x.C1, x.R1, x.C2, x.R2));
  }
  return AList.Count() > 0;
}

int64_t TBaseCellAreas::CellCount() const {
  int64_t n = 0;
  for (const auto& a : FItems) n += a->CellCount();
  return n;
}

TXLSCellArea TBaseCellAreas::TotExtent() const { return areas::TotExtent(FItems); }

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

TAreaListEditor<TCellArea> TBaseCellAreas::Editor() {
  return TAreaListEditor<TCellArea>(
      FItems, kSheetGrid,
      [this](const TCellArea* ASource, const TRect& R) { return NewArea(ASource, R.C1, R.R1, R.C2, R.R2); },
      [this](std::unique_ptr<TCellArea> AArea) { Append(std::move(AArea)); });
}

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

void TCellAreas::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow) {
  Editor().Copy({ACol1, ARow1, ACol2, ARow2}, ADeltaCol, ADeltaRow);
}

void TCellAreas::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  Editor().Delete({ACol1, ARow1, ACol2, ARow2});
}

void TCellAreas::DeleteAndAdjust(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  AdjustForDelete(ACol1, ARow1, ACol2, ARow2);
}

TCellArea* TCellAreas::Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return Editor().Include({ACol1, ARow1, ACol2, ARow2});
}

void TCellAreas::Move(int32_t ADeltaCol, int32_t ADeltaRow) { Editor().Move(ADeltaCol, ADeltaRow); }

void TCellAreas::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow) {
  Editor().Move({ACol1, ARow1, ACol2, ARow2}, ADeltaCol, ADeltaRow);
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
  Editor().DeleteWhole({ACol1, ARow1, ACol2, ARow2});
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
  // This list's rule for a bound (see the header): the last bound also
  // moves when it lies where the rectangle's first line lands, so that an
  // area ending on the line a one-line deletion removes gives that line up.
  const auto shiftSpan = [](int64_t& AFirst, int64_t& ALast, int64_t AFrom, int64_t ATo, int64_t ADelta) {
    const int64_t first = AFirst, last = ALast;
    if (first >= AFrom && first <= ATo) AFirst += ADelta;
    if ((last >= AFrom && last <= ATo) || (last == AFrom + ADelta && last <= ATo)) ALast += ADelta;
  };
  Editor().MoveWhole({ACol1, ARow1, ACol2, ARow2}, ADeltaCol, ADeltaRow, shiftSpan);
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

TXLSMoveCopyItem* TXLSMoveCopyList::Add() { throw EAbstractError("Abstract error: TXLSMoveCopyList.Add"); }

TXLSMoveCopyItem* TXLSMoveCopyList::AddItem(std::unique_ptr<TXLSMoveCopyItem> AItem) {
  FItems.push_back(std::move(AItem));
  return FItems.back().get();
}

void TXLSMoveCopyList::MoveLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                                 int32_t ADeltaRow) {
  MoveItems(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
}

}  // namespace xls
