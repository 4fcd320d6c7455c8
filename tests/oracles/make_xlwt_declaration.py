"""A title, a header row with a fill, borders and centred wrapped text, and
data rows whose quantities have a number format, a fill, thin borders (a
blue bottom line), right alignment with an indent.
"""
import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('Declaration')
title = xlwt.easyxf('font: bold on, height 280')
head = xlwt.easyxf('font: bold on; pattern: pattern solid, fore_colour gray25; '
                   'borders: left thin, right thin, top medium, bottom medium; '
                   'align: horiz center, vert center, wrap on')
num = xlwt.easyxf('font: name Arial, height 200; '
                  'borders: left thin, right thin, top thin, bottom thin, bottom_colour blue; '
                  'pattern: pattern solid, fore_colour light_yellow; align: horiz right, vert top, indent 1',
                  num_format_str='#,##0.00')
txt = xlwt.easyxf('borders: left thin, right thin; align: wrap on')
ws.write(0, 0, 'Declaration', title)
for c, h in enumerate(['Code', 'Designation', 'Quantity']):
    ws.write(3, c, h, head)
for r in range(4, 8):
    ws.write(r, 0, 'P%03d' % r, txt)
    ws.write(r, 1, 'Item %d' % r, txt)
    ws.write(r, 2, r * 1234.5, num)
ws.write(9, 2, None, num)
ws.col(1).width = 6000
wb.save(sys.argv[1])
