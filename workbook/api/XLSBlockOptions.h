#pragma once
// The option sets of the block operations on sheets: what a copy or move of
// cells carries along, and what a delete of cells removes.

#include <cstdint>

#include "platform/EnumSet.h"

namespace xls {

enum TCopyCellsOption : uint8_t {
  ccoAdjustCells,
  ccoLockStartRow,
  ccoForceAdjust,
  ccoCopyValues,
  ccoCopyClearFormulas,
  ccoCopyShapes,
  ccoCopyNotes,
  ccoCopyCondFmt,
  ccoCopyValidations,
  ccoCopyMerged,
};
using TCopyCellsOptions = TEnumSet<TCopyCellsOption>;
// The options of whole column, row and move operations, and of sheet
// copies within a workbook.
inline constexpr TCopyCellsOptions CopyAllCells = TCopyCellsOptions::FromBits(1001);
inline constexpr TCopyCellsOptions CopySheetCells = TCopyCellsOptions::FromBits(488);
// What whole columns and rows take along when they are copied or moved
// within one sheet: values, shapes, notes, conditional formats,
// validations and merged areas.
inline constexpr TCopyCellsOptions CopyLineCells = TCopyCellsOptions::FromBits(1000);

enum TXLSDeleteOption : uint8_t {
  xdoCellValues,
  xdoFormats,
  xdoComments,
  xdoDataValidations,
  xdoConditionalFormats,
  xdoAutofilters,
  xdoDrawing,
};
using TXLSDeleteOptions = TEnumSet<TXLSDeleteOption>;
inline constexpr TXLSDeleteOptions DeleteAll = TXLSDeleteOptions::FromBits(127);

}  // namespace xls
