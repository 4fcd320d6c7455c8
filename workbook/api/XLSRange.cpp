/*
 * Positions a rectangle of cells and formats it one property at a time. GetItems and GetItemsRef
 * store ordered bounds, then call SetType so that the range kind agrees with them; both return
 * this same object, so a later call also moves the rectangle for a caller still holding the
 * reference. The formatting setters pass a small lambda to Format, which opens an edit, lets the
 * lambda record its change and applies it to the bounds current at that moment. Border setters go
 * through BorderColor or BorderStyle first, where a bit mask selects the lines.
 */
#include "workbook/api/XLSRange.h"

#include <algorithm>
#include <utility>

#include "platform/Exception.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

TXLSRange::TXLSRange(TXc12Manager* AManager, TIndexObject* ASheet)
    : FManager(AManager), FSheet(ASheet), FCmdFormat(std::make_unique<TXLSCmdFormat>(AManager)) {}

// Defined here rather than in the header because unique_ptr needs the complete TXLSCmdFormat to
// delete it, and the header only forward-declares that type.
TXLSRange::~TXLSRange() = default;

TXLSRange& TXLSRange::GetItems(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // Tested before ordering: an area whose first bound lies past the sheet
  // is refused even when its second bound is inside.
  if (ACol1 > XLS_MAXCOL || ARow1 > XLS_MAXROW || ACol2 < 0 || ARow2 < 0)
    throw EXLSException("Range is outside sheet limits");
  // The test above leaves each bound only one side on which it can still be out: the first ones
  // may be negative, the second ones too large. One clamp apiece therefore brings all four inside
  // the sheet, so columns -4 to 2 become 0 to 2.
  ACol1 = std::max(ACol1, 0);
  ARow1 = std::max(ARow1, 0);
  ACol2 = std::min(ACol2, XLS_MAXCOL);
  ARow2 = std::min(ARow2, XLS_MAXROW);
  // Columns and rows are swapped independently, so any two opposite corners will do: (5, 3, 2, 20)
  // is stored as columns 2 to 5, rows 3 to 20.
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  SetSize(ACol1, ARow1, ACol2, ARow2);
  SetType();
  return *this;
}

TXLSRange& TXLSRange::GetItemsRef(std::u16string_view ARef) {
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (!A1TextToArea(ARef, c1, r1, c2, r2))
    throw EXLSException(u"Invalid range reference \"" + std::u16string(ARef) + u"\"");
  // The parsed corners are ordered per axis, so 2, 4, 0, 0 is stored as 0, 0, 2, 4. This runs only
  // after a successful parse, which is why a bad reference cannot disturb the bounds.
  SetSize(std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2));
  SetType();
  return *this;
}

// Derives the kind from the stored bounds, so it has to run after SetSize. xrtColumn means one
// column wide and several rows high, not a whole sheet column: columns 2 to 2 with rows 0 to 9
// give xrtColumn, while columns 0 to 2 with those rows give xrtArea.
void TXLSRange::SetType() {
  const bool sameCol = Col1() == Col2();
  const bool sameRow = Row1() == Row2();
  if (sameCol && sameRow)
    FRangeType = xrtCell;
  else if (sameCol)
    FRangeType = xrtColumn;
  else if (sameRow)
    FRangeType = xrtRow;
  else
    FRangeType = xrtArea;
}

void TXLSRange::Format(const std::function<void(TXLSCmdFormat&)>& AChange) {
  // The edit must be opened before AChange runs, since the lambda writes into FCmdFormat, which is
  // reused from one setter to the next.
  FCmdFormat->BeginEdit(FSheet);
  AChange(*FCmdFormat);
  // A change that took no effect (an empty protection set, a blank font
  // name) must not turn the rectangle's missing cells into blanks.
  bool changed = false;
  // Asks about all six parts because Format does not know which one the lambda touched. A new
  // format part has to be added to this list, or a change made only there would never be applied.
  for (TXLSCmdFormatPart part : {xcfpAlignment, xcfpProtection, xcfpNumber, xcfpFill, xcfpFont, xcfpBorder})
    changed = changed || FCmdFormat->Assigned(part);
  if (!changed) return;
  FCmdFormat->Apply(Col1(), Row1(), Col2(), Row2());
}

