// The parts of the formatting command: the colour object, the number-format
// builder, the border merge (captured lines, colour-only and style-only
// commands, presets), fills, alignment limits and protection tri-states,
// each checked on the cell formats an application produces.

#include <gtest/gtest.h>

#include <functional>

#include "platform/Exception.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

using test::MessageOf;

// Sets parts of one command object, applies them to a few cells and reads the result back through
// the cell's style index into the workbook's shared format list. The fixture opens an edit on the
// first sheet before each test, so a test can set parts at once. BeginEdit starts the next command
// from nothing, while Clear empties the parts but keeps the sheet. Prepare gives a cell a format
// made by the editor instead of the command, which shows what the command merges into and what it
// leaves alone.
class TFormatParts : public ::testing::Test {
protected:
  TFormatParts() : Cmd(Book.Manager()) { Cmd.BeginEdit(Book[0]); }
  TXc12DataStyleSheet& Styles() { return Book.Manager()->StyleSheet(); }
  TXLSCellMMU& Cells() { return Book[0]->Xc12Sheet()->Cells(); }
  // Looks the style index up on each call, so call it after the Apply being checked; a reference
  // taken earlier stays with the format the cell had then.
  const TXc12XF& XFOf(int32_t ACol, int32_t ARow) { return *Styles().XFs().Items(Cells().GetStyle(ACol, ARow)); }
  uint32_t RGBOf(const TXc12Color& AColor) { return Xc12ColorToRGB(Styles().Palette(), AColor, 0); }
  // Stores a number at the cell with a format made by the editor.
  void Prepare(int32_t ACol, int32_t ARow, const std::function<void(TXc12XFEditor&)>& AEdit) {
    TXc12XFEditor& editor = Styles().XFEditor();
    editor.BeginEdit(nullptr);
    AEdit(editor);
    // EndEdit yields the finished format, and its list index is what the cell stores. The number 1
    // only makes the cell exist.
    Cells().StoreFloat(ACol, ARow, editor.EndEdit()->Index(), 1);
  }
  // Must stay declared before Cmd: members are built in declaration order, and Cmd's initializer
  // calls Book.Manager().
  TXLSSpreadsheet Book;
  TXLSCmdFormat Cmd;
};

TEST_F(TFormatParts, ColourWritesNotifyOnlyWhenTheyChangeSomething) {
  int32_t notified = 0;
  TXc12Color color;
  TXLSCmdFormatColor c(&color, &Styles().Palette());
  c.SetOnChanged([&](TXLSCmdFormatColor&) { ++notified; });
  c.SetRGB(0xFF0000);
  c.SetRGB(0xFF0000);
  EXPECT_EQ(notified, 1);
  c.SetTColor(0x0000FF);  // $BBGGRR: the same red
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(c.RGB(), 0xFF0000u);
  EXPECT_EQ(c.TColor(), 0x0000FFu);
  // Read as $BBGGRR this is blue, so the colour really changes and the handler runs a second time.
  c.SetTColor(0xFF0000);
  EXPECT_EQ(c.RGB(), 0x0000FFu);
  // Clear makes the colour read as 0 without calling the handler, so the count stays at 2: one for
  // the first SetRGB and one for the change to blue.
  c.Clear();
  EXPECT_EQ(c.RGB(), 0u);
  EXPECT_EQ(notified, 2);

  // A colour inside a part reports to that part: writing it is enough to mark the whole font as
  // assigned, with no other font property set.
  EXPECT_FALSE(Cmd.Assigned(xcfpFont));
  Cmd.Font().Color().SetRGB(0xFF0000);
  EXPECT_TRUE(Cmd.Assigned(xcfpFont));
}

TEST_F(TFormatParts, SwatchesPickThemeColoursAndTints) {
  TXc12Color color;
  TXLSCmdFormatColor c(&color, &Styles().Palette());
  struct TCase {
    int32_t Color, Tint;
    TXc12ClrSchemeColor Theme;
    double Expected;
  };
  // Arguments out of range are limited, not refused: colour 12 ends on cscAccent6, tint 9 on the
  // -0.5 that tint 5 gives, and -3 with -1 on cscLt1 without a tint.
  const TCase cases[] = {{4, 5, cscAccent1, -0.5}, {12, 9, cscAccent6, -0.5}, {0, 1, cscLt1, 0.8}, {-3, -1, cscLt1, 0}};
  for (const TCase& t : cases) {
    // The same colour object serves every case, so each call must overwrite theme and tint both;
    // the last case would otherwise keep the 0.8 of the one before it.
    c.ExcelSwatch(t.Color, t.Tint);
    EXPECT_EQ(color.ColorType, exctTheme);
    EXPECT_EQ(color.Theme, t.Theme) << t.Color;
    EXPECT_DOUBLE_EQ(color.Tint, t.Expected) << t.Tint;
  }
}

