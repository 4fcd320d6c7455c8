/*
 * Puts the objects that describe how a sheet is shown back to their starting state. The call runs
 * from the outside in: a sheet view sets its own fields, then clears its pane and its two lists,
 * and a custom view goes on to its breaks, print settings and autofilter. Apart from the pane, the
 * classes call Clear from their constructors and declare most plain fields without a value, so a
 * field added to them needs its first value here.
 */
#include "workbook/model/Xc12DataSheetViews.h"

namespace xls {

// The class has no constructor that calls this; its member initializers repeat the same values,
// and both places have to agree.
void TXc12Pane::Clear() {
  FXSplit = 0;
  FYSplit = 0;
  ClearCellArea(FTopLeftCell);
  FActivePane = x12pTopLeft;
  FState = x12psSplit;
  FExcel97 = false;
}

void TXc12Selection::Clear() {
  FPane = x12pTopLeft;
  FActiveCell = CellAreaOfCell(0, 0);
  FActiveCellId = 0;
  // The old areas go first, so that A1 is the only one left.
  FSQRef.Clear();
  FSQRef.Add(0, 0);
}

void TXc12PivotAreaReference::Clear() {
  FField = -1;
  FSelected = true;
  FByPosition = FRelative = FDefaultSubtotal = FSumSubtotal = FCountASubtotal = FAvgSubtotal = false;
  FMaxSubtotal = FMinSubtotal = FProductSubtotal = FCountSubtotal = FStdDevSubtotal = FStdDevPSubtotal = false;
  FVarSubtotal = FVarPSubtotal = false;
  FValues.Clear();
}

void TXc12PivotArea::Clear() {
  FField = -1;
  FType_ = x12patNormal;
  FDataOnly = true;
  FLabelOnly = FGrandRow = FGrandCol = FCacheIndex = false;
  FOutline = true;
  ClearCellArea(FOffset);
  FCollapsedLevelsAreSubtotals = false;
  FAxis = x12aUnknown;
  FFieldPosition = -1;
  FReferences.Clear();
}

void TXc12PivotSelection::Clear() {
  FPane = x12pTopLeft;
  FShowHeader = FLabel_ = FData = FExtendable = false;
  FAxis = x12aUnknown;
  FDimension = FStart = FMin = FMax = FActiveRow = FActiveCol = FPreviousRow = FPreviousCol = FClick = 0;
  FRId.clear();
  FPivotArea.Clear();
}

void TXc12SheetView::Clear() {
  FWindowProtection = FShowFormulas = FRightToLeft = FTabSelected = false;
  FShowGridLines = FShowRowColHeaders = FShowZeros = FShowRuler = FShowOutlineSymbols = true;
  FDefaultGridColor = FShowWhiteSpace = true;
  FView = x12svtNormal;
  ClearCellArea(FTopLeftCell);
  FColorId = 64;
  FZoomScale = 100;
  FZoomScaleNormal = FZoomScaleSheetLayoutView = FZoomScalePageLayoutView = 0;
  FWorkbookViewId = 0;
  FPane.Clear();
  FSelection.Clear();
  FPivotSelection.Clear();
}

TXc12CustomSheetView::TXc12CustomSheetView(TXLSClassFactory* AClassFactory)
    : FClassFactory(AClassFactory), FAutoFilter(AClassFactory) {
  Clear();
}

void TXc12CustomSheetView::Clear() {
  FGUID.clear();
  FScale = 100;
  FColorId = 64;
  FShowPageBreaks = FShowFormulas = false;
  FShowGridLines = FShowRowCol = FOutlineSymbols = FZeroValues = true;
  FFitToPage = FPrintArea = FFilter = FShowAutoFilter = FHiddenRows = FHiddenColumns = false;
  FState = x12ssVisible;
  FFilterUnique = false;
  FView = x12svtNormal;
  FShowRuler = true;
  ClearCellArea(FTopLeftCell);
  FPane.Clear();
  // One selection object, not a list as in the sheet view, so a selection of A1 remains after
  // clearing.
  FSelection.Clear();
  FRowBreaks.Clear();
  FColBreaks.Clear();
  FPageMargins.Clear();
  FPrintOptions.Clear();
  FPageSetup.Clear();
  FHeaderFooter.Clear();
  FAutoFilter.Clear();
}

}  // namespace xls
