/*
 * Turns style items (colours, fonts, fills, borders, number formats, cell formats) into text of
 * two kinds. The AsString methods give an indented dump for a human reader, in which a cell format
 * pulls in the dumps of its parts one level deeper. The CSS methods give HTML style text, in which
 * a cell format joins the declarations of its font, borders, fill and alignment into one rule and
 * resolves colours through the palette passed in. Several name tables are indexed by enum values,
 * so their order must follow the enums. The methods are const and build their result in a local
 * string.
 */
#include "workbook/model/Xc12StyleDump.h"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/NumberText.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

// Widens char by char, so AText must be plain ASCII.
std::u16string DumpAscii(std::string_view AText) { return std::u16string(AText.begin(), AText.end()); }

// AValue as ADigits hex digits at least.
std::u16string DumpHex(uint32_t AValue, int ADigits, bool AUpper) {
  // Digits come off the low end and go in at the front. The do loop runs at least once, so 0 still
  // gives a digit. ADigits only pads: 0x1A2 with 6 digits gives "0001A2", while a longer value
  // keeps all its digits, which is why the CSS callers mask to 24 bits first.
  std::u16string out;
  do {
    const uint32_t d = AValue & 15;
    out.insert(out.begin(), char16_t(d < 10 ? u'0' + d : (AUpper ? u'A' : u'a') + d - 10));
    AValue >>= 4;
  } while (AValue != 0);
  while (static_cast<int>(out.size()) < ADigits) out.insert(out.begin(), u'0');
  return out;
}

// AValue with ADecimals fixed decimals and a full stop.
std::u16string DumpFixed(double AValue, int ADecimals) {
  // Fixed notation of the largest double takes 309 digits before the point; with a sign, the point
  // and the one or two decimals used here it fits in 400. to_chars ignores the locale, so the
  // decimal separator stays a full stop, and it writes no terminator, so the length comes from
  // r.ptr.
  std::array<char, 400> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), AValue, std::chars_format::fixed, ADecimals);
  return DumpAscii(std::string_view(buf.data(), static_cast<size_t>(r.ptr - buf.data())));
}

std::u16string DumpInt(int64_t AValue) { return IntToText(AValue); }

void DumpLine(std::u16string& AOut, int32_t AIndent, std::u16string_view AText) {
  AOut += IndentText(AIndent);
  AOut += AText;
  // Lines end in a lone carriage return, with no line feed.
  AOut += u'\r';
}

// Indexed by the fill's pattern type: 0 gives "None", 17 gives "Gray125". A new enum value needs
// its name at the same position.
constexpr std::array<std::u16string_view, 19> kPatternNames{
    u"None", u"Solid", u"MediumGray", u"DarkGray", u"LightGray", u"DarkHorizontal", u"DarkVertical",
    u"DarkDown", u"DarkUp", u"DarkGrid", u"DarkTrellis", u"LightHorizontal", u"LightVertical",
    u"LightDown", u"LightUp", u"LightGrid", u"LightTrellis", u"Gray125", u"Gray0625"};

// Indexed by line style, in the same order as kCSSLines below; the two tables must change
// together.
constexpr std::array<std::u16string_view, 14> kBorderStyleNames{
    u"None", u"Thin", u"Medium", u"Dashed", u"Dotted", u"Thick", u"Double", u"Hair",
    u"MediumDashed", u"DashDot", u"MediumDashDot", u"DashDotDot", u"MediumDashDotDot", u"SlantedDashDot"};

// Width and kind of a border line in HTML, by line style.
struct TCSSLine {
  std::u16string_view Width;
  // Starts with a space, so that Width and Kind can be appended one after the other.
  std::u16string_view Kind;
};
// CSS has no dash-dot lines, so those styles become dashed or dotted: entry 10, "MediumDashDot",
// is written as "1pt dashed". Hair comes out the same as thin.
constexpr std::array<TCSSLine, 14> kCSSLines{{
    {u"", u""},
    {u".5pt", u" solid"},
    {u"1pt", u" solid"},
    {u".5pt", u" dashed"},
    {u".5pt", u" dotted"},
    {u"1.5pt", u" solid"},
    {u"1.5pt", u" double"},
    {u".5pt", u" solid"},
    {u"1pt", u" dashed"},
    {u".5pt", u" dashed"},
    {u"1pt", u" dashed"},
    {u".5pt", u" dotted"},
    {u"1pt", u" dotted"},
    {u".5pt", u" dashed"},
}};

