#pragma once
// How a sheet is shown: its sheet views (window settings, zoom, panes,
// selections and pivot selections) and its custom views, which also keep
// their own print settings and autofilter.

#include <cstdint>
#include <memory>
#include <string>

#include "workbook/model/CellAreas.h"
#include "workbook/model/IndexObjectList.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12DataAutofilter.h"
#include "workbook/model/Xc12DataList.h"
#include "workbook/model/Xc12DataPrint.h"

namespace xls {

enum TXc12SheetState : uint8_t { x12ssVisible, x12ssHidden, x12ssVeryHidden };
enum TXc12SheetViewType : uint8_t { x12svtNormal, x12svtPageBreakPreview, x12svtPageLayout };
enum TXc12PaneEnum : uint8_t { x12pBottomRight, x12pTopRight, x12pBottomLeft, x12pTopLeft };
enum TXc12PaneState : uint8_t { x12psSplit, x12psFrozen, x12psFrozenSplit };
enum TXc12Axis : uint8_t { x12aAxisRow, x12aAxisCol, x12aAxisPage, x12aAxisValues, x12aUnknown };
enum TXc12PivotAreaType : uint8_t {
  x12patNone, x12patNormal, x12patData, x12patAll, x12patOrigin, x12patButton, x12patTopRight
};

class TXc12Pane {
public:
  // No split, top-left cell unset, top-left pane active, split state.
  void Clear();
  XC12_PROPERTY(double, XSplit)
  XC12_PROPERTY(double, YSplit)
  XC12_PROPERTY(TXLSCellArea, TopLeftCell)
  XC12_PROPERTY(TXc12PaneEnum, ActivePane)
  XC12_PROPERTY(TXc12PaneState, State)
  XC12_PROPERTY(bool, Excel97)

private:
  double FXSplit = 0;
  double FYSplit = 0;
  TXLSCellArea FTopLeftCell;
  TXc12PaneEnum FActivePane = x12pTopLeft;
  TXc12PaneState FState = x12psSplit;
  bool FExcel97 = false;
};

class TXc12Selection {
public:
  TXc12Selection() { Clear(); }
  // Top-left pane, active cell A1 (id 0), the selected areas the cell A1.
  void Clear();
  XC12_PROPERTY(TXc12PaneEnum, Pane)
  XC12_PROPERTY(TXLSCellArea, ActiveCell)
  XC12_PROPERTY(int32_t, ActiveCellId)
  XC12_MEMBER(TCellAreas, SQRef)

private:
  TXc12PaneEnum FPane;
  TXLSCellArea FActiveCell;
  int32_t FActiveCellId;
  TCellAreas FSQRef;
};

class TXc12Selections : public TXc12ObjectList<TXc12Selection> {};

class TXc12PivotAreaReference {
public:
  TXc12PivotAreaReference() { Clear(); }
  // No field, selected, every other flag false, no values.
  void Clear();
  // The field's index, -1 when none is given (0 is the first field). The
  // file holds it unsigned: the data field, -2, stands there as 4294967294.
  XC12_PROPERTY(int32_t, Field)
  XC12_PROPERTY(bool, Selected)
  XC12_PROPERTY(bool, ByPosition)
  XC12_PROPERTY(bool, Relative)
  XC12_PROPERTY(bool, DefaultSubtotal)
  XC12_PROPERTY(bool, SumSubtotal)
  XC12_PROPERTY(bool, CountASubtotal)
  XC12_PROPERTY(bool, AvgSubtotal)
  XC12_PROPERTY(bool, MaxSubtotal)
  XC12_PROPERTY(bool, MinSubtotal)
  XC12_PROPERTY(bool, ProductSubtotal)
  XC12_PROPERTY(bool, CountSubtotal)
  XC12_PROPERTY(bool, StdDevSubtotal)
  XC12_PROPERTY(bool, StdDevPSubtotal)
  XC12_PROPERTY(bool, VarSubtotal)
  XC12_PROPERTY(bool, VarPSubtotal)
  XC12_MEMBER(TIntegerList, Values)

private:
  int32_t FField;
  bool FSelected, FByPosition, FRelative, FDefaultSubtotal, FSumSubtotal, FCountASubtotal, FAvgSubtotal;
  bool FMaxSubtotal, FMinSubtotal, FProductSubtotal, FCountSubtotal, FStdDevSubtotal, FStdDevPSubtotal;
  bool FVarSubtotal, FVarPSubtotal;
  TIntegerList FValues;
};

class TXc12PivotAreaReferences : public TXc12ObjectList<TXc12PivotAreaReference> {};

class TXc12PivotArea {
public:
  TXc12PivotArea() { Clear(); }
  // No field, a normal area of data only with outline, offset unset, axis
  // unknown, no field position, no references; the other flags false.
  void Clear();
  // The field's index (-2 the data field), -1 when none is given: 0 is the
  // first field, not the absence of one.
  XC12_PROPERTY(int32_t, Field)
  XC12_PROPERTY(TXc12PivotAreaType, Type_)
  XC12_PROPERTY(bool, DataOnly)
  XC12_PROPERTY(bool, LabelOnly)
  XC12_PROPERTY(bool, GrandRow)
  XC12_PROPERTY(bool, GrandCol)
  XC12_PROPERTY(bool, CacheIndex)
  XC12_PROPERTY(bool, Outline)
  XC12_PROPERTY(TXLSCellArea, Offset)
  XC12_PROPERTY(bool, CollapsedLevelsAreSubtotals)
  XC12_PROPERTY(TXc12Axis, Axis)
  // -1 when none is given, as for Field.
  XC12_PROPERTY(int32_t, FieldPosition)
  XC12_MEMBER(TXc12PivotAreaReferences, References)

private:
  int32_t FField;
  TXc12PivotAreaType FType_;
  bool FDataOnly, FLabelOnly, FGrandRow, FGrandCol, FCacheIndex, FOutline;
  TXLSCellArea FOffset;
  bool FCollapsedLevelsAreSubtotals;
  TXc12Axis FAxis;
  int32_t FFieldPosition;
  TXc12PivotAreaReferences FReferences;
};

class TXc12PivotSelection {
public:
  TXc12PivotSelection() { Clear(); }
  // Top-left pane, flags false, axis unknown, the positions 0, no
  // relationship id, the pivot area cleared; Count stays.
  void Clear();
  XC12_PROPERTY(TXc12PaneEnum, Pane)
  XC12_PROPERTY(bool, ShowHeader)
  XC12_PROPERTY(bool, Label_)
  XC12_PROPERTY(bool, Data)
  XC12_PROPERTY(bool, Extendable)
  XC12_PROPERTY(int32_t, Count)
  XC12_PROPERTY(TXc12Axis, Axis)
  XC12_PROPERTY(int32_t, Dimension)
  XC12_PROPERTY(int32_t, Start)
  XC12_PROPERTY(int32_t, Min)
  XC12_PROPERTY(int32_t, Max)
  XC12_PROPERTY(int32_t, ActiveRow)
  XC12_PROPERTY(int32_t, ActiveCol)
  XC12_PROPERTY(int32_t, PreviousRow)
  XC12_PROPERTY(int32_t, PreviousCol)
  XC12_PROPERTY(int32_t, Click)
  XC12_PROPERTY_STR(RId)
  XC12_MEMBER(TXc12PivotArea, PivotArea)

private:
  TXc12PaneEnum FPane;
  bool FShowHeader, FLabel_, FData, FExtendable;
  int32_t FCount = 0;
  TXc12Axis FAxis;
  int32_t FDimension, FStart, FMin, FMax, FActiveRow, FActiveCol, FPreviousRow, FPreviousCol, FClick;
  std::u16string FRId;
  TXc12PivotArea FPivotArea;
};

class TXc12PivotSelections : public TXc12ObjectList<TXc12PivotSelection> {};

class TXc12SheetView {
public:
  TXc12SheetView() { Clear(); }
  // Grid lines, headers, zeros, ruler, outline symbols, default grid colour
  // and white space shown; normal view; top-left cell unset; colour id 64;
  // zoom 100 (the other zooms and the workbook view id 0); pane cleared; no
  // selections. ZoomToFit stays.
  void Clear();
  XC12_PROPERTY(bool, WindowProtection)
  XC12_PROPERTY(bool, ShowFormulas)
  XC12_PROPERTY(bool, ShowGridLines)
  XC12_PROPERTY(bool, ShowRowColHeaders)
  XC12_PROPERTY(bool, ShowZeros)
  XC12_PROPERTY(bool, RightToLeft)
  XC12_PROPERTY(bool, TabSelected)
  XC12_PROPERTY(bool, ShowRuler)
  XC12_PROPERTY(bool, ShowOutlineSymbols)
  XC12_PROPERTY(bool, DefaultGridColor)
  XC12_PROPERTY(bool, ShowWhiteSpace)
  XC12_PROPERTY(TXc12SheetViewType, View)
  XC12_PROPERTY(TXLSCellArea, TopLeftCell)
  XC12_PROPERTY(int32_t, ColorId)
  XC12_PROPERTY(int32_t, ZoomScale)
  XC12_PROPERTY(int32_t, ZoomScaleNormal)
  XC12_PROPERTY(int32_t, ZoomScaleSheetLayoutView)
  XC12_PROPERTY(int32_t, ZoomScalePageLayoutView)
  XC12_PROPERTY(int32_t, WorkbookViewId)
  XC12_MEMBER(TXc12Pane, Pane)
  XC12_MEMBER(TXc12Selections, Selection)
  XC12_MEMBER(TXc12PivotSelections, PivotSelection)
  XC12_PROPERTY(bool, ZoomToFit)

private:
  bool FWindowProtection, FShowFormulas, FShowGridLines, FShowRowColHeaders, FShowZeros, FRightToLeft;
  bool FTabSelected, FShowRuler, FShowOutlineSymbols, FDefaultGridColor, FShowWhiteSpace;
  TXc12SheetViewType FView;
  TXLSCellArea FTopLeftCell;
  int32_t FColorId, FZoomScale, FZoomScaleNormal, FZoomScaleSheetLayoutView, FZoomScalePageLayoutView;
  int32_t FWorkbookViewId;
  TXc12Pane FPane;
  TXc12Selections FSelection;
  TXc12PivotSelections FPivotSelection;
  bool FZoomToFit = false;
};

class TXc12SheetViews : public TXc12ObjectList<TXc12SheetView> {};

class TXc12CustomSheetView {
public:
  // The view's autofilter is a plain one made with AClassFactory.
  explicit TXc12CustomSheetView(TXLSClassFactory* AClassFactory);
  // No GUID, scale 100, colour id 64; grid lines, headers, outline symbols,
  // zeros and ruler shown; the other flags false, visible, normal view;
  // top-left cell unset; every member cleared.
  void Clear();