TEST_F(TFormatParts, NumberFormatBuilder) {
  struct TCase {
    const char* Name;
    std::function<void(TXLSCmdFormatNumber&)> Set;
    std::u16string Code;
  };
  const TCase cases[] = {
      {"3 decimals", [](TXLSCmdFormatNumber& N) { N.SetDecimals(3); }, u"0.000"},
      {"0 decimals", [](TXLSCmdFormatNumber& N) { N.SetDecimals(0); }, u"0"},
      {"percentage",
       [](TXLSCmdFormatNumber& N) {
         N.SetDecimals(1);
         N.SetPercentage(true);
       },
       u"0.0%"},
      {"scientific",
       [](TXLSCmdFormatNumber& N) {
         N.SetDecimals(2);
         N.SetScientific(true);
       },
       u"0.00E+00"},
      {"fractions", [](TXLSCmdFormatNumber& N) { N.SetFractions(xnffAsQuarters); }, u"#\" \"?/4"},
      {"two-digit fractions", [](TXLSCmdFormatNumber& N) { N.SetFractions(xnffTwoDigits); }, u"#\" \"?\?/?\?"},
      {"thousands", [](TXLSCmdFormatNumber& N) { N.SetThousands(true); }, u"#,##0"},
      {"red negatives with the sign",
       [](TXLSCmdFormatNumber& N) {
         // Thousands give #,##0 and two decimals add .00. The colour is $BBGGRR, so 0xFF is red
         // and opens a second section for negatives. Showing the sign adds an escaped minus there
         // and a literal space at its end, while the positive section reserves the width of a
         // space, which keeps the digits aligned.
         N.SetThousands(true);
         N.SetDecimals(2);
         N.SetNegativeColor(0xFF);
         N.SetNegativeColorShowSign(true);
       },
       u"#,##0.00_ ;[Red]\\-#,##0.00\\ "},
      {"blue negatives",
       [](TXLSCmdFormatNumber& N) {
         N.SetDecimals(1);
         // 0xFF0000 is blue in $BBGGRR order. Without the sign option the negative section has no
         // minus, so -1.5 shows as a blue 1.5.
         N.SetNegativeColor(0xFF0000);
       },
       u"0.0;[Blue]0.0"},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    // Without this a case would inherit earlier settings: "thousands" expects no decimals and no
    // fraction, although the cases before it set both.
    Cmd.Clear();
    t.Set(Cmd.Number());
    EXPECT_EQ(Cmd.Number().Format(), t.Code);
    EXPECT_TRUE(Cmd.Assigned(xcfpNumber));
  }
  // Applied, a code equal to a built-in one reuses that format.
  Cmd.Clear();
  Cmd.Number().SetDecimals(2);
  Cmd.Apply(0, 0);
  EXPECT_EQ(XFOf(0, 0).NumFmt()->Value(), u"0.00");
  // 2 is the built-in id of 0.00 in Excel's formats, so the code was matched to the existing entry
  // and not added as a custom one.
  EXPECT_EQ(XFOf(0, 0).NumFmt()->Index(), 2);
}

TEST_F(TFormatParts, AnInvalidNegativeColourRaisesAndChangesNothing) {
  Cmd.Number().SetDecimals(1);
  // 12345 is none of the colours a format code can name in brackets. It is refused before anything
  // is stored, so the decimals set earlier still give 0.0.
  EXPECT_EQ(MessageOf<EXLSException>([&] { Cmd.Number().SetNegativeColor(12345); }), "Invalid negative color");
  EXPECT_EQ(Cmd.Number().NegativeColor(), TXLSCmdFormatNumber::NoNegativeColor);
  EXPECT_EQ(Cmd.Number().Format(), u"0.0");
}

