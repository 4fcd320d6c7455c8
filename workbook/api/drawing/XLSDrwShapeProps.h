#pragma once
// The look of a drawn shape through plain numbers: its colours, fills and
// line. Each wrapper stands over a DrawingML element of the shape's spPr
// that it does not own (a standalone spPr excepted, see
// TXLSDrwShapeProperies). The elements keep percentages in 100000ths,
// angles in 60000ths of a degree and lengths in EMU; the wrappers show
// fractions (1 is 100 %), degrees and points, and round what they store to
// the nearest integer, ties to even.
//
// Scheme colours are read through the workbook's current theme (the
// manager given at creation; without one, the default theme).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gen/workbook/drawingml/XpgDrawingEnums.h"

namespace xls {

class TXc12Manager;
class TXPGBase;

namespace drawingml {
class TCT_BlipFillProperties;
class TCT_GradientFillProperties;
class TCT_GradientStop;
class TCT_LineEndProperties;
class TCT_LineProperties;
class TCT_NoFillProperties;
class TCT_ShapeProperties;
class TCT_SolidColorFillProperties;
class TCT_StretchInfoProperties;
class TCT_TileInfoProperties;
class TEG_ColorChoice;
class TEG_ColorTransform;
class TEG_FillProperties;
class TEG_LineFillProperties;
}  // namespace drawingml

enum TXLSDrwColorType : uint8_t { xdctRGB, xdctHSL, xdctSystem, xdctScheme, xdctPreset };
enum TXLSDrwFillType : uint8_t { xdftNone, xdftSolid, xdftGradient, xdftPicture, xdftAutomatic };
enum TXLSDrwGradientFillType : uint8_t { xdgftLinear, xdgftRadial, xdgftRectangular, xdgftPath };
enum TXLSDrwGradientFillDirection : uint8_t {
  xdgfdNone,
  xdgfdCentre,
  xdgfdTopLeft,
  xdgfdTopRight,
  xdgfdBottomLeft,
  xdgfdBottomRight
};
enum TXLSDrwMirrorType : uint8_t { xdmtNone, xdmtHorizontal, xdmtVertical, xdmtBoth };
enum TXLSDrwLineJoinType : uint8_t { xdljtNone, xdljtRound, xdljtBevel, xdljtMiter };

// The base of the wrappers.
class TXLSDrwShapeProp {
public:
  TXLSDrwShapeProp() = default;
  virtual ~TXLSDrwShapeProp() = default;
  TXLSDrwShapeProp(const TXLSDrwShapeProp&) = delete;
  TXLSDrwShapeProp& operator=(const TXLSDrwShapeProp&) = delete;
};

// A colour element group. An empty group becomes the scheme colour accent1
// the first time the wrapper looks at it. RGB values are 0x00RRGGBB.
class TXLSDrwColor : public TXLSDrwShapeProp {
public:
  TXLSDrwColor(drawingml::TEG_ColorChoice* AColorChoice, TXc12Manager* AManager);

  drawingml::TEG_ColorChoice* ColorChoice() const { return FColorChoice; }
  // sRGB and scRGB colours are xdctRGB.
  TXLSDrwColorType ColorType() const;

  // The colour with its hue, saturation and luminance transforms applied:
  // system colours are the window colour (white), preset colours white,
  // the scheme colours bg1, bg2 and phClr white, tx1 and tx2 black, the
  // others the theme's. Writing makes the colour an sRGB colour.
  uint32_t AsRGB() const;
  void SetAsRGB(uint32_t AValue);
  // AsRGB in the platform's order (blue in the high byte).
  uint32_t AsTColor() const;
  void SetAsTColor(uint32_t AValue);
  // AsRGB with Round(Transparency * 255) in the top byte. Writing sets the
  // transparency from the top byte and, for an sRGB or scRGB colour, the
  // colour from the low 24 bits; other kinds keep their colour.
  uint32_t AsARGB() const;
  void SetAsARGB(uint32_t AValue);
  // The value of that kind: another kind raises EXLSException "Color is
  // not HSL" (System, Scheme, Preset). Writing makes a colour of that kind.
  uint32_t AsHSL() const;
  void SetAsHSL(uint32_t AValue);
  drawingml::TST_SystemColorVal AsSystem() const;
  void SetAsSystem(drawingml::TST_SystemColorVal AValue);
  drawingml::TST_SchemeColorVal AsScheme() const;
  void SetAsScheme(drawingml::TST_SchemeColorVal AValue);
  drawingml::TST_PresetColorVal AsPreset() const;
  void SetAsPreset(drawingml::TST_PresetColorVal AValue);
  // The transform alpha as a fraction; 0 without one. Written values are
  // clamped to 0..1.
  double Transparency() const;
  void SetTransparency(double AValue);

private:
  void EnsureColor() const;
  drawingml::TEG_ColorTransform* Transforms() const;