void TXLSRange::SetProtection(TXc12CellProtections AValue) {
  Format([&](TXLSCmdFormat& C) {
    // Each flag is written only when it is in the set. With {cpHidden} alone, SetLocked is not
    // called and the locked state stays out of the command.
    if (AValue.Contains(cpLocked)) C.Protection().SetLocked(true);
    if (AValue.Contains(cpHidden)) C.Protection().SetHidden(true);
  });
}

void TXLSRange::SetHorizAlignment(TXc12HorizAlignment AValue) {
  Format([&](TXLSCmdFormat& C) { C.Alignment().SetHorizontal(AValue); });
}
void TXLSRange::SetVertAlignment(TXc12VertAlignment AValue) {
  Format([&](TXLSCmdFormat& C) { C.Alignment().SetVertical(AValue); });
}
void TXLSRange::SetIndent(int32_t AValue) {
  Format([&](TXLSCmdFormat& C) { C.Alignment().SetIndent(AValue); });
}
void TXLSRange::SetRotation(int32_t AValue) {
  Format([&](TXLSCmdFormat& C) { C.Alignment().SetRotation(AValue); });
}
void TXLSRange::SetWrapText(bool AValue) {
  Format([&](TXLSCmdFormat& C) { C.Alignment().SetWrapText(AValue); });
}
void TXLSRange::SetShrinkToFit(bool AValue) {
  Format([&](TXLSCmdFormat& C) { C.Alignment().SetShrinkToFit(AValue); });
}

void TXLSRange::SetFillPatternForeColor(uint32_t AValue) {
  Format([&](TXLSCmdFormat& C) { C.Fill().BackgroundColor().SetRGB(AValue); });
}
void TXLSRange::SetFillPatternBackColor(uint32_t AValue) {
  Format([&](TXLSCmdFormat& C) { C.Fill().PatternColor().SetRGB(AValue); });
}
void TXLSRange::SetFillPatternPattern(TXc12FillPattern AValue) {
  Format([&](TXLSCmdFormat& C) { C.Fill().SetPatternStyle(AValue); });
}

void TXLSRange::SetNumberFormat(const std::u16string& AValue) {
  Format([&](TXLSCmdFormat& C) { C.Number().SetFormat(AValue); });
}

namespace {

// Zero can stand for the outline because a mask that names any side has at least one bit set.
constexpr uint8_t OutlinePreset = 0;

// Marks the lines that the pending border change covers. A zero mask selects the outline preset
// and returns early; otherwise each side whose bit is set is switched on, and sides without a bit
// are not touched.
void SetSides(TXLSCmdFormatBorder& ABorder, uint8_t AEdges) {
  if (AEdges == OutlinePreset) {
    ABorder.Preset(cbspOutline);
    return;
  }
  // Walks the enumerators by value, so cbsTop to cbsDiagRight must stay consecutive, with every
  // side that a mask can name lying between them.
  for (uint8_t side = cbsTop; side <= cbsDiagRight; ++side)
    if ((AEdges & CmdEdge(static_cast<TCmdBorderSide>(side))) != 0)
      ABorder.SetSide(static_cast<TCmdBorderSide>(side), true);
}

// Both diagonal bits in one mask let a diagonal setter draw the two lines with a single command.
constexpr uint8_t DiagEdges = CmdEdge(cbsDiagLeft) | CmdEdge(cbsDiagRight);

}  // namespace

void TXLSRange::BorderColor(uint32_t AValue, uint8_t AEdges) {
  // Colour and sides are recorded in the same lambda, so they reach the cells as one command
  // however many bits AEdges holds.
  Format([&](TXLSCmdFormat& C) {
    C.Border().Color().SetRGB(AValue);
    SetSides(C.Border(), AEdges);
  });
}

