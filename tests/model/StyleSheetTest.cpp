/*
 * Checks a style sheet as a whole: its default items and Clear, its lists and their lookups,
 * copying formats between sheets, font measuring, and the steps after reading and before writing.
 * Formats refer to fonts, fills and borders by pointer, so many checks compare pointers to tell
 * sharing from an equal copy. A seeded generator tests the rule that hash lookup rests on, namely
 * that equal items hash alike. Digit widths and resolved colours depend on the first font, the
 * resolution and the palette, so the order of changes and checks inside a test matters.
 */
#include "workbook/model/Xc12DataStyleSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

// Counts fills this by position, and all members have the same type. A swapped pair would compile
// without complaint, so both orders have to be changed together.
struct TListCounts {
  int32_t NumFmts, Fonts, Fills, Borders, XFs, StyleXFs, Styles, DXFs, TableStyles, Mru, Inx;
};

TListCounts Counts(TXc12DataStyleSheet& S) {
  return {S.NumFmts().Count(), S.Fonts().Count(),    S.Fills().Count(),  S.Borders().Count(),
          S.XFs().Count(),     S.StyleXFs().Count(), S.Styles().Count(), S.DXFs().Count(),
          S.TableStyles().Count(), S.MruColors().Count(), S.InxColors().Count()};
}

// Holds for a new sheet and for a cleared one alike. DefaultCount counts the locked items at the
// head of a list, so a value equal to Count means that no unlocked item is left.
void ExpectClearedCounts(TXc12DataStyleSheet& S) {
  const TListCounts c = Counts(S);
  EXPECT_EQ(c.NumFmts, 50);
  EXPECT_EQ(c.Fonts, 1);
  EXPECT_EQ(c.Fills, 2);
  EXPECT_EQ(c.Borders, 1);
  EXPECT_EQ(c.XFs, 1);
  EXPECT_EQ(c.StyleXFs, 1);
  EXPECT_EQ(c.Styles, 1);
  EXPECT_EQ(c.DXFs, 0);
  EXPECT_EQ(c.TableStyles, 0);
  EXPECT_EQ(c.Mru, 0);
  EXPECT_EQ(c.Inx, 0);
  // Every default item is locked.
  EXPECT_EQ(S.NumFmts().DefaultCount(), 50);
  EXPECT_EQ(S.Fonts().DefaultCount(), 1);
  EXPECT_EQ(S.Fills().DefaultCount(), 2);
  EXPECT_EQ(S.Borders().DefaultCount(), 1);
  EXPECT_EQ(S.XFs().DefaultCount(), 1);
  EXPECT_EQ(S.StyleXFs().DefaultCount(), 1);
  EXPECT_EQ(S.Styles().DefaultCount(), 1);
}

TEST(StyleSheet, CountsAndDefaultsAfterCreateAndClear) {
  TXc12DataStyleSheet sheet;
  ExpectClearedCounts(sheet);

  // Fill every list, then clear.
  sheet.NumFmts().Add(u"0.000", 170);
  sheet.Fonts().Add()->SetName(u"Arial");
  sheet.Fills().Add();
  sheet.Borders().Add();
  sheet.XFs().Add();
  sheet.StyleXFs().Add();
  sheet.Styles().AddOrGet(u"Good");
  sheet.DXFs().Add();
  sheet.TableStyles().Add();
  // The two default names are not items of the list, so emptying the list would not reset them;
  // Clear has to do that separately.
  sheet.TableStyles().SetDefaultTableStyle(u"TableStyleMedium9");
  sheet.TableStyles().SetDefaultPivotStyle(u"PivotStyleLight16");
  sheet.MruColors().Add(RGBToXc12Color(0x123456));
  sheet.InxColors().Add(0x654321u);
  sheet.Clear();
  ExpectClearedCounts(sheet);
  EXPECT_EQ(sheet.TableStyles().DefaultTableStyle(), u"");
  EXPECT_EQ(sheet.TableStyles().DefaultPivotStyle(), u"");

  const TXc12Font& font = *sheet.Fonts().DefaultFont();
  EXPECT_EQ(font.Name(), u"Calibri");
  EXPECT_EQ(font.Size(), 11);
  EXPECT_EQ(font.Family(), 2);
  EXPECT_EQ(font.Charset(), 0);
  EXPECT_EQ(font.Scheme(), efsNone);
  EXPECT_EQ(font.Color().ColorType, exctTheme);
  EXPECT_EQ(font.Color().Theme, cscDk1);
  EXPECT_EQ(font.Color().Tint, 0);
  EXPECT_EQ(sheet.Fills()[0]->PatternType(), efpNone);
  EXPECT_EQ(sheet.Fills()[1]->PatternType(), efpGray125);
  EXPECT_EQ(sheet.Fills()[1]->FgColor().ColorType, exctAuto);
  EXPECT_EQ(sheet.Borders()[0]->Left().Style(), cbsNone);
  EXPECT_EQ(sheet.Styles()[0]->Name(), u"Normal");
  EXPECT_EQ(sheet.Styles()[0]->BuiltInId(), 0);
  EXPECT_EQ(sheet.Styles()[0]->XF(), nullptr);
  // Pointer comparisons: the default cell format and the default style format must refer to the
  // sheet's own first parts, not to equal copies, and neither has a parent.
  for (TXc12XF* xf : {sheet.XFs().DefaultXF(), sheet.StyleXFs().DefaultXF()}) {
    EXPECT_EQ(xf->Alignment().VertAlignment(), cvaBottom);
    EXPECT_EQ(xf->Protection(), TXc12CellProtections{cpLocked});
    EXPECT_EQ(xf->NumFmt(), sheet.NumFmts()[0]);
    EXPECT_EQ(xf->Font(), sheet.Fonts()[0]);
    EXPECT_EQ(xf->Fill(), sheet.Fills()[0]);
    EXPECT_EQ(xf->Border(), sheet.Borders()[0]);
    EXPECT_EQ(xf->XF(), nullptr);
    EXPECT_TRUE(xf->IsDefault());
  }
  EXPECT_EQ(sheet.StdFontWidth(), 7);
  EXPECT_EQ(sheet.StdFontHeight(), 15);
}

TEST(StyleSheet, BuiltInNumberFormatsAreThoseListed) {
  TXc12DataStyleSheet sheet;
  const std::pair<int, std::u16string> codes[] = {
      {0, u""},          {3, u"#,##0"},        {5, u""},         {12, u"# ?/?"},
      {13, u"# ?\?/??"}, {15, u"d-mmm-yy"},    {17, u"mmmm-yy"}, {21, u"h:mm:SS"},
      {22, u"m/d/yy h:mm"}, {36, u""},         {37, u"_(#,##0_);(#,##0)"},
      {40, u"_(#,##0.00_);[Red](#,##0.00)"},   {41, u""},        {48, u"##0.0E+0"}, {49, u"@"}};
  for (const auto& [pos, code] : codes) EXPECT_EQ(sheet.NumFmts()[pos]->Value(), code) << pos;
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(sheet.NumFmts()[i]->StdRedefined());
}

