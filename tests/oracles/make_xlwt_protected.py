"""A protected sheet as xlwt writes it: its own WINDOWPROTECT of 1 in the
sheet's protection block, none of COUNTRY and DEFCOLWIDTH, and the stream
padded with zeros after the last EOF.
"""
import sys, xlwt
wb = xlwt.Workbook()
for name in ('Open', 'Locked'):
    ws = wb.add_sheet(name)
    ws.write(0, 0, name)
ws.protect = True
ws.wnd_protect = 1
ws.password = 'secret'
wb.save(sys.argv[1])
