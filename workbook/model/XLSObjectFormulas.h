#pragma once
// The formula texts held by area-bound objects of a sheet (conditional
// formats and data validations). A text is written as if it stood in the
// top-left cell of the object's first area: its relative references are
// relative to that cell. Edits go through the formula engine's
// TSheetFormulaCode, which compiles a text, changes the code and turns it
// back into text, so that the references follow the cells exactly as those
// of cell formulas do.

#include <cstdint>
#include <functional>
#include <string>

#include "workbook/model/SheetFormulaCode.h"
#include "workbook/model/Xc12DataCondFmt.h"

namespace xls {

// The top-left cell of an object's first area; false when it has no area.
bool ObjectFormulaAnchor(const TCellAreas& AAreas, int32_t& ACol, int32_t& ARow);

// Whether the object holds a formula text (a rule's formula, a threshold
// of kind formula, a validation's first or second formula).
bool ObjectHasFormulas(const TXc12ConditionalFormatting& AFormat);
bool ObjectHasFormulas(const TXc12DataValidation& AValidation);

// Every formula text of the object, compiled on sheet ASheetIndex at the
// cell (ACol, ARow), given to AEdit and written back when the code changed
// (TSheetFormulaCode::EditText).
void EditObjectFormulas(TSheetFormulaCode& ACode, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                        TXc12ConditionalFormatting& AFormat, const TSheetTokenEdit& AEdit);
void EditObjectFormulas(TSheetFormulaCode& ACode, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                        TXc12DataValidation& AValidation, const TSheetTokenEdit& AEdit);

}  // namespace xls
