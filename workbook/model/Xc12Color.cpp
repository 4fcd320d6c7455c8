#include "workbook/model/Xc12Color.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {

uint8_t ClampByte(int32_t AValue) { return static_cast<uint8_t>(AValue < 0 ? 0 : AValue > 255 ? 255 : AValue); }

// Rounds to nearest, ties to even (the engine's Round), within 0..255.
uint8_t RoundByte(double AValue) {
  if (!(AValue > 0)) return 0;  // also NaN
  if (AValue >= 255) return 255;
  return static_cast<uint8_t>(std::nearbyint(AValue));
}

uint8_t FractionToByte(double AValue) { return RoundByte(AValue * 255); }

}  // namespace

void TXc12Palette::Reset() {
  PaletteRGB = DefaultPaletteRGB;
  PaletteBGR = DefaultPaletteBGR;
  ThemeColors = DefaultThemeColors;
}

void AutoXc12Color(TXc12Color& AColor, uint32_t AValue) {
  AColor.ColorType = exctAuto;
  AColor.ARGB = AValue;
}

TXc12Color IndexToXc12Color(const TXc12Palette& APalette, int32_t AIndex) {
  TXc12Color c;
  c.ColorType = exctIndexed;
  if (AIndex >= 0 && AIndex <= xcAutomatic) {
    c.Indexed = static_cast<TXc12IndexColor>(AIndex);
    c.ARGB = APalette.PaletteRGB[static_cast<size_t>(AIndex)];
  } else {
    c.Indexed = xcAutomatic;
    c.ARGB = 0xF0000000u;
  }
  return c;
}

TXc12Color IndexColorToXc12Color(const TXc12Palette& APalette, TXc12IndexColor AColor) {
  return IndexToXc12Color(APalette, AColor);
}

TXc12Color RGBToXc12Color(uint32_t ARGB) {
  TXc12Color c;
  SetXc12ColorRGB(c, ARGB);
  return c;
}

void SetXc12ColorRGB(TXc12Color& AColor, uint32_t ARGB) {
  AColor.ColorType = exctRgb;
  AColor.Tint = 0;
  AColor.OrigRGB = ARGB;
  AColor.ARGB = ARGB;
}

TXc12Color ThemeToXc12Color(const TXc12Palette& APalette, TXc12ClrSchemeColor ATheme, double ATint) {
  TXc12Color c;
  c.ColorType = exctTheme;
  c.Theme = ATheme;
  c.ARGB = ATheme < kXc12ThemeColorCount ? APalette.ThemeColors[ATheme] : 0;
  // A NaN tint would make the colour unequal to itself.
  c.Tint = std::isnan(ATint) ? 0 : ATint < -1 ? -1 : ATint > 1 ? 1 : ATint;
  return c;
}

bool Xc12ColorIsRGBValue(const TXc12Color& AColor, uint32_t ARGB) {
  return AColor.ColorType == exctRgb && AColor.OrigRGB == ARGB;
}

bool Xc12ColorIsIndexed(const TXc12Color& AColor) { return AColor.ColorType == exctIndexed; }

bool Xc12ColorsEqual(const TXc12Color& A, const TXc12Color& B) {
  if (A.ColorType != B.ColorType) return false;
  switch (A.ColorType) {
    case exctAuto: return true;
    case exctIndexed: return A.Indexed == B.Indexed;
    case exctRgb: return A.OrigRGB == B.OrigRGB;
    case exctTheme: return A.Theme == B.Theme && std::fabs(A.Tint - B.Tint) <= 1e-4;
    default: return false;
  }
}

uint32_t Xc12ColorHash(const TXc12Color& AColor) {
  switch (AColor.ColorType) {
    case exctAuto: return 1;
    case exctIndexed: return 1u + AColor.Indexed;
    case exctRgb: return 2u + AColor.OrigRGB;
    // Tints within 1e-4 of each other are equal, and no rounding of the tint
    // keeps every such pair in one bucket: the tint stays out of the hash.
    case exctTheme: return 3u + AColor.Theme;
    default: return 4;
  }
}

