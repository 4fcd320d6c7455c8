#pragma once
// Colours of the workbook model (automatic, palette index, RGB or theme
// colour with a tint), their resolution to RGB, and the palette and theme
// colours of one workbook.

#include <array>
#include <cstdint>
#include <string_view>

namespace xls {

enum TXc12ColorType : uint8_t { exctAuto, exctIndexed, exctRgb, exctTheme, exctUnassigned };

enum TXc12IndexColor : uint8_t {
  xc0, xc1, xc2, xc3, xc4, xc5, xc6, xc7,
  xcBlack, xcWhite, xcRed, xcBrightGreen, xcBlue, xcYellow, xcPink, xcTurquoise,
  xcDarkRed, xcGreen, xcDarkBlue, xcBrownGreen, xcViolet, xcBlueGreen, xcGray25, xcGray50,
  xc24, xc25, xc26, xc27, xc28, xc29, xc30, xc31,
  xc32, xc33, xc34, xc35, xc36, xc37, xc38, xc39,
  xcSky, xcPaleTurquois, xcPaleGreen, xcLightYellow, xcPaleSky, xcRose, xcLilac, xcLightBrown,
  xcDarkSky, xcDarkTurquois, xcGrass, xcGold, xcLightOrange, xcOrange, xcDarkBlueGray, xcGray40,
  xcDarkGreenGray, xcEmerald, xcDarkGreen, xcOlive, xcBrown, xcCherry, xcIndigo, xcGray80,
  xcAutomatic
};

enum TXc12ClrSchemeColor : uint8_t {
  cscLt1, cscDk1, cscLt2, cscDk2,
  cscAccent1, cscAccent2, cscAccent3, cscAccent4, cscAccent5, cscAccent6,
  cscHLink, cscFolHLink, cscExtList
};

constexpr int32_t kXc12PaletteSize = 66;  // 64 indexed colours, system foreground and background
constexpr int32_t kXc12ThemeColorCount = 13;

// A colour as it was given. Only the field of its ColorType is meaningful:
// Auto, Indexed, OrigRGB or Theme (with Tint).
struct TXc12Color {
  uint32_t ARGB = 0;  // cached 0x00RRGGBB, set when the colour is made
  double Tint = 0;    // -1..1, theme colours only
  TXc12ColorType ColorType = exctAuto;
  bool Auto = false;
  TXc12IndexColor Indexed = xc0;
  uint32_t OrigRGB = 0;  // the RGB value as given, all 32 bits
  TXc12ClrSchemeColor Theme = cscLt1;
};

// The default indexed colours, 0x00RRGGBB; 64 and 65 are the system colours.
inline constexpr std::array<uint32_t, kXc12PaletteSize> DefaultPaletteRGB{
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
    0x0F000000, 0x0F000000};

// The same colours in screen order, 0x00BBGGRR.
inline constexpr std::array<uint32_t, kXc12PaletteSize> DefaultPaletteBGR = [] {
  std::array<uint32_t, kXc12PaletteSize> bgr{};
  for (int32_t i = 0; i < kXc12PaletteSize; ++i) {
    const uint32_t c = DefaultPaletteRGB[static_cast<size_t>(i)];
    bgr[static_cast<size_t>(i)] =
        i >= 64 ? c : ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
  return bgr;
}();

// Element names of a colour scheme, in TXc12ClrSchemeColor order.
inline constexpr std::array<std::u16string_view, kXc12ThemeColorCount> ThemeColorNames{
    u"lt1", u"dk1", u"lt2", u"dk2", u"accent1", u"accent2", u"accent3",
    u"accent4", u"accent5", u"accent6", u"hlink", u"folHlink", u"extList"};

inline constexpr std::array<uint32_t, kXc12ThemeColorCount> DefaultThemeColors{
    0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D, 0x9BBB59,
    0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080, 0x7F7F7F};

// The palette and theme colours of one workbook; a new one holds the defaults.
class TXc12Palette {
public:
  std::array<uint32_t, kXc12PaletteSize> PaletteRGB = DefaultPaletteRGB;
  // The palette of the file formats, in screen order.
  std::array<uint32_t, kXc12PaletteSize> PaletteBGR = DefaultPaletteBGR;
  std::array<uint32_t, kXc12ThemeColorCount> ThemeColors = DefaultThemeColors;

  void Reset();
  // Restores only PaletteBGR (a new BIFF workbook object starts so).
  void ResetBGR() { PaletteBGR = DefaultPaletteBGR; }
};

// Makes AColor automatic with the cached value AValue; its other fields stay.
void AutoXc12Color(TXc12Color& AColor, uint32_t AValue);
// Index 0..64 keeps the palette's colour; any other index becomes 64 with the
// cached value 0xF0000000.
TXc12Color IndexToXc12Color(const TXc12Palette& APalette, int32_t AIndex);
TXc12Color IndexColorToXc12Color(const TXc12Palette& APalette, TXc12IndexColor AColor);
TXc12Color RGBToXc12Color(uint32_t ARGB);
void SetXc12ColorRGB(TXc12Color& AColor, uint32_t ARGB);
// The tint is limited to -1..1; the cached value is the untinted colour.
TXc12Color ThemeToXc12Color(const TXc12Palette& APalette, TXc12ClrSchemeColor ATheme, double ATint);

bool Xc12ColorIsRGBValue(const TXc12Color& AColor, uint32_t ARGB);
bool Xc12ColorIsIndexed(const TXc12Color& AColor);
// Equal types and values; theme tints within 1e-4; two unassigned colours
// are never equal, two automatic ones always.
bool Xc12ColorsEqual(const TXc12Color& A, const TXc12Color& B);
// Equal colours have equal hashes.
uint32_t Xc12ColorHash(const TXc12Color& AColor);

// The 0x00RRGGBB value of the colour; ADefault for an automatic colour and
// for an index or theme slot outside the tables.
uint32_t ResolveXc12Color(const TXc12Palette& APalette, const TXc12Color& AColor, uint32_t ADefault);
uint32_t Xc12ColorToRGB(const TXc12Palette& APalette, const TXc12Color& AColor, uint32_t ADefault);

// Integer hue/luminance/saturation on a 0..255 scale. Channel 1 is bits 0-7,
// channel 2 bits 8-15, channel 3 bits 16-23; packed HLS holds H in bits 0-7,
// L in 8-15 and S in 16-23.
void RGBToHLS(uint32_t AColor, uint8_t& AH, uint8_t& AL, uint8_t& AS);
uint32_t HLSToRGB(uint32_t AHLS);
void RGBToHLSFloat(uint32_t AColor, double& AH, double& AL, double& AS);
uint32_t HLSFloatToRGB(double AH, double AL, double AS);
// The luminance under a positive (lighten) or negative (darken) tint.
uint8_t TintLighten(uint8_t AL, double ATint);
uint8_t TintDarken(uint8_t AL, double ATint);

}  // namespace xls