// openpyxl knows the built-in formats too; where its table differs from ours
// the difference is intended and listed here.
TEST(StyleSheet, BuiltInNumberFormatsAgainstOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  // The default value '' makes a position unknown to openpyxl print as an empty code, which then
  // agrees with an empty code on our side.
  const test::TCommandResult r = test::RunPython(
      "from openpyxl.styles.numbers import BUILTIN_FORMATS\n"
      "for i in range(50): print(repr(BUILTIN_FORMATS.get(i, '')))\n");
  ASSERT_EQ(r.ExitCode, 0);
  const std::vector<std::string> lines = test::SplitLines(r.Output);
  ASSERT_EQ(lines.size(), 50u);
  // Positions where our codes are not openpyxl's: general is empty here,
  // 5-8 and 41-44 hold locale and accounting formats there, 14, 37-40 and
  // 47 are written differently, and 17 and 21 are our own variants.
  const std::vector<int> differing = {0, 5, 6, 7, 8, 14, 17, 21, 37, 38, 39, 40, 41, 42, 43, 44, 47};
  TXc12DataStyleSheet sheet;
  for (int i = 0; i < 50; ++i) {
    // Python's repr puts a text without single quotes or backslashes between single quotes, so the
    // same quotes are added here. They also keep an empty code visible as a line.
    const std::string ours = "'" + U8(sheet.NumFmts()[i]->Value()) + "'";
    const bool differs = std::find(differing.begin(), differing.end(), i) != differing.end();
    // The list works both ways: a position listed as differing must really differ. Changing a code
    // so that it agrees with openpyxl therefore means taking its position off the list.
    if (differs)
      EXPECT_NE(ours, lines[static_cast<size_t>(i)]) << i;
    else
      EXPECT_EQ(ours, lines[static_cast<size_t>(i)]) << i;
  }
}

TEST(StyleSheet, Ex40NumberFormatsKeepTheirBackslashes) {
  ASSERT_EQ(Ex40NumberFormats.size(), 34u);
  EXPECT_EQ(Ex40NumberFormats[0], u"General");
  // In these literals a double backslash stands for one backslash in the code and an escaped quote
  // for a plain quote.
  EXPECT_EQ(Ex40NumberFormats[5], u"#,##0\\ _$;\\-#,##0\\ _$");
  EXPECT_EQ(Ex40NumberFormats[9], u"#,##0\\ \"kr\";\\-#,##0\\ \"kr\"");
  EXPECT_EQ(Ex40NumberFormats[16], u"#\" \"?/?");
  EXPECT_EQ(Ex40NumberFormats[17], u"#\" \"?\?/??");
  EXPECT_EQ(Ex40NumberFormats[29], u"@");
  EXPECT_EQ(Ex40NumberFormats[32],
            u"_-* #,##0.00\\ \"kr\"_-;\\-* #,##0.00\\ \"kr\"_-;_-* \"-\"??\\ \"kr\"_-;_-@_-");
  int quoted = 0;
  for (std::u16string_view code : Ex40NumberFormats) {
    // A quote is never escaped: every backslash before a quote belonged to
    // the listing, not to the code.
    EXPECT_EQ(code.find(u"\\\""), std::u16string_view::npos) << U8(std::u16string(code));
    // Quotes come in pairs.
    EXPECT_EQ(std::count(code.begin(), code.end(), u'"') % 2, 0) << U8(std::u16string(code));
    // Adds 0 or 1, so this counts the codes that contain a quote and not the quotes themselves.
    quoted += code.find(u'"') != std::u16string_view::npos;
  }
  EXPECT_EQ(quoted, 10);
}

TEST(StyleSheet, NumberFormatAddByIndex) {
  TXc12DataStyleSheet sheet;
  TXc12NumberFormats& formats = sheet.NumFmts();
  // A built-in position is overwritten in place: the list keeps its 50 items, and the item stays
  // locked but is marked as redefined.
  formats.Add(u"0.000", 14);
  EXPECT_EQ(formats.Count(), 50);
  EXPECT_TRUE(formats[14]->StdRedefined());
  EXPECT_EQ(formats[14]->Value(), u"0.000");
  EXPECT_TRUE(formats[14]->Locked());

  TXc12DataStyleSheet fresh;
  // Adding far beyond the end fills the gap. Positions 50 to 163 become formats with an empty
  // code, and the list ends up with 164 + 1 = 165 items.
  TXc12NumberFormat* item = fresh.NumFmts().Add(u"0.000", 164);
  EXPECT_EQ(fresh.NumFmts().Count(), 165);
  EXPECT_EQ(item, fresh.NumFmts()[164]);
  EXPECT_EQ(item->Index(), 164);
  EXPECT_FALSE(item->StdRedefined());
  for (int i = 50; i < 164; ++i) EXPECT_EQ(fresh.NumFmts()[i]->Value(), u"") << i;

  // Positions a file cannot hold are refused before anything is allocated.
  for (int32_t bad : {-1, INT32_MIN, TXc12NumberFormats::MaxIndex + 1, INT32_MAX})
    EXPECT_THROW(fresh.NumFmts().Add(u"0", bad), EListError) << bad;
  EXPECT_EQ(fresh.NumFmts().Count(), 165);
  // The limit itself is still a valid position, so the list can grow to MaxIndex + 1 items.
  fresh.NumFmts().Add(u"0", TXc12NumberFormats::MaxIndex);
  EXPECT_EQ(fresh.NumFmts().Count(), TXc12NumberFormats::MaxIndex + 1);
}

TEST(StyleSheet, NumberFormatAssignedAndDateKinds) {
  TXc12DataStyleSheet sheet;
  struct TCase {
    int Pos;
    std::u16string Code;
    bool Assigned;
  };
  // The cases run in order on one sheet, so a later one overwrites an earlier one at the same
  // position. Below 50 a format counts as assigned once its code differs from the built-in one,
  // and case matters: h:mm:ss differs from h:mm:SS. At position 60 any code that is not empty
  // counts.
  const TCase cases[] = {
      {3, u"#,##0", false}, {3, u"#,##0.0", true}, {49, u"@", false}, {0, u"", false},
      {5, u"", false},      {5, u"0", true},       {21, u"h:mm:ss", true}, {60, u"", false},
      {60, u"0", true},     {60, u"@", true}};
  for (const TCase& c : cases) {
    sheet.NumFmts().Add(c.Code, c.Pos);
    EXPECT_EQ(sheet.NumFmts()[c.Pos]->Assigned(), c.Assigned) << c.Pos << " " << U8(c.Code);
  }
  // The position decides, not the code.
  for (int pos = 0; pos < 50; ++pos) {
    const TXc12NumberFormat& f = *sheet.NumFmts()[pos];
    // Position 22 is a date with time but neither a date nor a time alone. Position 21 was given
    // another code above and still counts as a time.
    EXPECT_EQ(f.IsDate(), pos >= 14 && pos <= 17) << pos;
    EXPECT_EQ(f.IsTime(), pos >= 18 && pos <= 21) << pos;
    EXPECT_EQ(f.IsDateTime(), pos >= 14 && pos <= 22) << pos;
  }
  sheet.NumFmts().Add(u"yyyy-mm-dd", 164);
  // The code is plainly a date, but position 164 lies outside the range that is looked at.
  EXPECT_FALSE(sheet.NumFmts()[164]->IsDateTime());

  // A locked format keeps its code when something is copied into it.
  TXc12NumberFormat other;
  other.SetValue(u"0.0");
  sheet.NumFmts()[2]->Assign(other);
  EXPECT_EQ(sheet.NumFmts()[2]->Value(), u"0.00");
  sheet.NumFmts()[164]->Assign(other);
  EXPECT_EQ(sheet.NumFmts()[164]->Value(), u"0.0");
}

