"""Writes workbooks whose sheets use what the sheet parts can hold, with
python3-xlsxwriter (normal and constant-memory mode, which writes inline
strings) and with openpyxl, into the folder given as the first argument.
Prints the names of the workbooks written; a writer that is not installed
is left out."""
import datetime
import os
import sys

out = sys.argv[1]
written = []

try:
    import xlsxwriter
except ImportError:
    xlsxwriter = None


def xlsxwriter_book(name, options):
    wb = xlsxwriter.Workbook(os.path.join(out, name), options)
    bold = wb.add_format({"bold": True})
    red = wb.add_format({"font_color": "red", "bg_color": "#FFC7CE"})
    date = wb.add_format({"num_format": "yyyy-mm-dd"})

    ws = wb.add_worksheet("Data")
    ws.set_tab_color("#FF9900")
    ws.write_row(0, 0, ["Name", "Value", "Date", "Flag", "Formula"], bold)
    for i in range(1, 40):
        ws.write_string(i, 0, "item %d" % i)
        ws.write_number(i, 1, i * 1.5 - 10)
        ws.write_datetime(i, 2, datetime.datetime(2024, 1, 1) + datetime.timedelta(days=i), date)
        ws.write_boolean(i, 3, i % 2 == 0)
        ws.write_formula(i, 4, "=B%d*2" % (i + 1), None, (i * 1.5 - 10) * 2)
    ws.write_formula(41, 1, "=SUM(B2:B40)")
    ws.write_array_formula("F2:F4", "{=B2:B4*2}")
    ws.write_dynamic_array_formula("G2:G4", "=LEN(A2:A4)")
    ws.write(42, 0, "#N/A")
    ws.write_formula(43, 0, "=1/0", None, "#DIV/0!")
    ws.write_rich_string(44, 0, "plain ", bold, "bold", " and ", red, "red")
    ws.write_string(45, 0, "  leading and trailing  ")
    ws.write_string(46, 0, "line one\nline two")
    ws.set_column("A:A", 20)
    ws.set_column("B:C", 12, None, {"level": 1})
    ws.set_column("H:H", None, None, {"hidden": True})
    ws.set_column("J:J", 0)
    ws.set_row(5, 30)
    ws.set_row(6, None, None, {"hidden": True})
    ws.set_row(7, 0)
    for r in range(10, 14):
        ws.set_row(r, None, None, {"level": 1, "hidden": True})
    ws.set_row(14, None, None, {"collapsed": True})
    ws.merge_range("I1:K2", "merged", bold)
    ws.merge_range("I4:I8", None)
    ws.write_url("L1", "https://example.com/a?b=c&d=e", None, "Example", "a tip")
    ws.write_url("L2", "internal:'Other sheet'!A1", None, "inside")
    ws.write_url("L3", "mailto:someone@example.com")
    ws.freeze_panes(1, 1)
    ws.set_selection("C5:D8")
    ws.autofilter("A1:E40")
    ws.filter_column("B", "x > 0")
    ws.conditional_format("B2:B40", {"type": "cell", "criteria": ">", "value": 5, "format": red})
    ws.conditional_format("B2:B40", {"type": "3_color_scale"})
    ws.conditional_format("C2:C40", {"type": "2_color_scale", "min_color": "#FF0000", "max_color": "#00FF00"})
    ws.conditional_format("B2:B40", {"type": "data_bar", "bar_color": "#638EC6"})
    ws.conditional_format("B2:B40", {"type": "icon_set", "icon_style": "4_arrows", "reverse_icons": True})
    ws.conditional_format("B2:B40", {"type": "top", "value": 10, "criteria": "%", "format": red})
    ws.conditional_format("B2:B40", {"type": "average", "criteria": "below", "format": red})
    ws.conditional_format("A2:A40", {"type": "duplicate", "format": red})
    ws.conditional_format("A2:A40", {"type": "text", "criteria": "containing", "value": "1", "format": red})
    ws.conditional_format("C2:C40", {"type": "date", "criteria": "between",
                                     "minimum": datetime.date(2024, 1, 5), "maximum": datetime.date(2024, 1, 9),
                                     "format": red})
    ws.conditional_format("C2:C40", {"type": "time_period", "criteria": "last 7 days", "format": red})
    ws.conditional_format("D2:D40", {"type": "blanks", "format": red})
    ws.conditional_format("E2:E40", {"type": "formula", "criteria": "=$E2>0", "format": red, "stop_if_true": True})
    ws.data_validation("M1:M10", {"validate": "list", "source": ["open", "high", "close"],
                                  "input_title": "Pick", "input_message": "one of them"})
    ws.data_validation("N1:N10", {"validate": "integer", "criteria": "between", "minimum": 1, "maximum": 10,
                                  "error_title": "No", "error_message": "1 to 10", "error_type": "warning"})
    ws.data_validation("O1", {"validate": "decimal", "criteria": ">", "value": 0.5, "ignore_blank": False})
    ws.data_validation("P1", {"validate": "date", "criteria": "<", "value": datetime.date(2030, 1, 1)})
    ws.data_validation("Q1", {"validate": "length", "criteria": "<=", "value": 5})
    ws.data_validation("R1 R3 T5:T6", {"validate": "custom", "value": "=ISNUMBER(R1)"})
    ws.write_comment("A1", "A note", {"author": "Tester"})
    ws.insert_textbox("S20", "a text box")
    ws.set_landscape()
    ws.set_paper(9)
    ws.fit_to_pages(1, 0)
    ws.center_horizontally()
    ws.hide_gridlines(0)  # shown and printed
    ws.print_row_col_headers()
    ws.set_margins(left=0.5, right=0.5, top=1, bottom=1)
    ws.set_header("&L&\"Arial,Bold\"Left&C&P of &N&R&D")
    ws.set_footer("&CFooter & more")
    ws.set_h_pagebreaks([20, 40])
    ws.set_v_pagebreaks([5])
    ws.repeat_rows(0)
    ws.print_area("A1:K50")
    ws.protect("secret", {"format_cells": True, "sort": False, "autofilter": True})
    ws.set_zoom(120)
    ws.set_default_row(18)
    ws.outline_settings(True, False, True, False)
    ws.ignore_errors({"number_stored_as_text": "A1:A5", "eval_error": "B1"})

    other = wb.add_worksheet("Other sheet")
    other.right_to_left()
    other.hide_zero()
    other.split_panes(30, 40)
    other.set_page_view()
    if not options.get("constant_memory"):  # no tables in that mode
        other.add_table("B2:D6", {"name": "Sales", "columns": [{"header": "Region"}, {"header": "Q1"},
                                                               {"header": "Q2", "total_function": "sum"}],
                                  "total_row": True})
    other.write_number("A1", 0)
    other.set_first_sheet()
    other.hide()

    third = wb.add_worksheet("Third")
    third.write_column("A1", [3, 1, 4, 1, 5, 9, 2, 6])
    chart = wb.add_chart({"type": "line"})
    chart.add_series({"values": "=Third!$A$1:$A$8"})
    third.insert_chart("C2", chart)
    third.set_portrait()
    third.hide_gridlines(2)
    third.activate()

    cs = wb.add_chartsheet("Chart")
    cchart = wb.add_chart({"type": "column"})
    cchart.add_series({"values": "=Third!$A$1:$A$8"})
    cs.set_chart(cchart)
    cs.set_tab_color("green")
    cs.protect()
    cs.set_landscape()
    cs.set_zoom(75)

    wb.close()
    written.append(name)


