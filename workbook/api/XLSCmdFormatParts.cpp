/*
 * Collects formatting edits in scratch style objects and later overlays them on the format of a
 * target. A setter writes its scratch value, marks it as set and tells the owning command through
 * SetAssigned that the part is in use; the merge methods then choose between scratch and current
 * value by those marks. Colour objects hold pointers into the scratch font, fill or border colour,
 * so font and fill learn of colour edits through change handlers. Number settings work
 * differently: they are composed into one format code, which is merged as a whole. Clearing a part
 * lowers its mark at the owner again.
 */
#include "workbook/api/XLSCmdFormatParts.h"

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {

namespace {

// Exchanges the lowest and third bytes and drops the top one, so 0x112233 becomes 0x332211.
// Applying it twice gives the low 24 bits back, which is why one helper serves both directions.
uint32_t SwapRB(uint32_t AValue) {
  return ((AValue & 0xFF) << 16) | (AValue & 0xFF00) | ((AValue >> 16) & 0xFF);
}

bool IsSpace(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

// For blank or empty input both indexes meet, so the result is an empty string; SetName relies on
// that to ignore such names.
std::u16string Trim(const std::u16string& AValue) {
  size_t b = 0, e = AValue.size();
  while (b < e && IsSpace(AValue[b])) ++b;
  while (e > b && IsSpace(AValue[e - 1])) --e;
  return AValue.substr(b, e - b);
}

}  // namespace

// ---- Colour -------------------------------------------------------------------------------------

void TXLSCmdFormatColor::SetColor(const TXc12Color& AValue) {
  // An equal colour returns before Notify, so the owning part is not marked as changed.
  if (Xc12ColorsEqual(*FColor, AValue)) return;
  *FColor = AValue;
  Notify();
}

uint32_t TXLSCmdFormatColor::RGB() const { return Xc12ColorToRGB(*FPalette, *FColor, 0) & 0xFFFFFF; }

void TXLSCmdFormatColor::SetRGB(uint32_t AValue) {
  AValue &= 0xFFFFFF;
  // The type is compared as well as the value: a theme or indexed colour with the same OrigRGB
  // still has to be converted to an RGB colour.
  if (FColor->ColorType == exctRgb && FColor->OrigRGB == AValue) return;
  FColor->ColorType = exctRgb;
  FColor->OrigRGB = AValue;
  FColor->ARGB = AValue;
  // A tint left from an earlier theme colour must not shade the new RGB value.
  FColor->Tint = 0;
  Notify();
}

uint32_t TXLSCmdFormatColor::TColor() const { return SwapRB(RGB()); }

// Red arrives as 0x0000FF and is stored through SetRGB as 0xFF0000.
void TXLSCmdFormatColor::SetTColor(uint32_t AValue) { SetRGB(SwapRB(AValue & 0xFFFFFF)); }

TXc12IndexColor TXLSCmdFormatColor::IndexColor() const {
  return FColor->ColorType == exctIndexed ? FColor->Indexed : xcAutomatic;
}

void TXLSCmdFormatColor::SetIndexColor(TXc12IndexColor AValue) {
  if (FColor->ColorType == exctIndexed && FColor->Indexed == AValue) return;
  *FColor = IndexColorToXc12Color(*FPalette, AValue);
  Notify();
}

void TXLSCmdFormatColor::SetTheme(TXc12ClrSchemeColor AScheme, double ATint) {
  // std::clamp would let a NaN through, because comparisons with NaN are false. Infinities also
  // become 0 here instead of being limited to -1 or 1.
  if (!std::isfinite(ATint)) ATint = 0;
  *FColor = ThemeToXc12Color(*FPalette, AScheme, std::clamp(ATint, -1.0, 1.0));
  Notify();
}

// Relies on ten consecutive scheme values starting at cscLt1. Arguments outside the grid are moved
// to its edge: colour 4 with tint row 2 gives cscLt1 + 4 at 0.6, while colour 12 with row 7 gives
// cscLt1 + 9 at -0.5.
void TXLSCmdFormatColor::ExcelSwatch(int32_t AColor, int32_t ATint) {
  static constexpr double kTints[6] = {0, 0.8, 0.6, 0.4, -0.25, -0.5};
  const int32_t color = std::clamp(AColor, 0, 9);
  SetTheme(static_cast<TXc12ClrSchemeColor>(cscLt1 + color), kTints[std::clamp(ATint, 0, 5)]);
}

void TXLSCmdFormatColor::Clear() {
  FColor->ColorType = exctAuto;
  FColor->ARGB = 0;
}

// ---- Font ---------------------------------------------------------------------------------------

TXLSCmdFormatFont::TXLSCmdFormatFont(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles)
    : FOwner(AOwner), FStyles(AStyles), FColor(FFont.PColor(), &AStyles->Palette()) {
  // FColor edits the colour inside FFont directly and bypasses the font's setters, so this handler
  // is what raises the colour flag. FFont has to be declared before FColor because the constructor
  // takes a pointer into it.
  FColor.SetOnChanged([this](TXLSCmdFormatColor&) { Flag(fColor); });
}

// Two levels are marked: the property, which MergeInto reads, and the whole font part at the
// owner.
void TXLSCmdFormatFont::Flag(TFlag AFlag) {
  FAssigneds[AFlag] = true;
  FOwner->SetAssigned(xcfpFont, true);
}

void TXLSCmdFormatFont::SetName(const std::u16string& AValue) {
  std::u16string name = Trim(AValue);
  if (name.empty()) return;
  FFont.SetName(std::move(name));
  Flag(fName);
}

void TXLSCmdFormatFont::SetSize(double AValue) {
  FFont.SetSize(AValue);
  Flag(fSize);
}

void TXLSCmdFormatFont::SetStyle(TXc12FontStyles AValue) {
  FFont.SetStyle(AValue);
  Flag(fStyle);
}

// Bold and italic share the single fStyle flag. Changing one therefore makes MergeInto write the
// complete style set of the scratch font, not just the bold bit.
void TXLSCmdFormatFont::SetBold(bool AValue) {
  TXc12FontStyles s = FFont.Style();
  AValue ? s.Include(xfsBold) : s.Exclude(xfsBold);
  SetStyle(s);
}

void TXLSCmdFormatFont::SetItalic(bool AValue) {
  TXc12FontStyles s = FFont.Style();
  AValue ? s.Include(xfsItalic) : s.Exclude(xfsItalic);
  SetStyle(s);
}

void TXLSCmdFormatFont::SetUnderline(TXc12Underline AValue) {
  FFont.SetUnderline(AValue);
  Flag(fUnderline);
}

void TXLSCmdFormatFont::SetSubSuperscript(TXc12SubSuperscript AValue) {
  FFont.SetSubSuperscript(AValue);
  Flag(fSubSuper);
}

void TXLSCmdFormatFont::SetCharset(int32_t AValue) {
  FFont.SetCharset(AValue);
  Flag(fCharset);
}

// Records the difference from the default font. The flags are cleared and the default loaded
// first, so that each comparison runs against the default and only differing properties go through
// a flagging setter. A font that differs only in size ends up with the size and underline flags.
void TXLSCmdFormatFont::Assign(const TScreenFont& AFont) {
  ClearAssigned();
  SetDefault();
  if (AFont.Name != FFont.Name()) SetName(AFont.Name);
  if (static_cast<double>(AFont.Size) != FFont.Size()) SetSize(AFont.Size);
  if (AFont.Color != FColor.TColor()) FColor.SetTColor(AFont.Color);
  if (AFont.Bold != Bold()) SetBold(AFont.Bold);
  if (AFont.Italic != Italic()) SetItalic(AFont.Italic);
  // Set without a comparison, so the underline flag, and with it the owner's font flag, is raised
  // on every call.
  SetUnderline(AFont.Underline ? xulSingle : xulNone);
}

// Uses the same comparison with the default as the screen font overload, then copies the complete
// record. The setters serve to raise the flags; the final values come from the last step.
void TXLSCmdFormatFont::Assign(const TXc12Font& AFont) {
  ClearAssigned();
  SetDefault();
  if (AFont.Name() != FFont.Name()) SetName(AFont.Name());
  if (AFont.Size() != FFont.Size()) SetSize(AFont.Size());
  // Colours are compared as resolved RGB values, so a theme colour that looks the same as the
  // default colour raises no flag.
  const uint32_t rgb = Xc12ColorToRGB(FStyles->Palette(), AFont.Color(), 0) & 0xFFFFFF;
  if (rgb != FColor.RGB()) FColor.SetRGB(rgb);
  if (AFont.Style().Contains(xfsBold) != Bold()) SetBold(AFont.Style().Contains(xfsBold));
  if (AFont.Style().Contains(xfsItalic) != Italic()) SetItalic(AFont.Style().Contains(xfsItalic));
  SetUnderline(AFont.Underline() != xulNone ? xulSingle : xulNone);
  // Brings back what the steps above simplified, such as a theme colour reduced to RGB or another
  // underline kind reduced to xulSingle. It has to come last, since the setters would overwrite
  // it; the flags are not affected.
  FFont.Assign(AFont);
}

void TXLSCmdFormatFont::SetDefault() { FFont.Assign(*FStyles->Fonts().DefaultFont()); }

void TXLSCmdFormatFont::ClearAssigned() { FAssigneds.fill(false); }

void TXLSCmdFormatFont::Reset() {
  SetDefault();
  FColor.Clear();
  ClearAssigned();
  FOwner->SetAssigned(xcfpFont, false);
}

void TXLSCmdFormatFont::MergeInto(TXc12Font& ATarget, const TXc12Font& ACurrent) const {
  ATarget.Assign(ACurrent);
  if (FAssigneds[fName]) ATarget.SetName(FFont.Name());
  if (FAssigneds[fSize]) ATarget.SetSize(FFont.Size());
  if (FAssigneds[fColor]) ATarget.SetColor(FFont.Color());
  if (FAssigneds[fStyle]) ATarget.SetStyle(FFont.Style());
  if (FAssigneds[fUnderline]) ATarget.SetUnderline(FFont.Underline());
  if (FAssigneds[fSubSuper]) ATarget.SetSubSuperscript(FFont.SubSuperscript());
  if (FAssigneds[fCharset]) ATarget.SetCharset(FFont.Charset());
}

// ---- Fill ---------------------------------------------------------------------------------------

TXLSCmdFormatFill::TXLSCmdFormatFill(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles)
    : FOwner(AOwner),
      FStyles(AStyles),
      FBgColor(FFill.PFgColor(), &AStyles->Palette()),
      FPatColor(FFill.PBgColor(), &AStyles->Palette()) {
  // This object wraps the fill's foreground colour, because a solid pattern is painted in that
  // colour.
  FBgColor.SetOnChanged([this](TXLSCmdFormatColor&) {
    FAssigneds[fBgColor] = true;
    // Without a pattern the colour would not show, so the fill turns solid; a pattern chosen
    // earlier is kept. SetPatternStyle marks the part at the owner itself, which is why only the
    // other branch does it here.
    if (FFill.PatternType() == efpNone)
      SetPatternStyle(efpSolid);
    else
      FOwner->SetAssigned(xcfpFill, true);
  });
  FPatColor.SetOnChanged([this](TXLSCmdFormatColor&) {
    // A pattern colour has meaning only together with the background colour and the pattern, so
    // all three scratch values are merged from now on, including those the caller did not set.
    FAssigneds.fill(true);
    FOwner->SetAssigned(xcfpFill, true);
  });
}

void TXLSCmdFormatFill::SetPatternStyle(TXc12FillPattern AValue) {
  FFill.SetPatternType(AValue);
  FAssigneds[fPattern] = true;
  FOwner->SetAssigned(xcfpFill, true);
}

// MergeInto does not consult FNoColor, so code that applies the fill has to check NoColor()
// itself. Passing false marks the part as assigned too.
void TXLSCmdFormatFill::SetNoColor(bool AValue) {
  FNoColor = AValue;
  FOwner->SetAssigned(xcfpFill, true);
}

void TXLSCmdFormatFill::Clear() {
  FAssigneds.fill(false);
  // Assigning the record directly bypasses the colour objects, so no change handler raises the
  // flags again.
  FFill.Assign(*FStyles->Fills().DefaultFill());
  FNoColor = false;
  FOwner->SetAssigned(xcfpFill, false);
}

void TXLSCmdFormatFill::MergeInto(TXc12Fill& ATarget, const TXc12Fill& ACurrent) const {
  ATarget.Assign(ACurrent);
  if (FAssigneds[fBgColor]) ATarget.SetFgColor(FFill.FgColor());
  if (FAssigneds[fPatColor]) ATarget.SetBgColor(FFill.BgColor());
  if (FAssigneds[fPattern]) {
    // A pattern replaces a gradient.
    ATarget.SetIsGradientFill(false);
    ATarget.SetPatternType(FFill.PatternType());
  }
}

// ---- Border -------------------------------------------------------------------------------------

TXLSCmdFormatBorder::TXLSCmdFormatBorder(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles)
    : FOwner(AOwner), FStyles(AStyles), FCmdColor(&FColor, &AStyles->Palette()) {
  // ctsTrue is the enum's zero value, so a merely zero-initialised array would read as all sides
  // switched on.
  FSides.fill(ctsUnassigned);
}

// Freezes the current colour and style for this side, so sides set at different times can carry
// different lines. Changing the colour or style alone does not mark the border part; only setting
// a side does.
void TXLSCmdFormatBorder::SetSide(TCmdBorderSide AIndex, bool AValue) {
  if (AIndex > cbsDiagRight) return;
  FSides[AIndex] = AValue ? ctsTrue : ctsFalse;
  FBorders[AIndex].SetColor(FColor);
  FBorders[AIndex].SetStyle(FStyle);
  FOwner->SetAssigned(xcfpBorder, true);
}

// Presets add to what is already set: sides not listed keep their state. cbspNone sets all eight
// sides to false, which removes lines on merge, whereas Clear makes them unassigned and leaves the
// target's lines alone.
void TXLSCmdFormatBorder::Preset(TCmdBorderSidePreset AValue) {
  switch (AValue) {
    case cbspNone:
      for (TCmdBorderSide s : {cbsTop, cbsLeft, cbsRight, cbsBottom, cbsInsideHoriz, cbsInsideVert, cbsDiagLeft,
                               cbsDiagRight})
        SetSide(s, false);
      break;
    case cbspOutline:
      for (TCmdBorderSide s : {cbsLeft, cbsTop, cbsRight, cbsBottom}) SetSide(s, true);
      break;
    case cbspInside:
      for (TCmdBorderSide s : {cbsInsideVert, cbsInsideHoriz}) SetSide(s, true);
      break;
    case cbspOutlineAndInside:
      for (TCmdBorderSide s : {cbsLeft, cbsTop, cbsRight, cbsBottom, cbsInsideVert, cbsInsideHoriz}) SetSide(s, true);
      break;
  }
}

// Colour and style for the next captured side restart from the left line of the default border.
// FBorders can keep its old records, because an unassigned side is not read and SetSide overwrites
// the record before it is used.
void TXLSCmdFormatBorder::Clear() {
  FSides.fill(ctsUnassigned);
  const TXc12BorderPr& left = FStyles->Borders().DefaultBorder()->Left();
  FColor = left.Color();
  FStyle = left.Style();
  FOptions = TXc12CellBorderOptions();
  FOwner->SetAssigned(xcfpBorder, false);
}

// The bits match CmdEdge, so top (0) and right (2) give 1 + 4 = 5. Sides set to false are left out
// just like unassigned ones.
TCmdBorderEdges TXLSCmdFormatBorder::SidesSet() const {
  TCmdBorderEdges edges = 0;
  for (int i = 0; i < 8; ++i)
    if (FSides[static_cast<size_t>(i)] == ctsTrue) edges |= static_cast<TCmdBorderEdges>(1u << i);
  return edges;
}

// With a captured colour that is not automatic, a line that already exists keeps its own style and
// the captured style is ignored. An automatic colour, or a target without a line, takes the whole
// captured record.
void TXLSCmdFormatBorder::TakeSide(TXc12BorderPr& ALine, TCmdBorderSide ASide) const {
  const TXc12BorderPr& captured = FBorders[ASide];
  switch (FSides[ASide]) {
    case ctsTrue:
      // A coloured command on an existing line only recolours it.
      if (captured.Color().ColorType != exctAuto && ALine.Style() != cbsNone)
        ALine.SetColor(captured.Color());
      else
        ALine.Assign(captured);
      break;
    case ctsFalse: ALine.Clear(); break;
    case ctsUnassigned: break;
  }
}

// AEdges tells which lines of the formatted area touch this target; sides outside it stay as in
// ACurrent.
void TXLSCmdFormatBorder::MergeInto(TXc12Border& ATarget, const TXc12Border& ACurrent, TCmdBorderEdges AEdges) const {
  ATarget.Assign(ACurrent);
  auto has = [AEdges](TCmdBorderSide S) { return (AEdges & CmdEdge(S)) != 0; };
  if (has(cbsLeft)) TakeSide(ATarget.Left(), cbsLeft);
  if (has(cbsTop)) TakeSide(ATarget.Top(), cbsTop);
  if (has(cbsRight)) TakeSide(ATarget.Right(), cbsRight);
  if (has(cbsBottom)) TakeSide(ATarget.Bottom(), cbsBottom);
  // Inside lines are stored as the bottom and right lines of a cell. In a 2x2 area, the top left
  // cell with the edges top, left and both inside ones gets its bottom and right lines from the
  // inside sides. On the last row or column the outer edge takes precedence, even if that side is
  // unassigned.
  if (has(cbsInsideHoriz) && !has(cbsBottom)) TakeSide(ATarget.Bottom(), cbsInsideHoriz);
  if (has(cbsInsideVert) && !has(cbsRight)) TakeSide(ATarget.Right(), cbsInsideVert);
  TXc12CellBorderOptions options = ATarget.Options();
  // Both diagonals share one line record; the option bits tell in which direction it is drawn.
  if (has(cbsDiagLeft)) {
    TakeSide(ATarget.Diagonal(), cbsDiagLeft);
    options.Include(ecboDiagonalDown);
  }
  if (has(cbsDiagRight)) {
    TakeSide(ATarget.Diagonal(), cbsDiagRight);
    options.Include(ecboDiagonalUp);
  }
  ATarget.SetOptions(options);
}

// ---- Number format ------------------------------------------------------------------------------

TXLSCmdFormatNumber::TXLSCmdFormatNumber(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles)
    : FOwner(AOwner), FStyles(AStyles) {}

// The separate settings such as FDecimals are not derived from a code given here. The next setter
// that calls Rebuild therefore replaces this code with one composed from those settings.
void TXLSCmdFormatNumber::SetFormat(const std::u16string& AValue) {
  FNumFmt.SetValue(AValue);
  FAssigned = true;
  FOwner->SetAssigned(xcfpNumber, true);
}

void TXLSCmdFormatNumber::SetDecimals(int32_t AValue) {
  FDecimals = AValue;
  Rebuild();
}

void TXLSCmdFormatNumber::SetThousands(bool AValue) {
  FThousands = AValue;
  Rebuild();
}

void TXLSCmdFormatNumber::SetNegativeColor(uint32_t AValue) {
  // The accepted values are the ones Rebuild can turn into a colour section, plus the value for
  // none. Anything else throws before the field is written, so the previous colour and code
  // survive.
  switch (AValue) {
    case 0: case 0xFF: case 0x8000: case 0xFFFF: case 0x800080: case 0xFF0000: case 0xFF00FF: case 0xFFFFFF:
    case NoNegativeColor:
      FNegColor = AValue;
      Rebuild();
      return;
    default: throw EXLSException("Invalid negative color");
  }
}

void TXLSCmdFormatNumber::SetNegativeColorShowSign(bool AValue) {
  FNegColorSign = AValue;
  Rebuild();
}

void TXLSCmdFormatNumber::SetCurrencySymbolLCID(int32_t AValue) {
  FCurrencyLCID = AValue;
  Rebuild();
}

void TXLSCmdFormatNumber::SetPercentage(bool AValue) {
  FPercentage = AValue;
  Rebuild();
}

void TXLSCmdFormatNumber::SetFractions(TXLSNumFmtFractions AValue) {
  FFractions = AValue;
  Rebuild();
}

void TXLSCmdFormatNumber::SetScientific(bool AValue) {
  FScientific = AValue;
  Rebuild();
}

// Composes the code from all stored settings, and the first matching kind wins: percentage,
// scientific, fraction, then plain number. Thousands, negative colour and currency affect only the
// plain kind, but they stay stored and return once the other kinds are switched off.
void TXLSCmdFormatNumber::Rebuild() {
  // Capped so that an absurd count cannot build a giant code.
  std::u16string d = u"0";
  // Two decimals give "0.00"; zero or a negative count gives "0".
  if (FDecimals > 0) d += u"." + std::u16string(static_cast<size_t>(std::min(FDecimals, 30)), u'0');
  std::u16string code;
  if (FPercentage) {
    code = d + u"%";
  } else if (FScientific) {
    code = d + u"E+00";
  } else if (FFractions != xnffNone) {
    static constexpr const char16_t* kFractions[] = {u"",    u"?/?", u"?\?/?\?", u"?\?\?/?\?\?", u"?/2",
                                                    u"?/4", u"?/8", u"?/16",  u"?/10",    u"?/100"};
    code = std::u16string(u"#\" \"") + kFractions[std::min<size_t>(FFractions, 9)];
  } else {
    std::u16string c;
    int32_t f = -1;
    // Only the sign of the LCID counts here. FSettings has to be filled in before the setter that
    // triggers the rebuild, since SetFormatSettings does not rebuild the code.
    if (FCurrencyLCID >= 0) {
      c = FSettings.CurrencyString;
      f = FSettings.CurrencyFormat;
    }
    std::u16string p = (FThousands ? u"#,##" : u"") + d;
    const char16_t* s = nullptr;
    switch (FNegColor) {
      case 0: s = u";[Black]"; break;
      case 0xFF: s = u";[Red]"; break;
      case 0x8000: s = u";[Green]"; break;
      case 0xFFFF: s = u";[Yellow]"; break;
      case 0x800080: s = u";[Purple]"; break;
      case 0xFF0000: s = u";[Blue]"; break;
      case 0xFF00FF: s = u";[Fuchsia]"; break;
      case 0xFFFFFF: s = u";[White]"; break;
      default: break;
    }
    if (s != nullptr) p = FNegColorSign ? p + u"_ " + s + u"\\-" + p + u"\\ " : p + s + p;
    code = p;
    if (!c.empty()) {
      switch (f) {
        case 0: code = u"\\" + c + p; break;
        case 1: code = p + u"\\" + c; break;
        case 2: code = u"\\" + c + u" " + p; break;
        case 3: code = p + u"\\" + u" " + c; break;
        default: break;
      }
    }
  }
  SetFormat(code);
}

void TXLSCmdFormatNumber::Clear() {
  // Written directly, since SetFormat would mark the part as assigned again. FSettings is kept for
  // later currency codes.
  FNumFmt.SetValue(FStyles->NumFmts().DefaultNumFmt()->Value());
  FAssigned = false;
  FDecimals = 0;
  FThousands = false;
  FNegColor = NoNegativeColor;
  FNegColorSign = false;
  FCurrencyLCID = -1;
  FPercentage = false;
  FFractions = xnffNone;
  FScientific = false;
  FOwner->SetAssigned(xcfpNumber, false);
}

// Takes no current format: when nothing is assigned, the target keeps the value it already has.
void TXLSCmdFormatNumber::MergeInto(TXc12NumberFormat& ATarget) const {
  if (FAssigned) ATarget.SetValue(FNumFmt.Value());
}

// ---- Alignment ----------------------------------------------------------------------------------

TXLSCmdFormatAlignment::TXLSCmdFormatAlignment(TXLSCmdFormat* AOwner, TXc12DataStyleSheet* AStyles)
    : FOwner(AOwner), FStyles(AStyles) {}

void TXLSCmdFormatAlignment::Flag(TFlag AFlag) {
  FAssigneds[AFlag] = true;
  FOwner->SetAssigned(xcfpAlignment, true);
}

void TXLSCmdFormatAlignment::SetHorizontal(TXc12HorizAlignment AValue) {
  FXF.Alignment().SetHorizAlignment(AValue);
  Flag(fHoriz);
}

void TXLSCmdFormatAlignment::SetVertical(TXc12VertAlignment AValue) {
  FXF.Alignment().SetVertAlignment(AValue);
  Flag(fVert);
}

void TXLSCmdFormatAlignment::SetIndent(int32_t AValue) {
  // Returns before Flag, so an ignored indent does not mark the part either.
  if (AValue < 0) return;
  FXF.Alignment().SetIndent(std::min(AValue, 250));
  Flag(fIndent);
}

// Each option has its own flag, unlike the font styles, so changing one leaves the target's other
// two options alone on merge.
void TXLSCmdFormatAlignment::SetOption(TXc12AlignmentOption AOption, bool AValue, TFlag AFlag) {
  TXc12AlignmentOptions o = FXF.Alignment().Options();
  AValue ? o.Include(AOption) : o.Exclude(AOption);
  FXF.Alignment().SetOptions(o);
  Flag(AFlag);
}

void TXLSCmdFormatAlignment::SetJustifyDistributed(bool AValue) { SetOption(foJustifyLastLine, AValue, fJustify); }
void TXLSCmdFormatAlignment::SetWrapText(bool AValue) { SetOption(foWrapText, AValue, fWrap); }
void TXLSCmdFormatAlignment::SetShrinkToFit(bool AValue) { SetOption(foShrinkToFit, AValue, fShrink); }

void TXLSCmdFormatAlignment::SetMergeCells(bool AValue) {
  FMergeCells = AValue;
  Flag(fMerge);
}

void TXLSCmdFormatAlignment::SetRotation(int32_t AValue) {
  FXF.Alignment().SetRotation(std::clamp(AValue, -180, 180));
  Flag(fRotation);
}

void TXLSCmdFormatAlignment::SetTextDirection(TXc12ReadOrder AValue) {
  FXF.Alignment().SetReadingOrder(AValue);
  Flag(fDirection);
}

void TXLSCmdFormatAlignment::Clear() {
  FAssigneds.fill(false);
  FXF.Alignment().Assign(FStyles->XFs().DefaultXF()->Alignment());
  FOwner->SetAssigned(xcfpAlignment, false);
}

void TXLSCmdFormatAlignment::MergeInto(TXc12CellAlignment& ATarget, const TXc12CellAlignment& ACurrent) const {
  const TXc12CellAlignment& a = Align();
  ATarget.Assign(ACurrent);
  ATarget.SetHorizAlignment(FAssigneds[fHoriz] ? a.HorizAlignment() : ACurrent.HorizAlignment());
  ATarget.SetVertAlignment(FAssigneds[fVert] ? a.VertAlignment() : ACurrent.VertAlignment());
  ATarget.SetIndent(FAssigneds[fIndent] ? a.Indent() : ACurrent.Indent());
  ATarget.SetRotation(FAssigneds[fRotation] ? a.Rotation() : ACurrent.Rotation());
  ATarget.SetReadingOrder(FAssigneds[fDirection] ? a.ReadingOrder() : ACurrent.ReadingOrder());
  TXc12AlignmentOptions o;
  // Decides one option at a time into an initially empty set. If wrapping was set to false, it is
  // dropped even when ACurrent has it, while an unflagged shrink option still comes from ACurrent.
  auto take = [&](TXc12AlignmentOption AOption, TFlag AFlag) {
    if ((FAssigneds[AFlag] ? a : ACurrent).Options().Contains(AOption)) o.Include(AOption);
  };
  take(foJustifyLastLine, fJustify);
  take(foWrapText, fWrap);
  take(foShrinkToFit, fShrink);
  ATarget.SetOptions(o);
}

// ---- Protection ---------------------------------------------------------------------------------

void TXLSCmdFormatProtection::SetLocked(bool AValue) {
  // False is stored as a pending change of its own; only ctsUnassigned leaves the target's
  // protection as it is.
  FAssignLocked = AValue ? ctsTrue : ctsFalse;
  FOwner->SetAssigned(xcfpProtection, true);
}

void TXLSCmdFormatProtection::SetHidden(bool AValue) {
  FAssignHidden = AValue ? ctsTrue : ctsFalse;
  FOwner->SetAssigned(xcfpProtection, true);
}

void TXLSCmdFormatProtection::Clear() {
  FAssignLocked = ctsUnassigned;
  FAssignHidden = ctsUnassigned;
  FOwner->SetAssigned(xcfpProtection, false);
}

// Starts from an empty set, so a pending false removes a protection simply by not including it.
// With ACurrent holding only cpLocked, a pending hidden gives both; adding SetLocked(false) leaves
// just cpHidden.
TXc12CellProtections TXLSCmdFormatProtection::Merge(TXc12CellProtections ACurrent) const {
  TXc12CellProtections p;
  if (FAssignHidden == ctsTrue || (FAssignHidden == ctsUnassigned && ACurrent.Contains(cpHidden))) p.Include(cpHidden);
  if (FAssignLocked == ctsTrue || (FAssignLocked == ctsUnassigned && ACurrent.Contains(cpLocked))) p.Include(cpLocked);
  return p;
}

}  // namespace xls
