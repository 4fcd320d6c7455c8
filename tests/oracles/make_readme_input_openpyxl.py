"""The workbook the README's example program opens, made with openpyxl:

  make_readme_input_openpyxl.py OUT.xlsx

One sheet "Sales": a header row (Region, Amount), then three regions with
their amounts in columns A and B."""
import sys

import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sales"
for row in (("Region", "Amount"), ("North", 10), ("South", 20.5), ("East", 7)):
    ws.append(row)
wb.save(sys.argv[1])
