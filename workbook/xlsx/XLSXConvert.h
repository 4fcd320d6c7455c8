#pragma once
// The value maps between the SpreadsheetML model (the TST_ enumerations and
// TCT_Color of gen/workbook/xlsx/XpgXLSX*.h) and the workbook data model (the
// TXc12 enumerations and TXc12Color), shared by the .xlsx reader and writer.
//
// The maps of the enumerations are generated from the "ordinal" and "map"
// lines of workbook/xlsx/schema/XLSXShared.xpg (XpgXLSXSharedMaps.h): most
// enumerations have the same value order on both sides; their maps pass the
// ordinal through and give the unset value (255) for anything out of range,
// so that a damaged value never becomes an out-of-range model value. Where
// the orders differ (underline, calendar type) the maps go by meaning. On
// reading, an unset horizontal alignment, vertical alignment or pattern reads
// as general, bottom and none, which is what the format means by their
// absence.
//
// The overloads are named after the direction: XLSXToModel takes a package
// value, ModelToXLSX a model value. Model enumerations that more than one
// package enumeration maps to have maps of their own name. What is no plain
// map of values (colours, error texts) is written here by hand.

#include <cstdint>
#include <string_view>

#include "gen/workbook/xlsx/XpgXLSXShared.h"
#include "gen/workbook/xlsx/XpgXLSXSharedMaps.h"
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

namespace xls {

// The extension of a conditional format rule that ties it by id to its
// newer form in the sheet's extension list, and the namespace of the id.
inline constexpr std::u16string_view kXLSXCfRuleIdExtension = u"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}";
inline constexpr std::u16string_view kXLSX2009Namespace = u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";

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

// ---- Others -----------------------------------------------------------------

// Reading order 0..2 (context, left to right, right to left); others 0.
TXc12ReadOrder XLSXToModelReadingOrder(uint32_t AValue);
// The shape id of an OLE object or control kept as raw XML: decimal digits,
// clamped to the model's int32_t; 0 for text that is none.
int32_t XLSXShapeIdOfText(std::u16string_view AText);

}  // namespace xls