if xlsxwriter is not None:
    xlsxwriter_book("xlsxwriter_features.xlsx", {})
    xlsxwriter_book("xlsxwriter_constant_memory.xlsx", {"constant_memory": True})

try:
    import openpyxl
    from openpyxl.comments import Comment
    from openpyxl.formatting.rule import CellIsRule, ColorScaleRule, DataBarRule, FormulaRule, IconSetRule
    from openpyxl.styles import Font, PatternFill
    from openpyxl.worksheet.datavalidation import DataValidation
    from openpyxl.worksheet.pagebreak import Break
    from openpyxl.worksheet.table import Table
except ImportError:
    openpyxl = None

if openpyxl is not None:
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet A"
    for r in range(1, 30):
        ws.append([r, "text %d" % r, r / 7.0, r % 3 == 0, "=A%d+C%d" % (r, r)])
    ws["G1"] = datetime.datetime(2020, 2, 29, 13, 45)
    ws["G2"] = "=SUM(A1:A29)"
    ws["G1"].font = Font(bold=True, color="FF0000")
    ws["G3"].fill = PatternFill("solid", fgColor="FFFF00")
    ws.merge_cells("I1:J3")
    ws["K1"].hyperlink = "https://example.org/"
    ws["K2"].hyperlink = "#'Sheet B'!B2"
    ws["A1"].comment = Comment("remark", "someone")
    ws.freeze_panes = "B3"
    ws.column_dimensions["B"].width = 25
    ws.column_dimensions["D"].hidden = True
    ws.column_dimensions.group("E", "F", outline_level=1, hidden=True)
    ws.row_dimensions[4].height = 40
    ws.row_dimensions.group(10, 12, outline_level=2, hidden=True)
    ws.auto_filter.ref = "A1:E29"
    ws.auto_filter.add_filter_column(0, ["1", "2"])
    ws.auto_filter.add_sort_condition("B2:B29")
    ws.conditional_formatting.add("A1:A29", CellIsRule(operator="between", formula=["2", "8"],
                                                       fill=PatternFill("solid", fgColor="00FF00")))
    ws.conditional_formatting.add("C1:C29", ColorScaleRule(start_type="min", start_color="FFFFFF",
                                                           end_type="max", end_color="FF0000"))
    ws.conditional_formatting.add("A1:A29", DataBarRule(start_type="num", start_value=0, end_type="percentile",
                                                        end_value=90, color="638EC6", showValue=False))
    ws.conditional_formatting.add("C1:C29", IconSetRule("5Rating", "percent", [0, 20, 40, 60, 80]))
    ws.conditional_formatting.add("B1:B29", FormulaRule(formula=["ISBLANK(B1)"], font=Font(italic=True)))
    dv = DataValidation(type="whole", operator="greaterThan", formula1="0", allow_blank=True,
                        showErrorMessage=True, errorTitle="bad", error="must be positive")
    ws.add_data_validation(dv)
    dv.add("A1:A29")
    dv2 = DataValidation(type="list", formula1='"a,b,c"', showDropDown=True)
    ws.add_data_validation(dv2)
    dv2.add("M1:M5")
    ws.print_options.gridLines = True
    ws.print_options.horizontalCentered = True
    ws.page_setup.orientation = "landscape"
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.page_margins.left = 0.25
    ws.oddHeader.center.text = "&[Page]"
    ws.evenFooter.right.text = "even"
    ws.row_breaks.append(Break(id=15))
    ws.col_breaks.append(Break(id=3))
    ws.protection.sheet = True
    ws.protection.password = "pw"
    ws.sheet_view.zoomScale = 85
    ws.sheet_view.showGridLines = False
    ws.sheet_properties.tabColor = "1072BA"
    ws.print_title_rows = "1:1"

    ws2 = wb.create_sheet("Sheet B")
    ws2.append(["Name", "Score"])
    for name, score in [("x", 1), ("y", 2), ("z", 3)]:
        ws2.append([name, score])
    ws2.add_table(Table(displayName="Scores", ref="A1:B4"))
    ws2.sheet_state = "hidden"
    ws2.sheet_view.rightToLeft = True
    ws2["D1"] = 0
    ws2.sheet_format.defaultRowHeight = 20
    ws2.sheet_format.customHeight = True

    wb.save(os.path.join(out, "openpyxl_features.xlsx"))
    written.append("openpyxl_features.xlsx")

for name in written:
    print(name)