TEST(StyleSheet, EqualityEdgeCases) {
  TXc12Font a, b;
  a.SetName(u"arial");
  b.SetName(u"Arial");
  a.SetSize(10);
  b.SetSize(10);
  EXPECT_TRUE(a.Equal(b));
  // The hash has to ignore case just as Equal does. Otherwise a lookup could search the wrong
  // bucket and miss an equal font.
  EXPECT_EQ(a.Hash(), b.Hash());
  b.SetName(u"\u00C9cole");  // case folding beyond ASCII
  a.SetName(u"\u00E9COLE");
  EXPECT_TRUE(a.Equal(b));
  EXPECT_EQ(a.Hash(), b.Hash());
  b.SetSize(10.0000001);  // sizes compare exactly
  EXPECT_FALSE(a.Equal(b));

  TXc12NumberFormat n1, n2;
  n1.SetValue(u"0.00");
  // A single trailing space is enough: number format codes are compared exactly, unlike font
  // names.
  n2.SetValue(u"0.00 ");
  EXPECT_FALSE(n1.Equal(n2));
  n2.SetValue(u"0.00");
  EXPECT_TRUE(n1.Equal(n2));
  EXPECT_FALSE(n1.Equal(a));  // other kinds are never equal

  TXc12DataStyleSheet sheet;
  // Style names are matched without regard to case, so asking for NORMAL returns the existing
  // style and the count stays at 1.
  EXPECT_EQ(sheet.Styles().Find(u"normal"), sheet.Styles()[0]);
  EXPECT_EQ(sheet.Styles().AddOrGet(u"NORMAL"), sheet.Styles()[0]);
  EXPECT_EQ(sheet.Styles().Count(), 1);
  TXc12CellStyle* good = sheet.Styles().AddOrGet(u"Good");
  EXPECT_EQ(sheet.Styles().Count(), 2);
  EXPECT_EQ(sheet.Styles().Find(u"gOOD"), good);
  EXPECT_EQ(sheet.Styles().Find(u"Bad"), nullptr);
}

TEST(StyleSheet, FreedFormatSlotIsSkippedAndReused) {
  TXc12DataStyleSheet sheet;
  TXc12XFs& xfs = sheet.XFs();
  for (int i = 1; i < 5; ++i) {
    TXc12XF* xf = xfs.AddOrGetFree();
    xf->Alignment().SetIndent(i);  // make them distinct
    // Without this call the format would stay free, and the next AddOrGetFree would return the
    // same slot instead of adding another.
    sheet.XFEditor().UseStyle(xf);
  }
  ASSERT_EQ(xfs.Count(), 5);
  TXc12XF probe;
  // Copied now because the original is destroyed two lines further down; the copy is what the
  // later lookups search for.
  probe.Assign(*xfs[3]);
  sheet.XFEditor().FreeStyle(3);
  // Leaves a null in the list instead of closing the gap, so the format behind it keeps position
  // 4. Code that walks the list has to expect such nulls.
  xfs.FreeAndNil(xfs[3]);
  EXPECT_EQ(xfs.Count(), 5);
  EXPECT_EQ(xfs[3], nullptr);
  EXPECT_EQ(xfs[4]->Index(), 4);
  EXPECT_EQ(xfs.Find(probe), nullptr);
  // Now equal to the format at position 4, which shows that the lookup passes over the empty slot
  // and still reaches what lies behind it.
  probe.Alignment().SetIndent(4);
  EXPECT_EQ(xfs.Find(probe), xfs[4]);
  // Positions 1 and 2 are in use, so the empty slot 3 is the free one.
  TXc12XF* reused = xfs.AddOrGetFree();
  EXPECT_EQ(reused, xfs[3]);
  EXPECT_EQ(reused->Index(), 3);
  EXPECT_EQ(reused->Font(), sheet.Fonts()[0]);
  EXPECT_EQ(xfs.Count(), 5);
  // With no free slot a new format is appended.
  sheet.XFEditor().UseStyle(reused);
  EXPECT_EQ(xfs.AddOrGetFree()->Index(), 5);
  // An unused unlocked format is a free slot too, and gets the default parts.
  TXc12XF* unused = xfs[5];
  // Gives the unused format a font and a parent that differ from the defaults, so that the reset
  // on reuse can be seen.
  unused->SetFont(sheet.Fonts().Add());
  unused->SetXF(sheet.StyleXFs()[0]);
  EXPECT_EQ(xfs.AddOrGetFree(), unused);
  EXPECT_EQ(unused->Font(), sheet.Fonts()[0]);
  EXPECT_EQ(unused->XF(), nullptr);
}

TEST(StyleSheet, FillAssignBetweenPatternAndGradient) {
  TXc12Fill pattern, gradient;
  pattern.SetPatternType(efpDarkGrid);
  pattern.SetFgColor(RGBToXc12Color(0xFF0000));
  gradient.SetIsGradientFill(true);
  TXc12GradientFill& g = *gradient.GradientFill();
  g.Stops().Add(RGBToXc12Color(0x000000), 0);
  g.Stops().Add(RGBToXc12Color(0xFFFFFF), 1);
  g.SetGradientType(gftPath);
  g.SetDegree(45);
  g.SetLeft(0.25);
  g.SetRight(0.5);
  g.SetTop(0.75);
  g.SetBottom(1);
  // Setting a side also sets its corner flag, whatever the value.
  EXPECT_TRUE(g.Corners(gfcLeft) && g.Corners(gfcRight) && g.Corners(gfcTop) && g.Corners(gfcBottom));

  TXc12Fill target;
  // The target starts as a pattern fill, so the assignment has to change its kind as well as copy
  // the stops and numbers; the next assignment goes the other way.
  target.Assign(gradient);
  ASSERT_TRUE(target.IsGradientFill());
  const TXc12GradientFill& t = *target.GradientFill();
  EXPECT_EQ(t.Stops().Count(), 2);
  EXPECT_EQ(t.Stops().Items(1).Position, 1);
  EXPECT_EQ(t.GradientType(), gftPath);
  EXPECT_EQ(t.Degree(), 45);
  EXPECT_EQ(t.Left(), 0.25);
  EXPECT_EQ(t.Right(), 0.5);
  EXPECT_EQ(t.Top(), 0.75);
  EXPECT_EQ(t.Bottom(), 1);
  EXPECT_TRUE(target.Equal(gradient));

  target.Assign(pattern);
  EXPECT_FALSE(target.IsGradientFill());
  EXPECT_TRUE(target.Equal(pattern));
  EXPECT_FALSE(target.Equal(gradient));

  // Gradients compare within 1e-6, the corner flags not at all.
  TXc12Fill near;
  near.Assign(gradient);
  // A difference of 5e-7 lies inside the tolerance, the 5e-6 set next lies outside it.
  near.GradientFill()->SetDegree(45 + 5e-7);
  EXPECT_TRUE(near.Equal(gradient));
  near.GradientFill()->SetDegree(45 + 5e-6);
  EXPECT_FALSE(near.Equal(gradient));
  TXc12GradientFill plain;
  plain.SetDegree(0);
  TXc12GradientFill sided;
  // Zero equals the default value, so the two gradients differ in nothing but the flag that
  // setting a side leaves behind.
  sided.SetLeft(0);
  EXPECT_FALSE(plain.Corners(gfcLeft));
  EXPECT_TRUE(plain.Equal(sided));

  // Values that would make a gradient unequal to itself are refused.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(plain.SetDegree(nan), EXLSException);
  EXPECT_THROW(plain.SetTop(std::numeric_limits<double>::infinity()), EXLSException);
  EXPECT_THROW(plain.Stops().Add(TXc12Color(), nan), EXLSException);
  // A refused value must leave no trace: no stop was added, and the top flag checked next is still
  // clear. The check therefore has to come before any change of state.
  EXPECT_EQ(plain.Stops().Count(), 0);
  EXPECT_FALSE(plain.Corners(gfcTop));
}

