/*
 * Keeps the lists of a drawing's API objects and does the arithmetic between an anchor's corners
 * and the pixels of the cells under them. Cell, offset and area calls end in a marker that Corner
 * picks from the anchor, so the geometry has no copy of its own. Fractions and pixel sizes are
 * worked out on demand from the owner's cell sizes and dpi, and so change when a column or row is
 * resized. Each setter writes one value and then calls AnchorMoved.
 */
#include "workbook/api/drawing/XLSDrawingObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/Exception.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

using drawingml::TCT_Marker;

namespace {

TCT_Marker& Corner(drawingml::TCT_TwoCellAnchor* AAnchor, bool AEnd) {
  if (!AAnchor) throw EXLSException("The drawing object has no anchor");
  return AEnd ? *AAnchor->To_() : *AAnchor->From();
}

}  // namespace

// ---- TXLSDrawingObjects ------------------------------------------------------------------------

void TXLSDrawingObjects::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

// Compares what the virtual HoldingAnchor answers, so that word art is found by its one-cell
// anchor. Objects without an anchor stay.
void TXLSDrawingObjects::DeleteAnchored(const std::unordered_set<const TXPGBase*>& AAnchors) {
  std::erase_if(FItems, [&](const std::unique_ptr<TXLSDrawingObject>& AItem) {
    const auto* shape = dynamic_cast<const TXLSDrwTwoPosShape*>(AItem.get());
    const TXPGBase* anchor = shape ? shape->HoldingAnchor() : nullptr;
    return anchor && AAnchors.contains(anchor);
  });
}

TXLSDrawingObject* TXLSDrawingObjects::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TXLSDrawingObject* TXLSDrawingObjects::Append(std::unique_ptr<TXLSDrawingObject> AItem) {
  // The list may move its pointers when it grows, but not the objects, so the returned pointer
  // holds until the item is removed.
  FItems.push_back(std::move(AItem));
  return FItems.back().get();
}

// ---- TXLSDrwTwoPosShape ------------------------------------------------------------------------

const TXPGBase* TXLSDrwTwoPosShape::HoldingAnchor() const { return FAnchor; }

int32_t TXLSDrwTwoPosShape::Cell(bool AEnd, TXLSDrawingAxis AAxis) const {
  const TCT_Marker& m = Corner(FAnchor, AEnd);
  return AAxis == xdaColumns ? m.Col() : m.Row();
}

void TXLSDrwTwoPosShape::SetCell(bool AEnd, TXLSDrawingAxis AAxis, int32_t AValue) {
  TCT_Marker& m = Corner(FAnchor, AEnd);
  AAxis == xdaColumns ? m.SetCol(AValue) : m.SetRow(AValue);
  AnchorMoved();
}

int32_t TXLSDrwTwoPosShape::OffsetEMU(bool AEnd, TXLSDrawingAxis AAxis) const {
  const TCT_Marker& m = Corner(FAnchor, AEnd);
  return AAxis == xdaColumns ? m.ColOff() : m.RowOff();
}

void TXLSDrwTwoPosShape::SetOffsetEMU(bool AEnd, TXLSDrawingAxis AAxis, int64_t AValue) {
  TCT_Marker& m = Corner(FAnchor, AEnd);
  // The marker keeps 32 bits: -5 becomes 0 and 3000000000 becomes 2147483647.
  const auto emu = static_cast<int32_t>(std::clamp<int64_t>(AValue, 0, std::numeric_limits<int32_t>::max()));
  AAxis == xdaColumns ? m.SetColOff(emu) : m.SetRowOff(emu);
  AnchorMoved();
}

double TXLSDrwTwoPosShape::Offs(bool AEnd, TXLSDrawingAxis AAxis) const {
  const int32_t cell = Cell(AEnd, AAxis);
  const int32_t pixels = FOwner->CellPixels(AAxis, cell);
  // Guards the division. An offset larger than its cell gives more than 1 here, since reading does
  // not clamp.
  if (FOwner->CellSize(AAxis, cell) <= 0 || pixels <= 0) return 0;
  return static_cast<double>(TXLSDrawing::EMUToPixels(OffsetEMU(AEnd, AAxis), FOwner->Dpi(AAxis))) / pixels;
}

void TXLSDrwTwoPosShape::SetOffs(bool AEnd, TXLSDrawingAxis AAxis, double AValue) {
  const double fraction = AValue > 0 ? std::min(AValue, 1.0) : 0.0;  // NaN counts as 0
  // With 64 pixels at 96 dpi the cell is 609600 EMU, so a fraction of 0.25 stores 152400.
  const int64_t cell = TXLSDrawing::PixelsToEMU(FOwner->CellPixels(AAxis, Cell(AEnd, AAxis)), FOwner->Dpi(AAxis));
  SetOffsetEMU(AEnd, AAxis, static_cast<int64_t>(std::nearbyint(fraction * static_cast<double>(cell))));
}

void TXLSDrwTwoPosShape::SetArea(const std::u16string& AArea) {
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  // Parsed before the first setter runs, so an invalid area leaves the corners as they were.
  if (!A1TextToArea(AArea, c1, r1, c2, r2)) throw EXLSException(u"Invalid area \"" + AArea + u"\"");
  SetCol1(c1);
  SetRow1(r1);
  SetCol2(c2);
  SetRow2(r2);
}

bool TXLSDrwTwoPosShape::Hit(int32_t ACol, int32_t ARow) const {
  // Both ends count, even an end cell the object enters with offset 0.
  return ACol >= Col1() && ACol <= Col2() && ARow >= Row1() && ARow <= Row2();
}

int32_t TXLSDrwTwoPosShape::PixelSize(TXLSDrawingAxis AAxis) const {
  const TXLSDrawing& d = *FOwner;
  const int32_t first = Cell(false, AAxis), last = Cell(true, AAxis);
  // The pixels of a corner cell before its offset (the corners are measured
  // first, so that a corner off the sheet raises before any loop).
  const auto before = [&](bool AEnd, int32_t ACell) {
    const int64_t offset = TXLSDrawing::EMUToPixels(OffsetEMU(AEnd, AAxis), d.Dpi(AAxis));
    return std::clamp<int64_t>(offset, 0, d.CellPixels(AAxis, ACell));
  };
  // May be negative until the loop adds the start cell in full. With 64-pixel columns, from 10
  // pixels into column 1 to 20 into column 3: 20 - 10 + 64 + 64 = 138.
  int64_t pixels = before(true, last) - before(false, first);
  // An end in a cell before the start's lies before the start.
  if (last < first) return 0;
  // Within a single cell nothing is added, and an end offset before the start's is clamped to 0
  // below.
  for (int32_t i = first; i < last; ++i) pixels += d.CellPixels(AAxis, i);
  return static_cast<int32_t>(std::clamp<int64_t>(pixels, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace xls
