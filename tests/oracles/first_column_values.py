"""The value of the first cell of every row of the first sheet, as repr."""
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows():
    print(repr(row[0].value))