TEST(StyleSheet, CopyAndAddAndAddExtern) {
  TXc12DataStyleSheet source, target;
  // Three settings that travel differently: the alignment sits in the format itself, while the
  // font and the number format are items of their lists. Fill and border stay at the defaults.
  TXc12XFEditor& ed = source.XFEditor();
  ed.BeginEdit(nullptr);
  ed.SetAlignHoriz(chaCenter);
  ed.SetFontSize(14);
  ed.SetNumberFormat(u"0.0%");
  TXc12XF* centred = ed.EndEdit();
  // Makes sure that the edit produced a format of its own; with the default format the copies
  // below would prove nothing.
  ASSERT_NE(centred, source.XFs().DefaultXF());

  TXc12XF* copy = target.XFs().CopyAndAdd(*centred);
  EXPECT_EQ(copy->Alignment().HorizAlignment(), chaCenter);
  EXPECT_EQ(copy->Apply(), centred->Apply());
  EXPECT_EQ(copy->Font()->Size(), 14);
  // The copy must refer to a font owned by the target sheet, never to one of the source, which has
  // its own lifetime.
  EXPECT_NE(copy->Font(), target.Fonts()[0]);
  EXPECT_EQ(copy->NumFmt()->Value(), u"0.0%");
  EXPECT_EQ(copy->Fill(), target.Fills()[0]);      // equal to the default: the default is used
  EXPECT_EQ(copy->Border(), target.Borders()[0]);
  EXPECT_TRUE(copy->Equal(*centred));
  // CopyAndAdd never searches: a second copy adds a second font.
  const int32_t fonts = target.Fonts().Count();
  target.XFs().CopyAndAdd(*centred);
  EXPECT_EQ(target.Fonts().Count(), fonts + 1);

  // AddExtern finds parts by value and copies neither apply flags nor parent.
  TXc12DataStyleSheet other;
  TXc12XF* ext = other.XFs().AddExtern(*centred);
  EXPECT_EQ(ext->Index(), 1);
  EXPECT_TRUE(ext->Apply().Empty());
  EXPECT_TRUE(ext->Equal(*centred));
  // Counted after the first AddExtern, which had to add the font of size 14. The second call finds
  // it there, so the count stays and both formats share one font.
  const int32_t otherFonts = other.Fonts().Count();
  TXc12XF* ext2 = other.XFs().AddExtern(*centred);
  EXPECT_EQ(other.Fonts().Count(), otherFonts);
  EXPECT_EQ(ext2->Font(), ext->Font());

  TXc12XFs loose;  // a list of no style sheet cannot copy parts
  EXPECT_THROW(loose.CopyAndAdd(*centred), EXLSException);
  EXPECT_THROW(loose.AddExtern(*centred), EXLSException);
}

TEST(StyleSheet, StandardDigitWidthFollowsTheFirstFont) {
  TXc12DataStyleSheet sheet;
  EXPECT_EQ(sheet.StdFontWidth(), 7);
  TXc12Font* other = sheet.Fonts().Add();
  other->SetName(u"Calibri");
  other->SetSize(20);
  EXPECT_EQ(sheet.StdFontWidth(), 7);
  // The second font is measured at 13, yet the sheet's width above stayed at 7: only the font at
  // position 0 counts.
  EXPECT_EQ(other->Width(), 13);
  // A change to an item already in the list has to reach the sheet's width as well; a value kept
  // from before would still say 7.
  sheet.Fonts()[0]->SetSize(20);
  EXPECT_EQ(sheet.StdFontWidth(), 13);
  EXPECT_EQ(sheet.StdFontHeight(), 27);
  sheet.Fonts()[0]->SetSize(0);  // not above 0: not measured
  // The width measured for size 20 remains, since a size of 0 gives no new one.
  EXPECT_EQ(sheet.StdFontWidth(), 13);

  // A resolution from the event, and nonsense from it, which counts as 96.
  sheet.Fonts()[0]->SetSize(11);
  int32_t x = 0, y = 0;
  sheet.PixelsPerInchXY(x, y);
  EXPECT_EQ(x, 96);
  EXPECT_EQ(y, 96);
  // The two directions differ so that the result shows which one is used. A width of 7 at 96 grows
  // to about 8.75 at 120, hence 9 below; at 144 it would be near 10.5.
  sheet.SetOnPixelsPerInch([](int32_t& AX, int32_t& AY) {
    AX = 144;
    AY = 120;
  });
  sheet.PixelsPerInchXY(x, y);
  EXPECT_EQ(x, 144);
  EXPECT_EQ(y, 120);
  EXPECT_EQ(sheet.StdFontWidth(), 9);  // measured with the vertical resolution
  // Zero and a negative value are each replaced by 96. The width falls back to 7, so changing the
  // event also leads to a new measurement.
  sheet.SetOnPixelsPerInch([](int32_t& AX, int32_t& AY) {
    AX = 0;
    AY = -3;
  });
  sheet.PixelsPerInchXY(x, y);
  EXPECT_EQ(x, 96);
  EXPECT_EQ(y, 96);
  EXPECT_EQ(sheet.StdFontWidth(), 7);
}

// A measurer that answers what it is told, to show that each style sheet
// uses its own.
class TFixedMetrics : public TFontMetrics {
public:
  TFixedMetrics(int32_t AWidth, int32_t AHeight) : FWidth(AWidth), FHeight(AHeight) {}
  // Font, size and resolution are ignored, so a test can recognise the answers of this measurer by
  // their numbers alone.
  int32_t DigitWidth(std::u16string_view, double, bool, bool, int32_t) const override { return FWidth; }
  int32_t Height(std::u16string_view, double, bool, bool, int32_t) const override { return FHeight; }

private:
  int32_t FWidth, FHeight;
};

TEST(StyleSheet, EachSheetHasItsOwnFontMetrics) {
  TXc12DataStyleSheet a, b;
  // The sheet takes ownership of the measurer. Fonts in its list use it too, as the width of a's
  // first font shows.
  a.SetFontMetrics(std::make_unique<TFixedMetrics>(9, 20));
  EXPECT_EQ(a.StdFontWidth(), 9);
  EXPECT_EQ(a.StdFontHeight(), 20);
  EXPECT_EQ(b.StdFontWidth(), 7);
  EXPECT_EQ(a.Fonts()[0]->Width(), 9);
  EXPECT_EQ(b.Fonts()[0]->Width(), 7);
  // A measurer answering nonsense never gives a width of 0 (widths are
  // divided by it).
  b.SetFontMetrics(std::make_unique<TFixedMetrics>(0, -4));
  // Both 0 and -4 are raised to 1.
  EXPECT_EQ(b.StdFontWidth(), 1);
  EXPECT_EQ(b.StdFontHeight(), 1);
  // Null brings the default measurer back; it does not leave the sheet without one.
  b.SetFontMetrics(nullptr);
  EXPECT_EQ(b.StdFontWidth(), 7);
  TXc12Font loose;  // a font of no list measures with the default measurer
  loose.SetName(u"Arial");
  loose.SetSize(10);
  EXPECT_EQ(loose.Width(), 7);
}

// A comment font is looked for by value before it is added, and it is locked afterwards. Repeated
// requests therefore share one item: the count goes from 1 to 2, stays at 2, and reaches 3 only
// with the second kind of font.
TEST(StyleSheet, CommentFonts) {
  TXc12DataStyleSheet sheet;
  TXc12Font* tahoma = sheet.Fonts().MakeCommentFont(true);
  EXPECT_EQ(sheet.Fonts().Count(), 2);
  EXPECT_EQ(tahoma->Name(), u"Tahoma");
  EXPECT_EQ(tahoma->Size(), 8);
  EXPECT_EQ(tahoma->Style(), TXc12FontStyles{xfsBold});
  EXPECT_EQ(tahoma->Family(), 2);
  EXPECT_TRUE(Xc12ColorIsRGBValue(tahoma->Color(), 0));
  EXPECT_TRUE(tahoma->Locked());
  EXPECT_EQ(sheet.Fonts().MakeCommentFont(true), tahoma);
  EXPECT_EQ(sheet.Fonts().Count(), 2);
  TXc12Font* plain = sheet.Fonts().MakeCommentFont(u"Arial", 9, false, true);
  EXPECT_EQ(plain->Style(), TXc12FontStyles{xfsItalic});
  EXPECT_EQ(sheet.Fonts().Count(), 3);
  // An equal unlocked font of the list is taken and locked.
  TXc12Font* existing = sheet.Fonts().Add();
  // Copying the earlier comment font makes the remaining fields match what MakeCommentFont looks
  // for; the new name keeps the earlier font from being found first. The lock is not copied, as
  // the check below shows.
  existing->Assign(*plain);
  existing->SetName(u"Verdana");
  EXPECT_FALSE(existing->Locked());
  EXPECT_EQ(sheet.Fonts().MakeCommentFont(u"VERDANA", 9, false, true), existing);
  EXPECT_TRUE(existing->Locked());
}

