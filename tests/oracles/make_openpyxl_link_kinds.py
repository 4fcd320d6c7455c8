"""A package with every kind of hyperlink (web, mail, local, file), fonts,
fills, borders, wrapped text, merged cells, a row height, a sheet of
values and a hidden sheet.
"""
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Links'
ws['A1'] = 'web'; ws['A1'].hyperlink = 'https://example.com/page'
ws['A2'] = 'mail'; ws['A2'].hyperlink = 'mailto:someone@example.com'
ws['A3'] = 'local'; ws['A3'].hyperlink = '#Other!B2'
ws['A4'] = 'file'; ws['A4'].hyperlink = '../docs/file.xls'
ws['B1'] = 1.25; ws['B1'].font = Font(name='Arial', size=12, bold=True, color='FF0000')
ws['B2'] = '\u00dcn\u00efc\u00f6d\u00e9 \u2713'; ws['B2'].fill = PatternFill('solid', fgColor='FFFF00')
ws['B3'] = True; ws['B3'].border = Border(left=Side('thin', color='0000FF'), bottom=Side('double'))
ws['B4'] = '=1/0'
ws['B5'] = '=B1*2'
ws['B6'] = 'wrap me please'; ws['B6'].alignment = Alignment(wrap_text=True, horizontal='center', vertical='top')
ws.merge_cells('C1:D3')
ws.column_dimensions['B'].width = 25
ws.row_dimensions[6].height = 40
o = wb.create_sheet('Other')
for r in range(1, 30):
    for c in range(1, 6):
        o.cell(r, c, r * c if c % 2 else 's%d' % (r * c))
h = wb.create_sheet('Hid'); h.sheet_state = 'hidden'; h['A1'] = 'x'
wb.save(sys.argv[1])
