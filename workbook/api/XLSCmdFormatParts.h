#pragma once
// The six parts of a formatting command (font, fill, border, number format,
// alignment, protection) and the colour object they share. Each part keeps
// scratch values, remembers which of its properties the caller set and
// merges exactly those into the matching object of a target's format.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/FormatSettings.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TXLSCmdFormat;
class TXc12DataStyleSheet;

enum TCmdBorderSide : uint8_t {
  cbsTop, cbsLeft, cbsRight, cbsBottom, cbsInsideHoriz, cbsInsideVert, cbsDiagLeft, cbsDiagRight
};
// A byte with one bit per TCmdBorderSide: the lines of an area a target lies on.
using TCmdBorderEdges = uint8_t;
constexpr TCmdBorderEdges CmdEdge(TCmdBorderSide ASide) { return static_cast<TCmdBorderEdges>(1u << ASide); }

enum TCmdBorderSidePreset : uint8_t { cbspNone, cbspOutline, cbspInside, cbspOutlineAndInside };
enum TCmdTriState : uint8_t { ctsTrue, ctsFalse, ctsUnassigned };
enum TXLSNumFmtFractions : uint8_t {
  xnffNone, xnffOneDigit, xnffTwoDigits, xnffThreeDigits, xnffAsHalves, xnffAsQuarters, xnffAsEights,
  xnffAsSixtheenths, xnffAsTenths, xnffAsHundredths
};
// The parts in the order of the command's assigned flags.
enum TXLSCmdFormatPart : uint8_t { xcfpAlignment, xcfpProtection, xcfpNumber, xcfpFill, xcfpFont, xcfpBorder };

// Edits one colour record inside a part's scratch object. Every change that
// takes effect calls the change handler (when there is one).
class TXLSCmdFormatColor {
public:
  TXLSCmdFormatColor(TXc12Color* AColor, const TXc12Palette* APalette) : FColor(AColor), FPalette(APalette) {}

  void SetOnChanged(std::function<void(TXLSCmdFormatColor&)> AValue) { FChanged = std::move(AValue); }

  TXc12Color Color() const { return *FColor; }
  void SetColor(const TXc12Color& AValue);
  // $RRGGBB; black for the automatic colour.
  uint32_t RGB() const;
  void SetRGB(uint32_t AValue);
  // $BBGGRR.
  uint32_t TColor() const;
  void SetTColor(uint32_t AValue);
  // xcAutomatic unless the colour is indexed.
  TXc12IndexColor IndexColor() const;
  void SetIndexColor(TXc12IndexColor AValue);
  void SetTheme(TXc12ClrSchemeColor AScheme, double ATint);
  // The swatch grid: colour 0..9 (light 1 to accent 6), tint row 0..5.
  void ExcelSwatch(int32_t AColor, int32_t ATint);
  // Automatic, without notification.
  void Clear();

private:
  void Notify() {
    if (FChanged) FChanged(*this);
  }
  std::function<void(TXLSCmdFormatColor&)> FChanged;
  TXc12Color* FColor;
  const TXc12Palette* FPalette;
};

class TXLSCmdFormatFont {
public:
  TXLSCmdFormatFont(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles);

  const std::u16string& Name() const { return FFont.Name(); }
  // Trimmed; nothing left: ignored.
  void SetName(const std::u16string& AValue);
  double Size() const { return FFont.Size(); }
  void SetSize(double AValue);
  TXLSCmdFormatColor& Color() { return FColor; }
  TXc12FontStyles Style() const { return FFont.Style(); }
  void SetStyle(TXc12FontStyles AValue);
  bool Bold() const { return FFont.Style().Contains(xfsBold); }
  void SetBold(bool AValue);
  bool Italic() const { return FFont.Style().Contains(xfsItalic); }
  void SetItalic(bool AValue);
  TXc12Underline Underline() const { return FFont.Underline(); }
  void SetUnderline(TXc12Underline AValue);
  TXc12SubSuperscript SubSuperscript() const { return FFont.SubSuperscript(); }
  void SetSubSuperscript(TXc12SubSuperscript AValue);
  int32_t Charset() const { return FFont.Charset(); }
  void SetCharset(int32_t AValue);