TEST(StyleSheet, ScreenFontsAndLogicalFonts) {
  TXc12DataStyleSheet sheet;
  TScreenFont screen;
  screen.Name = u"Arial";
  screen.Size = 12;
  screen.Bold = true;
  screen.Underline = true;
  screen.Color = 0x0000FF;  // red in screen order
  TXc12Font* font = sheet.Fonts().Add();
  // These four settings have no counterpart in the screen font. They are set first so that the
  // checks can show the assignment resetting them and not merely leaving them alone.
  font->SetCharset(5);
  font->SetScheme(efsMinor);
  font->SetSubSuperscript(xssSubscript);
  font->SetStyle({xfsShadow});
  font->Assign(screen);
  EXPECT_EQ(font->Name(), u"Arial");
  EXPECT_EQ(font->Size(), 12);
  EXPECT_EQ(font->Style(), TXc12FontStyles{xfsBold});
  EXPECT_EQ(font->Underline(), xulSingle);
  // The screen order keeps red in the lowest byte and the sheet's order in the highest, so
  // 0x0000FF arrives as 0xFF0000.
  EXPECT_TRUE(Xc12ColorIsRGBValue(font->Color(), 0xFF0000));
  EXPECT_EQ(font->Charset(), 0);
  EXPECT_EQ(font->Scheme(), efsNone);
  EXPECT_EQ(font->SubSuperscript(), xssNone);
  EXPECT_EQ(sheet.Fonts().Find(screen), font);
  screen.Name = u"ARIAL";
  EXPECT_EQ(sheet.Fonts().Find(screen), font);
  screen.Italic = true;
  EXPECT_EQ(sheet.Fonts().Find(screen), nullptr);
  screen.Italic = false;
  // A screen font knows only underlined or not, and that stands for a single line. A double
  // underline is therefore no match.
  font->SetUnderline(xulDouble);
  EXPECT_EQ(sheet.Fonts().Find(screen), nullptr);

  TScreenFont back;
  // In the other direction the kind of line is lost: a double accounting underline becomes a plain
  // true.
  font->SetUnderline(xulDoubleAccount);
  font->SetSize(11.5);
  font->CopyToTFont(back);
  EXPECT_EQ(back.Name, u"Arial");
  EXPECT_EQ(back.Size, 12);  // 11.5 rounds to even
  EXPECT_TRUE(back.Underline);
  EXPECT_TRUE(back.Bold);
  EXPECT_EQ(back.Color, 0x0000FFu);

  TLogFont lf;
  // Longer than a Windows LOGFONT can hold: its face name has 32 units with the closing null, so
  // 31 of the 40 remain.
  font->SetName(std::u16string(40, u'x'));
  font->SetStyle({xfsItalic, xfsStrikeOut});
  EXPECT_EQ(font->CopyToLOGFONT(lf), 0xFF0000u);
  EXPECT_EQ(lf.FaceName.size(), 31u);
  // Twentieths of a point: 11.5 * 20 = 230. Unlike the copy to a screen font above, the half point
  // is not lost.
  EXPECT_EQ(lf.Height, 230);
  EXPECT_EQ(lf.Weight, 400);
  EXPECT_TRUE(lf.Italic);
  EXPECT_TRUE(lf.StrikeOut);
  EXPECT_FALSE(lf.Underline);  // only single underline
  font->SetStyle({xfsBold});
  font->SetUnderline(xulSingle);
  font->CopyToLOGFONT(lf);
  EXPECT_EQ(lf.Weight, 700);
  EXPECT_TRUE(lf.Underline);
}

TEST(StyleSheet, FontFromTextRunProperties) {
  TXc12Font font;
  font.SetName(u"Calibri");
  font.SetSize(11);
  font.SetUnderline(xulDoubleAccount);
  // The cast picks the overload for text run properties. A null there means that no properties are
  // given, and the font stays as it is.
  font.Assign(static_cast<const TXc12TextRunFontProps*>(nullptr));
  EXPECT_EQ(font.Name(), u"Calibri");

  struct TCase {
    TXc12TextRunFontProps Props;
    double Size;
    TXc12Underline Underline;
    std::u16string Name;
    bool Bold;
  };
  TXc12TextRunFontProps big;  // nothing given
  TXc12TextRunFontProps sized;
  // The size is in hundredths of a point, so 1450 gives 14.5.
  sized.Sz = 1450;
  sized.B = true;
  // 2 stands for a single and 3 for a double underline. The 7 used further down matches no kind,
  // so the font's own underline is kept.
  sized.U = 2;
  TXc12TextRunFontProps named;
  named.U = 3;
  named.HasLatin = true;
  named.LatinTypeface = u"Georgia";
  TXc12TextRunFontProps emptyName;
  // Claims a typeface but leaves its name empty, so the font keeps its name; the negative size
  // below is ignored in the same way.
  emptyName.HasLatin = true;
  emptyName.Sz = -100;
  emptyName.U = 7;
  const TCase cases[] = {{big, 11, xulDoubleAccount, u"Calibri", false},
                         {sized, 14.5, xulSingle, u"Calibri", true},
                         {named, 11, xulDouble, u"Georgia", false},
                         {emptyName, 11, xulDoubleAccount, u"Calibri", false}};
  for (const TCase& c : cases) {
    TXc12Font f;
    // Starts from a font with a double accounting underline, so a setting that is kept can be told
    // from one reset to a default.
    f.Assign(font);
    f.Assign(&c.Props);
    EXPECT_EQ(f.Size(), c.Size);
    EXPECT_EQ(f.Underline(), c.Underline);
    EXPECT_EQ(f.Name(), c.Name);
    EXPECT_EQ(f.Style().Contains(xfsBold), c.Bold);
  }
}

TEST(StyleSheet, FixupColorsUsesTheSheetsPalette) {
  TXc12Palette palette;
  // The sheet refers to this palette and does not copy it, as the later change shows. The palette
  // is declared first and so outlives the sheet.
  TXc12DataStyleSheet sheet(&palette);
  TXc12DataStyleSheet other;
  // The colour stores the index together with an ARGB value worked out from the palette of this
  // moment, FF0000. That stored value goes out of date below.
  TXc12Color red = IndexToXc12Color(palette, xcRed);
  TXc12Fill* fill = sheet.Fills().Add();
  fill->SetPatternType(efpSolid);
  fill->SetFgColor(red);
  fill->SetBgColor(IndexToXc12Color(palette, 9));
  TXc12Fill* grad = sheet.Fills().Add();
  grad->SetIsGradientFill(true);
  grad->GradientFill()->Stops().Add(red, 0);
  TXc12Font* font = sheet.Fonts().Add();
  font->SetColor(red);
  TXc12ColorObj* mru = sheet.MruColors().Add(red);
  TXc12Color rgb = RGBToXc12Color(0x010203);
  TXc12ColorObj* plain = sheet.MruColors().Add(rgb);
  TXc12Fill* otherFill = other.Fills().Add();
  otherFill->SetFgColor(red);

  palette.PaletteRGB[xcRed] = 0x123456;
  palette.PaletteRGB[9] = 0xABCDEF;
  // Works the stored ARGB values out again from the sheet's palette, in fonts, both fill colours,
  // gradient stops and recent colours. Colours given as RGB, such as 010203, have no index and
  // stay.
  sheet.AfterRead();
  other.AfterRead();
  EXPECT_EQ(fill->FgColor().ARGB, 0x123456u);
  EXPECT_EQ(fill->BgColor().ARGB, 0xABCDEFu);
  EXPECT_EQ(grad->GradientFill()->Stops().Items(0).Color.ARGB, 0x123456u);
  EXPECT_EQ(font->Color().ARGB, 0x123456u);
  EXPECT_EQ(mru->Color().ARGB, 0x123456u);
  EXPECT_EQ(plain->Color().ARGB, 0x010203u);
  EXPECT_EQ(otherFill->FgColor().ARGB, 0xFF0000u);  // the other workbook keeps the default palette
  // A colour resolved through the sheet's palette.
  TXc12BorderPr line;
  // This line belongs to no list, so AfterRead never saw it. ColorRGB still gives the right answer
  // because it uses the palette passed in and not the stored value.
  line.SetColor(red);
  EXPECT_EQ(line.ColorRGB(sheet.Palette()), 0x123456u);
  EXPECT_EQ(line.ColorRGB(other.Palette()), 0xFF0000u);
}