TEST_F(TFormatParts, BackgroundColourMakesASolidFillOverAPattern) {
  Prepare(0, 0, [](TXc12XFEditor& E) { E.SetFillPattern(efpGray125); });
  ASSERT_EQ(XFOf(0, 0).Fill()->PatternType(), efpGray125);
  // Setting the colour switches the pattern to solid at once, before Apply, so the cell's own gray
  // pattern cannot survive the merge.
  Cmd.Fill().BackgroundColor().SetRGB(0xFFFF00);
  EXPECT_EQ(Cmd.Fill().PatternStyle(), efpSolid);
  Cmd.Apply(0, 0);
  EXPECT_EQ(XFOf(0, 0).Fill()->PatternType(), efpSolid);
  // A solid fill is painted in its foreground colour, which is why the command's background colour
  // arrives in FgColor.
  EXPECT_EQ(RGBOf(XFOf(0, 0).Fill()->FgColor()), 0xFFFF00u);

  Cmd.BeginEdit(Book[0]);
  Cmd.Fill().SetNoColor(true);
  Cmd.Apply(0, 0);
  // Compared by pointer: removing the colour must lead back to the shared default fill, not to an
  // equal copy of it.
  EXPECT_EQ(XFOf(0, 0).Fill(), Styles().Fills().DefaultFill());
}

TEST_F(TFormatParts, SidesCaptureTheColourAndStyleSetBeforeThem) {
  Cmd.Border().Color().SetRGB(0x0000FF);
  Cmd.Border().SetStyle(cbsThin);
  Cmd.Border().SetSide(cbsTop, true);
  // The top side took blue and thin when SetSide ran. This green would reach only sides set after
  // it, so the applied line must still be blue.
  Cmd.Border().Color().SetRGB(0x00FF00);
  Cmd.Apply(0, 0);
  EXPECT_EQ(XFOf(0, 0).Border()->Top().Style(), cbsThin);
  EXPECT_EQ(XFOf(0, 0).Border()->Top().ColorRGB(Styles().Palette()), 0x0000FFu);
  EXPECT_TRUE(Cmd.Border().Side(cbsTop));
  EXPECT_FALSE(Cmd.Border().Side(cbsBottom));
}

TEST_F(TFormatParts, ColourOnlyAndStyleOnlyBorderCommands) {
  const auto mediumRedBottom = [](TXc12XFEditor& E) {
    E.SetBorderBottomStyle(cbsMedium);
    E.SetBorderBottomColorRGB(0xFF0000);
  };
  struct TCase {
    const char* Name;
    bool WithLine;
    std::function<void(TXLSCmdFormatBorder&)> Set;
    TXc12CellBorderStyle Style;
    uint32_t RGB;
    TXc12ColorType Type;
  };
  // A side set with a colour but no style keeps the cell's own style: medium red becomes medium
  // green. Where the cell has no line the style stays cbsNone, yet the green is still stored in
  // the border.
  const TCase cases[] = {
      {"automatic thin replaces the line", true,
       [](TXLSCmdFormatBorder& B) {
         // A cleared colour counts as automatic, so the side replaces the red as well as the
         // medium style.
         B.Color().Clear();
         B.SetStyle(cbsThin);
         B.SetSide(cbsBottom, true);
       },
       cbsThin, 0, exctAuto},
      {"a colour only recolours the line", true,
       [](TXLSCmdFormatBorder& B) {
         B.Color().SetRGB(0x00FF00);
         B.SetStyle(cbsNone);
         B.SetSide(cbsBottom, true);
       },
       cbsMedium, 0x00FF00, exctRgb},
      {"a colour only draws nothing where there is no line", false,
       [](TXLSCmdFormatBorder& B) {
         B.Color().SetRGB(0x00FF00);
         B.SetSide(cbsBottom, true);
       },
       cbsNone, 0x00FF00, exctRgb},
      {"false clears the line", true, [](TXLSCmdFormatBorder& B) { B.SetSide(cbsBottom, false); }, cbsNone, 0,
       exctAuto},
      {"preset none clears every line", true, [](TXLSCmdFormatBorder& B) { B.Preset(cbspNone); }, cbsNone, 0,
       exctAuto},
  };
  int32_t row = 0;
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    if (t.WithLine)
      Prepare(0, row, mediumRedBottom);
    else
      Cells().StoreFloat(0, row, 0, 1);
    Cmd.BeginEdit(Book[0]);
    t.Set(Cmd.Border());
    Cmd.Apply(0, row);
    const TXc12BorderPr& bottom = XFOf(0, row).Border()->Bottom();
    EXPECT_EQ(bottom.Style(), t.Style);
    EXPECT_EQ(bottom.Color().ColorType, t.Type);
    // An automatic colour has no RGB value of its own to compare; the 0 in those rows is only a
    // filler.
    if (t.Type == exctRgb) {
      EXPECT_EQ(bottom.ColorRGB(Styles().Palette()), t.RGB);
    }
    ++row;
  }
}

