# The values python3-openpyxl allows for the attributes of the SpreadsheetML
# enumerations: one line per enumeration, "<TST_ name><TAB><values sorted,
# blank-separated>", "none" and None left out (openpyxl reads "none" as None).
import importlib
pairs = {
 "TST_UnderlineValues": ("openpyxl.styles.fonts", "Font", "u"),
 "TST_VerticalAlignRun": ("openpyxl.styles.fonts", "Font", "vertAlign"),
 "TST_VerticalAlignment": ("openpyxl.styles.alignment", "Alignment", "vertical"),
 "TST_BorderStyle": ("openpyxl.styles.borders", "Side", "style"),
 "TST_PatternType": ("openpyxl.styles.fills", "PatternFill", "patternType"),
 "TST_FontScheme": ("openpyxl.styles.fonts", "Font", "scheme"),
 "TST_GradientType": ("openpyxl.styles.fills", "GradientFill", "type"),
 "TST_TableStyleType": ("openpyxl.styles.table", "TableStyleElement", "type"),
 "TST_HorizontalAlignment": ("openpyxl.styles.alignment", "Alignment", "horizontal"),
 "TST_PhoneticAlignment": ("openpyxl.cell.text", "PhoneticProperties", "alignment"),
 "TST_PhoneticType": ("openpyxl.cell.text", "PhoneticProperties", "type"),
 "TST_DateTimeGrouping": ("openpyxl.worksheet.filters", "DateGroupItem", "dateTimeGrouping"),
 "TST_SortMethod": ("openpyxl.worksheet.filters", "SortState", "sortMethod"),
 "TST_CalendarType": ("openpyxl.worksheet.filters", "Filters", "calendarType"),
 "TST_SortBy": ("openpyxl.worksheet.filters", "SortCondition", "sortBy"),
 "TST_IconSetType": ("openpyxl.worksheet.filters", "IconFilter", "iconSet"),
 "TST_DynamicFilterType": ("openpyxl.worksheet.filters", "DynamicFilter", "type"),
 "TST_FilterOperator": ("openpyxl.worksheet.filters", "CustomFilter", "operator"),
 "TST_Axis": ("openpyxl.pivot.table", "PivotField", "axis"),
 "TST_PivotAreaType": ("openpyxl.pivot.table", "PivotArea", "type"),
 "TST_Visibility": ("openpyxl.workbook.views", "BookView", "visibility"),
 "TST_CalcMode": ("openpyxl.workbook.properties", "CalcProperties", "calcMode"),
 "TST_UpdateLinks": ("openpyxl.workbook.properties", "WorkbookProperties", "updateLinks"),
 "TST_TargetScreenSize": ("openpyxl.workbook.web", "WebPublishing", "targetScreenSize"),
 "TST_Comments": ("openpyxl.workbook.views", "CustomWorkbookView", "showComments"),
 "TST_Objects": ("openpyxl.workbook.properties", "WorkbookProperties", "showObjects"),
 "TST_SmartTagShow": ("openpyxl.workbook.smart_tags", "SmartTagProperties", "show"),
 "TST_RefMode": ("openpyxl.workbook.properties", "CalcProperties", "refMode"),
 "TST_SheetState": ("openpyxl.packaging.workbook", "ChildSheet", "state"),
 "TST_DvAspect": ("openpyxl.worksheet.ole", "OleObject", "dvAspect"),
 "TST_CfvoType": ("openpyxl.formatting.rule", "FormatObject", "type"),
 "TST_PageOrder": ("openpyxl.worksheet.page", "PrintPageSetup", "pageOrder"),
 "TST_PaneState": ("openpyxl.worksheet.views", "Pane", "state"),
 "TST_CellComments": ("openpyxl.worksheet.page", "PrintPageSetup", "cellComments"),
 "TST_DataValidationOperator": ("openpyxl.worksheet.datavalidation", "DataValidation", "operator"),
 "TST_CfType": ("openpyxl.formatting.rule", "Rule", "type"),
 "TST_PrintError": ("openpyxl.worksheet.page", "PrintPageSetup", "errors"),
 "TST_OleUpdate": ("openpyxl.worksheet.ole", "OleObject", "oleUpdate"),
 "TST_WebSourceType": ("openpyxl.chartsheet.publish", "WebPublishItem", "sourceType"),
 "TST_DataValidationErrorStyle": ("openpyxl.worksheet.datavalidation", "DataValidation", "errorStyle"),
 "TST_TimePeriod": ("openpyxl.formatting.rule", "Rule", "timePeriod"),
 "TST_Pane": ("openpyxl.worksheet.views", "Pane", "activePane"),
 "TST_ConditionalFormattingOperator": ("openpyxl.formatting.rule", "Rule", "operator"),
 "TST_DataValidationImeMode": ("openpyxl.worksheet.datavalidation", "DataValidation", "imeMode"),
 "TST_SheetViewType": ("openpyxl.worksheet.views", "SheetView", "view"),
 "TST_DataConsolidateFunction": ("openpyxl.pivot.table", "DataField", "subtotal"),
 "TST_DataValidationType": ("openpyxl.worksheet.datavalidation", "DataValidation", "type"),
 "TST_Orientation": ("openpyxl.worksheet.page", "PrintPageSetup", "orientation"),
 "TST_TableType": ("openpyxl.worksheet.table", "Table", "tableType"),
 "TST_TotalsRowFunction": ("openpyxl.worksheet.table", "TableColumn", "totalsRowFunction"),
}
for name, (mod, cls, attr) in sorted(pairs.items()):
    try:
        c = getattr(importlib.import_module(mod), cls)
        d = None
        for k in c.__mro__:
            if attr in k.__dict__:
                d = k.__dict__[attr]; break
        vals = sorted(str(v) for v in d.values if v is not None and str(v) != "none")
        print(name + "\t" + " ".join(vals))
    except Exception as e:
        print(name + "\t?" + repr(e))