TEST(StyleSheet, BeforeWriteCompactsAndReindexes) {
  TXc12DataStyleSheet sheet;
  TXc12XFEditor& ed = sheet.XFEditor();
  ed.BeginEdit(nullptr);
  ed.SetFontSize(20);
  TXc12XF* used = ed.EndEdit();
  ed.UseStyle(used);
  // The second format never gets a UseStyle call, and that is what lets BeforeWrite delete it and
  // bring the count from 3 to 2.
  ed.BeginEdit(nullptr);
  ed.SetFontSize(30);
  TXc12XF* unused = ed.EndEdit();
  ASSERT_EQ(sheet.XFs().Count(), 3);
  ASSERT_EQ(unused->Index(), 2);
  sheet.BeforeWrite();  // no 25 edits needed
  EXPECT_EQ(sheet.XFs().Count(), 2);
  // The font of the deleted format is unused but last, and the last item of
  // a part list is never examined.
  EXPECT_EQ(sheet.Fonts().Count(), 3);
  EXPECT_EQ(sheet.Fonts()[1], used->Font());
  // The counter of edits since the last compacting starts again from 0.
  EXPECT_EQ(ed.CompactCount(), 0);
}

// ---- Equal items have equal hashes ------------------------------------------

// Random values from small domains, so that equal items are frequent.
class TRandomStyles {
public:
  // A fixed seed gives the same raw numbers on each run, so a failure can be repeated.
  explicit TRandomStyles(uint32_t ASeed) : FRng(ASeed) {}

  // Gives a number from 0 to ACount - 1; ACount must be above 0, as it is the divisor.
  int Pick(int ACount) { return static_cast<int>(FRng() % static_cast<uint32_t>(ACount)); }

  TXc12Color Color() {
    TXc12Color c;
    switch (Pick(5)) {
      case 0: AutoXc12Color(c, static_cast<uint32_t>(Pick(3))); break;
      case 1: c = IndexToXc12Color(FPalette, Pick(3)); break;
      case 2: c = RGBToXc12Color(static_cast<uint32_t>(Pick(3)) * 0x10101); break;
      case 3: {
        // Tints that differ by less than the tolerance, and some that do not.
        static const double tints[] = {0, 0.00004, 0.00009, 0.5, 0.50005, -0.3};
        // The tints form small groups: 0, 0.00004 and 0.00009 lie close together, as do 0.5 and
        // 0.50005. A hash that took the exact tint would give equal colours different values.
        c = ThemeToXc12Color(FPalette, static_cast<TXc12ClrSchemeColor>(Pick(2)), tints[Pick(6)]);
        break;
      }
      default: c.ColorType = exctUnassigned; break;
    }
    // Comes last because the helpers above set ARGB themselves. Equal colours now often carry
    // different stored values, so a hash that read them would fail the check.
    c.ARGB = static_cast<uint32_t>(Pick(2));  // the cached value never matters
    return c;
  }

  // Mostly the common value, now and then another one.
  int Rare(int ACount) { return Pick(4) == 0 ? Pick(ACount) : 0; }
  // Two times in three this is a default colour, so that fonts do not differ by colour nearly
  // every time.
  TXc12Color RareColor() { return Pick(3) == 0 ? Color() : TXc12Color(); }

  void Fill(TXc12Font& F) {
    static const char16_t* names[] = {u"Arial", u"ARIAL", u"arial", u"\u00E9t\u00E9", u"\u00C9T\u00C9",
                                      u"\u0436", u"\u0416", u"", u"Calibri"};
    // Three times in four the name is one of the three spellings of Arial, which are equal without
    // regard to case. Otherwise it comes from the whole table, with accented and Cyrillic pairs.
    F.SetName(names[Pick(4) == 0 ? Pick(9) : Pick(3)]);
    // Rare(2) gives 1 about once in eight calls: one in four gets to Pick, and half of those draw
    // 1. A font has many fields, and with even odds for each of them two equal fonts would hardly
    // ever meet.
    F.SetCharset(Rare(2));
    F.SetFamily(Rare(2));
    F.SetStyle(TXc12FontStyles::FromBits(static_cast<uint64_t>(Rare(3))));
    F.SetUnderline(static_cast<TXc12Underline>(Rare(2)));
    F.SetSubSuperscript(static_cast<TXc12SubSuperscript>(Rare(2)));
    F.SetColor(RareColor());
    // Negative and positive zero compare equal although their bits differ, which catches a hash
    // built on the raw bits. The values around 10 are close but count as different sizes.
    static const double sizes[] = {10, 10.004, 10.006, -0.0, 0.0, 1e300, 11};
    F.SetSize(sizes[Rare(7)]);
    F.SetScheme(static_cast<TXc12FontScheme>(Rare(2)));
  }
  void Fill(TXc12NumberFormat& N) {
    static const char16_t* codes[] = {u"0", u"0.00", u"0.00 ", u"", u"@", u"\u0001\t"};
    N.SetValue(codes[Pick(6)]);
  }
  void Fill(TXc12BorderPr& L) {
    L.SetColor(Color());
    L.SetStyle(static_cast<TXc12CellBorderStyle>(Pick(3)));
  }
  void Fill(TXc12Border& B) {
    B.SetOptions(TXc12CellBorderOptions::FromBits(static_cast<uint64_t>(Pick(2))));
    // Each of the seven lines keeps its default two times in three, so whole borders still come
    // out equal now and then.
    for (TXc12BorderPr* line : {&B.Left(), &B.Top(), &B.Right(), &B.Bottom(), &B.Diagonal(), &B.Horizontal(),
                                &B.Vertical()})
      if (Pick(3) == 0) Fill(*line);
  }
  void Fill(TXc12Fill& F) {
    F.SetPatternType(static_cast<TXc12FillPattern>(Pick(3)));
    F.SetFgColor(Color());
    F.SetBgColor(Color());
    if (Pick(3) == 0) {
      F.SetIsGradientFill(true);
      TXc12GradientFill& g = *F.GradientFill();
      // The first three values lie within 1e-6 of each other, and so do the last two. Gradients
      // that are equal only by tolerance must still hash alike.
      static const double values[] = {0, 0.0000004, 0.0000008, 0.5, 0.5000009};
      for (int i = Pick(3); i > 0; --i) g.Stops().Add(Color(), values[Pick(5)]);
      g.SetGradientType(static_cast<TXc12GradientFillType>(Pick(2)));
      g.SetDegree(values[Pick(5)]);
      // Whether a side is set at all varies too. Equality ignores the corner flags, so the hash
      // must not depend on them.
      if (Pick(2)) g.SetLeft(values[Pick(5)]);
      if (Pick(2)) g.SetBottom(values[Pick(5)]);
    }
  }
  void Fill(TXc12CellAlignment& A) {
    A.SetHorizAlignment(static_cast<TXc12HorizAlignment>(Rare(2)));
    A.SetVertAlignment(static_cast<TXc12VertAlignment>(Rare(2) + 1));
    A.SetRotation(Rare(2) * 90);
    A.SetOptions(TXc12AlignmentOptions::FromBits(static_cast<uint64_t>(Rare(2))));
    A.SetIndent(Rare(2));
    A.SetRelativeIndent(Rare(2));
    A.SetReadingOrder(static_cast<TXc12ReadOrder>(Rare(2)));
  }

