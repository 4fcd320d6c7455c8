/*
 * Pins the exact text of two renderings of styles: CSS declarations for formats and fonts, and an
 * indented dump whose lines end in a carriage return. Formats are built through the sheet's
 * editor, while fonts, fills and borders are mostly filled in directly. Expected texts are
 * compared in full where that is practical, because order, spacing and number layout are part of
 * the result. Longer dumps are checked by their start, their end and a few pieces between.
 */
#include "workbook/model/Xc12StyleDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/Unicode.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

// A format of the sheet with what ASet gives it (the editor finds the parts).
TXc12XF* MakeXF(TXc12DataStyleSheet& S, const std::function<void(TXc12XFEditor&)>& ASet) {
  S.XFEditor().BeginEdit(nullptr);
  ASet(S.XFEditor());
  TXc12XF* xf = S.XFEditor().EndEdit();
  // Marks the format as used. An unused, unlocked format counts as a free slot for AddOrGetFree,
  // so without this call a format made later could take its place.
  S.XFEditor().UseStyle(xf);
  return xf;
}

// Each case gets a fresh sheet, where the new format lands at position 1 behind the default one.
// Selectors count from 1, hence xf2 in the expected texts.
TEST(StyleCSS, FormatsAsStyleSheetText) {
  struct TCase {
    const char* Name;
    std::function<void(TXc12XFEditor&)> Set;
    std::u16string CSS;
  };
  const TCase cases[] = {
      {"nothing to say", [](TXc12XFEditor& e) { e.SetProtectionHidden(true); }, u"xf2 {}"},
      {"thick red top line", [](TXc12XFEditor& e) {
         e.SetBorderTopStyle(cbsThick);
         e.SetBorderTopColorRGB(0xFF0000);
       },
       u"xf2 {border-top:1.5pt solid #FF0000;}"},
      {"four lines in CSS order, automatic colour", [](TXc12XFEditor& e) {
         // Set in the order left, bottom, right, top, so the expected order cannot come from the
         // order of the calls. Just the right line gets a colour; the others fall back to
         // windowtext.
         e.SetBorderLeftStyle(cbsHair);
         e.SetBorderBottomStyle(cbsDouble);
         e.SetBorderRightStyle(cbsMediumDashDotDot);
         e.SetBorderTopStyle(cbsSlantedDashDot);
         e.SetBorderRightColorRGB(0x00FF00);
       },
       u"xf2 {border-top:.5pt dashed windowtext;border-right:1pt dotted #00FF00;"
       u"border-bottom:1.5pt double windowtext;border-left:.5pt solid windowtext;}"},
      {"superscript wins over top", [](TXc12XFEditor& e) {
         // Both settings map to the one property vertical-align, so only one can be written. The
         // font declarations appear too, though they are absent from the cases that keep the
         // default font.
         e.SetFontSubSuperScript(xssSuperscript);
         e.SetAlignVert(cvaTop);
       },
       u"xf2 {font-family:Calibri;font-size:11.0pt;color:#000000; vertical-align:sup;}"},
      {"subscript", [](TXc12XFEditor& e) { e.SetFontSubSuperScript(xssSubscript); },
       u"xf2 {font-family:Calibri;font-size:11.0pt;color:#000000; vertical-align:sub;}"},
      {"background and alignment", [](TXc12XFEditor& e) {
         e.SetFillColorRGB(0x12AB34);
         e.SetAlignHoriz(chaCenterContinuous);
         e.SetAlignVert(cvaDistributed);
       },
       u"xf2 {background: #12AB34; text-align:center; vertical-align:middle;}"},
      {"system colour 64 gives no background", [](TXc12XFEditor& e) {
         TXc12Palette palette;
         e.SetFillColor(IndexToXc12Color(palette, xcAutomatic));
       },
       u"xf2 {}"},
      {"font with everything", [](TXc12XFEditor& e) {
         e.SetFontName(u"Arial");
         // 10.25 has an exact binary value, so one decimal is a true tie. The expected 10.2 pins
         // rounding to the even digit.
         e.SetFontSize(10.25);
         // Font colours are written in lower-case hex, while the border and fill colours above use
         // upper case.
         e.SetFontColorRGB(0xABCDEF);
         e.SetFontStyle({xfsBold, xfsItalic});
         e.SetAlignHoriz(chaJustify);
         e.SetAlignVert(cvaJustify);
       },
       u"xf2 {font-family:Arial;font-size:10.2pt;color:#abcdef;font-weight:bold;font-style:italic;"
       u" text-align:justify; vertical-align:top;}"},
      {"a hostile font name stays inside its declaration", [](TXc12XFEditor& e) {
         // Semicolon, brace, angle brackets, quotes, backslash and line breaks are dropped, not
         // escaped. The letters and the slash remain, which gives A/stylebx.
         e.SetFontName(u"A;}</style>\r\n<b>\"x'\\");
       },
       u"xf2 {font-family:A/stylebx;font-size:11.0pt;color:#000000;}"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXc12DataStyleSheet sheet;
    TXc12XF* xf = MakeXF(sheet, c.Set);
    // The expected texts contain the selector, so a comparison makes sense only if the format
    // stands at position 1.
    ASSERT_EQ(xf->Index(), 1);
    EXPECT_EQ(U8(xf->AsCSS(sheet.Palette())), U8(c.CSS));
  }
}

TEST(StyleCSS, SelectorsAndPlainFormats) {
  TXc12DataStyleSheet sheet;
  // Four different indents give four separate formats at positions 1 to 4, so position 4 below is
  // the fifth format, xf5.
  for (int i = 1; i <= 4; ++i) MakeXF(sheet, [i](TXc12XFEditor& e) { e.SetAlignIndent(i); });
  TXc12XF* fifth = sheet.XFs()[4];
  // Changed directly and not through the editor. This removes the one thing that set the format
  // apart, so its rule body has to be empty.
  fifth->Alignment().SetIndent(0);
  EXPECT_EQ(fifth->AsCSS(sheet.Palette()), u"xf5 {}");
  EXPECT_EQ(sheet.XFs()[0]->CSSSelector(), u"xf1");
  TXc12Font* font = sheet.Fonts().Add();
  font->SetName(u"Verdana");
  font->SetSize(8);
  font->SetColor(IndexToXc12Color(sheet.Palette(), xcRed));
  EXPECT_EQ(font->CSSSelector(), u"Font2");
  // With true the declarations are wrapped in the selector and braces; the call with false further
  // down returns them bare.
  EXPECT_EQ(font->AsCSS(sheet.Palette(), true), u"Font2 {font-family:Verdana;font-size:8.0pt;color:#ff0000;}");
  // The colour comes from the workbook's palette.
  TXc12Palette palette;
  // The font itself is untouched. Passing another palette turns ff0000 into 010203, so the index
  // is resolved when the text is made and not when the colour was set.
  palette.PaletteRGB[xcRed] = 0x010203;
  EXPECT_EQ(font->AsCSS(palette, false), u"font-family:Verdana;font-size:8.0pt;color:#010203;");
}

TEST(StyleDump, Colours) {
  struct TCase {
    TXc12Color Color;
    std::u16string Text;
  };
  TXc12Palette palette;
  TXc12Color unassigned;
  unassigned.ColorType = exctUnassigned;
  TXc12Color automatic;
  AutoXc12Color(automatic, 0x12345678);
  const TCase cases[] = {
      {automatic, u"ARGB: 12345678\rTint: 0.00\rColor type:\r  Auto\r"},
      {IndexToXc12Color(palette, xcBlue), u"ARGB: 000000FF\rTint: 0.00\rColor type:\r  Indexed: 12\r"},
      {RGBToXc12Color(0xFFABCDEF), u"ARGB: FFABCDEF\rTint: 0.00\rColor type:\r  RGB: FFABCDEF\r"},
      {ThemeToXc12Color(palette, cscAccent2, -0.25), u"ARGB: 00C0504D\rTint: -0.25\rColor type:\r  Theme: 5\r"},
      {unassigned, u"ARGB: 00000000\rTint: 0.00\rColor type:\r  !UNASSIGNED!\r"},
  };
  for (const TCase& c : cases) EXPECT_EQ(U8(Xc12ColorAsString(c.Color, 0)), U8(c.Text));
  // Each level adds two spaces to each line: at level 2 the outer lines start after four, and the
  // nested kind line moves from two to six.
  EXPECT_EQ(U8(Xc12ColorAsString(automatic, 2)), U8(u"    ARGB: 12345678\r    Tint: 0.00\r    Color type:\r      Auto\r"));
}

TEST(StyleDump, Items) {
  TXc12DataStyleSheet sheet;
  TXc12Font font;
  font.SetName(u"Arial");
  font.SetSize(10.5);
  font.SetCharset(1);
  font.SetStyle({xfsBold, xfsExtend});
  font.SetUnderline(xulDoubleAccount);
  font.SetSubSuperscript(xssSubscript);
  font.SetScheme(efsMinor);
  font.SetColor(RGBToXc12Color(0xFF0000));
  // Fields that were not set are left out: this font has no Family line, while the default font
  // below has one but lacks CharSet, Style and Underline.
  EXPECT_EQ(U8(font.AsString(1)),
            U8(u"  Name   : Arial\r  Size   : 10.5\r  CharSet: 1\r  Style  :\r    Bold\r    Extend\r"
               u"  Underline: DoubleAccount\r  SubSuperscript: Subscript\r  Scheme : Minor\r  Color  :\r"
               u"    ARGB: 00FF0000\r    Tint: 0.00\r    Color type:\r      RGB: 00FF0000\r"));
  EXPECT_EQ(U8(sheet.Fonts()[0]->AsString(0)),
            U8(u"Name   : Calibri\rSize   : 11\rFamily : 2\rColor  :\r"
               u"  ARGB: 00000000\r  Tint: 0.00\r  Color type:\r    Theme: 1\r"));

  EXPECT_EQ(U8(sheet.Fills()[1]->AsString(0)),
            U8(u"Pattern:\r  Gray125\rForeground color:\r  ARGB: 00000000\r  Tint: 0.00\r  Color type:\r    Auto\r"
               u"Background color:\r  ARGB: 00000000\r  Tint: 0.00\r  Color type:\r    Auto\r"));
  TXc12Fill gradient;
  gradient.SetIsGradientFill(true);
  EXPECT_EQ(gradient.AsString(3), u"      [Gradient - not shown]\r");

  TXc12Border border;
  border.SetOptions({ecboDiagonalUp, ecboOutline});
  border.Vertical().SetStyle(cbsMediumDashDotDot);
  const std::u16string dump = border.AsString(0);
  // Forty characters cover the 28 of the options line, the 7 of the heading for the left line and
  // the first 5 of its style.
  EXPECT_EQ(dump.substr(0, 40), u"Options: DiagonalUp Outline\rLeft: \r  Sty");
  EXPECT_NE(dump.find(u"Vertical: \r  Style: MediumDashDotDot\r  Color: \r    ARGB: "), std::u16string::npos);
  // One options line, then seven border lines of seven rows each: heading, style, colour heading,
  // ARGB, tint, type heading and type. That makes 50 carriage returns.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), u'\r'), 1 + 7 * 7);

  // The code at position 0 is empty; the dump shows @ for it.
  EXPECT_EQ(sheet.NumFmts()[0]->AsString(1), u"  @\r");
  EXPECT_EQ(sheet.NumFmts()[3]->AsString(0), u"#,##0\r");
  EXPECT_EQ(sheet.XFs()[0]->Alignment().AsString(0), u"");
}

TEST(StyleDump, Formats) {
  TXc12DataStyleSheet sheet;
  TXc12XF* xf = MakeXF(sheet, [](TXc12XFEditor& e) {
    e.SetNumberFormat(u"0.0");
    e.SetProtectionLocked(false);
  });
  const std::u16string dump = xf->AsString(0);
  // The built-in formats fill positions 0 to 49, so a new code gets 50.
  EXPECT_EQ(dump.substr(0, 35), u"This XF: 1\rNumberFormat: 50\r  0.0\rF");
  EXPECT_NE(dump.find(u"\rFont: 0\r  Name   : Calibri\r"), std::u16string::npos);
  EXPECT_NE(dump.find(u"\rFill: 0\r  Pattern:\r    None\r"), std::u16string::npos);
  EXPECT_NE(dump.find(u"\rBorder: 0\r  Options: \r"), std::u16string::npos);
  EXPECT_NE(dump.find(u"\rAlignment: \r"), std::u16string::npos);
  EXPECT_EQ(dump.find(u"Protection:"), std::u16string::npos);  // an empty set gives no line
  // The leading carriage return matters: without it the search would also hit "This XF: 1" in the
  // first line.
  EXPECT_EQ(dump.find(u"\rXF: "), std::u16string::npos);
  EXPECT_EQ(dump.back(), u'\r');

  xf->SetXF(sheet.StyleXFs()[0]);
  xf->SetProtection({cpLocked, cpHidden});
  xf->SetQuotePrefix(true);
  xf->SetPivotButton(true);
  const std::u16string full = xf->AsString(0);
  const std::u16string tail = u"Alignment: \rXF: 0\rProtection:\r  Locked\r  Hidden\rQuotePrfix: True\rPivotButton: True\r";
  // The subtraction below is unsigned. A dump shorter than the tail would make it wrap around, and
  // substr would throw instead of giving a readable failure.
  ASSERT_GE(full.size(), tail.size());
  EXPECT_EQ(U8(full.substr(full.size() - tail.size())), U8(tail));
}

}  // namespace
}  // namespace xls
