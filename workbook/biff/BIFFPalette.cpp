#include "workbook/biff/BIFFPalette.h"

#include <cstdlib>

namespace xls {

int32_t NearestPaletteIndex(const TXc12Palette& APalette, uint32_t AColor) {
  int32_t best = 8;
  int32_t bestDist = 0xFFFFFF;
  for (int32_t i = 8; i <= 63; ++i) {
    const uint32_t c = APalette.PaletteBGR[static_cast<size_t>(i)];
    int32_t dist = 0;
    for (int shift = 0; shift < 24; shift += 8)
      dist += std::abs(static_cast<int32_t>((c >> shift) & 0xFF) - static_cast<int32_t>((AColor >> shift) & 0xFF));
    if (dist < bestDist) {
      bestDist = dist;
      best = i;
    }
  }
  return best;
}

uint32_t PaletteColor(const TXc12Palette& APalette, int32_t AIndex) {
  const auto i = static_cast<size_t>(AIndex & 0x7F);
  return i < APalette.PaletteBGR.size() ? APalette.PaletteBGR[i] : 0;
}

uint16_t CapColorIndex(uint16_t AIndex) { return AIndex > 64 ? 64 : AIndex; }

}  // namespace xls