  TRandomStyles& operator=(const TRandomStyles&) = delete;

private:
  std::mt19937 FRng;
  TXc12Palette FPalette;
};

// Makes APairs random items with AMake and checks, over every pair, that
// equality is symmetric and that equal items hash alike.
template <typename T>
void CheckHashProperty(const std::function<void(T&)>& AMake, int ACount, int& AEqualPairs) {
  std::vector<std::unique_ptr<T>> items;
  for (int i = 0; i < ACount; ++i) {
    items.push_back(std::make_unique<T>());
    AMake(*items.back());
  }
  // Runs over ordered pairs, so with 160 items there are 25,600 comparisons and each pair is seen
  // from both sides.
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = 0; j < items.size(); ++j) {
      const bool eq = items[i]->Equal(*items[j]);
      // A failed ASSERT leaves just this helper and not the test, so the caller goes on with the
      // next kind.
      ASSERT_EQ(eq, items[j]->Equal(*items[i])) << i << " " << j;
      if (eq) {
        ASSERT_EQ(items[i]->Hash(), items[j]->Hash()) << i << " " << j;
        // An item paired with itself says nothing and is not counted. Two different equal items
        // count twice, once in each order.
        if (i != j) ++AEqualPairs;
      }
    }
}

TEST(StyleSheet, EqualItemsHaveEqualHashes) {
  TRandomStyles rnd(2024);
  TXc12DataStyleSheet sheet;
  // Parts for formats, from small pools so that many formats are equal.
  std::vector<TXc12Font*> fonts{sheet.Fonts()[0]};
  std::vector<TXc12Fill*> fills{sheet.Fills()[0], sheet.Fills()[1]};
  std::vector<TXc12Border*> borders{sheet.Borders()[0]};
  for (int i = 0; i < 4; ++i) {
    // The lists own these items; the vectors merely hold pointers for the formats to pick from, so
    // the sheet has to live as long as the checks run.
    rnd.Fill(*sheet.Fonts().Add());
    fonts.push_back(sheet.Fonts()[sheet.Fonts().Count() - 1]);
    rnd.Fill(*sheet.Fills().Add());
    fills.push_back(sheet.Fills()[sheet.Fills().Count() - 1]);
    rnd.Fill(*sheet.Borders().Add());
    borders.push_back(sheet.Borders()[sheet.Borders().Count() - 1]);
  }
  // Covers a format without a parent and formats with either of two parents, as equality treats a
  // missing parent differently from another one.
  std::vector<TXc12XF*> parents{nullptr, sheet.StyleXFs()[0], sheet.StyleXFs().Add()};

  // Run adds the equal pairs it met to its argument. All kinds draw from the one generator, so
  // adding or moving a kind changes the items that the later ones get.
  struct TKind {
    const char* Name;
    std::function<void(int&)> Run;
  };
  const int n = 160;
  const TKind kinds[] = {
      {"font", [&](int& e) { CheckHashProperty<TXc12Font>([&](TXc12Font& f) { rnd.Fill(f); }, n, e); }},
      {"number format",
       [&](int& e) { CheckHashProperty<TXc12NumberFormat>([&](TXc12NumberFormat& f) { rnd.Fill(f); }, n, e); }},
      {"border", [&](int& e) { CheckHashProperty<TXc12Border>([&](TXc12Border& b) { rnd.Fill(b); }, n, e); }},
      {"fill", [&](int& e) { CheckHashProperty<TXc12Fill>([&](TXc12Fill& f) { rnd.Fill(f); }, n, e); }},
      {"xf",
       [&](int& e) {
         CheckHashProperty<TXc12XF>(
             [&](TXc12XF& x) {
               rnd.Fill(x.Alignment());
               x.SetProtection(TXc12CellProtections::FromBits(static_cast<uint64_t>(rnd.Rare(2))));
               x.SetNumFmt(sheet.NumFmts()[rnd.Pick(2)]);
               // Rare favours entry 0, the default font, so most formats share it; fills and
               // borders are drawn the same way.
               x.SetFont(fonts[static_cast<size_t>(rnd.Rare(static_cast<int>(fonts.size())))]);
               x.SetFill(fills[static_cast<size_t>(rnd.Rare(static_cast<int>(fills.size())))]);
               x.SetBorder(borders[static_cast<size_t>(rnd.Rare(static_cast<int>(borders.size())))]);
               x.SetXF(parents[static_cast<size_t>(rnd.Pick(3))]);
               x.SetQuotePrefix(rnd.Pick(4) == 0);
               x.SetPivotButton(rnd.Pick(4) == 0);
             },
             n, e);
       }},
      {"dxf",
       [&](int& e) {
         CheckHashProperty<TXc12DXF>(
             [&](TXc12DXF& d) {
               // Each part is present only some of the time, so two items can differ in which
               // parts they have as well as in what the parts contain.
               if (rnd.Pick(2)) rnd.Fill(*d.AddFont());
               if (rnd.Pick(2)) rnd.Fill(*d.AddNumFmt());
               // Only the pattern type varies here. Random colours or gradients on top would make
               // equal pairs much rarer.
               if (rnd.Pick(2)) d.AddFill()->SetPatternType(static_cast<TXc12FillPattern>(rnd.Pick(2)));
               if (rnd.Pick(3) == 0) rnd.Fill(*d.AddBorder());
               if (rnd.Pick(2)) rnd.Fill(*d.AddAlignment());
               d.SetProtection(TXc12CellProtections::FromBits(static_cast<uint64_t>(rnd.Pick(2))));
             },
             n, e);
       }},
      {"cell style",
       [&](int& e) {
         CheckHashProperty<TXc12CellStyle>(
             [&](TXc12CellStyle& s) {
               s.SetName(rnd.Pick(2) ? u"Good" : u"good");
               s.SetBuiltInId(rnd.Pick(2));
               s.SetHidden(rnd.Pick(2) == 0);
               s.SetLevel(rnd.Pick(2));
               s.SetXF(rnd.Pick(3) ? sheet.XFs()[0] : nullptr);
             },
             n, e);
       }},
      {"table style",
       [&](int& e) {
         CheckHashProperty<TXc12TableStyle>(
             [&](TXc12TableStyle& t) {
               t.SetName(rnd.Pick(2) ? u"T1" : u"t1");
               t.SetPivot(rnd.Pick(2) == 0);
               for (int i = rnd.Pick(3); i > 0; --i) {
                 TXc12TableStyleElement* el = t.TableStyleElements().Add();
                 el->SetType(static_cast<TXc12TableStyleType>(rnd.Pick(2)));
                 el->SetSize(rnd.Pick(2) + 1);
               }
             },
             n, e);
       }},
      {"recent colour",
       [&](int& e) { CheckHashProperty<TXc12ColorObj>([&](TXc12ColorObj& c) { c.SetColor(rnd.Color()); }, n, e); }},
      {"palette colour",
       [&](int& e) {
         CheckHashProperty<TXc12IndexColorObj>(
             [&](TXc12IndexColorObj& c) { c.SetRGB(static_cast<uint32_t>(rnd.Pick(4))); }, n, e);
       }},
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    int equalPairs = 0;
    kind.Run(equalPairs);
    // Without at least one equal pair the comparison of hashes would never have run, and the test
    // would pass without proving anything.
    EXPECT_GT(equalPairs, 0) << "the random items never met an equal one";
  }
}

