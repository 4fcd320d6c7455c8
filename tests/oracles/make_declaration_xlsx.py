"""A declaration form with a title, a header of bordered and filled cells
and product lines in several number formats.
"""
import sys, openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Declaration'
thin, medium = Side(style='thin'), Side(style='medium', color='FF0000FF')
ws['A1'] = 'Declaration'
ws['A1'].font = Font(name='Arial', size=14, bold=True)
for c, h in enumerate(['Code', 'Designation', 'Quantity', 'Date'], start=1):
    cell = ws.cell(row=4, column=c, value=h)
    cell.font = Font(name='Arial', bold=True)
    cell.fill = PatternFill('solid', fgColor='FFC0C0C0')
    cell.border = Border(left=thin, right=thin, top=medium, bottom=medium)
    cell.alignment = Alignment(horizontal='center', vertical='center', wrap_text=True)
for r in range(5, 9):
    ws.cell(row=r, column=1, value='P%03d' % r).border = Border(left=thin, right=thin)
    ws.cell(row=r, column=2, value='Item %d' % r).alignment = Alignment(wrap_text=True)
    q = ws.cell(row=r, column=3, value=r * 1234.5)
    q.number_format = '#,##0.00'
    q.font = Font(name='Arial', size=10)
    q.fill = PatternFill('solid', fgColor='FFFFFF99')
    q.border = Border(left=thin, right=thin, top=thin, bottom=Side(style='thin', color='FF0000FF'))
    q.alignment = Alignment(horizontal='right', vertical='top', indent=1)
    d = ws.cell(row=r, column=4, value=40000 + r)
    d.number_format = 'DD/MM/YYYY'
ws.column_dimensions['B'].width = 24
wb.save(sys.argv[1])
