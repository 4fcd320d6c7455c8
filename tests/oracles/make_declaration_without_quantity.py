"""A products declaration whose header lacks the quantity column."""
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Declaration')
for c, h in enumerate(['REFER1', 'TSUPPO', 'CEAN13', 'ISUPPO', 'NBTISU', 'QUANTI']):
    ws.write(2, c, h)
ws.write(3, 0, 'R'); ws.write(3, 1, 'Album'); ws.write(3, 2, '3700000000017')
wb.save(sys.argv[1])
