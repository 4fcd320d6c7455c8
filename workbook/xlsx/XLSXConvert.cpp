/*
 * Converts colours, cell errors, reading orders and shape ids between package and model values.
 * The functions work from their arguments and fixed tables and keep no state between calls.
 * Unusable input gives a fallback value, not an exception.
 */
#include "workbook/xlsx/XLSXConvert.h"

#include <algorithm>
#include <cmath>

#include "workbook/core/XpgValues.h"

namespace xls {

// ---- Colours ----------------------------------------------------------------

TXc12Color XLSXToModelColor(const xlsx::TCT_Color& AColor, const TXc12Palette& APalette) {
  TXc12Color c;
  if (AColor.Auto()) {
    AutoXc12Color(c, 0);
    return c;
  }
  if (AColor.Theme() >= 0) {
    // Theme slots beyond the scheme resolve to nothing but keep their index.
    const int32_t theme = AColor.Theme() > 254 ? 254 : AColor.Theme();
    return ThemeToXc12Color(APalette, static_cast<TXc12ClrSchemeColor>(theme), AColor.Tint());
  }
  if (AColor.Indexed() < 0) {
    c = RGBToXc12Color(static_cast<uint32_t>(AColor.Rgb()));
    // The cached ARGB is resolved here with the palette, which the conversion above does not
    // receive.
    c.ARGB = Xc12ColorToRGB(APalette, c, 0);
    return c;
  }
  c = IndexToXc12Color(APalette, AColor.Indexed());
  // A tint that is NaN or infinite is ignored, and the colour keeps the tint it got from the
  // index.
  if (std::isfinite(AColor.Tint())) c.Tint = AColor.Tint();
  return c;
}

void ModelToXLSXColor(const TXc12Color& AColor, xlsx::TCT_Color& ATarget) {
  switch (AColor.ColorType) {
    case exctAuto: ATarget.SetAuto(true); break;
    case exctIndexed: ATarget.SetIndexed(AColor.Indexed); break;
    // OrigRGB is written, not the resolved ARGB, so the file gets the colour's own value back.
    case exctRgb: ATarget.SetRgb(static_cast<int32_t>(AColor.OrigRGB)); break;
    case exctTheme: ATarget.SetTheme(AColor.Theme); break;
    default: break;
  }
  ATarget.SetTint(AColor.Tint);
}

// ---- Cell errors ------------------------------------------------------------

TXc12CellError XLSXErrorTextToCellError(std::u16string_view AText) {
  while (!AText.empty() && (AText.front() == u' ' || AText.front() == u'\t' || AText.front() == u'\r' ||
                            AText.front() == u'\n'))
    AText.remove_prefix(1);
  while (!AText.empty() && (AText.back() == u' ' || AText.back() == u'\t' || AText.back() == u'\r' ||
                            AText.back() == u'\n'))
    AText.remove_suffix(1);
  // The position of a text in the table is its error code. Slot 0 is not compared, so its text is
  // reported as unknown.
  for (size_t i = 1; i < CellErrorNames.size(); ++i)
    if (CellErrorNames[i] == AText) return static_cast<TXc12CellError>(i);
  return errUnknown;
}

std::u16string_view XLSXCellErrorToErrorText(TXc12CellError AError) {
  // The range test must come before the table is indexed.
  if (AError == errUnknown || AError >= CellErrorNames.size()) return CellErrorNames[errValue];
  return CellErrorNames[AError];
}

// ---- Others -----------------------------------------------------------------

TXc12ReadOrder XLSXToModelReadingOrder(uint32_t AValue) {
  return AValue <= static_cast<uint32_t>(xroRightToLeft) ? static_cast<TXc12ReadOrder>(AValue) : xroContextDependent;
}

int32_t XLSXShapeIdOfText(std::u16string_view AText) {
  int64_t value = 0;
  for (const char16_t c : AText) {
    if (c < u'0' || c > u'9') return 0;
    // Clamping at each digit keeps the next multiplication within 64 bits however long the text
    // is: 99999999999 gives 2147483647. An empty text gives 0, and so does 12a.
    value = std::min<int64_t>(value * 10 + (c - u'0'), INT32_MAX);
  }
  return static_cast<int32_t>(value);
}

}  // namespace xls
