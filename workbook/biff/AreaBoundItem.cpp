/*
 * Passes every sheet edit and the overlap test, arguments unchanged, to the item's list of areas.
 * The list alone decides how an edit changes it, and no other state is kept in step here, so a
 * derived item with data tied to its areas has to override these methods.
 */
#include "workbook/biff/AreaBoundItem.h"

namespace xls {

bool TAreaBoundItem::Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return FAreas.AreaInAreas(ACol1, ARow1, ACol2, ARow2);
}

void TAreaBoundItem::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                          int32_t ADeltaRow) {
  FAreas.Copy(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
}

void TAreaBoundItem::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  FAreas.Delete(ACol1, ARow1, ACol2, ARow2);
}

void TAreaBoundItem::Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  FAreas.Include(ACol1, ARow1, ACol2, ARow2);
}

void TAreaBoundItem::Move(int32_t ADeltaCol, int32_t ADeltaRow) { FAreas.Move(ADeltaCol, ADeltaRow); }

void TAreaBoundItem::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                          int32_t ADeltaRow) {
  FAreas.Move(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
}

}  // namespace xls