template <size_t N>
std::u16string_view DumpName(const std::array<std::u16string_view, N>& ANames, size_t AIndex) {
  // An index past the table gives "?" instead of reading beyond its end. The view returned points
  // into the table's literals, not into a temporary.
  return AIndex < N ? ANames[AIndex] : std::u16string_view(u"?");
}

// A font name inside style-sheet text: characters that could end the
// declaration, the rule or the enclosing element are left out.
std::u16string CSSFontName(std::u16string_view AName) {
  // The name is written without quotes, so quotes inside it are dropped as well, while spaces
  // stay: "Times New Roman" passes unchanged.
  std::u16string out;
  for (char16_t c : AName)
    if (c >= 0x20 && c != 0x7F && std::u16string_view(u";{}<>\"'\\").find(c) == std::u16string_view::npos)
      out += c;
  return out;
}

}  // namespace

std::u16string Xc12ColorAsString(const TXc12Color& AColor, int32_t AIndent) {
  std::u16string out;
  DumpLine(out, AIndent, u"ARGB: " + DumpHex(AColor.ARGB, 8, true));
  DumpLine(out, AIndent, u"Tint: " + DumpFixed(AColor.Tint, 2));
  DumpLine(out, AIndent, u"Color type:");
  // Only the source value that belongs to the colour type is printed, one level below the heading.
  switch (AColor.ColorType) {
    case exctAuto: DumpLine(out, AIndent + 1, u"Auto"); break;
    case exctIndexed: DumpLine(out, AIndent + 1, u"Indexed: " + DumpInt(AColor.Indexed)); break;
    case exctRgb: DumpLine(out, AIndent + 1, u"RGB: " + DumpHex(AColor.OrigRGB, 8, true)); break;
    case exctTheme: DumpLine(out, AIndent + 1, u"Theme: " + DumpInt(AColor.Theme)); break;
    default: DumpLine(out, AIndent + 1, u"!UNASSIGNED!"); break;
  }
  return out;
}

// ---- Dumps ------------------------------------------------------------------

std::u16string TXc12Font::AsString(int32_t AIndent) const {
  std::u16string out;
  DumpLine(out, AIndent, u"Name   : " + FName);
  DumpLine(out, AIndent, u"Size   : " + FloatToGeneralText(FSize, 15));
  if (FCharset != 0) DumpLine(out, AIndent, u"CharSet: " + DumpInt(FCharset));
  if (FFamily != 0) DumpLine(out, AIndent, u"Family : " + DumpInt(FFamily));
  if (!FStyle.Empty()) {
    // The position is cast to TXc12FontStyle, so the names must stand in the order of that enum.
    static constexpr std::array<std::u16string_view, 7> kStyleNames{
        u"Bold", u"Italic", u"StrikeOut", u"Outline", u"Shadow", u"Condense", u"Extend"};
    DumpLine(out, AIndent, u"Style  :");
    for (size_t i = 0; i < kStyleNames.size(); ++i)
      if (FStyle.Contains(static_cast<TXc12FontStyle>(i))) DumpLine(out, AIndent + 1, kStyleNames[i]);
  }
  // The empty first entry keeps the positions equal to the enum values; the test for xulNone below
  // means it is not printed.
  static constexpr std::array<std::u16string_view, 5> kUnderlines{
      u"", u"Underline: Single", u"Underline: Double", u"Underline: SingleAccount", u"Underline: DoubleAccount"};
  if (FUnderline != xulNone) DumpLine(out, AIndent, DumpName(kUnderlines, FUnderline));
  if (FSubSuperscript == xssSuperscript) DumpLine(out, AIndent, u"SubSuperscript: Superscript");
  if (FSubSuperscript == xssSubscript) DumpLine(out, AIndent, u"SubSuperscript: Subscript");
  if (FScheme == efsMajor) DumpLine(out, AIndent, u"Scheme : Major");
  if (FScheme == efsMinor) DumpLine(out, AIndent, u"Scheme : Minor");
  DumpLine(out, AIndent, u"Color  :");
  // Appended directly, because these lines already carry their indent and line end; DumpLine would
  // indent the first one twice.
  out += Xc12ColorAsString(FColor, AIndent + 1);
  return out;
}

