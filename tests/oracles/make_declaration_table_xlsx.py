"""A small table of product lines in several formats (borders, fonts,
alignment) on the first sheet."""
import sys, openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
wb = openpyxl.Workbook()
ws = wb.active
thin = Side(style='thin')
for r in range(1, 5):
    ws.cell(row=r, column=1, value='P%d' % r).border = Border(left=thin, right=thin)
    q = ws.cell(row=r, column=2, value=r * 1234.5)
    q.number_format = '#,##0.00'
    q.font = Font(name='Arial', size=10, bold=True)
    q.fill = PatternFill('solid', fgColor='FFFFFF99')
    q.border = Border(left=thin, right=thin, top=thin, bottom=Side(style='medium', color='FF0000FF'))
    q.alignment = Alignment(horizontal='right', vertical='top', indent=1)
wb.save(sys.argv[1])