  void Assign(const TScreenFont& AFont);
  void Assign(const TXc12Font& AFont);
  void CopyToTFont(TScreenFont& AFont) const { FFont.CopyToTFont(AFont); }
  // The scratch font becomes the default font; the flags stay.
  void SetDefault();
  // Clears the flags only.
  void ClearAssigned();
  // Both of the above, the owner's font flag cleared.
  void Reset();
  // ATarget := ACurrent with the flagged properties of the scratch font.
  void MergeInto(TXc12Font& ATarget, const TXc12Font& ACurrent) const;

private:
  enum TFlag : uint8_t { fName, fSize, fColor, fStyle, fUnderline, fSubSuper, fCharset };
  void Flag(TFlag AFlag);
  TXLSCmdFormat* FOwner;
  TXc12DataStyleSheet* FStyles;
  TXc12Font FFont;
  TXLSCmdFormatColor FColor;
  std::array<bool, 7> FAssigneds{};
};

class TXLSCmdFormatFill {
public:
  TXLSCmdFormatFill(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles);

  // The fill's foreground colour.
  TXLSCmdFormatColor& BackgroundColor() { return FBgColor; }
  // The fill's background colour.
  TXLSCmdFormatColor& PatternColor() { return FPatColor; }
  TXc12FillPattern PatternStyle() const { return FFill.PatternType(); }
  void SetPatternStyle(TXc12FillPattern AValue);
  // The target gets the style sheet's default fill.
  bool NoColor() const { return FNoColor; }
  void SetNoColor(bool AValue);
  void Clear();
  void MergeInto(TXc12Fill& ATarget, const TXc12Fill& ACurrent) const;

private:
  enum TFlag : uint8_t { fBgColor, fPatColor, fPattern };
  TXLSCmdFormat* FOwner;
  TXc12DataStyleSheet* FStyles;
  TXc12Fill FFill;
  TXLSCmdFormatColor FBgColor, FPatColor;
  bool FNoColor = false;
  std::array<bool, 3> FAssigneds{};
};

class TXLSCmdFormatBorder {
public:
  TXLSCmdFormatBorder(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles);

  // Colour and style are captured by a side when it is set: set them first.
  TXLSCmdFormatColor& Color() { return FCmdColor; }
  TXc12CellBorderStyle Style() const { return FStyle; }
  void SetStyle(TXc12CellBorderStyle AValue) { FStyle = AValue; }
  bool Side(TCmdBorderSide AIndex) const { return FSides[AIndex] == ctsTrue; }
  void SetSide(TCmdBorderSide AIndex, bool AValue);
  TCmdTriState SideState(TCmdBorderSide AIndex) const { return FSides[AIndex]; }
  void Preset(TCmdBorderSidePreset AValue);
  void Clear();
  // The sides set true as an edge set.
  TCmdBorderEdges SidesSet() const;
  // ATarget := ACurrent with the sides that apply to the edge set.
  void MergeInto(TXc12Border& ATarget, const TXc12Border& ACurrent, TCmdBorderEdges AEdges) const;

private:
  void TakeSide(TXc12BorderPr& ALine, TCmdBorderSide ASide) const;
  TXLSCmdFormat* FOwner;
  TXc12DataStyleSheet* FStyles;
  TXc12CellBorderOptions FOptions;
  TXc12CellBorderStyle FStyle = cbsNone;
  TXc12Color FColor;
  std::array<TXc12BorderPr, 8> FBorders{};
  std::array<TCmdTriState, 8> FSides{};
  TXLSCmdFormatColor FCmdColor;
};

class TXLSCmdFormatNumber {
public:
  // The negative colour that means "none".
  static constexpr uint32_t NoNegativeColor = 0x20000000;

  TXLSCmdFormatNumber(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles);

