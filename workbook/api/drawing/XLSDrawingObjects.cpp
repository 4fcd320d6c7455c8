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

// The offset of a corner (EMU) as a fraction of its cell.
double OffsetFraction(int64_t AEMU, int32_t AUnits, int32_t APixels, int32_t ADpi) {
  if (AUnits <= 0 || APixels <= 0) return 0;
  return static_cast<double>(TXLSDrawing::EMUToPixels(AEMU, ADpi)) / APixels;
}

// A fraction of a cell of APixels pixels as an offset in EMU.
int32_t FractionOffset(double AValue, int32_t APixels, int32_t ADpi) {
  const double fraction = AValue > 0 ? std::min(AValue, 1.0) : 0.0;  // NaN counts as 0
  const double emu = std::nearbyint(fraction * static_cast<double>(TXLSDrawing::PixelsToEMU(APixels, ADpi)));
  return static_cast<int32_t>(std::clamp(emu, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

// ---- TXLSDrawingObjects ------------------------------------------------------------------------

void TXLSDrawingObjects::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

TXLSDrawingObject* TXLSDrawingObjects::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TXLSDrawingObject* TXLSDrawingObjects::Append(std::unique_ptr<TXLSDrawingObject> AItem) {
  FItems.push_back(std::move(AItem));
  return FItems.back().get();
}

// ---- TXLSDrwTwoPosShape ------------------------------------------------------------------------

int32_t TXLSDrwTwoPosShape::Col1() const { return Corner(FAnchor, false).Col(); }
void TXLSDrwTwoPosShape::SetCol1(int32_t AValue) { Corner(FAnchor, false).SetCol(AValue); }
int32_t TXLSDrwTwoPosShape::Row1() const { return Corner(FAnchor, false).Row(); }
void TXLSDrwTwoPosShape::SetRow1(int32_t AValue) { Corner(FAnchor, false).SetRow(AValue); }
int32_t TXLSDrwTwoPosShape::Col2() const { return Corner(FAnchor, true).Col(); }
void TXLSDrwTwoPosShape::SetCol2(int32_t AValue) { Corner(FAnchor, true).SetCol(AValue); }
int32_t TXLSDrwTwoPosShape::Row2() const { return Corner(FAnchor, true).Row(); }
void TXLSDrwTwoPosShape::SetRow2(int32_t AValue) { Corner(FAnchor, true).SetRow(AValue); }

double TXLSDrwTwoPosShape::Col1Offs() const {
  const TCT_Marker& m = Corner(FAnchor, false);
  return OffsetFraction(m.ColOff(), FOwner->ColWidth(m.Col()), FOwner->ColPixelWidth(m.Col()), FOwner->DpiX());
}

void TXLSDrwTwoPosShape::SetCol1Offs(double AValue) {
  TCT_Marker& m = Corner(FAnchor, false);
  m.SetColOff(FractionOffset(AValue, FOwner->ColPixelWidth(m.Col()), FOwner->DpiX()));
}

double TXLSDrwTwoPosShape::Row1Offs() const {
  const TCT_Marker& m = Corner(FAnchor, false);
  return OffsetFraction(m.RowOff(), FOwner->RowHeight(m.Row()), FOwner->RowPixelHeight(m.Row()), FOwner->DpiY());
}

void TXLSDrwTwoPosShape::SetRow1Offs(double AValue) {
  TCT_Marker& m = Corner(FAnchor, false);
  m.SetRowOff(FractionOffset(AValue, FOwner->RowPixelHeight(m.Row()), FOwner->DpiY()));
}

double TXLSDrwTwoPosShape::Col2Offs() const {
  const TCT_Marker& m = Corner(FAnchor, true);
  return OffsetFraction(m.ColOff(), FOwner->ColWidth(m.Col()), FOwner->ColPixelWidth(m.Col()), FOwner->DpiX());
}

void TXLSDrwTwoPosShape::SetCol2Offs(double AValue) {
  TCT_Marker& m = Corner(FAnchor, true);
  m.SetColOff(FractionOffset(AValue, FOwner->ColPixelWidth(m.Col()), FOwner->DpiX()));
}

double TXLSDrwTwoPosShape::Row2Offs() const {
  const TCT_Marker& m = Corner(FAnchor, true);
  return OffsetFraction(m.RowOff(), FOwner->RowHeight(m.Row()), FOwner->RowPixelHeight(m.Row()), FOwner->DpiY());
}

void TXLSDrwTwoPosShape::SetRow2Offs(double AValue) {
  TCT_Marker& m = Corner(FAnchor, true);
  m.SetRowOff(FractionOffset(AValue, FOwner->RowPixelHeight(m.Row()), FOwner->DpiY()));
}

void TXLSDrwTwoPosShape::SetArea(const std::u16string& AArea) {
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (!A1TextToArea(AArea, c1, r1, c2, r2)) throw EXLSException(u"Invalid area \"" + AArea + u"\"");
  SetCol1(c1);
  SetRow1(r1);
  SetCol2(c2);
  SetRow2(r2);
}

bool TXLSDrwTwoPosShape::Hit(int32_t ACol, int32_t ARow) const {
  return ACol >= Col1() && ACol <= Col2() && ARow >= Row1() && ARow <= Row2();
}

}  // namespace xls
