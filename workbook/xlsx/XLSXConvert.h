#pragma once
// The value maps between the SpreadsheetML model (the TST_ enumerations and
// TCT_Color of gen/workbook/xlsx/XpgXLSX*.h) and the workbook data model (the
// TXc12 enumerations and TXc12Color), shared by the .xlsx reader and writer.
//
// Most enumerations have the same value order on both sides; their maps
// pass the ordinal through and give the unset value (255) for anything out
// of range, so that a damaged value never becomes an out-of-range model
// value. Where the orders differ (underline, calendar type) the maps go by
// meaning. On reading, an unset horizontal alignment, vertical alignment or
// pattern reads as general, bottom and none, which is what the format means
// by their absence.
//
// The overloads are named after the direction: XLSXToModel takes a package
// value, ModelToXLSX a model value. Model enumerations that more than one
// package enumeration maps to have maps of their own name.

#include <cstdint>
#include <string_view>

#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DataAutofilter.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12DataPrint.h"
#include "workbook/model/Xc12DataSheetProps.h"
#include "workbook/model/Xc12DataSheetViews.h"
#include "workbook/model/Xc12DataTables.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12StyleItems.h"
#include "gen/workbook/xlsx/XpgXLSXShared.h"

namespace xls {

// ---- Colours ----------------------------------------------------------------

// auto -> automatic; theme (not negative) -> theme colour with its tint;
// else without indexed -> the rgb value (all 32 bits kept, so an alpha byte
// survives); else the indexed colour. The cached RGB is resolved with
// APalette at once.
TXc12Color XLSXToModelColor(const xlsx::TCT_Color& AColor, const TXc12Palette& APalette);
// Sets auto, indexed, rgb or theme by the colour's type (an unassigned
// colour sets none of them) and always the tint. AColor is not cleared first.
void ModelToXLSXColor(const TXc12Color& AColor, xlsx::TCT_Color& ATarget);

// ---- Cell errors ------------------------------------------------------------

// Exactly one of "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?",
// "#NUM!", "#N/A", "#GETTING_DATA" (white space around it ignored); errUnknown
// for any other text.
TXc12CellError XLSXErrorTextToCellError(std::u16string_view AText);
// The text of an error code; "#VALUE!" for errUnknown and codes out of range,
// so that a file never receives a text no reader knows.
std::u16string_view XLSXCellErrorToErrorText(TXc12CellError AError);

// ---- Styles -----------------------------------------------------------------

// Model xulNone 0, xulSingle 1, xulDouble 2, xulSingleAccount 3,
// xulDoubleAccount 4; package single 0, double 1, singleAccounting 2,
// doubleAccounting 3, none 4. Unset reads as none; xulNone writes none.
TXc12Underline XLSXToModel(xlsx::TST_UnderlineValues AValue);
xlsx::TST_UnderlineValues ModelToXLSX(TXc12Underline AValue);
// baseline / superscript / subscript; unset reads as none (baseline).
TXc12SubSuperscript XLSXToModel(xlsx::TST_VerticalAlignRun AValue);
xlsx::TST_VerticalAlignRun ModelToXLSX(TXc12SubSuperscript AValue);
TXc12CellBorderStyle XLSXToModel(xlsx::TST_BorderStyle AValue);  // unset: none
xlsx::TST_BorderStyle ModelToXLSX(TXc12CellBorderStyle AValue);
TXc12FillPattern XLSXToModel(xlsx::TST_PatternType AValue);  // unset: none
xlsx::TST_PatternType ModelToXLSX(TXc12FillPattern AValue);
TXc12HorizAlignment XLSXToModel(xlsx::TST_HorizontalAlignment AValue);  // unset: general
xlsx::TST_HorizontalAlignment ModelToXLSX(TXc12HorizAlignment AValue);
TXc12VertAlignment XLSXToModel(xlsx::TST_VerticalAlignment AValue);  // unset: bottom
xlsx::TST_VerticalAlignment ModelToXLSX(TXc12VertAlignment AValue);
TXc12FontScheme XLSXToModel(xlsx::TST_FontScheme AValue);  // unset: none
xlsx::TST_FontScheme ModelToXLSX(TXc12FontScheme AValue);
TXc12GradientFillType XLSXToModel(xlsx::TST_GradientType AValue);  // unset: linear
xlsx::TST_GradientType ModelToXLSX(TXc12GradientFillType AValue);
TXc12TableStyleType XLSXToModel(xlsx::TST_TableStyleType AValue);  // unset: sttstNotSet
xlsx::TST_TableStyleType ModelToXLSX(TXc12TableStyleType AValue);
// Reading order 0..2 (context, left to right, right to left); others 0.
TXc12ReadOrder XLSXToModelReadingOrder(uint32_t AValue);

// ---- Workbook ---------------------------------------------------------------

// Book view visibility and sheet state share the model type TXc12Visibility.
TXc12Visibility XLSXToModel(xlsx::TST_Visibility AValue);  // unset: visible
xlsx::TST_Visibility ModelToXLSXVisibility(TXc12Visibility AValue);
TXc12Visibility XLSXToModelSheetVisibility(xlsx::TST_SheetState AValue);  // unset: visible
xlsx::TST_SheetState ModelToXLSXSheetState(TXc12Visibility AValue);
TXc12CalcMode XLSXToModel(xlsx::TST_CalcMode AValue);
xlsx::TST_CalcMode ModelToXLSX(TXc12CalcMode AValue);
TXc12RefMode XLSXToModel(xlsx::TST_RefMode AValue);
xlsx::TST_RefMode ModelToXLSX(TXc12RefMode AValue);
TXc12UpdateLinks XLSXToModel(xlsx::TST_UpdateLinks AValue);
xlsx::TST_UpdateLinks ModelToXLSX(TXc12UpdateLinks AValue);
TXc12Comments_ XLSXToModel(xlsx::TST_Comments AValue);
xlsx::TST_Comments ModelToXLSX(TXc12Comments_ AValue);
TXc12Objects XLSXToModel(xlsx::TST_Objects AValue);
xlsx::TST_Objects ModelToXLSX(TXc12Objects AValue);
TXc12SmartTagShow XLSXToModel(xlsx::TST_SmartTagShow AValue);
xlsx::TST_SmartTagShow ModelToXLSX(TXc12SmartTagShow AValue);
TXc12TargetScreenSize XLSXToModel(xlsx::TST_TargetScreenSize AValue);
xlsx::TST_TargetScreenSize ModelToXLSX(TXc12TargetScreenSize AValue);

// ---- Sheet views ------------------------------------------------------------

// The state of a custom sheet view (TXc12SheetState).
TXc12SheetState XLSXToModel(xlsx::TST_SheetState AValue);
xlsx::TST_SheetState ModelToXLSX(TXc12SheetState AValue);
TXc12SheetViewType XLSXToModel(xlsx::TST_SheetViewType AValue);
xlsx::TST_SheetViewType ModelToXLSX(TXc12SheetViewType AValue);
TXc12PaneEnum XLSXToModel(xlsx::TST_Pane AValue);
xlsx::TST_Pane ModelToXLSX(TXc12PaneEnum AValue);
TXc12PaneState XLSXToModel(xlsx::TST_PaneState AValue);
xlsx::TST_PaneState ModelToXLSX(TXc12PaneState AValue);
TXc12Axis XLSXToModel(xlsx::TST_Axis AValue);  // unset: x12aUnknown
xlsx::TST_Axis ModelToXLSX(TXc12Axis AValue);
TXc12PivotAreaType XLSXToModel(xlsx::TST_PivotAreaType AValue);
xlsx::TST_PivotAreaType ModelToXLSX(TXc12PivotAreaType AValue);

// ---- Filters and sorting ----------------------------------------------------

TXc12SortBy XLSXToModel(xlsx::TST_SortBy AValue);
xlsx::TST_SortBy ModelToXLSX(TXc12SortBy AValue);
TXc12SortMethod XLSXToModel(xlsx::TST_SortMethod AValue);
xlsx::TST_SortMethod ModelToXLSX(TXc12SortMethod AValue);
TXc12DynamicFilterType XLSXToModel(xlsx::TST_DynamicFilterType AValue);
xlsx::TST_DynamicFilterType ModelToXLSX(TXc12DynamicFilterType AValue);
TXc12FilterOperator XLSXToModel(xlsx::TST_FilterOperator AValue);
xlsx::TST_FilterOperator ModelToXLSX(TXc12FilterOperator AValue);
TXc12DateTimeGrouping XLSXToModel(xlsx::TST_DateTimeGrouping AValue);
xlsx::TST_DateTimeGrouping ModelToXLSX(TXc12DateTimeGrouping AValue);
// The two orders differ; by name. The package's saka and
// gregorianXlitFrench have no model value and read as none.
TXc12CalendarType XLSXToModel(xlsx::TST_CalendarType AValue);
xlsx::TST_CalendarType ModelToXLSX(TXc12CalendarType AValue);
TXc12IconSetType XLSXToModel(xlsx::TST_IconSetType AValue);
xlsx::TST_IconSetType ModelToXLSX(TXc12IconSetType AValue);

// ---- Conditional formats and validations ------------------------------------

TXc12CfType XLSXToModel(xlsx::TST_CfType AValue);
xlsx::TST_CfType ModelToXLSX(TXc12CfType AValue);
TXc12ConditionalFormattingOperator XLSXToModel(xlsx::TST_ConditionalFormattingOperator AValue);
xlsx::TST_ConditionalFormattingOperator ModelToXLSX(TXc12ConditionalFormattingOperator AValue);
TXc12TimePeriod XLSXToModel(xlsx::TST_TimePeriod AValue);
xlsx::TST_TimePeriod ModelToXLSX(TXc12TimePeriod AValue);
TXc12CfvoType XLSXToModel(xlsx::TST_CfvoType AValue);
xlsx::TST_CfvoType ModelToXLSX(TXc12CfvoType AValue);
TXc12DataValidationType XLSXToModel(xlsx::TST_DataValidationType AValue);
xlsx::TST_DataValidationType ModelToXLSX(TXc12DataValidationType AValue);
TXc12DataValidationErrorStyle XLSXToModel(xlsx::TST_DataValidationErrorStyle AValue);
xlsx::TST_DataValidationErrorStyle ModelToXLSX(TXc12DataValidationErrorStyle AValue);
TXc12DataValidationImeMode XLSXToModel(xlsx::TST_DataValidationImeMode AValue);
xlsx::TST_DataValidationImeMode ModelToXLSX(TXc12DataValidationImeMode AValue);
TXc12DataValidationOperator XLSXToModel(xlsx::TST_DataValidationOperator AValue);
xlsx::TST_DataValidationOperator ModelToXLSX(TXc12DataValidationOperator AValue);

// ---- Printing and other sheet settings --------------------------------------

TXc12PageOrder XLSXToModel(xlsx::TST_PageOrder AValue);
xlsx::TST_PageOrder ModelToXLSX(TXc12PageOrder AValue);
TXc12Orientation XLSXToModel(xlsx::TST_Orientation AValue);
xlsx::TST_Orientation ModelToXLSX(TXc12Orientation AValue);
TXc12CellComments XLSXToModel(xlsx::TST_CellComments AValue);
xlsx::TST_CellComments ModelToXLSX(TXc12CellComments AValue);
TXc12PrintError XLSXToModel(xlsx::TST_PrintError AValue);
xlsx::TST_PrintError ModelToXLSX(TXc12PrintError AValue);
TXc12DataConsolidateFunction XLSXToModel(xlsx::TST_DataConsolidateFunction AValue);
xlsx::TST_DataConsolidateFunction ModelToXLSX(TXc12DataConsolidateFunction AValue);
TXc12PhoneticType XLSXToModel(xlsx::TST_PhoneticType AValue);
xlsx::TST_PhoneticType ModelToXLSX(TXc12PhoneticType AValue);
TXc12PhoneticAlignment XLSXToModel(xlsx::TST_PhoneticAlignment AValue);
xlsx::TST_PhoneticAlignment ModelToXLSX(TXc12PhoneticAlignment AValue);
// The shape id of an OLE object or control kept as raw XML: decimal digits,
// clamped to the model's int32_t; 0 for text that is none.
int32_t XLSXShapeIdOfText(std::u16string_view AText);
TXc12DvAspect XLSXToModel(xlsx::TST_DvAspect AValue);
xlsx::TST_DvAspect ModelToXLSX(TXc12DvAspect AValue);
TXc12OleUpdate XLSXToModel(xlsx::TST_OleUpdate AValue);
xlsx::TST_OleUpdate ModelToXLSX(TXc12OleUpdate AValue);
TXc12WebSourceType XLSXToModel(xlsx::TST_WebSourceType AValue);
xlsx::TST_WebSourceType ModelToXLSX(TXc12WebSourceType AValue);

// ---- Tables -----------------------------------------------------------------

TXc12TableType XLSXToModel(xlsx::TST_TableType AValue);
xlsx::TST_TableType ModelToXLSX(TXc12TableType AValue);
TXc12TotalsRowFunction XLSXToModel(xlsx::TST_TotalsRowFunction AValue);
xlsx::TST_TotalsRowFunction ModelToXLSX(TXc12TotalsRowFunction AValue);
TXc12XmlDataType XLSXToModel(xlsx::TST_XmlDataType AValue);
xlsx::TST_XmlDataType ModelToXLSX(TXc12XmlDataType AValue);

}  // namespace xls
