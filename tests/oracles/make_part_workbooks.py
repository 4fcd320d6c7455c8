# Writes workbooks whose styles, shared strings, comments, workbook and table
# parts use much of what those parts can hold: argv[1] = output folder; the
# writer that is missing is skipped. Prints the files written.
import os
import sys

out = sys.argv[1]
written = []

try:
    import xlsxwriter
except ImportError:
    xlsxwriter = None

if xlsxwriter:
    path = os.path.join(out, "xlsxwriter.xlsx")
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Data")
    hidden = wb.add_worksheet("Hidden")
    hidden.hide()
    other = wb.add_worksheet("Other")
    other.activate()
    bold = wb.add_format({"bold": True, "font_color": "#9C0006", "bg_color": "#FFC7CE"})
    formats = [
        wb.add_format({"italic": True, "underline": 2, "font_strikeout": True, "font_script": 1}),
        wb.add_format({"underline": 33, "font_name": "Courier New", "font_size": 9.5, "font_script": 2}),
        wb.add_format({"underline": 34, "num_format": "0.000%", "align": "center", "valign": "vcenter"}),
        wb.add_format({"pattern": 5, "fg_color": "#00FF00", "bg_color": "#0000FF", "border": 2, "diag_type": 3,
                       "diag_border": 7, "diag_color": "#FF0000"}),
        wb.add_format({"left": 5, "right": 6, "top": 8, "bottom": 13, "left_color": "#112233",
                       "text_wrap": True, "rotation": 45, "indent": 2, "shrink": True}),
        wb.add_format({"locked": False, "hidden": True, "num_format": "yyyy-mm-dd hh:mm", "reading_order": 2}),
        wb.add_format({"rotation": 270, "align": "fill", "font_family": 3, "font_charset": 0}),
    ]
    for i, f in enumerate(formats):
        ws.write(i, 0, "text %d" % i, f)
        ws.write_number(i, 1, i * 1.25, f)
    red = wb.add_format({"color": "red", "bold": True})
    blue = wb.add_format({"color": "blue", "italic": True, "underline": 1})
    ws.write_rich_string(10, 0, "plain ", red, "red bold", " and ", blue, "blue", " end ")
    ws.write_rich_string(11, 0, red, " lead", blue, "trail\n")
    ws.write(12, 0, " padded ")
    ws.write(13, 0, "line\nfeed")
    ws.write(14, 0, "")
    ws.write_string(15, 0, "<&>\"'")
    ws.write_comment(0, 0, "A comment\nwith two lines", {"author": "Ann"})
    ws.write_comment(2, 1, "Another", {"author": "Bob", "visible": True})
    ws.conditional_format("B1:B7", {"type": "cell", "criteria": ">", "value": 3, "format": bold})
    wb.define_name("Rate", "=0.05")
    wb.define_name("Data!Local", "=Data!$A$1:$A$3")
    wb.define_name("Other!Area", "=Other!$B$2")
    other.add_table("B2:E7", {"name": "Sales", "total_row": True, "style": "Table Style Light 11",
                              "columns": [{"header": "Region", "total_string": "Total"},
                                          {"header": "Q1", "total_function": "sum"},
                                          {"header": "Q2", "total_function": "average"},
                                          {"header": "Q3", "formula": "=[@Q1]+[@Q2]", "total_function": "max"}]})
    other.add_table("G2:H5", {"name": "NoHeader", "header_row": False, "autofilter": False, "banded_rows": False,
                              "first_column": True})
    hidden.autofilter("A1:D20")
    hidden.filter_column("A", "x > 2000 and x < 5000")
    hidden.filter_column_list("B", ["East", "North", "Blanks"])
    wb.set_calc_mode("manual")
    wb.read_only_recommended()
    wb.set_size(1200, 800)
    wb.close()
    written.append(path)