  const std::u16string& Format() const { return FNumFmt.Value(); }
  void SetFormat(const std::u16string& AValue);
  int32_t Decimals() const { return FDecimals; }
  void SetDecimals(int32_t AValue);
  bool Thousands() const { return FThousands; }
  void SetThousands(bool AValue);
  // $BBGGRR, one of the eight colours of the format language or none;
  // anything else raises "Invalid negative color".
  uint32_t NegativeColor() const { return FNegColor; }
  void SetNegativeColor(uint32_t AValue);
  bool NegativeColorShowSign() const { return FNegColorSign; }
  void SetNegativeColorShowSign(bool AValue);
  // -1: no currency; 0 and above: the currency of the process's settings.
  int32_t CurrencySymbolLCID() const { return FCurrencyLCID; }
  void SetCurrencySymbolLCID(int32_t AValue);
  bool Percentage() const { return FPercentage; }
  void SetPercentage(bool AValue);
  TXLSNumFmtFractions Fractions() const { return FFractions; }
  void SetFractions(TXLSNumFmtFractions AValue);
  bool Scientific() const { return FScientific; }
  void SetScientific(bool AValue);
  // The settings the currency symbol and its position come from.
  void SetFormatSettings(const TFormatSettings& AValue) { FSettings = AValue; }

  void Clear();
  bool Assigned() const { return FAssigned; }
  void MergeInto(TXc12NumberFormat& ATarget) const;

private:
  void Rebuild();
  TXLSCmdFormat* FOwner;
  TXc12DataStyleSheet* FStyles;
  TXc12NumberFormat FNumFmt;
  int32_t FDecimals = -1;
  bool FThousands = false;
  uint32_t FNegColor = NoNegativeColor;
  bool FNegColorSign = false;
  int32_t FCurrencyLCID = -1;
  bool FPercentage = false;
  TXLSNumFmtFractions FFractions = xnffNone;
  bool FScientific = false;
  bool FAssigned = false;
  TFormatSettings FSettings;
};

class TXLSCmdFormatAlignment {
public:
  TXLSCmdFormatAlignment(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles);

  TXc12HorizAlignment Horizontal() const { return Align().HorizAlignment(); }
  void SetHorizontal(TXc12HorizAlignment AValue);
  TXc12VertAlignment Vertical() const { return Align().VertAlignment(); }
  void SetVertical(TXc12VertAlignment AValue);
  int32_t Indent() const { return Align().Indent(); }
  // Negative values are ignored.
  void SetIndent(int32_t AValue);
  bool JustifyDistributed() const { return Align().Options().Contains(foJustifyLastLine); }
  void SetJustifyDistributed(bool AValue);
  bool WrapText() const { return Align().Options().Contains(foWrapText); }
  void SetWrapText(bool AValue);
  bool ShrinkToFit() const { return Align().Options().Contains(foShrinkToFit); }
  void SetShrinkToFit(bool AValue);
  // Kept for the caller; changes no format.
  bool MergeCells() const { return FMergeCells; }
  void SetMergeCells(bool AValue);
  int32_t Rotation() const { return Align().Rotation(); }
  // Limited to -180..180.
  void SetRotation(int32_t AValue);
  TXc12ReadOrder TextDirection() const { return Align().ReadingOrder(); }
  void SetTextDirection(TXc12ReadOrder AValue);

  void Clear();
  void MergeInto(TXc12CellAlignment& ATarget, const TXc12CellAlignment& ACurrent) const;

private:
  enum TFlag : uint8_t { fHoriz, fVert, fIndent, fJustify, fWrap, fShrink, fMerge, fRotation, fDirection };
  const TXc12CellAlignment& Align() const { return FXF.Alignment(); }
  void Flag(TFlag AFlag);
  void SetOption(TXc12AlignmentOption AOption, bool AValue, TFlag AFlag);
  TXLSCmdFormat* FOwner;
  TXc12DataStyleSheet* FStyles;
  TXc12XF FXF;
  bool FMergeCells = false;
  std::array<bool, 9> FAssigneds{};
};

class TXLSCmdFormatProtection {
public:
  explicit TXLSCmdFormatProtection(TXLSCmdFormat* AOwner) : FOwner(AOwner) {}

  // True only for a pending "set true".
  bool Locked() const { return FAssignLocked == ctsTrue; }
  void SetLocked(bool AValue);
  bool Hidden() const { return FAssignHidden == ctsTrue; }
  void SetHidden(bool AValue);
  void Clear();
  TXc12CellProtections Merge(TXc12CellProtections ACurrent) const;

private:
  TXLSCmdFormat* FOwner;
  TCmdTriState FAssignLocked = ctsUnassigned;
  TCmdTriState FAssignHidden = ctsUnassigned;
};

}  // namespace xls
