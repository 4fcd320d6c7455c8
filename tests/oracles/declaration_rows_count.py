"""The rows of an export package and of declarations as other readers count
them: every export sheet below its header row, the declarations (.xls)
from their fourth row on."""
import sys, openpyxl, xlrd
rows = sum(max(ws.max_row - 1, 0) for ws in openpyxl.load_workbook(sys.argv[1]).worksheets)
for name in sys.argv[2:]:
    rows += max(xlrd.open_workbook(name).sheet_by_index(0).nrows - 3, 0)
print(rows)
