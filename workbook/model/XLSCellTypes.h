#pragma once
// The kinds of cells and of formula cells, shared by the cell store, the
// readers and writers and the workbook API.

#include <cstdint>

namespace xls {

enum TXLSCellType : uint8_t {
  xctNone,
  xctBlank,
  xctBoolean,
  xctError,
  xctString,
  xctFloat,
  xctFloatFormula,
  xctStringFormula,
  xctBooleanFormula,
  xctErrorFormula,
};

// What a formula cell is: a formula of its own, the top-left cell of an array
// formula or data table, or a cell inside one (a child, which only names the
// top-left cell).
enum TXLSCellFormulaType : uint8_t {
  xcftNormal,
  xcftArray,
  xcftDataTable,
  xcftArrayChild,
  xcftArrayChild97,
  xcftDataTableChild,
};

}  // namespace xls
