#pragma once
// The reader of a worksheet's settings: sheet properties, views, filters,
// sorting, conditional formats, printing, protection, scenarios and the
// smaller settings lists.

#include "workbook/model/Xc12SheetSettingsFwd.h"
#include "workbook/xlsx/XLSReadXLSXContext.h"

namespace xls {

class TXc12SheetViews;
class TXc12CustomSheetViews;
class TXc12SmartTags;
class TXLSXReadStyles;

namespace xlsx {
class TCT_Worksheet;
class TCT_AutoFilter;
class TCT_SortState;
class TCT_ConditionalFormatting;
class TCT_PageSetup;
class TCT_PageMargins;
class TCT_PrintOptions;
class TCT_HeaderFooter;
class TCT_PageBreak;
class TCT_SheetViews;
class TCT_Pane;
class TCT_Selection;
class TCT_CustomSheetViews;
class TCT_SmartTags;
}  // namespace xlsx

class TXLSXReadSheetSettings : public TXLSXReadPart {
public:
  TXLSXReadSheetSettings(TXLSXReadContext& AContext, TXLSXReadStyles& AStyles)
      : TXLSXReadPart(AContext), FStyles(AStyles) {}

  void ReadSheetSettings(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  void ReadAutoFilter(const xlsx::TCT_AutoFilter& AFilter, TXc12AutoFilter& ATarget);
  void ReadSortState(const xlsx::TCT_SortState& ASort, TXc12SortState& ATarget);
  void ReadPageMargins(const xlsx::TCT_PageMargins& AMargins, TXc12PageMargins& ATarget);

private:
  void ReadPageSetup(const xlsx::TCT_PageSetup& ASetup, TXc12PageSetup& ATarget, bool APrinterSettings);
  void ReadHeaderFooter(const xlsx::TCT_HeaderFooter& AHF, TXc12HeaderFooter& ATarget);
  void ReadSheetViews(const xlsx::TCT_SheetViews& AViews, TXc12SheetViews& ATarget);
  void ReadPane(const xlsx::TCT_Pane& APane, TXc12Pane& ATarget);
  void ReadSelection(const xlsx::TCT_Selection& ASelection, TXc12Selection& ATarget);
  void ReadCustomSheetViews(const xlsx::TCT_CustomSheetViews& AViews, TXc12CustomSheetViews& ATarget);
  void ReadConditionalFormatting(const xlsx::TCT_ConditionalFormatting& ACF, TXc12DataWorksheet& ASheet);
  void ReadPrintOptions(const xlsx::TCT_PrintOptions& AOptions, TXc12PrintOptions& ATarget);
  void ReadPageBreaks(const xlsx::TCT_PageBreak& ABreaks, TXc12PageBreaks& ATarget);
  void ReadSmartTags(const xlsx::TCT_SmartTags& ATags, TXc12SmartTags& ATarget);
  void ReadProtectedRanges(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  void ReadScenarios(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  // Custom properties, cell watches, ignored errors, smart tags and web
  // publish items.
  void ReadSheetObjectSettings(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);

  TXLSXReadStyles& FStyles;
};

}  // namespace xls
