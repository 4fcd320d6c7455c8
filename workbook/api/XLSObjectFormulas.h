#pragma once
// The formula texts held by area-bound objects of a sheet (conditional
// formats and data validations). A text is written as if it stood in the
// top-left cell of the object's first area: its relative references are
// relative to that cell. Edits compile a text, change the code and turn it
// back into text, so that the references follow the cells exactly as those
// of cell formulas do.

#include <cstdint>
#include <functional>
#include <string>

#include "workbook/formula/XLSPtgs.h"
#include "workbook/model/Xc12DataCondFmt.h"

namespace xls {

class TXLSFormulaHandler;

// A change of compiled code in place; its size never changes.
using TXLSObjectCodeEdit = std::function<void(TXLSPtgs* APtgs, int32_t ASize)>;

// The top-left cell of an object's first area; false when it has no area.
bool ObjectFormulaAnchor(const TCellAreas& AAreas, int32_t& ACol, int32_t& ARow);

// Whether the object holds a formula text (a rule's formula, a threshold
// of kind formula, a validation's first or second formula).
bool ObjectHasFormulas(const TXc12ConditionalFormatting& AFormat);
bool ObjectHasFormulas(const TXc12DataValidation& AValidation);

// Every formula text of the object, compiled on sheet ASheetIndex at the
// cell (ACol, ARow), given to AEdit and written back when the code changed.
// A text that does not compile, or whose code can not be turned back into
// text, stays as it is with a warning.
void EditObjectFormulas(TXLSFormulaHandler& AHandler, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                        TXc12ConditionalFormatting& AFormat, const TXLSObjectCodeEdit& AEdit);
void EditObjectFormulas(TXLSFormulaHandler& AHandler, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                        TXc12DataValidation& AValidation, const TXLSObjectCodeEdit& AEdit);

}  // namespace xls