  XC12_PROPERTY_STR(GUID)
  XC12_PROPERTY(int32_t, Scale)
  XC12_PROPERTY(int32_t, ColorId)
  XC12_PROPERTY(bool, ShowPageBreaks)
  XC12_PROPERTY(bool, ShowFormulas)
  XC12_PROPERTY(bool, ShowGridLines)
  XC12_PROPERTY(bool, ShowRowCol)
  XC12_PROPERTY(bool, OutlineSymbols)
  XC12_PROPERTY(bool, ZeroValues)
  XC12_PROPERTY(bool, FitToPage)
  XC12_PROPERTY(bool, PrintArea)
  XC12_PROPERTY(bool, Filter)
  XC12_PROPERTY(bool, ShowAutoFilter)
  XC12_PROPERTY(bool, HiddenRows)
  XC12_PROPERTY(bool, HiddenColumns)
  XC12_PROPERTY(TXc12SheetState, State)
  XC12_PROPERTY(bool, FilterUnique)
  XC12_PROPERTY(TXc12SheetViewType, View)
  XC12_PROPERTY(bool, ShowRuler)
  XC12_PROPERTY(TXLSCellArea, TopLeftCell)
  XC12_MEMBER(TXc12Pane, Pane)
  XC12_MEMBER(TXc12Selection, Selection)
  XC12_MEMBER(TXc12PageBreaks, RowBreaks)
  XC12_MEMBER(TXc12PageBreaks, ColBreaks)
  XC12_MEMBER(TXc12PageMargins, PageMargins)
  XC12_MEMBER(TXc12PrintOptions, PrintOptions)
  XC12_MEMBER(TXc12PageSetup, PageSetup)
  XC12_MEMBER(TXc12HeaderFooter, HeaderFooter)
  XC12_MEMBER(TXc12AutoFilter, AutoFilter)
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }

private:
  TXLSClassFactory* FClassFactory;
  std::u16string FGUID;
  int32_t FScale, FColorId;
  bool FShowPageBreaks, FShowFormulas, FShowGridLines, FShowRowCol, FOutlineSymbols, FZeroValues;
  bool FFitToPage, FPrintArea, FFilter, FShowAutoFilter, FHiddenRows, FHiddenColumns;
  TXc12SheetState FState;
  bool FFilterUnique;
  TXc12SheetViewType FView;
  bool FShowRuler;
  TXLSCellArea FTopLeftCell;
  TXc12Pane FPane;
  TXc12Selection FSelection;
  TXc12PageBreaks FRowBreaks;
  TXc12PageBreaks FColBreaks;
  TXc12PageMargins FPageMargins;
  TXc12PrintOptions FPrintOptions;
  TXc12PageSetup FPageSetup;
  TXc12HeaderFooter FHeaderFooter;
  TXc12AutoFilter FAutoFilter;
};

class TXc12CustomSheetViews : public TXc12ObjectList<TXc12CustomSheetView> {
public:
  explicit TXc12CustomSheetViews(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}
  // A new view with the list's class factory, appended.
  TXc12CustomSheetView* Add() { return Append(std::make_unique<TXc12CustomSheetView>(FClassFactory)); }

private:
  TXLSClassFactory* FClassFactory;
};

}  // namespace xls