std::u16string TXc12Fill::AsString(int32_t AIndent) const {
  std::u16string out;
  // For a gradient the dump stops here, without pattern type or colours.
  if (FGradientFill) {
    DumpLine(out, AIndent, u"[Gradient - not shown]");
    return out;
  }
  DumpLine(out, AIndent, u"Pattern:");
  DumpLine(out, AIndent + 1, DumpName(kPatternNames, FPatternType));
  DumpLine(out, AIndent, u"Foreground color:");
  out += Xc12ColorAsString(FFgColor, AIndent + 1);
  DumpLine(out, AIndent, u"Background color:");
  out += Xc12ColorAsString(FBgColor, AIndent + 1);
  return out;
}

std::u16string TXc12Border::AsString(int32_t AIndent) const {
  std::u16string out;
  // This line is written even when no option is set.
  std::u16string options = u"Options: ";
  static constexpr std::array<std::u16string_view, 3> kOptionNames{u"DiagonalDown", u"DiagonalUp", u"Outline"};
  bool first = true;
  for (size_t i = 0; i < kOptionNames.size(); ++i)
    if (FOptions.Contains(static_cast<TXc12CellBorderOption>(i))) {
      if (!first) options += u' ';
      options += kOptionNames[i];
      first = false;
    }
  DumpLine(out, AIndent, options);
  // Holds pointers to the border's own lines, so nothing is copied; the order here is the order of
  // the output.
  const std::array<std::pair<std::u16string_view, const TXc12BorderPr*>, 7> lines{{
      {u"Left: ", &FLeft}, {u"Top: ", &FTop}, {u"Right: ", &FRight}, {u"Bottom: ", &FBottom},
      {u"Diagonal: ", &FDiagonal}, {u"Horizontal: ", &FHorizontal}, {u"Vertical: ", &FVertical}}};
  for (const auto& [name, line] : lines) {
    DumpLine(out, AIndent, name);
    DumpLine(out, AIndent + 1, u"Style: " + std::u16string(DumpName(kBorderStyleNames, line->Style())));
    DumpLine(out, AIndent + 1, u"Color: ");
    out += Xc12ColorAsString(line->Color(), AIndent + 2);
  }
  return out;
}

std::u16string TXc12NumberFormat::AsString(int32_t AIndent) const {
  std::u16string out;
  // An empty format code is shown as "@", so the line is not left blank.
  DumpLine(out, AIndent, FValue.empty() ? std::u16string(u"@") : FValue);
  return out;
}

std::u16string TXc12CellAlignment::AsString(int32_t) const { return {}; }

std::u16string TXc12XF::AsString(int32_t AIndent) const {
  std::u16string out;
  DumpLine(out, AIndent, u"This XF: " + DumpInt(Index()));
  // Held as base class pointers so that one loop can dump all four. A part that is not set loses
  // its heading too.
  const std::array<std::pair<std::u16string_view, const TXLSStyleObject*>, 4> parts{{
      {u"NumberFormat: ", FNumFmt}, {u"Font: ", FFont}, {u"Fill: ", FFill}, {u"Border: ", FBorder}}};
  for (const auto& [name, part] : parts)
    if (part != nullptr) {
      DumpLine(out, AIndent, std::u16string(name) + DumpInt(part->Index()));
      out += part->AsString(AIndent + 1);
    }
  DumpLine(out, AIndent, u"Alignment: ");
  out += FAlignment.AsString(AIndent + 1);
  // Prints only the index of the linked format, not its dump, so a chain of formats is not
  // followed.
  if (FXF != nullptr) DumpLine(out, AIndent, u"XF: " + DumpInt(FXF->Index()));
  if (!FProtection.Empty()) {
    DumpLine(out, AIndent, u"Protection:");
    if (FProtection.Contains(cpLocked)) DumpLine(out, AIndent + 1, u"Locked");
    if (FProtection.Contains(cpHidden)) DumpLine(out, AIndent + 1, u"Hidden");
  }
  if (FQuotePrefix) DumpLine(out, AIndent, u"QuotePrfix: True");
  if (FPivotButton) DumpLine(out, AIndent, u"PivotButton: True");
  return out;
}

// ---- HTML style text --------------------------------------------------------

std::u16string TXc12Font::CSSSelector() const { return u"Font" + DumpInt(int64_t(Index()) + 1); }

