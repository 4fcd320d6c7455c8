#pragma once
// An item of a move/copy collection whose place on the sheet is a list of
// areas (a conditional format, a data validation): the edits of the sheet's
// cells are the edits of its areas.

#include <cstdint>

#include "workbook/biff/CellAreas97.h"
#include "workbook/biff/CollectionMoveCopy.h"

namespace xls {

class TAreaBoundItem : public TCollectionItemMoveCopy {
public:
  TCellAreas97& Areas() { return FAreas; }
  const TCellAreas97& Areas() const { return FAreas; }

  // Forwarded to the areas; Intersect is their AreaInAreas.
  bool Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;
  void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  void Move(int32_t ADeltaCol, int32_t ADeltaRow) override;
  void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;

protected:
  TCellAreas97 FAreas;
};

}  // namespace xls