// The equality rules of formats, one case per rule.
TEST(StyleSheet, FormatEqualityRules) {
  TXc12DataStyleSheet sheet;
  TXc12XF& base = *sheet.XFs().DefaultXF();
  TXc12Font* copyFont = sheet.Fonts().Add();
  // The same font by value at another address, for the case showing that formats compare the
  // contents of their parts and not the pointers.
  copyFont->Assign(*base.Font());
  TXc12Font* bigFont = sheet.Fonts().Add();
  bigFont->Assign(*base.Font());
  bigFont->SetSize(12);
  struct TCase {
    const char* Name;
    std::function<void(TXc12XF&)> Change;
    bool Equal;
  };
  // Positions 0 and 5 both hold an empty code, so the empty-code case changes the pointer but not
  // the value. Apply flags do not count, a parent matters only if both sides have one, and a
  // format that is its own parent is treated as having none.
  const TCase cases[] = {
      {"nothing", [](TXc12XF&) {}, true},
      {"equal font elsewhere", [&](TXc12XF& x) { x.SetFont(copyFont); }, true},
      {"other font", [&](TXc12XF& x) { x.SetFont(bigFont); }, false},
      {"built-in number format", [&](TXc12XF& x) { x.SetNumFmt(sheet.NumFmts()[1]); }, false},
      {"empty-code number format", [&](TXc12XF& x) { x.SetNumFmt(sheet.NumFmts()[5]); }, true},
      {"fill", [&](TXc12XF& x) { x.SetFill(sheet.Fills()[1]); }, false},
      {"alignment", [](TXc12XF& x) { x.Alignment().SetIndent(1); }, false},
      {"protection", [](TXc12XF& x) { x.SetProtection({}); }, false},
      {"quote prefix", [](TXc12XF& x) { x.SetQuotePrefix(true); }, false},
      {"pivot button", [](TXc12XF& x) { x.SetPivotButton(true); }, false},
      {"apply flags", [](TXc12XF& x) { x.SetApply({eafFont}); }, true},
      {"a parent on one side only", [&](TXc12XF& x) { x.SetXF(sheet.StyleXFs()[0]); }, true},
      {"own parent is none", [](TXc12XF& x) { x.SetXF(&x); }, true},
  };
  for (const TCase& c : cases) {
    // Each case starts from a new copy, so the changes do not add up and the base format stays as
    // it was.
    TXc12XF x;
    x.Assign(base);
    c.Change(x);
    EXPECT_EQ(x.Equal(base), c.Equal) << c.Name;
    // The rule runs one way only: equal formats need equal hashes, while different formats may
    // share one by chance.
    if (c.Equal) {
      EXPECT_EQ(x.Hash(), base.Hash()) << c.Name;
    }
  }
  // Parents compare by position when both formats have one.
  TXc12XF* p1 = sheet.StyleXFs().Add();
  TXc12XF a, b;
  a.Assign(base);
  b.Assign(base);
  a.SetXF(sheet.StyleXFs()[0]);
  b.SetXF(p1);
  // The parents stand at positions 0 and 1. With the same parent on both sides, as set next, the
  // formats are equal again.
  EXPECT_FALSE(a.Equal(b));
  b.SetXF(sheet.StyleXFs()[0]);
  EXPECT_TRUE(a.Equal(b));

  // Differential formats: the same parts present, each equal.
  TXc12DXF d1, d2;
  EXPECT_TRUE(d1.Equal(d2));
  d1.AddFont()->SetSize(10);
  EXPECT_FALSE(d1.Equal(d2));
  d2.AddFont()->SetSize(10);
  EXPECT_TRUE(d1.Equal(d2));
  // The new alignment holds nothing but defaults, yet its presence alone makes the two formats
  // differ.
  d2.AddAlignment();
  EXPECT_FALSE(d1.Equal(d2));
  d1.AddAlignment();
  EXPECT_TRUE(d1.Equal(d2));
  TXc12DXF d3;
  d3.Assign(d1);
  EXPECT_TRUE(d3.Equal(d1));
  EXPECT_EQ(d3.Font()->Size(), 10);
  // A part that the source lacks stays null in the copy and is not filled in with a default.
  EXPECT_EQ(d3.NumFmt(), nullptr);
  EXPECT_EQ(d3.Alignment()->VertAlignment(), cvaBottom);
  // An empty format placed before the wanted one, so that the lookup cannot succeed by returning
  // the first item.
  sheet.DXFs().Add();
  TXc12DXF* stored = sheet.DXFs().Add();
  stored->Assign(d1);
  EXPECT_EQ(sheet.DXFs().Find(d3), stored);
}

// ---- Bad input ----------------------------------------------------------------

TEST(StyleSheet, OddNamesAndCodesAreStoredAndFoundAgain) {
  // The text with a null inside is built with an explicit length of 3, since a constructor from a
  // bare pointer would stop after the first letter.
  const std::u16string oddTexts[] = {
      u"",
      std::u16string(300, u'z'),
      std::u16string(u"a\u0000b", 3),
      u"\r\n\t\u0001\u001F\u007F",
      std::u16string(1, char16_t(0xD800)),  // a lone surrogate
      u"\uFFFF\uFFFE",
      u"};</style><script>x</script>",
  };
  TXc12DataStyleSheet sheet;
  for (const std::u16string& text : oddTexts) {
    SCOPED_TRACE(U8(text).substr(0, 20));
    TXc12Font* font = sheet.Fonts().Add();
    font->SetName(text);
    font->SetSize(10);
    EXPECT_EQ(font->Name(), text);
    TXc12Font probe;
    probe.Assign(*font);
    // Finding the very same font works because the texts differ from one another and size 10 sets
    // these fonts apart from the default one of size 11.
    EXPECT_EQ(sheet.Fonts().Find(probe), font);
    EXPECT_EQ(probe.Hash(), font->Hash());
    TLogFont lf;
    font->CopyToLOGFONT(lf);
    EXPECT_LE(lf.FaceName.size(), 31u);
    EXPECT_EQ(lf.FaceName, text.substr(0, 31));

    TXc12NumberFormat* format = sheet.NumFmts().Add();
    format->SetValue(text);
    TXc12NumberFormat code;
    code.SetValue(text);
    EXPECT_EQ(format->Value(), text);
    EXPECT_EQ(code.Hash(), format->Hash());
    // Only checks that something is found: the empty text also equals the built-in formats without
    // a code, so the item need not be the one just added.
    EXPECT_TRUE(sheet.NumFmts().Find(code) != nullptr);
    // Added without a position, the format goes behind the built-in ones, where any code that is
    // not empty counts as assigned.
    EXPECT_EQ(format->Assigned(), !text.empty());
  }
  // Sizes that would make a font unequal to itself are refused; the font
  // keeps its size.
  TXc12Font* font = sheet.Fonts()[1];
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
    EXPECT_THROW(font->SetSize(bad), EXLSException);
  EXPECT_EQ(font->Size(), 10);
  // Absurd finite sizes are stored and still compare and hash alike.
  font->SetSize(1e308);
  TXc12Font huge;
  huge.Assign(*font);
  EXPECT_TRUE(huge.Equal(*font));
  EXPECT_EQ(huge.Hash(), font->Hash());
  TLogFont lf;
  font->CopyToLOGFONT(lf);
  // Twenty times 1e308 is far beyond 32 bits, so the height stops at the largest value instead of
  // overflowing in the conversion.
  EXPECT_EQ(lf.Height, INT32_MAX);
}

}  // namespace
}  // namespace xls
