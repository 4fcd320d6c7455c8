/*
 * Holds border settings for rich text: single borders, sets of four sides, a growing list of such
 * sets, and the table and cell properties built on them. The Add methods make a side on demand,
 * and a null side is one that is not set. Two constructor flags decide whether a set makes its
 * sides at once and whether it frees them. The list's sets free their sides, while the table
 * properties use a set that does not and delete the sides themselves. Assign copies values into
 * the target's own borders, so the two objects share none.
 */
#include "workbook/richtext/RTDocBorders.h"

#include "platform/Exception.h"

namespace xls {

// ---- TRTDocDocPropBorder ----

std::unique_ptr<TRTDocObject> TRTDocDocPropBorder::Clone() const {
  auto copy = std::make_unique<TRTDocDocPropBorder>();
  copy->Assign(*this);
  return copy;
}

void TRTDocDocPropBorder::Assign(const TRTDocDocPropBorder& ABorder) {
  // A new field has to be added here as well as in Equal and SetVals; Clone relies on this copy.
  FWidth = ABorder.FWidth;
  FColor = ABorder.FColor;
  FStyle = ABorder.FStyle;
  FSpace = ABorder.FSpace;
}

// The cleared style is stbNone, not stbNil, so DeleteNil leaves a cleared border in place.
void TRTDocDocPropBorder::Clear() { SetVals(kRTDocNoColor, stbNone, 0, 0); }

void TRTDocDocPropBorder::ColorRGB(uint8_t AR, uint8_t AG, uint8_t AB) {
  // Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 255, 128, 0 gives 0xFF8000.
  // The top byte stays zero.
  FColor = (uint32_t(AR) << 16) | (uint32_t(AG) << 8) | uint32_t(AB);
}

bool TRTDocDocPropBorder::Equal(const TRTDocDocPropBorder& ABorder) const {
  // Width and space are compared exactly, so values that differ by a rounding step count as
  // unequal.
  return FWidth == ABorder.FWidth && FColor == ABorder.FColor && FStyle == ABorder.FStyle &&
         FSpace == ABorder.FSpace;
}

// Space comes before width, and both are doubles, so swapped arguments would compile unnoticed.
void TRTDocDocPropBorder::SetVals(uint32_t AColor, TST_Border AStyle, double ASpace, double AWidth) {
  FColor = AColor;
  FStyle = AStyle;
  FSpace = ASpace;
  FWidth = AWidth;
}

// ---- TRTDocDocPropBorders ----

TRTDocDocPropBorders::TRTDocDocPropBorders(bool AOwnsBorders, bool ADestroyBorders)
    : FOwnsBr(AOwnsBorders), FDestroyBr(ADestroyBorders) {
  // A set that owns its borders starts with four sides; in another the sides stay null until they
  // are added.
  if (FOwnsBr) AddAll();
}

// Clear goes through Put, so the sides are deleted just when the set frees them.
TRTDocDocPropBorders::~TRTDocDocPropBorders() { Clear(); }

void TRTDocDocPropBorders::Put(TRTDocDocPropBorder*& ASide, TRTDocDocPropBorder* ABorder) {
  // Setting the same pointer again must do nothing, or the border would be deleted and then kept
  // as the side.
  if (ASide == ABorder) return;
  // A set that does not free its sides merely drops the old pointer; deleting that border is left
  // to its owner.
  if (Frees()) delete ASide;
  ASide = ABorder;
}

// A set that frees its sides takes over the border passed in, so it must come from new and belong
// to no other set. Null removes the side.
void TRTDocDocPropBorders::SetLeft(TRTDocDocPropBorder* ABorder) { Put(FLeft, ABorder); }
void TRTDocDocPropBorders::SetTop(TRTDocDocPropBorder* ABorder) { Put(FTop, ABorder); }
void TRTDocDocPropBorders::SetRight(TRTDocDocPropBorder* ABorder) { Put(FRight, ABorder); }
void TRTDocDocPropBorders::SetBottom(TRTDocDocPropBorder* ABorder) { Put(FBottom, ABorder); }

TRTDocDocPropBorder* TRTDocDocPropBorders::AddSide(TRTDocDocPropBorder*& ASide) {
  // A container that does not free its sides hands the new side to its
  // owner (the table border props free them).
  if (ASide == nullptr) ASide = new TRTDocDocPropBorder();
  // A side that is already there is returned with its values, so adding it twice neither replaces
  // nor resets it.
  return ASide;
}

TRTDocDocPropBorder* TRTDocDocPropBorders::AddLeft() { return AddSide(FLeft); }
TRTDocDocPropBorder* TRTDocDocPropBorders::AddTop() { return AddSide(FTop); }
TRTDocDocPropBorder* TRTDocDocPropBorders::AddRight() { return AddSide(FRight); }
TRTDocDocPropBorder* TRTDocDocPropBorders::AddBottom() { return AddSide(FBottom); }

void TRTDocDocPropBorders::AddAll() {
  AddLeft();
  AddTop();
  AddRight();
  AddBottom();
}

bool TRTDocDocPropBorders::AllAssigned() const { return FLeft && FTop && FRight && FBottom; }

bool TRTDocDocPropBorders::Assigned() const { return FLeft || FTop || FRight || FBottom; }

bool TRTDocDocPropBorders::AllEqual() const {
  // The null test must come first, as the comparisons dereference the sides. A missing side gives
  // false, even when all four are missing.
  return AllAssigned() && FLeft->Equal(*FTop) && FLeft->Equal(*FRight) && FLeft->Equal(*FBottom);
}

void TRTDocDocPropBorders::Assign(const TRTDocDocPropBorders& ABorders) {
  // Without this test Clear would drop the source's sides before they are copied.
  if (&ABorders == this) return;
  // Sides missing in the source end up null here, even in a set that started with all four.
  Clear();
  if (ABorders.FLeft) AddLeft()->Assign(*ABorders.FLeft);
  if (ABorders.FTop) AddTop()->Assign(*ABorders.FTop);
  if (ABorders.FRight) AddRight()->Assign(*ABorders.FRight);
  if (ABorders.FBottom) AddBottom()->Assign(*ABorders.FBottom);
}

void TRTDocDocPropBorders::Clear() {
  Put(FLeft, nullptr);
  Put(FTop, nullptr);
  Put(FRight, nullptr);
  Put(FBottom, nullptr);
}

void TRTDocDocPropBorders::DeleteNil() {
  // Pointers to the members are needed so that Put can null the side itself after freeing its
  // border.
  for (TRTDocDocPropBorder** side : {&FLeft, &FTop, &FRight, &FBottom})
    if (*side != nullptr && (*side)->Style() == stbNil) Put(*side, nullptr);
}

// ---- TRTDocDocPropBordersList ----

TRTDocDocPropBorders* TRTDocDocPropBordersList::GetItems(int32_t AIndex) const {
  // The bounds are tested on the signed index, since a negative one would turn into a huge size_t
  // in the cast below.
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TRTDocDocPropBorders* TRTDocDocPropBordersList::Add() {
  // The flags give a set that starts empty and frees its sides. The returned pointer stays valid
  // while the list grows, because the sets themselves lie on the heap.
  FItems.push_back(std::make_unique<TRTDocDocPropBorders>(false, true));
  return FItems.back().get();
}

TRTDocDocPropBorders* TRTDocDocPropBordersList::ForSide() {
  // A new set begins just when the last one has four sides: left, top, right and bottom fill one
  // set and the next call opens another. Left twice in a row returns the same border.
  if (FItems.empty() || FItems.back()->AllAssigned()) return Add();
  return FItems.back().get();
}

// FLastAdded merely refers to the border, which belongs to its set.
TRTDocDocPropBorder* TRTDocDocPropBordersList::AddLeft() { return FLastAdded = ForSide()->AddLeft(); }
TRTDocDocPropBorder* TRTDocDocPropBordersList::AddTop() { return FLastAdded = ForSide()->AddTop(); }
TRTDocDocPropBorder* TRTDocDocPropBordersList::AddRight() { return FLastAdded = ForSide()->AddRight(); }
TRTDocDocPropBorder* TRTDocDocPropBordersList::AddBottom() { return FLastAdded = ForSide()->AddBottom(); }

void TRTDocDocPropBordersList::Assign(const TRTDocDocPropBordersList& AList) {
  if (&AList == this) return;
  Clear();
  // Add does not touch FLastAdded, which Clear has set to null, so after a copy LastAdded opens a
  // further set instead of returning a copied border.
  for (const auto& item : AList.FItems) Add()->Assign(*item);
}

TRTDocDocPropBorders* TRTDocDocPropBordersList::Last() const {
  return FItems.empty() ? nullptr : FItems.back().get();
}

bool TRTDocDocPropBordersList::LastAllAssigned() const { return !FItems.empty() && FItems.back()->AllAssigned(); }

TRTDocDocPropBorder* TRTDocDocPropBordersList::LastAdded() {
  // With no side added yet, a new set with a top side is made, so that the caller still gets a
  // border to change.
  if (FLastAdded == nullptr) FLastAdded = Add()->AddTop();
  return FLastAdded;
}

void TRTDocDocPropBordersList::Clear() {
  FItems.clear();
  // The borders have just been freed with their sets, so the pointer to one of them must not
  // survive.
  FLastAdded = nullptr;
}

// ---- TRTDocTableBorderProps ----

namespace {

TRTDocDocPropBorder* RTDocBordersWithVals(TRTDocDocPropBorder* ABorder, uint32_t AColor, TST_Border AStyle,
                                          double ASpace, double AWidth) {
  // The values are overwritten also where the side existed before, so a second call with values
  // changes the same border.
  ABorder->SetVals(AColor, AStyle, ASpace, AWidth);
  return ABorder;
}

}  // namespace

TRTDocTableBorderProps::TRTDocTableBorderProps()
    : FBorders(std::make_unique<TRTDocDocPropBorders>(false, false)) {}

// This body runs before the FBorders member is destroyed, while its pointers can still be read.
// Deleting a side that is null has no effect.
TRTDocTableBorderProps::~TRTDocTableBorderProps() {
  // The container only refers to the sides; they belong to this object.
  delete FBorders->Left();
  delete FBorders->Top();
  delete FBorders->Right();
  delete FBorders->Bottom();
}

TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderLeft() { return FBorders->AddLeft(); }
TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderTop() { return FBorders->AddTop(); }
TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderRight() { return FBorders->AddRight(); }
TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderBottom() { return FBorders->AddBottom(); }

TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderLeft(uint32_t AColor, TST_Border AStyle, double ASpace,
                                                          double AWidth) {
  return RTDocBordersWithVals(AddBorderLeft(), AColor, AStyle, ASpace, AWidth);
}

TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderTop(uint32_t AColor, TST_Border AStyle, double ASpace,
                                                          double AWidth) {
  return RTDocBordersWithVals(AddBorderTop(), AColor, AStyle, ASpace, AWidth);
}

TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderRight(uint32_t AColor, TST_Border AStyle, double ASpace,
                                                          double AWidth) {
  return RTDocBordersWithVals(AddBorderRight(), AColor, AStyle, ASpace, AWidth);
}

TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderBottom(uint32_t AColor, TST_Border AStyle, double ASpace,
                                                          double AWidth) {
  return RTDocBordersWithVals(AddBorderBottom(), AColor, AStyle, ASpace, AWidth);
}

TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderInsideH() {
  // This border lies outside the set of four, so AddBorders does not touch it.
  if (!FBorderInsideH) FBorderInsideH = std::make_unique<TRTDocDocPropBorder>();
  return FBorderInsideH.get();
}

TRTDocDocPropBorder* TRTDocTableBorderProps::AddBorderInsideV() {
  if (!FBorderInsideV) FBorderInsideV = std::make_unique<TRTDocDocPropBorder>();
  return FBorderInsideV.get();
}

void TRTDocTableBorderProps::AddBorders(uint32_t AColor, TST_Border AStyle, double ASpace, double AWidth) {
  // The sides get separate borders with equal values, so a later change to one leaves the others
  // as they are.
  AddBorderLeft(AColor, AStyle, ASpace, AWidth);
  AddBorderTop(AColor, AStyle, ASpace, AWidth);
  AddBorderRight(AColor, AStyle, ASpace, AWidth);
  AddBorderBottom(AColor, AStyle, ASpace, AWidth);
}

void TRTDocTableBorderProps::Assign(const TRTDocTableBorderProps& AProps) {
  if (&AProps == this) return;
  const TRTDocDocPropBorders& src = *AProps.FBorders;
  // Nothing is cleared first, unlike in TRTDocDocPropBorders: the source's borders are laid over
  // those already here. A left side here and a source with just a top side give both.
  if (src.Top()) AddBorderTop()->Assign(*src.Top());
  if (src.Left()) AddBorderLeft()->Assign(*src.Left());
  if (src.Bottom()) AddBorderBottom()->Assign(*src.Bottom());
  if (src.Right()) AddBorderRight()->Assign(*src.Right());
  if (AProps.FBorderInsideH) AddBorderInsideH()->Assign(*AProps.FBorderInsideH);
  if (AProps.FBorderInsideV) AddBorderInsideV()->Assign(*AProps.FBorderInsideV);
}

// ---- TRTDocTableCellProps ----

TRTDocDocPropBorder* TRTDocTableCellProps::AddBorderTl2br() {
  // Made at the first call; later calls return the same border with its values.
  if (!FBorderTl2br) FBorderTl2br = std::make_unique<TRTDocDocPropBorder>();
  return FBorderTl2br.get();
}

TRTDocDocPropBorder* TRTDocTableCellProps::AddBorderTr2bl() {
  if (!FBorderTr2bl) FBorderTr2bl = std::make_unique<TRTDocDocPropBorder>();
  return FBorderTr2bl.get();
}

void TRTDocTableCellProps::Assign(const TRTDocTableCellProps& AProps) {
  if (&AProps == this) return;
  TRTDocTableBorderProps::Assign(AProps);
  if (AProps.FBorderTl2br) AddBorderTl2br()->Assign(*AProps.FBorderTl2br);
  if (AProps.FBorderTr2bl) AddBorderTr2bl()->Assign(*AProps.FBorderTr2bl);
  // Borders are merged, but fill colour and margins are replaced, so a zero margin in the source
  // overwrites one set here.
  FFillColor = AProps.FFillColor;
  FMargLeft = AProps.FMargLeft;
  FMargTop = AProps.FMargTop;
  FMargRight = AProps.FMargRight;
  FMargBottom = AProps.FMargBottom;
}

// Looks at the four sides alone: inside borders and those from AddBorderTl2br and AddBorderTr2bl
// do not count, while a side of style stbNone does.
bool TRTDocTableCellProps::HasBorders() const { return FBorders->Assigned(); }

bool TRTDocTableCellProps::HasMargs() const {
  // One nonzero margin is enough; four margins set to 0 read as having none.
  return FMargLeft != 0 || FMargTop != 0 || FMargRight != 0 || FMargBottom != 0;
}

}  // namespace xls