  drawingml::TEG_ColorChoice* FColorChoice;
  TXc12Manager* FManager;
};

class TXLSDrwFill : public TXLSDrwShapeProp {
public:
  virtual TXLSDrwFillType FillType() const = 0;
};

class TXLSDrwFillNone : public TXLSDrwFill {
public:
  explicit TXLSDrwFillNone(drawingml::TCT_NoFillProperties* AFill) : FFill(AFill) {}
  TXLSDrwFillType FillType() const override { return xdftNone; }

private:
  drawingml::TCT_NoFillProperties* FFill;
};

class TXLSDrwFillAutomatic : public TXLSDrwFill {
public:
  TXLSDrwFillType FillType() const override { return xdftAutomatic; }
};

class TXLSDrwFillSolid : public TXLSDrwFill {
public:
  TXLSDrwFillSolid(drawingml::TCT_SolidColorFillProperties* AFill, TXc12Manager* AManager);
  TXLSDrwFillType FillType() const override { return xdftSolid; }
  TXLSDrwColor& Color() const { return *FColor; }

private:
  drawingml::TCT_SolidColorFillProperties* FFill;
  std::unique_ptr<TXLSDrwColor> FColor;
};

class TXLSDrwFillGradientStop : public TXLSDrwShapeProp {
public:
  TXLSDrwFillGradientStop(drawingml::TCT_GradientStop* AStop, TXc12Manager* AManager);

  drawingml::TCT_GradientStop* Stop() const { return FStop; }
  // pos as a fraction of the gradient's length.
  double StopPosition() const;
  void SetStopPosition(double AValue);
  TXLSDrwColor& Color() const { return *FColor; }
  double Transparency() const { return FColor->Transparency(); }
  void SetTransparency(double AValue) { FColor->SetTransparency(AValue); }

private:
  drawingml::TCT_GradientStop* FStop;
  std::unique_ptr<TXLSDrwColor> FColor;
};

// The stops of a gradient: a gradient always has two at least (fewer are
// replaced by the default stops, blue at 0 and light blue at 1).
class TXLSDrwFillGradientStops : public TXLSDrwShapeProp {
public:
  TXLSDrwFillGradientStops(drawingml::TCT_GradientFillProperties* AFill, TXc12Manager* AManager);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TXLSDrwFillGradientStop* Items(int32_t AIndex) const;
  TXLSDrwFillGradientStop* operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new last stop (position 0, colour accent1).
  TXLSDrwFillGradientStop* Add();
  // Every stop removed, then the two default stops added.
  void Clear();
  // Removes the stop and its element; EListError outside the list.
  void Remove(int32_t AIndex);

private:
  void AddDefaults();

  drawingml::TCT_GradientFillProperties* FFill;
  TXc12Manager* FManager;
  std::vector<std::unique_ptr<TXLSDrwFillGradientStop>> FItems;
};

class TXLSDrwFillGradient : public TXLSDrwFill {
public:
  TXLSDrwFillGradient(drawingml::TCT_GradientFillProperties* AFill, TXc12Manager* AManager);
  TXLSDrwFillType FillType() const override { return xdftGradient; }

  TXLSDrwFillGradientStops& Stops() const { return *FStops; }
  // Without a shade a linear one is made and xdgftLinear given.
  TXLSDrwGradientFillType GradientType();
  void SetGradientType(TXLSDrwGradientFillType AValue);
  // The linear shade's angle in degrees (0 without one). Writing gives a
  // gradient without a shade a linear one, and does nothing to a path
  // gradient.
  double Angle() const;
  void SetAngle(double AValue);
  bool RotateWithShape() const;
  void SetRotateWithShape(bool AValue);
  TXLSDrwGradientFillDirection Direction() const;
  void SetDirection(TXLSDrwGradientFillDirection AValue);

private:
  drawingml::TCT_GradientFillProperties* FFill;
  std::unique_ptr<TXLSDrwFillGradientStops> FStops;
};

class TXLSDrwFillPictTileOpts : public TXLSDrwShapeProp {
public:
  explicit TXLSDrwFillPictTileOpts(drawingml::TCT_TileInfoProperties* ATile) : FTile(ATile) {}

