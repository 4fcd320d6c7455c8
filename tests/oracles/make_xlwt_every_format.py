"""A workbook as xlwt writes it: seven fonts, each with its own number
format, alignment, borders and pattern, values of every kind, formulas,
merged cells, column widths, a hidden and an empty sheet.
"""
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Donn\u00e9es')
fonts = [('Arial', 200, False, False, 0x7FFF), ('Times New Roman', 240, True, False, 2), ('Courier New', 180, False, True, 12),
         ('Verdana', 220, True, True, 17), ('Tahoma', 260, False, False, 53), ('Georgia', 300, True, False, 10),
         ('Calibri', 220, False, True, 20)]
styles = []
for i, (name, height, bold, italic, colour) in enumerate(fonts):
    st = xlwt.XFStyle()
    f = xlwt.Font(); f.name = name; f.height = height; f.bold = bold; f.italic = italic; f.colour_index = colour
    st.font = f
    st.num_format_str = ['General', '0.00', '#,##0', 'dd/mm/yyyy', '0.000%', '"Total "0', '@'][i]
    al = xlwt.Alignment(); al.horz = i % 4; al.vert = i % 3; al.wrap = i % 2; al.rota = [0, 45, 90, 0, 255, 30, 0][i]
    st.alignment = al
    b = xlwt.Borders(); b.left = i % 7; b.right = (i + 1) % 7; b.top = (i + 2) % 7; b.bottom = (i + 3) % 7
    b.left_colour = 8 + i; b.right_colour = 10 + i; b.top_colour = 12 + i; b.bottom_colour = 14 + i
    st.borders = b
    p = xlwt.Pattern(); p.pattern = i % 3; p.pattern_fore_colour = 20 + i; p.pattern_back_colour = 30 + i
    st.pattern = p
    styles.append(st)
for r in range(40):
    for c in range(7):
        v = [r * 1.5 + c, 'txt%d_%d' % (r, c), r % 2 == 0, -r * 1000.25, datetime.date(2020, 1, 1 + r % 28),
             '\u00e9 \u00e0 \u00fc', 12345678901][c]
        ws.write(r, c, v, styles[(r + c) % len(styles)])
ws.write(41, 0, xlwt.Formula('A1*2'))
ws.write(41, 1, xlwt.Formula('"ab"&"cd"'))
ws.write(41, 2, xlwt.Formula('1/0'))
ws.write(41, 3, xlwt.Formula('A1>0'))
ws.write_merge(43, 44, 0, 2, 'merged', styles[1])
ws.write_merge(46, 46, 3, 5, 'merged2')
ws.col(0).width = 5000
ws.col(3).width = 8000
ws.row(2).height_mismatch = True
ws.row(2).height = 600
ws2 = wb.add_sheet('Hidden')
ws2.visibility = 1
ws2.write(0, 0, 'secret')
wb.add_sheet('Empty')
wb.save(sys.argv[1])