std::u16string TXc12Font::AsCSS(const TXc12Palette& APalette, bool AWriteSelector) const {
  std::u16string out;
  // With the selector the result is a complete rule; without it, bare declarations that
  // TXc12XF::AsCSS places inside its own braces.
  if (AWriteSelector) out += CSSSelector() + u" {";
  out += u"font-family:" + CSSFontName(FName) + u";";
  out += u"font-size:" + DumpFixed(FSize, 1) + u"pt;";
  // The mask removes the top byte, as the colour is written in the six-digit form: 0xFF1F4E79
  // gives "#1f4e79".
  out += u"color:#" + DumpHex(ResolveXc12Color(APalette, FColor, 0) & 0xFFFFFF, 6, false) + u";";
  if (FStyle.Contains(xfsBold)) out += u"font-weight:bold;";
  if (FStyle.Contains(xfsItalic)) out += u"font-style:italic;";
  if (AWriteSelector) out += u"}";
  return out;
}

// Counts from 1, so index 0 gives "xf1". The index is widened before the addition, so the sum
// cannot overflow a narrower type.
std::u16string TXc12XF::CSSSelector() const { return u"xf" + DumpInt(int64_t(Index()) + 1); }

std::u16string TXc12XF::BordersAsCSS(const TXc12Palette& APalette) const {
  std::u16string out;
  if (FBorder == nullptr) return out;
  const std::array<std::pair<std::u16string_view, const TXc12BorderPr*>, 4> lines{{
      {u"border-top:", &FBorder->Top()}, {u"border-right:", &FBorder->Right()},
      {u"border-bottom:", &FBorder->Bottom()}, {u"border-left:", &FBorder->Left()}}};
  for (const auto& [name, line] : lines) {
    // The range test must come before the table is indexed. A side without a line gets no
    // declaration at all.
    if (line->Style() == cbsNone || line->Style() >= kCSSLines.size()) continue;
    out += name;
    out += kCSSLines[line->Style()].Width;
    out += kCSSLines[line->Style()].Kind;
    // An automatic colour becomes the CSS system colour for window text. Otherwise a thin red top
    // line reads "border-top:.5pt solid #FF0000;".
    if (line->Color().ColorType == exctAuto)
      out += u" windowtext;";
    else
      out += u" #" + DumpHex(line->ColorRGB(APalette) & 0xFFFFFF, 6, true) + u";";
  }
  return out;
}

std::u16string TXc12XF::AsCSS(const TXc12Palette& APalette) const {
  std::u16string out = CSSSelector() + u" {";
  // A format with font 0 writes no font declarations, so its text takes the font of the
  // surrounding style.
  if (FFont != nullptr && FFont->Index() != 0) out += FFont->AsCSS(APalette, false);
  out += BordersAsCSS(APalette);
  if (FFill != nullptr) {
    // In a solid fill the visible colour is the foreground colour, hence its use as the CSS
    // background. Automatic can be expressed in two ways, as a colour type or as an indexed
    // colour, and both leave the background out.
    const TXc12Color& fg = FFill->FgColor();
    if (fg.ColorType != exctAuto && !(fg.ColorType == exctIndexed && fg.Indexed == xcAutomatic))
      out += u"background: #" + DumpHex(ResolveXc12Color(APalette, fg, 0) & 0xFFFFFF, 6, true) + u";";
  }
  // CSS has no counterpart for centring across cells or for distributed text, so both are written
  // as centred. Other alignments write nothing and leave the choice to the browser.
  switch (FAlignment.HorizAlignment()) {
    case chaLeft: out += u" text-align:left;"; break;
    case chaCenter:
    case chaCenterContinuous:
    case chaDistributed: out += u" text-align:center;"; break;
    case chaRight: out += u" text-align:right;"; break;
    case chaJustify: out += u" text-align:justify;"; break;
    default: break;
  }
  // The font's script position and the cell's vertical alignment share one CSS property, so only
  // one can be written: the script wins, and the alignment counts only without it. This also
  // applies to font 0, whose other properties are skipped above.
  const TXc12SubSuperscript script = FFont != nullptr ? FFont->SubSuperscript() : xssNone;
  if (script == xssSuperscript)
    out += u" vertical-align:sup;";
  else if (script == xssSubscript)
    out += u" vertical-align:sub;";
  else
    switch (FAlignment.VertAlignment()) {
      case cvaTop:
      case cvaJustify: out += u" vertical-align:top;"; break;
      case cvaCenter:
      case cvaDistributed: out += u" vertical-align:middle;"; break;
      default: break;
    }
  out += u"}";
  return out;
}

}  // namespace xls
