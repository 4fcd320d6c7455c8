/*
 * Checks how indexed, theme, RGB and automatic colours turn into a final RGB value, and how two
 * colours compare and hash. A TXc12Palette holds one workbook's RGB table, BGR table and theme
 * colours; the tests build colours from it and hand the same palette to ResolveXc12Color for the
 * result. Tints go through lightness in HLS, so the rounding checked in the conversion test also
 * shows up in the resolved values. The tests share no state, and the random ones use fixed seeds,
 * so a failure repeats.
 */
#include "workbook/model/Xc12Color.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/TestSupport.h"

namespace xls {
namespace {

TEST(Xc12Palette, DefaultIndexedColoursMatchOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  // openpyxl writes eight hex digits with alpha first. Keeping the last six leaves the colour
  // itself, so "00FF0000" is compared as 0xFF0000.
  const auto r = test::RunPython(
      "from openpyxl.styles.colors import COLOR_INDEX\n"
      "for c in COLOR_INDEX[:64]: print(c[-6:])\n");
  ASSERT_EQ(r.ExitCode, 0);
  const auto lines = test::SplitLines(r.Output);
  // The loop indexes lines by palette entry, so output of another length has to stop the test
  // here.
  ASSERT_EQ(lines.size(), 64u);
  for (size_t i = 0; i < 64; ++i) {
    EXPECT_EQ(DefaultPaletteRGB[i], std::stoul(lines[i], nullptr, 16)) << "entry " << i;
    // The screen-order table holds the same colour with red and blue swapped.
    const uint32_t c = DefaultPaletteRGB[i];
    EXPECT_EQ(DefaultPaletteBGR[i], ((c & 0xFF) << 16) | (c & 0xFF00) | (c >> 16)) << "entry " << i;
  }
  // These two entries stay out of the loop because their top byte is set: the swap above would
  // turn 0x0F000000 into 0x0F00, while both tables hold it unswapped.
  EXPECT_EQ(DefaultPaletteRGB[64], 0x0F000000u);
  EXPECT_EQ(DefaultPaletteRGB[65], 0x0F000000u);
  EXPECT_EQ(DefaultPaletteBGR[64], 0x0F000000u);
  EXPECT_EQ(DefaultPaletteBGR[65], 0x0F000000u);
  EXPECT_EQ(ThemeColorNames[cscLt1], u"lt1");
  EXPECT_EQ(ThemeColorNames[cscFolHLink], u"folHlink");
  EXPECT_EQ(ThemeColorNames[cscExtList], u"extList");
  EXPECT_EQ(xcGray80, 63);
  EXPECT_EQ(xcSky, 40);
}

TEST(Xc12Palette, TwoWorkbooksKeepTheirOwnColours) {
  TXc12Palette a, b;
  // Nothing keeps the two tables in step, so a changed entry is written to both, with red and blue
  // swapped in the second.
  a.PaletteRGB[10] = 0x123456;
  a.PaletteBGR[10] = 0x563412;
  a.ThemeColors[cscAccent1] = 0xABCDEF;
  EXPECT_EQ(ResolveXc12Color(a, IndexToXc12Color(a, 10), 0), 0x123456u);
  EXPECT_EQ(ResolveXc12Color(b, IndexToXc12Color(b, 10), 0), 0xFF0000u);
  EXPECT_EQ(ResolveXc12Color(a, ThemeToXc12Color(a, cscAccent1, 0), 0), 0xABCDEFu);
  EXPECT_EQ(ResolveXc12Color(b, ThemeToXc12Color(b, cscAccent1, 0), 0), 0x4F81BDu);

  a.ResetBGR();  // a new BIFF workbook object restores only the file palette
  EXPECT_EQ(a.PaletteBGR, DefaultPaletteBGR);
  EXPECT_EQ(a.PaletteRGB[10], 0x123456u);
  EXPECT_EQ(a.ThemeColors[cscAccent1], 0xABCDEFu);
  a.Reset();
  EXPECT_EQ(a.PaletteRGB, DefaultPaletteRGB);
  EXPECT_EQ(a.ThemeColors, DefaultThemeColors);
}

TEST(Xc12Color, Constructors) {
  const TXc12Palette pal;
  // 70, -1 and 64 all become xcAutomatic, but the cached ARGB tells them apart: 0xF0000000 for a
  // number without an entry, and the palette's own 0x0F000000 for 64.
  TXc12Color c = IndexToXc12Color(pal, 70);
  EXPECT_EQ(c.ColorType, exctIndexed);
  EXPECT_EQ(c.Indexed, xcAutomatic);
  EXPECT_EQ(c.ARGB, 0xF0000000u);
  c = IndexToXc12Color(pal, -1);
  EXPECT_EQ(c.Indexed, xcAutomatic);
  EXPECT_EQ(c.ARGB, 0xF0000000u);
  c = IndexToXc12Color(pal, 64);
  EXPECT_EQ(c.Indexed, xcAutomatic);
  EXPECT_EQ(c.ARGB, 0x0F000000u);
  c = IndexColorToXc12Color(pal, xcSky);
  EXPECT_EQ(c.Indexed, xcSky);
  EXPECT_EQ(c.ARGB, 0x00CCFFu);
  EXPECT_EQ(c.Tint, 0);
  EXPECT_TRUE(Xc12ColorIsIndexed(c));

  // The tint is clamped to -1..1 on construction, so 1.5 becomes 1 and -7 becomes -1. The cached
  // ARGB ignores the tint; the shaded colour comes from ResolveXc12Color.
  c = ThemeToXc12Color(pal, cscAccent2, 1.5);
  EXPECT_EQ(c.ColorType, exctTheme);
  EXPECT_EQ(c.Tint, 1);
  EXPECT_EQ(c.ARGB, 0xC0504Du);  // untinted
  EXPECT_EQ(ThemeToXc12Color(pal, cscAccent2, -7).Tint, -1);
  EXPECT_FALSE(Xc12ColorIsIndexed(c));

  c = RGBToXc12Color(0xFF123456);
  EXPECT_EQ(c.ColorType, exctRgb);
  EXPECT_EQ(c.OrigRGB, 0xFF123456u);
  EXPECT_EQ(c.ARGB, 0xFF123456u);
  // The comparison includes the alpha byte and the kind of colour. Indexed 2 shows 0xFF0000 but is
  // still not an RGB value.
  EXPECT_TRUE(Xc12ColorIsRGBValue(c, 0xFF123456));
  EXPECT_FALSE(Xc12ColorIsRGBValue(c, 0x123456));
  EXPECT_FALSE(Xc12ColorIsRGBValue(IndexToXc12Color(pal, 2), 0xFF0000));

  TXc12Color t = ThemeToXc12Color(pal, cscDk2, 0.5);
  // Turning a theme colour into an RGB one has to drop its tint, or the old 0.5 would stay with
  // the new colour.
  SetXc12ColorRGB(t, 0x00ABCDEF);
  EXPECT_EQ(t.ColorType, exctRgb);
  EXPECT_EQ(t.Tint, 0);
  EXPECT_EQ(t.OrigRGB, 0x00ABCDEFu);

  // Only the type and the cached value change.
  TXc12Color a = ThemeToXc12Color(pal, cscDk2, 0.5);
  AutoXc12Color(a, 0x010203);
  EXPECT_EQ(a.ColorType, exctAuto);
  EXPECT_EQ(a.ARGB, 0x010203u);
  EXPECT_EQ(a.Tint, 0.5);
  EXPECT_EQ(a.Theme, cscDk2);
}

TEST(Xc12Color, Resolve) {
  const TXc12Palette pal;
  TXc12Color autoColor;
  AutoXc12Color(autoColor, 0);
  // The numbers are written straight into the field, past the mapping in IndexToXc12Color that
  // turns 70 into xcAutomatic. The cached ARGB still belongs to entry 0, so the expected results
  // show that resolving goes by Indexed.
  TXc12Color idx66 = IndexToXc12Color(pal, 0);
  idx66.Indexed = static_cast<TXc12IndexColor>(66);
  TXc12Color idx65 = IndexToXc12Color(pal, 0);
  idx65.Indexed = static_cast<TXc12IndexColor>(65);
  TXc12Color unassigned;
  unassigned.ColorType = exctUnassigned;
  TXc12Color badTheme = ThemeToXc12Color(pal, cscLt1, 0.3);
  badTheme.Theme = static_cast<TXc12ClrSchemeColor>(200);

  struct Case {
    const char* Name;
    TXc12Color Color;
    uint32_t Expected;
  };
  // Accent1 0x4F81BD has lightness (0xBD + 0x4F) / 2 = 134. A tint of 0.4 gives 134 + 121 * 0.4 =
  // 182.4, so 182, and -0.25 gives 100.5, so 100. Tint 0 returns the colour exactly, but even
  // 0.0001 takes the trip through HLS bytes and moves green from 0x81 to 0x7F.
  const Case cases[] = {
      {"automatic", autoColor, 0x123456},
      {"indexed 10", IndexToXc12Color(pal, 10), 0xFF0000},
      {"indexed 2", IndexToXc12Color(pal, 2), 0xFF0000},
      {"indexed 65", idx65, 0x0F000000},
      {"indexed 66", idx66, 0x123456},
      {"rgb with alpha", RGBToXc12Color(0xFF123456), 0x123456},
      {"accent1", ThemeToXc12Color(pal, cscAccent1, 0), 0x4F81BD},
      {"accent1 +0.4", ThemeToXc12Color(pal, cscAccent1, 0.4), 0x94B2D8},
      {"accent1 -0.25", ThemeToXc12Color(pal, cscAccent1, -0.25), 0x385F90},
      {"accent1 -1", ThemeToXc12Color(pal, cscAccent1, -1), 0x000000},
      {"accent1 +1", ThemeToXc12Color(pal, cscAccent1, 1), 0xFEFEFF},
      {"accent1 +0.0001", ThemeToXc12Color(pal, cscAccent1, 0.0001), 0x4F7FBD},
      {"theme outside the table", badTheme, 0x123456},
      {"unassigned", unassigned, 0},
  };
  // The last argument is the colour for automatic. Index 66 and a theme number outside the table
  // fall back to it as well, while an unassigned colour gives 0.
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveXc12Color(pal, c.Color, 0x123456), c.Expected) << c.Name;
    EXPECT_EQ(Xc12ColorToRGB(pal, c.Color, 0x123456), c.Expected) << c.Name;
  }
}