  // Offsets in points, scales as fractions.
  double OffsetX() const;
  void SetOffsetX(double AValue);
  double OffsetY() const;
  void SetOffsetY(double AValue);
  double ScaleX() const;
  void SetScaleX(double AValue);
  double ScaleY() const;
  void SetScaleY(double AValue);
  void SetScale(double AValue);
  drawingml::TST_RectAlignment Alignment() const;
  void SetAlignment(drawingml::TST_RectAlignment AValue);
  TXLSDrwMirrorType MirrorType() const;
  void SetMirrorType(TXLSDrwMirrorType AValue);

private:
  drawingml::TCT_TileInfoProperties* FTile;
};

class TXLSDrwFillPictStretchOpts : public TXLSDrwShapeProp {
public:
  explicit TXLSDrwFillPictStretchOpts(drawingml::TCT_StretchInfoProperties* AStretch) : FStretch(AStretch) {}

  // The fill rectangle's insets as fractions of the shape's size.
  double OffsetLeft() const { return Inset(0); }
  void SetOffsetLeft(double AValue) { SetInset(0, AValue); }
  double OffsetRight() const { return Inset(1); }
  void SetOffsetRight(double AValue) { SetInset(1, AValue); }
  double OffsetTop() const { return Inset(2); }
  void SetOffsetTop(double AValue) { SetInset(2, AValue); }
  double OffsetBottom() const { return Inset(3); }
  void SetOffsetBottom(double AValue) { SetInset(3, AValue); }

private:
  double Inset(int32_t ASide) const;
  void SetInset(int32_t ASide, double AValue);

  drawingml::TCT_StretchInfoProperties* FStretch;
};

class TXLSDrwFillPicture : public TXLSDrwFill {
public:
  TXLSDrwFillPicture(drawingml::TCT_BlipFillProperties* AFill, TXc12Manager* AManager);
  TXLSDrwFillType FillType() const override { return xdftPicture; }

  const std::u16string& Filename() const { return FFilename; }
  void SetFilename(std::u16string AValue) { FFilename = std::move(AValue); }
  // Exactly one of them exists.
  TXLSDrwFillPictTileOpts* TileOpts() const { return FTile.get(); }
  TXLSDrwFillPictStretchOpts* StretchOpts() const { return FStretch.get(); }
  bool TilePicture() const { return FTile != nullptr; }
  void SetTilePicture(bool AValue);
  bool RorateWithShape() const;
  void SetRorateWithShape(bool AValue);
  // The blip's fixed alpha modulation; writing 0 or less removes it.
  double Transparency() const;
  void SetTransparency(double AValue);
  // The blip's luminance effect, removed when both are 0.
  double Brightness() const { return Luminance(false); }
  void SetBrightness(double AValue) { SetLuminance(false, AValue); }
  double Contrast() const { return Luminance(true); }
  void SetContrast(double AValue) { SetLuminance(true, AValue); }
  // The store's picture of that file id, else the picture loaded from that
  // file, becomes the blip's picture; false when neither was found (no
  // such file, or one the store cannot read).
  bool LoadPicture(const std::u16string& APictureName);
  // The same with Filename; true whatever came of it.
  bool LoadPicture();

private:
  double Luminance(bool AContrast) const;
  void SetLuminance(bool AContrast, double AValue);

  drawingml::TCT_BlipFillProperties* FFill;
  TXc12Manager* FManager;
  std::u16string FFilename;
  std::unique_ptr<TXLSDrwFillPictTileOpts> FTile;
  std::unique_ptr<TXLSDrwFillPictStretchOpts> FStretch;
};

// A fill element group: of a shape (TEG_FillProperties) or of a line
// (TEG_LineFillProperties, which has no picture fill).
class TXLSDrwFillChoice : public TXLSDrwShapeProp {
public:
  TXLSDrwFillChoice(drawingml::TEG_FillProperties* AFillChoice, TXc12Manager* AManager);
  TXLSDrwFillChoice(drawingml::TEG_LineFillProperties* AFillChoice, TXc12Manager* AManager);

  TXLSDrwFillType FillType() const { return FFill->FillType(); }
  // A new kind frees the element of the old one; xdftAutomatic leaves none.
  // A picture fill of a line raises EXLSException.
  void SetFillType(TXLSDrwFillType AValue);
  TXLSDrwFill& Fill() const { return *FFill; }
  // The current fill of that kind, else EXLSException "Fill is not None
  // Fill" (Solid, Gradient, Pictuer).
  TXLSDrwFillNone& AsNone() const;
  TXLSDrwFillSolid& AsSolid() const;
  TXLSDrwFillGradient& AsGradient() const;
  TXLSDrwFillPicture& AsPicture() const;
  // 0xFE000000 for no fill, the solid colour's AsRGB, else ADefault.
  uint32_t RGB_(uint32_t ADefault) const;

private:
  void Wrap();

