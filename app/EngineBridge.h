#pragma once
// The two formatting operations the wizard needs of the engine, each kept in
// one small function.

#include <cstdint>

namespace xls {

class TXLSWorksheet;

// Gives the cell a red font, keeping the rest of its format.
void SetCellFontRed(TXLSWorksheet& ASheet, int32_t ACol, int32_t ARow);
// The column's width in 1/256 of a character.
void SetColumnWidth(TXLSWorksheet& ASheet, int32_t ACol, int32_t AWidth);

}  // namespace xls