TEST(Xc12Color, HLSConversions) {
  uint8_t h, l, s;
  // The lowest byte has hue 0 and the next two follow a third of 255 apart, at 85 and 170.
  // Lightness is half of highest plus lowest channel, cut off: 255 / 2 gives 127, and 256 / 2
  // gives 128 for the grey.
  const struct {
    uint32_t Rgb;
    uint8_t H, L, S;
  } pure[] = {{0x0000FF, 0, 127, 255}, {0x00FF00, 85, 127, 255}, {0xFF0000, 170, 127, 255},
              {0x808080, 0, 128, 0}, {0x000000, 0, 0, 0}, {0xFFFFFF, 0, 255, 0}};
  for (const auto& p : pure) {
    RGBToHLS(p.Rgb, h, l, s);
    EXPECT_EQ(h, p.H) << std::hex << p.Rgb;
    EXPECT_EQ(l, p.L) << std::hex << p.Rgb;
    EXPECT_EQ(s, p.S) << std::hex << p.Rgb;
  }
  // Hue below channel 1's angle wraps into 0..255.
  RGBToHLS(0xFF00FF, h, l, s);
  EXPECT_EQ(h, 214);
  // The packed form has hue in the low byte, lightness in the second and saturation in the third,
  // so this sets lightness 200 alone.
  EXPECT_EQ(HLSToRGB(200u << 8), 0xC8C8C8u);  // S = 0: grey of L

  double fh, fl, fs;
  RGBToHLSFloat(0x00FF00, fh, fl, fs);
  EXPECT_DOUBLE_EQ(fh, 85 / 255.0);
  EXPECT_DOUBLE_EQ(fl, 127 / 255.0);
  EXPECT_DOUBLE_EQ(fs, 1.0);
  EXPECT_EQ(HLSFloatToRGB(fh, fl, fs), HLSToRGB(85 | (127 << 8) | (255 << 16)));
  EXPECT_EQ(HLSFloatToRGB(0, 200 / 255.0, 0), 0xC8C8C8u);

  // The integer round trip is coarse (up to 14 steps on some saturated
  // colours) but stays close and never leaves 0..255, whatever the input.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t rgb = rng() & 0xFFFFFF;
    RGBToHLS(rgb, h, l, s);
    const uint32_t back = HLSToRGB(h | (l << 8) | (s << 16));
    ASSERT_EQ(back >> 24, 0u);
    for (int shift = 0; shift <= 16; shift += 8)
      ASSERT_LE(std::abs(int((rgb >> shift) & 0xFF) - int((back >> shift) & 0xFF)), 14) << std::hex << rgb;
    // All 32 random bits go in here, so the unused top byte of the input must not reach the
    // result.
    ASSERT_EQ(HLSToRGB(rng()) >> 24, 0u);
  }

  // Lightening moves the value towards 255: 100 + 155 * 0.5 = 177.5, rounded to 178. Darkening
  // scales it towards 0: 100 * 0.75 = 75.
  EXPECT_EQ(TintLighten(100, 0), 100);
  EXPECT_EQ(TintLighten(100, 1), 255);
  EXPECT_EQ(TintLighten(100, 0.5), 178);
  EXPECT_EQ(TintDarken(101, -0.5), 50);  // 50.5: ties go to even
  EXPECT_EQ(TintDarken(100, -0.25), 75);
  EXPECT_EQ(TintDarken(100, -1), 0);
  EXPECT_EQ(TintDarken(100, -5), 0);  // out-of-range tints stay within a byte
  EXPECT_EQ(TintLighten(100, -5), 0);
}

