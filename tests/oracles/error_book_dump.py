"""The error workbook, read back by openpyxl: sheet names, headers, column
widths and rows, one line per sheet and row.
"""
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    width = {}
    for key, dim in ws.column_dimensions.items():  # a <col> may span several columns
        for i in range(dim.min or 0, (dim.max or 0) + 1):
            width[i] = dim.width
    widths = [width.get(i) for i in (1, 2, 3)]
    print(ws.title, ' '.join('%.2f' % (w or 0) for w in widths))
    for row in ws.iter_rows(values_only=True):
        print('|'.join('' if v is None else str(v) for v in row))