uint32_t ResolveXc12Color(const TXc12Palette& APalette, const TXc12Color& AColor, uint32_t ADefault) {
  switch (AColor.ColorType) {
    case exctAuto: return ADefault;
    case exctIndexed:
      return AColor.Indexed < kXc12PaletteSize ? APalette.PaletteRGB[AColor.Indexed] : ADefault;
    case exctRgb: return AColor.OrigRGB & 0x00FFFFFFu;
    case exctTheme: {
      if (AColor.Theme >= kXc12ThemeColorCount) return ADefault;
      const uint32_t rgb = APalette.ThemeColors[AColor.Theme];
      if (AColor.Tint == 0) return rgb;
      uint8_t h, l, s;
      RGBToHLS(rgb, h, l, s);
      if (AColor.Tint > 0)
        l = TintLighten(l, AColor.Tint);
      else if (AColor.Tint < 0)
        l = TintDarken(l, AColor.Tint);
      return HLSToRGB(uint32_t(h) | (uint32_t(l) << 8) | (uint32_t(s) << 16));
    }
    default: return 0;
  }
}

uint32_t Xc12ColorToRGB(const TXc12Palette& APalette, const TXc12Color& AColor, uint32_t ADefault) {
  return ResolveXc12Color(APalette, AColor, ADefault);
}

void RGBToHLS(uint32_t AColor, uint8_t& AH, uint8_t& AL, uint8_t& AS) {
  const int32_t c1 = AColor & 0xFF, c2 = (AColor >> 8) & 0xFF, c3 = (AColor >> 16) & 0xFF;
  const int32_t mx = std::max({c1, c2, c3}), mn = std::min({c1, c2, c3});
  AL = static_cast<uint8_t>((mx + mn) / 2);
  if (mx == mn) {
    AH = 0;
    AS = 0;
    return;
  }
  const int32_t d = mx - mn;
  AS = ClampByte(d * 256 / (AL < 128 ? mx + mn : 512 - (mx + mn)));
  int32_t h;
  if (c1 == mx)
    h = (c2 - c3) * 256 / d;
  else if (c2 == mx)
    h = (c3 - c1) * 256 / d + 512;
  else
    h = (c1 - c2) * 256 / d + 1024;
  AH = static_cast<uint8_t>((h / 6) & 0xFF);
}

uint32_t HLSToRGB(uint32_t AHLS) {
  const int32_t H = AHLS & 0xFF, L = (AHLS >> 8) & 0xFF, S = (AHLS >> 16) & 0xFF;
  if (S == 0) return uint32_t(L) * 0x010101u;
  const int32_t m2 = L >= 128 ? L + S - L * S / 256 : (L * (S + 256)) >> 8;
  const int32_t m1 = 2 * L - m2;
  const int32_t g = (m2 - m1) * 6;
  const auto channel = [&](int32_t x) -> uint32_t {
    int32_t v;
    if (x <= 42)
      v = m1 + ((g * x) >> 8);
    else if (x < 128)
      v = m2;
    else if (x > 170)
      v = m1;
    else
      v = m1 + (((170 - x) * g) >> 8);
    return ClampByte(v);
  };
  return channel((H + 85) & 0xFF) | (channel(H) << 8) | (channel((H - 85) & 0xFF) << 16);
}

void RGBToHLSFloat(uint32_t AColor, double& AH, double& AL, double& AS) {
  uint8_t h, l, s;
  RGBToHLS(AColor, h, l, s);
  AH = h / 255.0;
  AL = l / 255.0;
  AS = s / 255.0;
}

uint32_t HLSFloatToRGB(double AH, double AL, double AS) {
  return HLSToRGB(uint32_t(FractionToByte(AH)) | (uint32_t(FractionToByte(AL)) << 8) |
                  (uint32_t(FractionToByte(AS)) << 16));
}

uint8_t TintLighten(uint8_t AL, double ATint) {
  return RoundByte(AL * (1 - ATint) + (255 - (1 - ATint) * 255));
}

uint8_t TintDarken(uint8_t AL, double ATint) { return RoundByte(AL * (1 + ATint)); }

}  // namespace xls
