#pragma once
// The colour indexes of the BIFF records against the file formats'
// palette.

#include <cstdint>

#include "workbook/model/Xc12Color.h"

namespace xls {

// The index among the palette entries 8..63 of the file formats' palette
// (PaletteBGR; AColor in the same byte order) whose colour has the smallest
// sum of absolute differences of the three colour bytes; the lowest index
// wins a tie.
int32_t NearestPaletteIndex(const TXc12Palette& APalette, uint32_t AColor);
// The palette entry of AIndex and 0x7F (PaletteBGR); 0 for an index beyond
// the palette's 66 entries.
uint32_t PaletteColor(const TXc12Palette& APalette, int32_t AIndex);
// The index, or 64 (automatic) when it exceeds 64.
uint16_t CapColorIndex(uint16_t AIndex);

}  // namespace xls