try:
    import openpyxl
    from openpyxl.comments import Comment
    from openpyxl.styles import (Alignment, Border, Color, Font, GradientFill, NamedStyle, PatternFill,
                                 Protection, Side)
    from openpyxl.workbook.defined_name import DefinedName
    from openpyxl.workbook.protection import WorkbookProtection
    from openpyxl.worksheet.table import Table, TableStyleInfo
    from openpyxl.formatting.rule import CellIsRule, ColorScaleRule
except ImportError:
    openpyxl = None

if openpyxl:
    path = os.path.join(out, "openpyxl.xlsx")
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "First"
    second = wb.create_sheet("Second")
    second.sheet_state = "veryHidden"
    wb.create_sheet("Third")
    styles = [
        (Font(name="Arial", sz=12, b=True, i=True, u="double", color="FF00FF00", charset=0, family=2,
              scheme="minor"), None, None),
        (Font(strike=True, vertAlign="subscript", color=Color(theme=4, tint=-0.25), outline=True, shadow=True),
         PatternFill("darkTrellis", fgColor=Color(indexed=10), bgColor="FF123456"), None),
        (None, GradientFill(type="linear", degree=45, stop=("FF0000FF", "FFFFFFFF")), None),
        (None, GradientFill(type="path", left=0.2, right=0.8, top=0.1, bottom=0.9, stop=("FF000000", "FFFF0000")),
         Border(left=Side("thin", color="FF0000FF"), right=Side("mediumDashDot"), top=Side("double"),
                bottom=Side("hair"), diagonal=Side("dotted"), diagonalUp=True, outline=False)),
    ]
    for row, (font, fill, border) in enumerate(styles, start=1):
        c = ws.cell(row=row, column=1, value="styled %d" % row)
        if font:
            c.font = font
        if fill:
            c.fill = fill
        if border:
            c.border = border
        c.alignment = Alignment(horizontal="justify", vertical="distributed", wrap_text=True, indent=row,
                                text_rotation=row * 10, justifyLastLine=True)
        c.protection = Protection(locked=row % 2 == 0, hidden=row % 2 == 1)
        c.number_format = ["0.00E+00", "#,##0.0;[Red]-#,##0.0", "@", "mm/dd/yy"][row - 1]
    highlight = NamedStyle(name="Highlight", font=Font(b=True, color="FFFF0000"),
                           border=Border(bottom=Side("medium")))
    wb.add_named_style(highlight)
    ws["B1"].style = highlight
    ws["B2"] = 0
    ws["B3"] = "shared"
    ws["B4"] = "shared"
    ws["C1"] = " blanks "
    ws["A1"].comment = Comment("first note", "Ann")
    ws["B2"].comment = Comment(" second note ", "Zoë")
    ws.conditional_formatting.add("B2:B9", CellIsRule(operator="between", formula=["1", "5"],
                                                      font=Font(i=True), fill=PatternFill(bgColor="FFEEEEEE")))
    ws.conditional_formatting.add("C2:C9", ColorScaleRule(start_type="min", start_color="FFAA0000",
                                                          end_type="max", end_color="FF00AA00"))
    third = wb["Third"]
    for r in range(1, 6):
        third.append(["Name%d" % r if r > 1 else "Name", r, r * 2.5] if r > 1 else ["Name", "Qty", "Price"])
    table = Table(displayName="Stock", ref="A1:C5")
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium9", showRowStripes=True, showColumnStripes=True)
    third.add_table(table)
    wb.defined_names.append(DefinedName("Total", attr_text="Third!$C$2:$C$5"))
    wb.defined_names.append(DefinedName("LocalName", localSheetId=1, hidden=True, attr_text="Second!$A$1"))
    wb.defined_names.append(DefinedName("Quoted", attr_text='"a<b"'))
    wb.security = WorkbookProtection(workbookPassword="secret", lockStructure=True, revisionsPassword="r")
    wb.calculation.iterate = True
    wb.calculation.iterateCount = 50
    wb.calculation.iterateDelta = 0.001
    wb.calculation.fullCalcOnLoad = True
    wb.active = 2
    wb.save(path)
    written.append(path)

for p in written:
    print(p)
