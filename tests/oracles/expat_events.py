"""Python (the system interpreter): writes the XML parts of .xlsx files to a
folder as N.xml with the pyexpat events as N.events ("OK" and the event
lines, or "ERROR" and pyexpat's message) and an index.tsv of
"N<TAB>workbook<TAB>part". Arguments: the output folder, then
  files <workbook>...       the given workbooks,
  corpus <corpus folder>    the zip-format workbooks of CATALOGUE.tsv,
  openpyxl                  workbooks that openpyxl writes first (into the
                            output folder).
Texts and attribute values are compared after decoding the "_xHHHH_"
escapes, which every reader of the format applies.
"""
import os, re, sys, zipfile, pyexpat

UX = re.compile(r'_x([0-9A-Fa-f]{4})_')
def unx(s):
    return UX.sub(lambda m: chr(int(m.group(1), 16)), s)

def esc(s):
    b = s.encode('utf-16-le', 'surrogatepass')
    out = []
    for i in range(0, len(b), 2):
        u = b[i] | (b[i + 1] << 8)
        out.append(chr(u) if 0x20 <= u < 0x7f and u != 0x5c else '\\u%04x' % u)
    return ''.join(out)

def events(data):
    p = pyexpat.ParserCreate()
    p.ordered_attributes = True
    p.buffer_text = True
    lines = []
    st = {'collect': False, 'text': [], 'pending': []}
    def flush():
        if st['collect']:
            t = ''.join(st['text'])
            if t:
                lines.append('T ' + esc(unx(t)))
            lines.extend(st['pending'])
        st['collect'] = False
        st['text'] = []
        st['pending'] = []
    def start(name, attrs):
        flush()
        lines.append('S ' + esc(name))
        for i in range(0, len(attrs), 2):
            lines.append('A ' + esc(attrs[i]) + '=' + esc(unx(attrs[i + 1])))
        st['collect'] = True
    def end(name):
        flush()
        lines.append('E ' + esc(name))
    def chars(d):
        if st['collect']:
            st['text'].append(d)
    def comment(d):
        line = 'C ' + esc(d)
        if st['collect']:
            st['pending'].append(line)
        else:
            lines.append(line)
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = chars
    p.CommentHandler = comment
    p.Parse(data, True)
    flush()
    return lines

def make_openpyxl(folder):
    import datetime
    from openpyxl import Workbook
    from openpyxl.comments import Comment
    from openpyxl.chart import BarChart, LineChart, Reference
    from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
    from openpyxl.worksheet.datavalidation import DataValidation
    from openpyxl.formatting.rule import CellIsRule, ColorScaleRule
    from openpyxl.workbook.defined_name import DefinedName
    wb = Workbook()
    ws = wb.active
    ws.title = 'Donn\u00e9es & <ventes>'
    texts = ['a&b<c>"d\'', '\u00e9t\u00e9 \u65e5\u672c \U0001F600', '  spaces  ', 'line1\nline2',
             'literal _x0041_ and _x005F_', 'tab\there', 'ISRC FRZ031900123']
    for r in range(1, 60):
        for c in range(1, 9):
            k = (r * 7 + c) % 10
            if k < len(texts):
                ws.cell(r, c, texts[k] + str(r))
            elif k == 7:
                ws.cell(r, c, r * 1.5e-7)
            elif k == 8:
                ws.cell(r, c, '=SUM(A1:B%d)&"x"' % r)
            else:
                ws.cell(r, c, r % 2 == 0)
    ws['J1'] = datetime.datetime(2020, 3, 1, 8, 5, 9)
    ws['J2'] = 1e20
    ws['A1'].font = Font(bold=True, name='Arial', color='FF0000')
    ws['A2'].fill = PatternFill('solid', fgColor='FFFF00')
    ws['A3'].border = Border(left=Side(style='thin'), bottom=Side(style='double'))
    ws['A4'].alignment = Alignment(wrap_text=True, horizontal='center')
    ws['B5'].number_format = '#,##0.00 "\u20ac"'
    ws.merge_cells('D10:F12')
    ws['C3'].comment = Comment('Note <with> & "quotes"\nsecond line', 'Auteur \u00e9')
    ws['C3'].hyperlink = 'https://example.org/?a=1&b=2'
    dv = DataValidation(type='list', formula1='"Oui,Non"', allow_blank=True)
    ws.add_data_validation(dv)
    dv.add('H1:H20')
    ws.conditional_formatting.add('E1:E50', CellIsRule(operator='greaterThan', formula=['10'], fill=PatternFill('solid', fgColor='00FF00')))
    ws.conditional_formatting.add('F1:F50', ColorScaleRule(start_type='min', start_color='FFFFFF', end_type='max', end_color='FF0000'))
    ws.freeze_panes = 'B2'
    ws.column_dimensions['A'].width = 30
    ws.row_dimensions[2].height = 40
    ws.auto_filter.ref = 'A1:H59'
    wb.defined_names.append(DefinedName('Zone', attr_text="'Donn\u00e9es & <ventes>'!$A$1:$B$5"))
    ws2 = wb.create_sheet('Graphique')
    for i in range(1, 11):
        ws2.append([i, i * i, i ** 0.5])
    chart = BarChart()
    chart.title = 'Titre <\u00e9>'
    chart.add_data(Reference(ws2, min_col=2, min_row=1, max_row=10))
    ws2.add_chart(chart, 'E2')
    line = LineChart()
    line.add_data(Reference(ws2, min_col=3, min_row=1, max_row=10))
    ws2.add_chart(line, 'E20')
    ws3 = wb.create_sheet('Vide')
    ws3.sheet_properties.tabColor = '1072BA'
    wb.properties.title = 'Titre \u00e9 & <>'
    wb.properties.creator = 'T\u00e9st'
    path1 = os.path.join(folder, 'openpyxl-rich.xlsx')
    wb.save(path1)
    wb2 = Workbook()
    ws = wb2.active
    for r in range(1, 3001):
        ws.append([r, 'text %d' % r, r * 0.25, '=A%d*2' % r])
    path2 = os.path.join(folder, 'openpyxl-rows.xlsx')
    wb2.save(path2)
    return [path1, path2]

def main():
    out = sys.argv[1]
    mode = sys.argv[2]
    if mode == 'files':
        books = sys.argv[3:]
    elif mode == 'openpyxl':
        books = make_openpyxl(out)
    else:
        corpus = sys.argv[3]
        books = []
        with open(os.path.join(corpus, 'CATALOGUE.tsv'), encoding='utf-8') as f:
            next(f)
            for line in f:
                cols = line.rstrip('\n').split('\t')
                if len(cols) > 2:
                    books.append(os.path.join(corpus, cols[2]))
    n = 0
    with open(os.path.join(out, 'index.tsv'), 'w', encoding='utf-8') as index:
        for book in books:
            try:
                z = zipfile.ZipFile(book)
                infos = z.infolist()
            except Exception:
                continue
            for info in infos:
                try:
                    data = z.read(info)
                except Exception:
                    continue
                if not (data.lstrip()[:1] == b'<' or data[:3] == b'\xef\xbb\xbf'):
                    continue
                n += 1
                with open(os.path.join(out, '%d.xml' % n), 'wb') as f:
                    f.write(data)
                try:
                    result = 'OK\n' + ''.join(l + '\n' for l in events(data))
                except Exception as e:
                    result = 'ERROR %s\n' % e
                with open(os.path.join(out, '%d.events' % n), 'w', encoding='ascii') as f:
                    f.write(result)
                index.write('%d\t%s\t%s\n' % (n, book, info.filename))
    print(n)

main()
