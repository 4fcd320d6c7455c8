#pragma once
// A sheet object placed by a list of areas (a validation, a conditional
// format): the move-and-copy edits of the sheet's cells are the edits of
// that list.

#include <cstdint>

#include "workbook/model/CellAreas.h"

namespace xls {

template <class TBase>
class TXLSAreaMoveCopy : public TBase {
public:
  // Whether the rectangle overlaps one of the areas.
  bool Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override {
    return ItemAreas().AreaInAreas(ACol1, ARow1, ACol2, ARow2);
  }
  // Adds the part of the areas inside the rectangle, moved by the delta.
  void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override {
    ItemAreas().Copy(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
  }
  // Removes the rectangle from the areas.
  void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override {
    ItemAreas().Delete(ACol1, ARow1, ACol2, ARow2);
  }
  // Keeps only the parts of the areas inside the rectangle.
  void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override {
    ItemAreas().Include(ACol1, ARow1, ACol2, ARow2);
  }
  void Move(int32_t ADeltaCol, int32_t ADeltaRow) override { ItemAreas().Move(ADeltaCol, ADeltaRow); }
  // Moves the parts of the areas inside the rectangle.
  void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override {
    ItemAreas().Move(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
  }

protected:
  virtual TCellAreas& ItemAreas() = 0;
};

}  // namespace xls
