"""A declaration form as a user fills it in: a banner, merged cells, notes,
a validation list, a picture, frozen panes, a protected sheet with
unlocked input cells, and a sheet of codes.
"""
import sys, zlib, struct, openpyxl
from openpyxl.styles import Font, Alignment, PatternFill, Protection
from openpyxl.comments import Comment
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.drawing.image import Image

def png(w, h):
    raw = b''.join(b'\x00' + b'\xff\x00\x00' * w for _ in range(h))
    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

class Picture(Image):  # a PNG of our own, without PIL
    def __init__(self, data, w, h):
        self.ref = data; self.width = w; self.height = h; self.format = 'png'
    def _data(self):
        return self.ref

wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Declaration'
ws['A1'] = 'CUSTOMS DECLARATION'
ws['A1'].font = Font(name='Arial', size=16, bold=True, color='1F3864')
ws['A1'].alignment = Alignment(horizontal='center')
ws['A1'].fill = PatternFill('solid', fgColor='D9E1F2')
ws.merge_cells('A1:F1')
ws['A3'] = 'Declarant'; ws['B3'] = 'ACME Trading Ltd'
ws.merge_cells('B3:D3')
ws['A4'] = 'Procedure'; ws['B4'] = '4000'
dv = DataValidation(type='list', formula1='"4000,4071,5100"', allow_blank=True)
ws.add_data_validation(dv); dv.add('B4')
for c, t in zip('ABCDE', ['Item', 'Description', 'Quantity', 'Value', 'Origin']):
    ws[c + '6'] = t; ws[c + '6'].font = Font(bold=True)
for i in range(1, 21):
    r = 6 + i
    ws.cell(r, 1, i); ws.cell(r, 2, 'Goods line %d' % i); ws.cell(r, 3, i * 3)
    ws.cell(r, 4, round(i * 12.35, 2)).number_format = '#,##0.00'
    ws.cell(r, 5, ['CN', 'DE', 'US', 'FR'][i % 4])
    for c in (3, 4, 5):
        ws.cell(r, c).protection = Protection(locked=False)
ws['D27'] = '=SUM(D7:D26)'
ws['A3'].comment = Comment('Name and address of the declarant', 'Customs')
ws['C6'].comment = Comment('Net quantity in the supplementary unit', 'Customs')
ws.freeze_panes = 'A7'
ws.protection.sheet = True
ws.column_dimensions['B'].width = 30
img = Picture(png(16, 8), 64, 32)
img.anchor = 'H2'
ws.add_image(img)
codes = wb.create_sheet('Codes')
for i, (code, text) in enumerate([('4000', 'Release for free circulation'), ('4071', 'Warehouse')], 1):
    codes.cell(i, 1, code); codes.cell(i, 2, text)
wb.save(sys.argv[1])
