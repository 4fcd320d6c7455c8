#pragma once
// The merged cells of the BIFF side of a sheet: a list of areas that are
// never split.

#include <cstdint>

#include "workbook/biff/CellAreas97.h"

namespace xls {

class TMergedCells : public TSolidCellAreas97 {
public:
  // Copies the merged areas that lie wholly inside the source rectangle to
  // the destination: each is moved by the delta, clipped to the grid, and
  // appended as a new area. A copy that is left off the grid is dropped;
  // when any copy would overlap a merged area or another copy, nothing is
  // added (merged areas may never overlap) and CopyFailed is set.
  void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;
  // Whether the last Copy was refused because of an overlap.
  bool CopyFailed() const { return FCopyFailed; }

private:
  bool FCopyFailed = false;
};

}  // namespace xls