void TXLSRange::BorderStyle(TXc12CellBorderStyle AValue, uint8_t AEdges) {
  Format([&](TXLSCmdFormat& C) {
    C.Border().SetStyle(AValue);
    SetSides(C.Border(), AEdges);
  });
}

void TXLSRange::SetBorderTopColor(uint32_t AValue) { BorderColor(AValue, CmdEdge(cbsTop)); }
void TXLSRange::SetBorderTopStyle(TXc12CellBorderStyle AValue) { BorderStyle(AValue, CmdEdge(cbsTop)); }
void TXLSRange::SetBorderLeftColor(uint32_t AValue) { BorderColor(AValue, CmdEdge(cbsLeft)); }
void TXLSRange::SetBorderLeftStyle(TXc12CellBorderStyle AValue) { BorderStyle(AValue, CmdEdge(cbsLeft)); }
void TXLSRange::SetBorderRightColor(uint32_t AValue) { BorderColor(AValue, CmdEdge(cbsRight)); }
void TXLSRange::SetBorderRightStyle(TXc12CellBorderStyle AValue) { BorderStyle(AValue, CmdEdge(cbsRight)); }
void TXLSRange::SetBorderBottomColor(uint32_t AValue) { BorderColor(AValue, CmdEdge(cbsBottom)); }
void TXLSRange::SetBorderBottomStyle(TXc12CellBorderStyle AValue) { BorderStyle(AValue, CmdEdge(cbsBottom)); }
void TXLSRange::SetBorderDiagColor(uint32_t AValue) { BorderColor(AValue, DiagEdges); }
void TXLSRange::SetBorderDiagStyle(TXc12CellBorderStyle AValue) { BorderStyle(AValue, DiagEdges); }
void TXLSRange::SetBorderInsideHorizColor(uint32_t AValue) { BorderColor(AValue, CmdEdge(cbsInsideHoriz)); }
void TXLSRange::SetBorderInsideHorizStyle(TXc12CellBorderStyle AValue) {
  BorderStyle(AValue, CmdEdge(cbsInsideHoriz));
}
void TXLSRange::SetBorderInsideVertColor(uint32_t AValue) { BorderColor(AValue, CmdEdge(cbsInsideVert)); }
void TXLSRange::SetBorderInsideVertStyle(TXc12CellBorderStyle AValue) {
  BorderStyle(AValue, CmdEdge(cbsInsideVert));
}
void TXLSRange::SetBorderOutlineColor(uint32_t AValue) { BorderColor(AValue, OutlinePreset); }
void TXLSRange::SetBorderOutlineStyle(TXc12CellBorderStyle AValue) { BorderStyle(AValue, OutlinePreset); }

void TXLSRange::SetFontName(const std::u16string& AValue) {
  Format([&](TXLSCmdFormat& C) { C.Font().SetName(AValue); });
}
void TXLSRange::SetFontCharset(int32_t AValue) {
  Format([&](TXLSCmdFormat& C) { C.Font().SetCharset(AValue); });
}
void TXLSRange::SetFontColor(uint32_t AValue) {
  Format([&](TXLSCmdFormat& C) { C.Font().Color().SetRGB(AValue); });
}
void TXLSRange::SetFontSize(double AValue) {
  Format([&](TXLSCmdFormat& C) { C.Font().SetSize(AValue); });
}
// Dividing by 20.0 keeps fractions of a point: 210 gives 10.5, where integer division would give
// 10.
void TXLSRange::SetFontSize20(int32_t AValue) { SetFontSize(AValue / 20.0); }
void TXLSRange::SetFontStyle(TXc12FontStyles AValue) {
  Format([&](TXLSCmdFormat& C) { C.Font().SetStyle(AValue); });
}
void TXLSRange::SetFontSubSuperScript(TXc12SubSuperscript AValue) {
  Format([&](TXLSCmdFormat& C) { C.Font().SetSubSuperscript(AValue); });
}
void TXLSRange::SetFontUnderline(TXc12Underline AValue) {
  Format([&](TXLSCmdFormat& C) { C.Font().SetUnderline(AValue); });
}

}  // namespace xls