  drawingml::TEG_FillProperties* FShapeFill;
  drawingml::TEG_LineFillProperties* FLineFill;
  TXc12Manager* FManager;
  std::unique_ptr<TXLSDrwFill> FFill;
};

class TXLSDrwLineEndStyle : public TXLSDrwShapeProp {
public:
  explicit TXLSDrwLineEndStyle(drawingml::TCT_LineEndProperties* AStyle) : FStyle(AStyle) {}

  drawingml::TST_LineEndType EndType() const;
  void SetEndType(drawingml::TST_LineEndType AValue);
  drawingml::TST_LineEndWidth Size() const;
  void SetSize(drawingml::TST_LineEndWidth AValue);
  drawingml::TST_LineEndLength Len() const;
  void SetLen(drawingml::TST_LineEndLength AValue);

private:
  drawingml::TCT_LineEndProperties* FStyle;
};

class TXLSDrwLineStyle : public TXLSDrwShapeProp {
public:
  // AIsOpenLine: the line has ends that can carry arrows.
  TXLSDrwLineStyle(drawingml::TCT_LineProperties* ALineStyle, bool AIsOpenLine, TXc12Manager* AManager);
  ~TXLSDrwLineStyle() override;

  drawingml::TCT_LineProperties* LineStyle() const { return FLineStyle; }
  TXLSDrwFillChoice& Fill() const { return *FFill; }
  // The width in points.
  double Width() const;
  void SetWidth(double AValue);
  drawingml::TST_CompoundLine CompoundType() const;
  void SetCompoundType(drawingml::TST_CompoundLine AValue);
  drawingml::TST_LineCap CapType() const;
  void SetCapType(drawingml::TST_LineCap AValue);
  // stpldvSolid without a preset dash.
  drawingml::TST_PresetLineDashVal DashType() const;
  void SetDashType(drawingml::TST_PresetLineDashVal AValue);
  TXLSDrwLineJoinType JoinType() const;
  void SetJoinType(TXLSDrwLineJoinType AValue);

  bool CanHaveArrows() const { return FIsOpenLine; }
  // Whether the wrapper of that end exists: made only by setting these,
  // which raise EXLSException "This line can not have arrows" on a closed
  // line. True makes the end element, false removes it.
  bool HasBeginArrow() const { return FBeginArrow != nullptr; }
  void SetHasBeginArrow(bool AValue);
  bool HasEndArrow() const { return FEndArrow != nullptr; }
  void SetHasEndArrow(bool AValue);
  // nullptr without the arrow.
  TXLSDrwLineEndStyle* BeginArrow() const { return FBeginArrow.get(); }
  TXLSDrwLineEndStyle* EndArrow() const { return FEndArrow.get(); }
  // ADefault for a line without fill, else the fill's RGB_.
  uint32_t RGB_(uint32_t ADefault) const;

private:
  void SetArrow(bool AEnd, bool AValue);

  drawingml::TCT_LineProperties* FLineStyle;
  bool FIsOpenLine;
  std::unique_ptr<TXLSDrwFillChoice> FFill;
  std::unique_ptr<TXLSDrwLineEndStyle> FBeginArrow;
  std::unique_ptr<TXLSDrwLineEndStyle> FEndArrow;
};

// The shape properties (spPr) of a shape, or standalone ones that the
// wrapper owns (AOwnsSpPr) and frees with itself.
class TXLSDrwShapeProperies : public TXLSDrwShapeProp {
public:
  TXLSDrwShapeProperies(drawingml::TCT_ShapeProperties* ASpPr, TXc12Manager* AManager, bool AOwnsSpPr = false,
                        bool AIsOpenLine = false);
  ~TXLSDrwShapeProperies() override;

  drawingml::TCT_ShapeProperties* SpPr() const { return FSpPr; }
  bool OwnsSpPr() const { return FOwnsSpPr; }
  bool HasLine() const { return FLine != nullptr; }
  // True makes the line element and its wrapper, false removes both.
  void SetHasLine(bool AValue);
  // nullptr without a line.
  TXLSDrwLineStyle* Line() const { return FLine.get(); }
  TXLSDrwFillChoice& Fill() const { return *FFill; }
  uint32_t FillRGB(uint32_t ADefault) const { return FFill->RGB_(ADefault); }
  // The shape properties hold any value.
  bool Assigned() const;

private:
  drawingml::TCT_ShapeProperties* FSpPr;
  TXc12Manager* FManager;
  bool FOwnsSpPr;
  bool FIsOpenLine;
  std::unique_ptr<TXLSDrwLineStyle> FLine;
  std::unique_ptr<TXLSDrwFillChoice> FFill;
};

}  // namespace xls
