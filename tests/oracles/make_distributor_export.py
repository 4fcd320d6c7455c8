"""A sales report as distributors send it: codes stored as text and as
numbers, quantities, amounts and a date column."""
import sys, datetime, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Tracks"
ws.append(["Artist", "Title", "ISRC", "Quantity", "Amount", "Sold on"])
for i in range(40):
    ws.append(["Artist %d" % i, "Track \u00e9 %d" % i, "GB%s%07d" % ("ABC" if i % 2 else "XYZ", 1600000 + i),
               i * 3, round(i * 0.69 + 0.01, 2), datetime.date(2024, 1, 1) + datetime.timedelta(days=i)])
for c in ws[1]:
    c.font = Font(bold=True)
    c.fill = PatternFill("solid", fgColor="FFDDEEFF")
ws.column_dimensions["C"].width = 16
ws2 = wb.create_sheet("Albums")
ws2.append(["Label", "Album", "UPC", "Units", "Net"])
for i in range(40):
    upc = "%012d" % (5000000 + i) if i % 3 == 0 else 886443000000 + i
    ws2.append(["Label %d" % (i % 4), "Album %d" % i, upc, -i if i % 7 == 0 else i, i * 1.25])
ws2["E42"] = "=SUM(E2:E41)"
ws2.merge_cells("A43:C43")
ws2["A43"] = "Totals"
wb.save(sys.argv[1])
