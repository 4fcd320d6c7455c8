/*
 * Reads and writes a shape's colour, fill and line settings directly in its DrawingML elements;
 * the wrappers keep pointers to those elements, not copies of the values. TXLSDrwShapeProperies is
 * the entry point: it builds a fill choice and, where a line element exists, a line style with a
 * fill choice of its own, and each fill choice builds the wrapper for the fill kind it finds.
 * Wrapping can itself write, because empty colours, short stop lists and pictures without a mode
 * are completed at once. When a fill kind, picture mode, arrow or line is replaced or removed, its
 * wrapper goes before the element, so pointers taken from it earlier no longer hold.
 */
#include "workbook/api/drawing/XLSDrwShapeProps.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "gen/workbook/drawingml/XpgDrawingShapes.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12GraphicManager.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

using drawingml::TCT_AlphaModulateFixedEffect;
using drawingml::TCT_Blip;
using drawingml::TCT_BlipFillProperties;
using drawingml::TCT_GradientFillProperties;
using drawingml::TCT_GradientStop;
using drawingml::TCT_GradientStopXpgList;
using drawingml::TCT_LineProperties;
using drawingml::TCT_LinearShadeProperties;
using drawingml::TCT_LuminanceEffect;
using drawingml::TCT_NoFillProperties;
using drawingml::TCT_PathShadeProperties;
using drawingml::TCT_PresetLineDashProperties;
using drawingml::TCT_RelativeRect;
using drawingml::TCT_ShapeProperties;
using drawingml::TCT_SolidColorFillProperties;
using drawingml::TEG_ColorChoice;
using drawingml::TEG_ColorTransform;
using drawingml::TEG_FillModeProperties;
using drawingml::TEG_FillProperties;
using drawingml::TEG_LineFillProperties;
using drawingml::TEG_LineJoinProperties;
using drawingml::TEG_ShadeProperties;
using drawingml::TST_CompoundLine;
using drawingml::TST_LineCap;
using drawingml::TST_LineEndLength;
using drawingml::TST_LineEndType;
using drawingml::TST_LineEndWidth;
using drawingml::TST_PathShadeType;
using drawingml::TST_PresetColorVal;
using drawingml::TST_PresetLineDashVal;
using drawingml::TST_RectAlignment;
using drawingml::TST_SchemeColorVal;
using drawingml::TST_SystemColorVal;
using drawingml::TST_TileFlipMode;
using drawingml::stpldvSolid;
using drawingml::stpstCircle;
using drawingml::stpstRect;
using drawingml::stpstShape;
using drawingml::stscvAccent1;
using drawingml::stscvAccent6;
using drawingml::stscvBg1;
using drawingml::stscvBg2;
using drawingml::stscvDk1;
using drawingml::stscvDk2;
using drawingml::stscvFolHlink;
using drawingml::stscvHlink;
using drawingml::stscvLt1;
using drawingml::stscvLt2;
using drawingml::stscvPhClr;
using drawingml::stscvTx1;
using drawingml::stscvTx2;