TEST_F(TFormatParts, DiagonalsSetTheirOptions) {
  Cmd.Border().SetStyle(cbsThin);
  Cmd.Border().SetSide(cbsDiagLeft, true);
  Cmd.Apply(0, 0, 1, 1);
  for (int32_t r = 0; r <= 1; ++r)
    for (int32_t c = 0; c <= 1; ++c) {
      const TXc12Border& b = *XFOf(c, r).Border();
      EXPECT_EQ(b.Diagonal().Style(), cbsThin);
      // The direction is kept as an option of the border, beside the one diagonal line style: the
      // left diagonal sets "down" and must leave "up" unset. Every cell of the area gets it,
      // wherever the cell lies.
      EXPECT_TRUE(b.Options().Contains(ecboDiagonalDown));
      EXPECT_FALSE(b.Options().Contains(ecboDiagonalUp));
    }
}

TEST_F(TFormatParts, AlignmentLimitsAndMerging) {
  Cmd.Alignment().SetRotation(200);
  // Rotation is limited to the range -180 to 180, so 200 becomes 180 and -300 becomes -180.
  EXPECT_EQ(Cmd.Alignment().Rotation(), 180);
  Cmd.Alignment().SetRotation(-300);
  EXPECT_EQ(Cmd.Alignment().Rotation(), -180);
  Cmd.Clear();
  // A negative indent is ignored altogether and does not even mark the alignment as assigned. The
  // Clear before it is needed because the rotations had marked it.
  Cmd.Alignment().SetIndent(-1);
  EXPECT_FALSE(Cmd.Assigned(xcfpAlignment));

  // Only the flagged properties replace the cell's own.
  Prepare(0, 0, [](TXc12XFEditor& E) {
    E.SetAlignHoriz(chaRight);
    E.SetAlignOptions({foWrapText});
  });
  Cmd.Alignment().SetVertical(cvaTop);
  // Options merge one by one: shrink is added to the set, and the cell's wrap stays because the
  // command never mentioned it.
  Cmd.Alignment().SetShrinkToFit(true);
  Cmd.Apply(0, 0);
  const TXc12CellAlignment& a = XFOf(0, 0).Alignment();
  EXPECT_EQ(a.HorizAlignment(), chaRight);
  EXPECT_EQ(a.VertAlignment(), cvaTop);
  EXPECT_TRUE(a.Options().Contains(foWrapText));
  EXPECT_TRUE(a.Options().Contains(foShrinkToFit));
}

TEST_F(TFormatParts, ProtectionTriStates) {
  Cells().StoreFloat(0, 0, 0, 1);
  Cells().StoreFloat(0, 1, 0, 1);
  ASSERT_TRUE(XFOf(0, 0).Protection().Contains(cpLocked));
  // False is a value of its own, different from unset: it removes the lock, while a property never
  // set leaves the cell's as it is.
  Cmd.Protection().SetLocked(false);
  Cmd.Apply(0, 0);
  EXPECT_FALSE(XFOf(0, 0).Protection().Contains(cpLocked));

  // Drops the earlier SetLocked(false); otherwise the second cell would lose its lock too.
  Cmd.BeginEdit(Book[0]);
  Cmd.Protection().SetHidden(true);
  Cmd.Apply(0, 1);
  EXPECT_TRUE(XFOf(0, 1).Protection().Contains(cpLocked));
  EXPECT_TRUE(XFOf(0, 1).Protection().Contains(cpHidden));
}

TEST_F(TFormatParts, FontAssignTakesNameSizeColourAndStyleOfAnotherFont) {
  TXc12Font other;
  // Starting from the default font fills every property that the lines below do not set.
  other.Assign(*Styles().Fonts().DefaultFont());
  other.SetName(u"Courier New");
  other.SetSize(9);
  other.SetStyle({xfsItalic});
  other.SetUnderline(xulDouble);
  SetXc12ColorRGB(*other.PColor(), 0x123456);
  Cmd.Font().Assign(other);
  Cmd.Apply(0, 0);
  const TXc12Font& f = *XFOf(0, 0).Font();
  EXPECT_EQ(f.Name(), u"Courier New");
  EXPECT_EQ(f.Size(), 9.0);
  EXPECT_TRUE(f.Style().Contains(xfsItalic));
  // The underline is flagged and the whole font copied at the end.
  EXPECT_EQ(f.Underline(), xulDouble);
  EXPECT_EQ(RGBOf(f.Color()), 0x123456u);

  Cmd.Clear();
  // A name of blanks only is ignored, so the font stays unassigned. The Clear matters, as Assign
  // had marked it.
  Cmd.Font().SetName(u"   ");
  EXPECT_FALSE(Cmd.Assigned(xcfpFont));
}

}  // namespace
}  // namespace xls