TEST(Xc12Color, EqualityRules) {
  const TXc12Palette pal;
  TXc12Color a1, a2;
  AutoXc12Color(a1, 0x111111);
  AutoXc12Color(a2, 0x222222);
  TXc12Color u1, u2;
  u1.ColorType = u2.ColorType = exctUnassigned;

  // Automatic colours are equal whatever value they cache. An unassigned colour equals nothing,
  // itself included, so a search by equality cannot find one.
  EXPECT_TRUE(Xc12ColorsEqual(a1, a2));
  EXPECT_FALSE(Xc12ColorsEqual(u1, u2));
  EXPECT_FALSE(Xc12ColorsEqual(u1, u1));
  // Tints are compared with a tolerance: 0.00005 apart is still equal, 0.0002 apart is not.
  EXPECT_TRUE(Xc12ColorsEqual(ThemeToXc12Color(pal, cscAccent1, 0.5), ThemeToXc12Color(pal, cscAccent1, 0.50005)));
  EXPECT_FALSE(Xc12ColorsEqual(ThemeToXc12Color(pal, cscAccent1, 0.5), ThemeToXc12Color(pal, cscAccent1, 0.5002)));
  EXPECT_FALSE(Xc12ColorsEqual(ThemeToXc12Color(pal, cscAccent1, 0.5), ThemeToXc12Color(pal, cscAccent2, 0.5)));
  // Same colour by value, different kinds: not equal.
  EXPECT_FALSE(Xc12ColorsEqual(IndexToXc12Color(pal, 2), RGBToXc12Color(0xFF0000)));
  EXPECT_TRUE(Xc12ColorsEqual(IndexToXc12Color(pal, 2), IndexToXc12Color(pal, 2)));
  EXPECT_FALSE(Xc12ColorsEqual(IndexToXc12Color(pal, 2), IndexToXc12Color(pal, 10)));
  EXPECT_TRUE(Xc12ColorsEqual(RGBToXc12Color(0xFF123456), RGBToXc12Color(0xFF123456)));
  EXPECT_FALSE(Xc12ColorsEqual(RGBToXc12Color(0xFF123456), RGBToXc12Color(0x00123456)));

  // The kind shifts the hash: index 10 gives 10 + 1 and RGB 0x123456 gives 0x123456 + 2. The
  // automatic colour leaves its cached value out, since equality ignores it too.
  EXPECT_EQ(Xc12ColorHash(a1), 1u);
  EXPECT_EQ(Xc12ColorHash(IndexToXc12Color(pal, 10)), 11u);
  EXPECT_EQ(Xc12ColorHash(RGBToXc12Color(0x123456)), 0x123458u);
  EXPECT_EQ(Xc12ColorHash(u1), 4u);

  // A copy is an independent value.
  TXc12Color copy = ThemeToXc12Color(pal, cscDk1, 0.25);
  TXc12Color other = copy;
  other.Tint = -0.25;
  EXPECT_EQ(copy.Tint, 0.25);
  EXPECT_FALSE(Xc12ColorsEqual(copy, other));
}