namespace {

constexpr double kPercent = 100000;  // 100 % in the elements' units
constexpr double kDegree = 60000;    // one degree
// A double, so that dividing an integer EMU length by it keeps fractions of a point: 19050 EMU
// reads as 1.5, where integer division would give 1.
constexpr auto kPoint = static_cast<double>(kEMUPerPoint);
constexpr uint32_t kWhite = 0xFFFFFF;

// The nearest 32-bit integer, ties to even; out-of-range values are
// clamped and NaN counts as 0.
int32_t RoundTo32(double AValue) {
  if (std::isnan(AValue)) return 0;
  const double r = std::nearbyint(AValue);
  // The clamp comes before the cast because converting a double outside the int32_t range is
  // undefined. NaN would pass through the clamp unchanged, which is why it is tested first.
  return static_cast<int32_t>(std::clamp(r, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

double Clamp01(double AValue) { return AValue > 0 ? std::min(AValue, 1.0) : 0.0; }  // NaN counts as 0

// The theme's colour of a scheme colour (0x00RRGGBB).
uint32_t SchemeRGB(TST_SchemeColorVal AValue, TXc12Manager* AManager) {
  // The fallback for a null manager. It must live as long as the function, since theme may be a
  // reference into it.
  const TXc12Palette palette;
  const auto& theme = AManager ? AManager->Palette().ThemeColors : palette.ThemeColors;
  switch (AValue) {
    case stscvBg1:
    case stscvBg2:
    case stscvPhClr: return kWhite;
    case stscvTx1:
    case stscvTx2: return 0;
    case stscvLt1: return theme[cscLt1];
    case stscvDk1: return theme[cscDk1];
    case stscvLt2: return theme[cscLt2];
    case stscvDk2: return theme[cscDk2];
    case stscvHlink: return theme[cscHLink];
    case stscvFolHlink: return theme[cscFolHLink];
    default:
      // The six accents are found by their distance from accent1, so both enumerations must list
      // them consecutively and in the same order: accent3 is 2 past stscvAccent1 and reads
      // theme[cscAccent1 + 2].
      if (AValue >= stscvAccent1 && AValue <= stscvAccent6) return theme[cscAccent1 + (AValue - stscvAccent1)];
      return kWhite;
  }
}

}  // namespace

// ---- TXLSDrwColor --------------------------------------------------------------------------------

TXLSDrwColor::TXLSDrwColor(TEG_ColorChoice* AColorChoice, TXc12Manager* AManager)
    : FColorChoice(AColorChoice), FManager(AManager) {
  if (!FColorChoice) throw EXLSException("No colour to wrap");
  EnsureColor();
}

// Const only as far as the wrapper goes: the element group itself is changed when it is empty. The
// other methods call this again before reading, because the group can be emptied through
// ColorChoice() after construction. Afterwards one of the six colour kinds is present, which the
// fall-through cases in ColorType and Transforms rely on.
void TXLSDrwColor::EnsureColor() const {
  const TEG_ColorChoice& c = *FColorChoice;
  if (c.ScrgbClr() || c.SrgbClr() || c.HslClr() || c.SysClr() || c.SchemeClr() || c.PrstClr()) return;
  FColorChoice->Create_SchemeClr()->SetVal(stscvAccent1);
}

TXLSDrwColorType TXLSDrwColor::ColorType() const {
  EnsureColor();
  const TEG_ColorChoice& c = *FColorChoice;
  if (c.ScrgbClr() || c.SrgbClr()) return xdctRGB;
  if (c.HslClr()) return xdctHSL;
  if (c.SysClr()) return xdctSystem;
  if (c.PrstClr()) return xdctPreset;
  // EnsureColor leaves no empty group and the five other kinds are ruled out above, so only a
  // scheme colour remains.
  return xdctScheme;
}

TEG_ColorTransform* TXLSDrwColor::Transforms() const {
  EnsureColor();
  const TEG_ColorChoice& c = *FColorChoice;
  if (c.ScrgbClr()) return c.ScrgbClr()->ColorTransform();
  if (c.SrgbClr()) return c.SrgbClr()->ColorTransform();
  if (c.HslClr()) return c.HslClr()->ColorTransform();
  if (c.SysClr()) return c.SysClr()->ColorTransform();
  if (c.SchemeClr()) return c.SchemeClr()->ColorTransform();
  // Dereferenced without a test: after EnsureColor and the five checks above, the preset colour is
  // the one that must exist.
  return c.PrstClr()->ColorTransform();
}

// Takes the base colour from whichever kind is present, then runs that element's transforms over
// it. System and preset colours have no branch here and keep the white starting value, but their
// transforms still apply.
uint32_t TXLSDrwColor::AsRGB() const {
  EnsureColor();
  const TEG_ColorChoice& c = *FColorChoice;
  uint32_t rgb = kWhite;
  if (c.SrgbClr()) rgb = drawingml::RGBOf(*c.SrgbClr());
  else if (c.ScrgbClr()) rgb = c.ScrgbClr()->RGB();
  else if (c.HslClr()) rgb = PackedHSLToRGB(c.HslClr()->HSL());
  else if (c.SchemeClr()) rgb = SchemeRGB(c.SchemeClr()->Val(), FManager);
  const TEG_ColorTransform* transforms = Transforms();
  // The mask keeps the top byte clear, because AsARGB puts its alpha there with an OR.
  return transforms->Count() > 0 ? transforms->Apply(rgb) & 0xFFFFFF : rgb;
}

void TXLSDrwColor::SetAsRGB(uint32_t AValue) { drawingml::SetRGB(*FColorChoice, AValue); }

uint32_t TXLSDrwColor::AsTColor() const { return RGBToTColor(AsRGB()); }

void TXLSDrwColor::SetAsTColor(uint32_t AValue) { SetAsRGB(TColorToRGB(AValue)); }

uint32_t TXLSDrwColor::AsARGB() const {
  // Half transparency gives 0.5 * 255 = 127.5, which rounds to the even 128, so the top byte
  // becomes 0x80.
  const auto alpha = static_cast<uint32_t>(RoundTo32(Transparency() * 255));
  return (alpha << 24) | AsRGB();
}

void TXLSDrwColor::SetAsARGB(uint32_t AValue) {
  // 0x80 in the top byte is 128 / 255 = 0.50196, stored as 50196; AsARGB turns that back into 128.
  // This call also fills an empty group with accent1, so such a group matches neither test below
  // and takes only the alpha.
  SetTransparency((AValue >> 24) / 255.0);
  TEG_ColorChoice& c = *FColorChoice;
  if (c.SrgbClr()) drawingml::SetRGB(c, AValue);
  else if (c.ScrgbClr()) c.ScrgbClr()->SetRGB(AValue & 0xFFFFFF);
}

uint32_t TXLSDrwColor::AsHSL() const {
  // An empty group becomes accent1 here, so it raises the exception like any other colour of a
  // different kind. AsSystem and AsPreset behave the same way, while AsScheme returns accent1 for
  // it.
  EnsureColor();
  if (!FColorChoice->HslClr()) throw EXLSException("Color is not HSL");
  return FColorChoice->HslClr()->HSL();
}

void TXLSDrwColor::SetAsHSL(uint32_t AValue) { FColorChoice->Create_HslClr()->SetHSL(AValue); }

TST_SystemColorVal TXLSDrwColor::AsSystem() const {
  EnsureColor();
  if (!FColorChoice->SysClr()) throw EXLSException("Color is not System");
  return FColorChoice->SysClr()->Val();
}

void TXLSDrwColor::SetAsSystem(TST_SystemColorVal AValue) { FColorChoice->Create_SysClr()->SetVal(AValue); }

TST_SchemeColorVal TXLSDrwColor::AsScheme() const {
  EnsureColor();
  if (!FColorChoice->SchemeClr()) throw EXLSException("Color is not Scheme");
  return FColorChoice->SchemeClr()->Val();
}

void TXLSDrwColor::SetAsScheme(TST_SchemeColorVal AValue) { FColorChoice->Create_SchemeClr()->SetVal(AValue); }

TST_PresetColorVal TXLSDrwColor::AsPreset() const {
  EnsureColor();
  if (!FColorChoice->PrstClr()) throw EXLSException("Color is not Preset");
  return FColorChoice->PrstClr()->Val();
}

void TXLSDrwColor::SetAsPreset(TST_PresetColorVal AValue) { FColorChoice->Create_PrstClr()->SetVal(AValue); }

double TXLSDrwColor::Transparency() const {
  const TEG_ColorTransform* transforms = Transforms();
  // Find gives a negative index when there is no alpha transform, and that has to be tested before
  // the value is read.
  return transforms->Find(u"alpha") < 0 ? 0 : transforms->GetAsInteger(u"alpha") / kPercent;
}

void TXLSDrwColor::SetTransparency(double AValue) {
  // Writing 0 stores an alpha of 0 and leaves the transform in place, unlike the picture fill,
  // which deletes its effect. NaN is stored as 0 too, and 0.25 as 25000.
  Transforms()->SetAsInteger(u"alpha", RoundTo32(Clamp01(AValue) * kPercent));
}

// ---- Solid fill and gradient stops ---------------------------------------------------------------

TXLSDrwFillSolid::TXLSDrwFillSolid(TCT_SolidColorFillProperties* AFill, TXc12Manager* AManager)
    : FFill(AFill), FColor(std::make_unique<TXLSDrwColor>(AFill->ColorChoice(), AManager)) {}

// The colour wrapper's constructor turns an empty colour into accent1, so a stop has a colour as
// soon as it is wrapped. The same holds for a solid fill.
TXLSDrwFillGradientStop::TXLSDrwFillGradientStop(TCT_GradientStop* AStop, TXc12Manager* AManager)
    : FStop(AStop), FColor(std::make_unique<TXLSDrwColor>(AStop->ColorChoice(), AManager)) {}

double TXLSDrwFillGradientStop::StopPosition() const { return FStop->Pos() / kPercent; }

// The position is not limited to 0..1 here, only to the 32-bit range after scaling: 0.333333 is
// stored as 33333.
void TXLSDrwFillGradientStop::SetStopPosition(double AValue) { FStop->SetPos(RoundTo32(AValue * kPercent)); }

TXLSDrwFillGradientStops::TXLSDrwFillGradientStops(TCT_GradientFillProperties* AFill, TXc12Manager* AManager)
    : FFill(AFill), FManager(AManager) {
  // Wrapping makes the stop list if the gradient has none. A list with a single stop is not
  // completed but emptied and replaced, so that stop's colour and position are lost.
  TCT_GradientStopXpgList& stops = *FFill->Create_GsLst()->GsXpgList();
  if (stops.Count() < 2) {
    Clear();
    return;
  }
  for (int32_t i = 0; i < stops.Count(); ++i)
    FItems.push_back(std::make_unique<TXLSDrwFillGradientStop>(stops[i], FManager));
}

TXLSDrwFillGradientStop* TXLSDrwFillGradientStops::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

// Appends to the element list and to FItems together, so that both keep the same stops. The
// wrapper stays owned by FItems; the pointer returned holds until Remove or Clear, as growth of
// the vector moves only the owning pointers.
TXLSDrwFillGradientStop* TXLSDrwFillGradientStops::Add() {
  TCT_GradientStop* stop = FFill->Create_GsLst()->GsXpgList()->Add();
  stop->SetPos(0);
  FItems.push_back(std::make_unique<TXLSDrwFillGradientStop>(stop, FManager));
  return FItems.back().get();
}

void TXLSDrwFillGradientStops::Clear() {
  // The wrappers go first because each points at an element that the next line deletes.
  FItems.clear();
  FFill->Create_GsLst()->GsXpgList()->Clear();
  AddDefaults();
}

// Expects both lists to be empty, as Clear leaves them, since the two stops are appended. Add
// gives each stop accent1 first, and SetAsRGB then replaces it.
void TXLSDrwFillGradientStops::AddDefaults() {
  TXLSDrwFillGradientStop* first = Add();
  first->SetStopPosition(0);
  first->Color().SetAsRGB(0x0000FF);
  TXLSDrwFillGradientStop* last = Add();
  last->SetStopPosition(1);
  last->Color().SetAsRGB(0xA0A0FF);
}

void TXLSDrwFillGradientStops::Remove(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  TCT_GradientStopXpgList& stops = *FFill->Create_GsLst()->GsXpgList();
  for (int32_t i = 0; i < stops.Count(); ++i) {
    // The element is matched by address and not by AIndex, so the right one is deleted even if the
    // element list is ordered differently from FItems. Without a match nothing is removed from
    // either list.
    if (stops[i] != FItems[static_cast<size_t>(AIndex)]->Stop()) continue;
    FItems.erase(FItems.begin() + AIndex);
    // Deleting shifts the elements that follow, so the loop is left straight afterwards.
    stops.Delete(i);
    return;
  }
}

// ---- Gradient fill -------------------------------------------------------------------------------

namespace {

// The fill-to and tile rectangles (l, t, r, b) of each corner direction.
struct TDirectionRects {
  TXLSDrwGradientFillDirection Direction;
  int32_t FillTo[4];
  int32_t Tile[4];
};

// SetDirection writes these values and Direction recognises a direction only by an exact match
// with them. Changing a row therefore makes gradients written with the old values read as
// xdgfdNone. Values are in 100000ths.
constexpr TDirectionRects kDirectionRects[] = {
    {xdgfdTopLeft, {100000, 0, 0, 100000}, {0, -100000, -100000, 0}},
    {xdgfdTopRight, {0, 0, 100000, 100000}, {-100000, -100000, 0, 0}},
    {xdgfdBottomLeft, {0, 100000, 100000, 0}, {-100000, 0, 0, -100000}},
    {xdgfdBottomRight, {100000, 100000, 0, 0}, {0, 0, -100000, -100000}},
    {xdgfdCentre, {50000, 50000, 50000, 50000}, {0, 0, 0, 0}},
};

// TXPGRelativeRectBase takes left, right, top, bottom.
bool RectIs(const TCT_RelativeRect* ARect, const int32_t (&ALtrb)[4]) {
  // A missing rectangle counts as all zeros. That is how the centre direction matches, as
  // SetDirection frees the tile rectangle for it.
  if (!ARect) return ALtrb[0] == 0 && ALtrb[1] == 0 && ALtrb[2] == 0 && ALtrb[3] == 0;
  // The middle two indexes are swapped because the tables hold left, top, right, bottom.
  return ARect->Equal(ALtrb[0], ALtrb[2], ALtrb[1], ALtrb[3]);
}

void SetRect(TCT_RelativeRect& ARect, const int32_t (&ALtrb)[4]) {
  ARect.SetValues(ALtrb[0], ALtrb[2], ALtrb[1], ALtrb[3]);
}

}  // namespace

TXLSDrwFillGradient::TXLSDrwFillGradient(TCT_GradientFillProperties* AFill, TXc12Manager* AManager)
    : FFill(AFill), FStops(std::make_unique<TXLSDrwFillGradientStops>(AFill, AManager)) {}

// Not const, because a gradient without any shade gets a linear one here. SetAngle and
// SetDirection depend on that: after this call one of the two shades exists, and they dereference
// it without a test.
TXLSDrwGradientFillType TXLSDrwFillGradient::GradientType() {
  TEG_ShadeProperties& shade = *FFill->ShadeProperties();
  if (shade.Lin()) return xdgftLinear;
  if (const TCT_PathShadeProperties* path = shade.Path()) {
    switch (path->Path()) {
      case stpstCircle: return xdgftRadial;
      case stpstRect: return xdgftRectangular;
      default: return xdgftPath;
    }
  }
  shade.Create_Lin();
  return xdgftLinear;
}

void TXLSDrwFillGradient::SetGradientType(TXLSDrwGradientFillType AValue) {
  // Asking for the present type changes nothing, so an existing angle or fill-to rectangle
  // survives.
  if (GradientType() == AValue) return;
  TEG_ShadeProperties& shade = *FFill->ShadeProperties();
  // The old shade goes with its settings: an angle is lost on the way to a path gradient, a
  // fill-to rectangle on the way to any other type. The tile rectangle belongs to the gradient and
  // not to the shade, so it has to be freed separately below.
  shade.Clear();
  if (AValue == xdgftLinear) {
    FFill->Free_TileRect();
    shade.Create_Lin();
    return;
  }
  shade.Create_Path()->SetPath(AValue == xdgftRadial ? stpstCircle : AValue == xdgftRectangular ? stpstRect : stpstShape);
}

double TXLSDrwFillGradient::Angle() const {
  const TCT_LinearShadeProperties* lin = FFill->ShadeProperties()->Lin();
  return lin ? lin->Ang() / kDegree : 0;
}

void TXLSDrwFillGradient::SetAngle(double AValue) {
  // A gradient without a shade reads as linear, so the angle makes the
  // linear shade it reads; a path gradient has no angle.
  if (GradientType() != xdgftLinear) return;
  // The shade exists because GradientType has just made or found it. 45 degrees is stored as 45 *
  // 60000 = 2700000.
  FFill->ShadeProperties()->Lin()->SetAng(RoundTo32(AValue * kDegree));
}

bool TXLSDrwFillGradient::RotateWithShape() const { return FFill->RotWithShape(); }

void TXLSDrwFillGradient::SetRotateWithShape(bool AValue) { FFill->SetRotWithShape(AValue); }

// Works backwards from the rectangles, and both must match the same table row. A linear gradient
// gives xdgfdNone even after SetDirection, which records the direction there only as an angle.
TXLSDrwGradientFillDirection TXLSDrwFillGradient::Direction() const {
  const TCT_PathShadeProperties* path = FFill->ShadeProperties()->Path();
  if (!path || (path->Path() != stpstCircle && path->Path() != stpstRect) || !path->FillToRect()) return xdgfdNone;
  for (const TDirectionRects& d : kDirectionRects)
    if (RectIs(path->FillToRect(), d.FillTo) && RectIs(FFill->TileRect(), d.Tile)) return d.Direction;
  return xdgfdNone;
}

void TXLSDrwFillGradient::SetDirection(TXLSDrwGradientFillDirection AValue) {
  const TXLSDrwGradientFillType type = GradientType();
  if (type == xdgftPath) return;
  TEG_ShadeProperties& shade = *FFill->ShadeProperties();
  if (type == xdgftLinear) {
    // Indexed by the enumeration's value, so its order must follow TXLSDrwGradientFillDirection:
    // xdgfdTopRight is 3 and picks 135 degrees, stored as 8100000. The first entry is a
    // placeholder, as xdgfdNone leaves the angle alone.
    static constexpr double kAngles[] = {0, 0, 45, 135, 315, 225};
    if (AValue != xdgfdNone) shade.Create_Lin()->SetAng(RoundTo32(kAngles[AValue] * kDegree));
    return;
  }
  // A radial or rectangular gradient keeps its kind.
  const TST_PathShadeType kind = shade.Path()->Path();
  // The kind had to be copied out before this, because clearing removes the path element it was
  // read from.
  shade.Clear();
  if (AValue == xdgfdNone) {
    FFill->Free_TileRect();
    shade.Create_Path()->SetPath(kind);
    return;
  }
  TCT_PathShadeProperties* path = shade.Create_Path();
  path->SetPath(kind);
  for (const TDirectionRects& d : kDirectionRects) {
    if (d.Direction != AValue) continue;
    SetRect(*path->Create_FillToRect(), d.FillTo);
    // The corner directions are the enumeration values above xdgfdCentre, and only they carry a
    // tile rectangle. For the centre it is freed, which RectIs reads as the zeros in the table.
    if (AValue > xdgfdCentre) SetRect(*FFill->Create_TileRect(), d.Tile);
    else FFill->Free_TileRect();
  }
}

// ---- Picture fill --------------------------------------------------------------------------------

double TXLSDrwFillPictTileOpts::OffsetX() const { return FTile->Tx() / kPoint; }
void TXLSDrwFillPictTileOpts::SetOffsetX(double AValue) { FTile->SetTx(RoundTo32(AValue * kPoint)); }
double TXLSDrwFillPictTileOpts::OffsetY() const { return FTile->Ty() / kPoint; }
void TXLSDrwFillPictTileOpts::SetOffsetY(double AValue) { FTile->SetTy(RoundTo32(AValue * kPoint)); }
double TXLSDrwFillPictTileOpts::ScaleX() const { return FTile->Sx() / kPercent; }
void TXLSDrwFillPictTileOpts::SetScaleX(double AValue) { FTile->SetSx(RoundTo32(AValue * kPercent)); }
double TXLSDrwFillPictTileOpts::ScaleY() const { return FTile->Sy() / kPercent; }
void TXLSDrwFillPictTileOpts::SetScaleY(double AValue) { FTile->SetSy(RoundTo32(AValue * kPercent)); }

// Sets both axes alike, replacing any difference there was between them.
void TXLSDrwFillPictTileOpts::SetScale(double AValue) {
  SetScaleX(AValue);
  SetScaleY(AValue);
}

TST_RectAlignment TXLSDrwFillPictTileOpts::Alignment() const { return FTile->Algn(); }
void TXLSDrwFillPictTileOpts::SetAlignment(TST_RectAlignment AValue) { FTile->SetAlgn(AValue); }
TXLSDrwMirrorType TXLSDrwFillPictTileOpts::MirrorType() const {
  // Relies on both enumerations listing none, horizontal, vertical and both in the same order. A
  // flip value beyond the last is read as xdmtBoth.
  return static_cast<TXLSDrwMirrorType>(std::min<int32_t>(FTile->Flip(), xdmtBoth));
}
void TXLSDrwFillPictTileOpts::SetMirrorType(TXLSDrwMirrorType AValue) {
  FTile->SetFlip(static_cast<TST_TileFlipMode>(AValue));
}

double TXLSDrwFillPictStretchOpts::Inset(int32_t ASide) const {
  const TCT_RelativeRect* rect = FStretch->FillRect();
  if (!rect) return 0;
  // The order left, right, top, bottom is the meaning of ASide and must agree with the switch in
  // SetInset and with the numbers the Offset methods pass. ASide is not checked, so it has to be 0
  // to 3.
  const int32_t values[] = {rect->L(), rect->R(), rect->T(), rect->B()};
  return values[ASide] / kPercent;
}

void TXLSDrwFillPictStretchOpts::SetInset(int32_t ASide, double AValue) {
  // The rectangle is made even when the value written is 0, while reading through Inset never
  // makes one.
  TCT_RelativeRect& rect = *FStretch->Create_FillRect();
  const int32_t value = RoundTo32(AValue * kPercent);
  switch (ASide) {
    case 0: rect.SetL(value); break;
    case 1: rect.SetR(value); break;
    case 2: rect.SetT(value); break;
    default: rect.SetB(value); break;
  }
}

TXLSDrwFillPicture::TXLSDrwFillPicture(TCT_BlipFillProperties* AFill, TXc12Manager* AManager)
    : FFill(AFill), FManager(AManager) {
  // Makes sure there is a blip from the start. A fill with neither stretch nor tile becomes a
  // tiled one below, so wrapping can change the element.
  FFill->Create_Blip();
  TEG_FillModeProperties& mode = *FFill->FillMode();
  if (mode.Stretch()) FStretch = std::make_unique<TXLSDrwFillPictStretchOpts>(mode.Stretch());
  else FTile = std::make_unique<TXLSDrwFillPictTileOpts>(mode.Create_Tile());
}

void TXLSDrwFillPicture::SetTilePicture(bool AValue) {
  // Without this return, setting the mode already in use would discard its options wrapper.
  if (AValue == TilePicture()) return;
  TEG_FillModeProperties& mode = *FFill->FillMode();
  // Both wrappers are dropped before the mode element changes, as they point into it. No offsets,
  // scales or insets are copied to the new mode.
  FTile.reset();
  FStretch.reset();
  if (AValue) FTile = std::make_unique<TXLSDrwFillPictTileOpts>(mode.Create_Tile());
  else FStretch = std::make_unique<TXLSDrwFillPictStretchOpts>(mode.Create_Stretch());
}

bool TXLSDrwFillPicture::RorateWithShape() const { return FFill->RotWithShape(); }

void TXLSDrwFillPicture::SetRorateWithShape(bool AValue) { FFill->SetRotWithShape(AValue); }

namespace {

// The index of the blip's first effect of that kind, or -1.
int32_t FindEffect(const TCT_Blip& ABlip, int32_t AKind) {
  const TXPGChoiceList& effects = *ABlip.Effects();
  // The index counts effects of every kind, and the same index serves both the typed getters and
  // Effects()->Delete. It becomes stale once an earlier effect is deleted, so callers look it up
  // afresh.
  for (int32_t i = 0; i < effects.Count(); ++i)
    if (effects.Kind(i) == AKind) return i;
  return -1;
}

}  // namespace

double TXLSDrwFillPicture::Transparency() const {
  const TCT_Blip& blip = *FFill->Create_Blip();
  const int32_t at = FindEffect(blip, TCT_Blip::kEffects_AlphaModFix);
  return at < 0 ? 0 : blip.Effects_AlphaModFix(at)->Amt() / kPercent;
}

void TXLSDrwFillPicture::SetTransparency(double AValue) {
  TCT_Blip& blip = *FFill->Create_Blip();
  const int32_t at = FindEffect(blip, TCT_Blip::kEffects_AlphaModFix);
  // Written as a negation so that NaN also takes this branch and removes the effect instead of
  // storing a value.
  if (!(AValue > 0)) {
    if (at >= 0) blip.Effects()->Delete(at);
    return;
  }
  TCT_AlphaModulateFixedEffect* effect = at >= 0 ? blip.Effects_AlphaModFix(at) : blip.Add_AlphaModFix();
  // Values above 1 are stored as 100000; 0.35 becomes 35000.
  effect->SetAmt(RoundTo32(Clamp01(AValue) * kPercent));
}

double TXLSDrwFillPicture::Luminance(bool AContrast) const {
  const TCT_Blip& blip = *FFill->Create_Blip();
  const int32_t at = FindEffect(blip, TCT_Blip::kEffects_Lum);
  if (at < 0) return 0;
  const TCT_LuminanceEffect& lum = *blip.Effects_Lum(at);
  return (AContrast ? lum.Contrast() : lum.Bright()) / kPercent;
}

// Brightness and contrast share one effect, so writing one must keep the other. The effect is
// found or made first, then changed, and deleted only if both ended up 0.
void TXLSDrwFillPicture::SetLuminance(bool AContrast, double AValue) {
  TCT_Blip& blip = *FFill->Create_Blip();
  int32_t at = FindEffect(blip, TCT_Blip::kEffects_Lum);
  TCT_LuminanceEffect* lum = at >= 0 ? blip.Effects_Lum(at) : blip.Add_Lum();
  // A new effect is the last in the list, and its index is needed for the deletion at the end.
  if (at < 0) at = blip.Effects()->Count() - 1;
  const int32_t value = RoundTo32(AValue * kPercent);
  AContrast ? lum->SetContrast(value) : lum->SetBright(value);
  // Tests the stored integers, so a value that rounds to 0 counts as none. Writing 0 to a blip
  // without the effect adds one and deletes it again here, leaving the list as it was.
  if (lum->Bright() == 0 && lum->Contrast() == 0) blip.Effects()->Delete(at);
}

bool TXLSDrwFillPicture::LoadPicture(const std::u16string& APictureName) {
  if (!FManager) throw EXLSException("The picture fill has no picture store");
  TXc12GraphicImages& store = FManager->GrManager().Images();
  TXc12GraphicImage* image = store.FindByFileId(APictureName);
  bool loaded = false;
  if (!image) {
    std::error_code error;
    // The overload taking an error code reports a failure as false instead of throwing, so an
    // unreadable path ends like a missing file.
    if (!std::filesystem::is_regular_file(std::filesystem::path(U8(APictureName)), error)) return false;
    const int32_t count = store.Count();
    image = store.LoadFromFile(APictureName);
    if (!image) return false;
    // An unchanged count means the store gave back a picture it held already. That use has not
    // been counted yet, so loaded stays false and the code below counts it.
    loaded = store.Count() != count;
  }
  // A picture just loaded counts this use from its loading; one the store
  // had already gets one more, unless the blip shows it already: the blip
  // holds one use, and giving back the picture it replaces is its part.
  drawingml::TCT_Blip* blip = FFill->Create_Blip();
  // Must come before SetImage, since the comparison needs the picture the blip showed until now.
  // Loading the same picture twice into one fill therefore counts one use, not two.
  if (!loaded && blip->Image() != image) image->IncRefCount();
  blip->SetImage(image);
  return true;
}

bool TXLSDrwFillPicture::LoadPicture() {
  // The result is dropped, so a caller who needs to know whether a picture was found has to use
  // the overload with a name. The exception for a missing manager still gets through.
  LoadPicture(FFilename);
  return true;
}

// ---- TXLSDrwFillChoice ---------------------------------------------------------------------------

TXLSDrwFillChoice::TXLSDrwFillChoice(TEG_FillProperties* AFillChoice, TXc12Manager* AManager)
    : FShapeFill(AFillChoice), FLineFill(nullptr), FManager(AManager) {
  // One of FShapeFill and FLineFill is set and the other is null, depending on the constructor.
  // The other methods choose the element group by testing FShapeFill.
  if (!FShapeFill) throw EXLSException("No fill to wrap");
  Wrap();
}

TXLSDrwFillChoice::TXLSDrwFillChoice(TEG_LineFillProperties* AFillChoice, TXc12Manager* AManager)
    : FShapeFill(nullptr), FLineFill(AFillChoice), FManager(AManager) {
  if (!FLineFill) throw EXLSException("No fill to wrap");
  Wrap();
}

// Builds the wrapper that matches the element present, and automatic when there is none, so FFill
// is set once this returns. The wrappers may complete their element while being built: a new solid
// fill gets accent1 and a new gradient its two default stops.
void TXLSDrwFillChoice::Wrap() {
  if (TCT_SolidColorFillProperties* solid = FShapeFill ? FShapeFill->SolidFill() : FLineFill->SolidFill())
    FFill = std::make_unique<TXLSDrwFillSolid>(solid, FManager);
  else if (TCT_GradientFillProperties* grad = FShapeFill ? FShapeFill->GradFill() : FLineFill->GradFill())
    FFill = std::make_unique<TXLSDrwFillGradient>(grad, FManager);
  else if (TCT_BlipFillProperties* blip = FShapeFill ? FShapeFill->BlipFill() : nullptr)
    FFill = std::make_unique<TXLSDrwFillPicture>(blip, FManager);
  else if (TCT_NoFillProperties* none = FShapeFill ? FShapeFill->NoFill() : FLineFill->NoFill())
    FFill = std::make_unique<TXLSDrwFillNone>(none);
  else
    FFill = std::make_unique<TXLSDrwFillAutomatic>();
}

void TXLSDrwFillChoice::SetFillType(TXLSDrwFillType AValue) {
  // Setting the kind already in use keeps the fill and its settings.
  if (AValue == FillType()) return;
  // Checked before anything is dropped, so a refused picture fill leaves the line's present fill
  // intact.
  if (AValue == xdftPicture && !FShapeFill) throw EXLSException("A line can not have a picture fill");
  // The old wrapper points at the element that is about to be replaced. FFill is null from here
  // until Wrap, so FillType must not be called in between.
  FFill.reset();
  switch (AValue) {
    case xdftNone: FShapeFill ? FShapeFill->Create_NoFill() : FLineFill->Create_NoFill(); break;
    case xdftSolid: FShapeFill ? FShapeFill->Create_SolidFill() : FLineFill->Create_SolidFill(); break;
    case xdftGradient: FShapeFill ? FShapeFill->Create_GradFill() : FLineFill->Create_GradFill(); break;
    case xdftPicture: FShapeFill->Create_BlipFill(); break;
    default: FShapeFill ? FShapeFill->Clear() : FLineFill->Clear(); break;
  }
  Wrap();
}

TXLSDrwFillNone& TXLSDrwFillChoice::AsNone() const {
  if (FillType() != xdftNone) throw EXLSException("Fill is not None Fill");
  // The cast holds because each fill class returns its own FillType value, which the line above
  // has tested. The reference lasts until SetFillType changes the kind; the same applies to the
  // three methods below.
  return static_cast<TXLSDrwFillNone&>(*FFill);
}

TXLSDrwFillSolid& TXLSDrwFillChoice::AsSolid() const {
  if (FillType() != xdftSolid) throw EXLSException("Fill is not Solid Fill");
  return static_cast<TXLSDrwFillSolid&>(*FFill);
}

TXLSDrwFillGradient& TXLSDrwFillChoice::AsGradient() const {
  if (FillType() != xdftGradient) throw EXLSException("Fill is not Gradient Fill");
  return static_cast<TXLSDrwFillGradient&>(*FFill);
}

TXLSDrwFillPicture& TXLSDrwFillChoice::AsPicture() const {
  if (FillType() != xdftPicture) throw EXLSException("Fill is not Pictuer Fill");
  return static_cast<TXLSDrwFillPicture&>(*FFill);
}

uint32_t TXLSDrwFillChoice::RGB_(uint32_t ADefault) const {
  switch (FillType()) {
    // The non-zero top byte sets this marker apart from any 0x00RRGGBB colour, so callers can test
    // for no fill before using the value as a colour.
    case xdftNone: return 0xFE000000u;
    case xdftSolid: return AsSolid().Color().AsRGB();
    default: return ADefault;
  }
}

// ---- Lines ---------------------------------------------------------------------------------------

TST_LineEndType TXLSDrwLineEndStyle::EndType() const { return FStyle->Type_(); }
void TXLSDrwLineEndStyle::SetEndType(TST_LineEndType AValue) { FStyle->SetType_(AValue); }
TST_LineEndWidth TXLSDrwLineEndStyle::Size() const { return FStyle->W(); }
void TXLSDrwLineEndStyle::SetSize(TST_LineEndWidth AValue) { FStyle->SetW(AValue); }
TST_LineEndLength TXLSDrwLineEndStyle::Len() const { return FStyle->Len(); }
void TXLSDrwLineEndStyle::SetLen(TST_LineEndLength AValue) { FStyle->SetLen(AValue); }

TXLSDrwLineStyle::TXLSDrwLineStyle(TCT_LineProperties* ALineStyle, bool AIsOpenLine, TXc12Manager* AManager)
    : FLineStyle(ALineStyle), FIsOpenLine(AIsOpenLine) {
  if (!FLineStyle) throw EXLSException("No line to wrap");
  // Only the fill is wrapped here. Head and tail ends already in the element get no wrapper, so
  // HasBeginArrow and HasEndArrow start out false whatever the element holds.
  FFill = std::make_unique<TXLSDrwFillChoice>(FLineStyle->LineFillProperties(), AManager);
}

TXLSDrwLineStyle::~TXLSDrwLineStyle() = default;

double TXLSDrwLineStyle::Width() const { return FLineStyle->W() / kPoint; }
// A width of 0.75 points is stored as 9525 EMU.
void TXLSDrwLineStyle::SetWidth(double AValue) { FLineStyle->SetW(RoundTo32(AValue * kPoint)); }
TST_CompoundLine TXLSDrwLineStyle::CompoundType() const { return FLineStyle->Cmpd(); }
void TXLSDrwLineStyle::SetCompoundType(TST_CompoundLine AValue) { FLineStyle->SetCmpd(AValue); }
TST_LineCap TXLSDrwLineStyle::CapType() const { return FLineStyle->Cap(); }
void TXLSDrwLineStyle::SetCapType(TST_LineCap AValue) { FLineStyle->SetCap(AValue); }

TST_PresetLineDashVal TXLSDrwLineStyle::DashType() const {
  // Reading does not make a dash element; a line without one simply reads as solid. SetDashType
  // makes it when needed.
  const TCT_PresetLineDashProperties* dash = FLineStyle->LineDashProperties()->PrstDash();
  return dash ? dash->Val() : stpldvSolid;
}

void TXLSDrwLineStyle::SetDashType(TST_PresetLineDashVal AValue) {
  FLineStyle->LineDashProperties()->Create_PrstDash()->SetVal(AValue);
}

TXLSDrwLineJoinType TXLSDrwLineStyle::JoinType() const {
  const TEG_LineJoinProperties& join = *FLineStyle->LineJoinProperties();
  if (join.Round()) return xdljtRound;
  if (join.Bevel()) return xdljtBevel;
  if (join.Miter()) return xdljtMiter;
  return xdljtNone;
}

void TXLSDrwLineStyle::SetJoinType(TXLSDrwLineJoinType AValue) {
  TEG_LineJoinProperties& join = *FLineStyle->LineJoinProperties();
  switch (AValue) {
    case xdljtRound: join.Create_Round(); break;
    case xdljtBevel: join.Create_Bevel(); break;
    case xdljtMiter: join.Create_Miter(); break;
    // xdljtNone, like any unlisted value, empties the group, which JoinType then reads back as
    // xdljtNone.
    default: join.Clear(); break;
  }
}

void TXLSDrwLineStyle::SetArrow(bool AEnd, bool AValue) {
  // Applies to removal as well: a closed line raises the exception even when AValue is false.
  if (!FIsOpenLine) throw EXLSException("This line can not have arrows");
  std::unique_ptr<TXLSDrwLineEndStyle>& arrow = AEnd ? FEndArrow : FBeginArrow;
  if (AValue) {
    // An arrow already wrapped is left alone, so setting true twice keeps its type and size. The
    // line's beginning is the head end in DrawingML and its end is the tail end.
    if (!arrow)
      arrow = std::make_unique<TXLSDrwLineEndStyle>(AEnd ? FLineStyle->Create_TailEnd() : FLineStyle->Create_HeadEnd());
    return;
  }
  arrow.reset();
  // Runs whether or not there was a wrapper, so false also removes an end that came with the
  // element and was never wrapped.
  AEnd ? FLineStyle->Free_TailEnd() : FLineStyle->Free_HeadEnd();
}

void TXLSDrwLineStyle::SetHasBeginArrow(bool AValue) { SetArrow(false, AValue); }

void TXLSDrwLineStyle::SetHasEndArrow(bool AValue) { SetArrow(true, AValue); }

uint32_t TXLSDrwLineStyle::RGB_(uint32_t ADefault) const {
  // No fill is caught here because the fill choice would answer 0xFE000000 for it. Callers of this
  // method get their default instead and need not know that marker.
  return FLineStyle->LineFillProperties()->NoFill() ? ADefault : FFill->RGB_(ADefault);
}

// ---- TXLSDrwShapeProperies -----------------------------------------------------------------------

TXLSDrwShapeProperies::TXLSDrwShapeProperies(TCT_ShapeProperties* ASpPr, TXc12Manager* AManager, bool AOwnsSpPr,
                                             bool AIsOpenLine)
    : FSpPr(ASpPr), FManager(AManager), FOwnsSpPr(AOwnsSpPr), FIsOpenLine(AIsOpenLine) {
  if (!FSpPr) throw EXLSException("No shape properties to wrap");
  // A missing line element is not made here, so HasLine tells whether the shape had one when it
  // was wrapped.
  if (TCT_LineProperties* line = FSpPr->Ln()) FLine = std::make_unique<TXLSDrwLineStyle>(line, FIsOpenLine, FManager);
  FFill = std::make_unique<TXLSDrwFillChoice>(FSpPr->FillProperties(), FManager);
}

TXLSDrwShapeProperies::~TXLSDrwShapeProperies() {
  // The wrappers point into the elements below FSpPr, so they go before it. Left to the members'
  // own destruction, they would outlive it, as that happens after this body has run.
  FLine.reset();
  FFill.reset();
  // An owned element must have been made with new and must not be freed by the caller as well.
  // Otherwise it has to outlive this wrapper.
  if (FOwnsSpPr) delete FSpPr;
}

void TXLSDrwShapeProperies::SetHasLine(bool AValue) {
  if (AValue == HasLine()) return;
  if (AValue) {
    FLine = std::make_unique<TXLSDrwLineStyle>(FSpPr->Create_Ln(), FIsOpenLine, FManager);
    return;
  }
  // The wrapper goes before its element. The width, dash, arrows and fill go with it, and a later
  // SetHasLine(true) does not bring them back.
  FLine.reset();
  FSpPr->Free_Ln();
}

bool TXLSDrwShapeProperies::Assigned() const { return FSpPr->CheckAssigned() > 0; }

}  // namespace xls
