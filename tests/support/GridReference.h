#pragma once
// A simple model of a sheet's grid for the tests of what lies on it: an
// area as a box of cells, and the box after lines are inserted or deleted,
// worked out cell by cell (each cell goes on its own, and the box is then
// what its cells span). Boxes are kept far from the grid's edges, where the
// line mapping has rules of its own (tested through the table of cases).

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>

#include "platform/Unicode.h"
#include "workbook/model/XLSCellRef.h"

namespace xls::test {

struct TGridBox {
  int32_t C1, R1, C2, R2;
  auto operator<=>(const TGridBox&) const = default;
  bool Has(int32_t C, int32_t R) const { return C >= C1 && C <= C2 && R >= R1 && R <= R2; }
  bool Inside(const TGridBox& O) const { return C1 >= O.C1 && C2 <= O.C2 && R1 >= O.R1 && R2 <= O.R2; }
  bool Meets(const TGridBox& O) const { return C1 <= O.C2 && C2 >= O.C1 && R1 <= O.R2 && R2 >= O.R1; }
};

inline std::ostream& operator<<(std::ostream& AOut, const TGridBox& A) {
  return AOut << U8(CellToA1Text(A.C1, A.R1)) << ":" << U8(CellToA1Text(A.C2, A.R2));
}

// One line after ADelta lines inserted before line AAt (ADelta > 0) or
// deleted from AAt on (ADelta < 0); false when it was deleted.
inline bool MapGridLine(int32_t& ALine, int32_t AAt, int32_t ADelta) {
  if (ADelta < 0 && ALine >= AAt && ALine < AAt - ADelta) return false;
  if (ALine >= AAt) ALine += ADelta;
  return true;
}

// ABox after ADelta rows (ARows) or columns inserted before line AAt
// (ADelta > 0) or deleted from AAt on (ADelta < 0); false when none of its
// cells is left.
inline bool MapGridBoxLines(TGridBox& ABox, bool ARows, int32_t AAt, int32_t ADelta) {
  bool any = false;
  TGridBox b{INT32_MAX, INT32_MAX, -1, -1};
  for (int32_t r = ABox.R1; r <= ABox.R2; ++r)
    for (int32_t c = ABox.C1; c <= ABox.C2; ++c) {
      int32_t line = ARows ? r : c;
      if (!MapGridLine(line, AAt, ADelta)) continue;
      const int32_t nc = ARows ? c : line, nr = ARows ? line : r;
      b = {std::min(b.C1, nc), std::min(b.R1, nr), std::max(b.C2, nc), std::max(b.R2, nr)};
      any = true;
    }
  if (any) ABox = b;
  return any;
}

}  // namespace xls::test
