/*
 * Resets the sheet's settings objects and collections to their defaults, and holds the two setters
 * that convert text: a password to its hash and an A1 reference to a column and row. The Clear
 * methods work field by field, so a new field keeps its old value unless it is added there too.
 */
#include "workbook/model/Xc12DataSheetProps.h"

#include "workbook/model/XLSUtils.h"

namespace xls {

// The constructor relies on this for its flags, which have no initial values of their own.
void TXc12SheetPr::Clear() {
  FSyncHorizontal = false;
  FSyncVertical = false;
  ClearCellArea(FSyncRef);
  FTransitionEvaluation = false;
  FTransitionEntry = false;
  FPublished_ = true;
  FCodeName.clear();
  FFilterMode = false;
  FEnableFormatConditionsCalculation = true;
  FTabColor = TXc12Color();
  FTabColor.ColorType = exctUnassigned;
  FOutlinePr.Clear();
  FPageSetupPr.Clear();
}

void TXc12SheetProtection::SetPasswordAsString(std::u16string_view AValue) {
  FPassword = PasswordHash16(AValue);
  FAlgorithmName.clear();
  FHashValue.clear();
  FSaltValue.clear();
  FSpinCount = 0;
}

void TXc12ProtectedRange::Clear() {
  FPassword = 0;
  FSqref.Clear();
  FName.clear();
  FSecurityDescriptor.clear();
  FAlgorithmName.clear();
  FHashValue.clear();
  FSaltValue.clear();
  FSpinCount = 0;
}

TXc12InputCell* Tx12InputCells::Add(std::u16string_view ACellRef) {
  TXc12InputCell* cell = Add();
  int32_t col = 0, row = 0;
  // Parsed into locals, so a failed parse leaves the new cell's position untouched; the cell is
  // still appended and returned.
  if (A1TextToCell(ACellRef, col, row)) {
    cell->SetCol(col);
    cell->SetRow(row);
  }
  return cell;
}

void TXc12Scenario::Clear() {
  FName.clear();
  FLocked = false;
  FHidden = false;
  FUser.clear();
  FComment.clear();
  FInputCells.Clear();
}

void TXc12Scenarios::Clear() {
  // Qualified because this Clear hides the list's own; an unqualified call would recurse without
  // end.
  TXc12ObjectList<TXc12Scenario>::Clear();
  FCurrent = 0;
  FShow = 0;
}

void TXc12DataRef::Clear() {
  ClearCellArea(FRef);
  FName.clear();
  FSheet.clear();
  FRId.clear();
}

void TXc12DataConsolidate::Clear() {
  FFunction = x12dcfSum;
  FLeftLabels = false;
  FTopLabels = false;
  FLink = false;
  FDataRefs.Clear();
}

void TXc12IgnoredError::Clear() {
  FSqref.Clear();
  FEvalError = FTwoDigitTextYear = FNumberStoredAsText = FFormula = false;
  FFormulaRange = FUnlockedFormula = FEmptyCellReference = false;
  FListDataValidation = FCalculatedColumn = false;
}

void TXc12CellSmartTag::Clear() {
  TXc12ObjectList<TXc12CellSmartTagPr>::Clear();
  FType_ = 0;
  FDeleted = false;
  FXmlBased = false;
}

void TXc12CellSmartTags::Clear() {
  TXc12ObjectList<TXc12CellSmartTag>::Clear();
  FRef.Clear();
}

}  // namespace xls