TEST(Xc12Color, EqualColoursHaveEqualHashes) {
  const TXc12Palette pal;
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> kind(0, 4), theme(0, 12), index(0, 64);
  // Tints on a fine grid so that many pairs lie within the equality tolerance,
  // including pairs on both sides of every rounding boundary.
  std::uniform_int_distribution<int> tintStep(-400, 400);
  const auto make = [&]() {
    TXc12Color c;
    // Few distinct values per kind, such as four RGB values and two themes, make equal pairs
    // frequent. Theme tints run from 0.492 to 0.508 in steps of 0.00002.
    switch (kind(rng)) {
      case 0: AutoXc12Color(c, rng()); break;
      case 1: c = IndexToXc12Color(pal, index(rng)); break;
      case 2: c = RGBToXc12Color(rng() % 4); break;
      case 3: c = ThemeToXc12Color(pal, static_cast<TXc12ClrSchemeColor>(theme(rng) % 2), 0.5 + tintStep(rng) * 0.00002); break;
      default: c.ColorType = exctUnassigned; break;
    }
    return c;
  };
  int equalPairs = 0;
  for (int i = 0; i < 200000; ++i) {
    const TXc12Color a = make(), b = make();
    if (Xc12ColorsEqual(a, b)) {
      ++equalPairs;
      ASSERT_EQ(Xc12ColorHash(a), Xc12ColorHash(b)) << "types " << int(a.ColorType) << " tints " << a.Tint << " "
                                                    << b.Tint;
      ASSERT_TRUE(Xc12ColorsEqual(b, a));
    }
  }
  // The assertions run for equal pairs alone, so this makes sure that enough of them came up.
  EXPECT_GT(equalPairs, 1000);
  // The pair that no rounding of the tint can keep together.
  const TXc12Color x = ThemeToXc12Color(pal, cscAccent3, 0.50004), y = ThemeToXc12Color(pal, cscAccent3, 0.50006);
  ASSERT_TRUE(Xc12ColorsEqual(x, y));
  EXPECT_EQ(Xc12ColorHash(x), Xc12ColorHash(y));
}

}  // namespace
}  // namespace xls
