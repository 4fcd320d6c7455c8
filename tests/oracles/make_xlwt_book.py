"""A workbook as xlwt writes it: styled cells of every kind, formulas,
merged cells, column widths, a hidden and an empty sheet.
"""
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Donn\u00e9es')
styles = []
for i, (name, colour, fmt) in enumerate([('Arial', 0x7FFF, 'General'), ('Times New Roman', 2, '0.00'),
                                         ('Courier New', 12, 'dd/mm/yyyy'), ('Verdana', 17, '0.000%')]):
    st = xlwt.XFStyle()
    f = xlwt.Font(); f.name = name; f.colour_index = colour; f.bold = i % 2 == 1
    st.font = f
    st.num_format_str = fmt
    b = xlwt.Borders(); b.left = i; b.bottom = (i + 1) % 4
    st.borders = b
    styles.append(st)
for r in range(60):
    for c in range(6):
        v = [r * 1.5 + c, 'text %d/%d' % (r, c), r % 2 == 0, -r * 1000.25, datetime.date(2020, 1, 1 + r % 28),
             '\u00e9 \u00e0 \u00fc %d' % (r % 7)][c]
        ws.write(r, c, v, styles[(r + c) % len(styles)])
ws.write(61, 0, xlwt.Formula('A1*2'))
ws.write(61, 1, xlwt.Formula('"ab"&"cd"'))
ws.write_merge(63, 64, 0, 2, 'merged', styles[1])
ws.col(0).width = 5000
ws.row(2).height_mismatch = True
ws.row(2).height = 600
ws2 = wb.add_sheet('Hidden')
ws2.visibility = 1
ws2.write(0, 0, 'secret')
wb.add_sheet('Empty')
wb.save(sys.argv[1])
