#!/usr/bin/python3
"""A package of charts with user shapes (shapes drawn over a chart), for the
round trips of chart user shapes.

  make_chart_user_shapes.py OUT.xlsx

python3-xlsxwriter writes the charts but no user shapes: they are added to
its package here, as a desktop spreadsheet writes them (each anchor
declaring the chart drawing namespace, each DrawingML element the main
one). A column chart carries a text box with a hyperlink and two
paragraphs, an ellipse under an absolute-size anchor, a picture (a PNG
made here, related from the user-shapes part), a group of a shape and a
connector, and a connector of its own; a line chart one text box under an
absolute-size anchor; a pie chart none; the chart of a chart sheet a
rounded rectangle. Each user-shapes part is named after the numbers the
package's sheet drawings leave free.
"""
import re
import struct
import sys
import zipfile
import zlib

import xlsxwriter

A = 'http://schemas.openxmlformats.org/drawingml/2006/main'
C = 'http://schemas.openxmlformats.org/drawingml/2006/chart'
CDR = 'http://schemas.openxmlformats.org/drawingml/2006/chartDrawing'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
RELS = 'http://schemas.openxmlformats.org/package/2006/relationships'
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'


def png(width, height):
    """A small RGB picture (green to blue down)."""
    rows = b''.join(b'\x00' + bytes((0, 255 - 255 * y // height, 255 * y // height)) * width for y in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def marker(name, x, y):
    return '<cdr:%s><cdr:x>%s</cdr:x><cdr:y>%s</cdr:y></cdr:%s>' % (name, x, y, name)


def rel_anchor(x1, y1, x2, y2, body):
    return ('<cdr:relSizeAnchor xmlns:cdr="%s">%s%s%s</cdr:relSizeAnchor>' %
            (CDR, marker('from', x1, y1), marker('to', x2, y2), body))


def abs_anchor(x, y, cx, cy, body):
    return ('<cdr:absSizeAnchor xmlns:cdr="%s">%s<cdr:ext cx="%d" cy="%d"/>%s</cdr:absSizeAnchor>' %
            (CDR, marker('from', x, y), cx, cy, body))


def xfrm(x, y, cx, cy):
    return ('<a:xfrm xmlns:a="%s"><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm>' % (A, x, y, cx, cy))


def geometry(preset):
    return '<a:prstGeom xmlns:a="%s" prst="%s"><a:avLst/></a:prstGeom>' % (A, preset)


def style():
    return ('<cdr:style><a:lnRef xmlns:a="%s" idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr>'
            '</a:lnRef><a:fillRef xmlns:a="%s" idx="1"><a:schemeClr val="accent1"/></a:fillRef>'
            '<a:effectRef xmlns:a="%s" idx="0"><a:schemeClr val="accent1"/></a:effectRef>'
            '<a:fontRef xmlns:a="%s" idx="minor"><a:schemeClr val="lt1"/></a:fontRef></cdr:style>' % (A, A, A, A))


def text(*paragraphs):
    body = ('<cdr:txBody><a:bodyPr xmlns:a="%s" vertOverflow="clip" wrap="square" rtlCol="0"/>'
            '<a:lstStyle xmlns:a="%s"/>' % (A, A))
    for words, size, bold in paragraphs:
        body += ('<a:p xmlns:a="%s"><a:r><a:rPr lang="en-GB" sz="%d" b="%d"><a:solidFill><a:srgbClr val="1F3864"/>'
                 '</a:solidFill></a:rPr><a:t>%s</a:t></a:r></a:p>' % (A, size, bold, words))
    return body + '</cdr:txBody>'


def shape(ident, name, geometry_xml, fill, body='', text_box=False, link=''):
    return ('<cdr:sp macro="" textlink=""><cdr:nvSpPr><cdr:cNvPr id="%d" name="%s">%s</cdr:cNvPr>'
            '<cdr:cNvSpPr%s/></cdr:nvSpPr><cdr:spPr>%s%s%s</cdr:spPr>%s%s</cdr:sp>' %
            (ident, name, link, ' txBox="1"' if text_box else '', xfrm(0, 0, 0, 0), geometry_xml, fill,
             '' if text_box else style(), body))


def solid(color):
    return ('<a:solidFill xmlns:a="%s"><a:srgbClr val="%s"/></a:solidFill>'
            '<a:ln xmlns:a="%s" w="12700"><a:solidFill><a:srgbClr val="404040"/></a:solidFill></a:ln>' % (A, color, A))


def connector(ident, name, flip):
    return ('<cdr:cxnSp macro=""><cdr:nvCxnSpPr><cdr:cNvPr id="%d" name="%s"/><cdr:cNvCxnSpPr/></cdr:nvCxnSpPr>'
            '<cdr:spPr><a:xfrm xmlns:a="%s"%s><a:off x="100000" y="50000"/><a:ext cx="600000" cy="300000"/>'
            '</a:xfrm>%s<a:ln xmlns:a="%s" w="19050"><a:solidFill><a:srgbClr val="C00000"/></a:solidFill>'
            '<a:prstDash val="dash"/><a:tailEnd type="triangle"/></a:ln></cdr:spPr>%s</cdr:cxnSp>' %
            (ident, name, A, ' flipV="1"' if flip else '', geometry('straightConnector1'), A, style()))


def user_shapes(anchors):
    return HEAD + '<c:userShapes xmlns:c="%s">%s</c:userShapes>' % (C, ''.join(anchors))


def column_chart_shapes():
    link = '<a:hlinkClick xmlns:a="%s" xmlns:r="%s" r:id="rId2"/>' % (A, R)
    box = shape(2, 'TextBox 1', geometry('rect'), solid('FFF2CC'),
                text(('Over the chart', 1100, 1), ('second line', 900, 0)), True, link)
    ellipse = shape(3, 'Oval 2', geometry('ellipse'), solid('9DC3E6'))
    picture = ('<cdr:pic><cdr:nvPicPr><cdr:cNvPr id="4" name="Picture 3" descr="A gradient"/><cdr:cNvPicPr>'
               '<a:picLocks xmlns:a="%s" noChangeAspect="1"/></cdr:cNvPicPr></cdr:nvPicPr><cdr:blipFill>'
               '<a:blip xmlns:a="%s" xmlns:r="%s" r:embed="rId1"/><a:stretch xmlns:a="%s"><a:fillRect/>'
               '</a:stretch></cdr:blipFill><cdr:spPr>%s%s</cdr:spPr></cdr:pic>' %
               (A, A, R, A, xfrm(0, 0, 0, 0), geometry('rect')))
    group = ('<cdr:grpSp><cdr:nvGrpSpPr><cdr:cNvPr id="5" name="Group 4"/><cdr:cNvGrpSpPr/></cdr:nvGrpSpPr>'
             '<cdr:grpSpPr><a:xfrm xmlns:a="%s"><a:off x="0" y="0"/><a:ext cx="700000" cy="400000"/>'
             '<a:chOff x="0" y="0"/><a:chExt cx="700000" cy="400000"/></a:xfrm></cdr:grpSpPr>%s%s</cdr:grpSp>' %
             (A, shape(6, 'Rectangle 5', geometry('rect'), solid('E2F0D9')), connector(7, 'Straight Connector 6', True)))
    return user_shapes([
        rel_anchor('0.1025', '0.0541', '0.4417', '0.2203', box),
        abs_anchor('0.62', '0.08', 640080, 365760, ellipse),
        rel_anchor('0.7', '0.55', '0.92', '0.85', picture),
        rel_anchor('0.15', '0.5', '0.45', '0.8', group),
        rel_anchor('0.5', '0.35', '0.65', '0.6', connector(8, 'Straight Arrow Connector 7', False)),
    ])


def main():
    out = sys.argv[1]
    wb = xlsxwriter.Workbook(out)
    data = wb.add_worksheet('Data')
    data.write_row('A1', ['Month', 'Sales', 'Costs'])
    for r, month in enumerate(('Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun')):
        data.write_row(r + 1, 0, [month, 20 + 7 * r, 15 + 3 * (r % 4)])
    charts = []
    for kind, where in (('column', 'E2'), ('line', 'E20'), ('pie', 'E38')):
        chart = wb.add_chart({'type': kind})
        for col in ('B', 'C')[:1 if kind == 'pie' else 2]:
            chart.add_series({'name': '=Data!$%s$1' % col, 'categories': '=Data!$A$2:$A$7',
                              'values': '=Data!$%s$2:$%s$7' % (col, col)})
        chart.set_title({'name': '%s chart' % kind.capitalize()})
        data.insert_chart(where, chart)
        charts.append(chart)
    sheet_chart = wb.add_chart({'type': 'bar'})
    sheet_chart.add_series({'categories': '=Data!$A$2:$A$7', 'values': '=Data!$B$2:$B$7'})
    wb.add_chartsheet('Chart sheet').set_chart(sheet_chart)
    wb.close()

    rounded = shape(2, 'Rounded Rectangle 1', geometry('roundRect'), solid('F8CBAD'),
                    text(('On the chart sheet', 1400, 1)))
    line_box = shape(2, 'TextBox 1', geometry('rect'), '<a:noFill xmlns:a="%s"/>' % A,
                     text(('Costs flat since March', 1000, 0)), True)
    # Charts by the order xlsxwriter numbers them: the sheet's three, then
    # the chart sheet's.
    added = {
        1: (column_chart_shapes(), [('rId1', 'image', '../media/userShapes1.png', None),
                                    ('rId2', 'hyperlink', 'https://example.com/chart', 'External')]),
        2: (user_shapes([abs_anchor('0.55', '0.6', 1371600, 274320, line_box)]), []),
        4: (user_shapes([rel_anchor('0.3', '0.35', '0.7', '0.6', rounded)]), []),
    }
    with zipfile.ZipFile(out) as package:
        parts = [(i, package.read(i)) for i in package.infolist()]
    names = {i.filename for i, _ in parts}
    drawings = [int(m.group(1)) for n in names for m in [re.match(r'xl/drawings/drawing(\d+)\.xml$', n)] if m]
    number = max(drawings, default=0)
    new = {}
    overrides = ''
    for chart, (xml, rels) in sorted(added.items()):
        number += 1
        name = 'xl/drawings/drawing%d.xml' % number
        new[name] = xml.encode()
        new['xl/drawings/_rels/drawing%d.xml.rels' % number] = (HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (
            RELS, ''.join('<Relationship Id="%s" Type="%s/%s" Target="%s"%s/>' %
                          (i, R, t, target, ' TargetMode="External"' if mode else '')
                          for i, t, target, mode in rels))).encode()
        new['xl/charts/_rels/chart%d.xml.rels' % chart] = (
            HEAD + '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/chartUserShapes" '
            'Target="../drawings/drawing%d.xml"/></Relationships>' % (RELS, R, number)).encode()
        overrides += ('<Override PartName="/%s" ContentType="application/vnd.openxmlformats-officedocument.'
                      'drawingml.chartshapes+xml"/>' % name)
    new['xl/media/userShapes1.png'] = png(32, 24)
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as package:
        for info, data_bytes in parts:
            m = re.match(r'xl/charts/chart(\d+)\.xml$', info.filename)
            if m and int(m.group(1)) in added:
                text_xml = data_bytes.decode()
                if 'xmlns:r=' not in text_xml[:400]:
                    text_xml = text_xml.replace('<c:chartSpace ', '<c:chartSpace xmlns:r="%s" ' % R, 1)
                data_bytes = text_xml.replace('</c:chartSpace>', '<c:userShapes r:id="rId1"/></c:chartSpace>').encode()
            elif info.filename == '[Content_Types].xml':
                types = data_bytes.decode()
                if 'Extension="png"' not in types:
                    overrides += '<Default Extension="png" ContentType="image/png"/>'
                data_bytes = types.replace('</Types>', overrides + '</Types>').encode()
            package.writestr(info, data_bytes)
        for name, data_bytes in sorted(new.items()):
            package.writestr(name, data_bytes)


if __name__ == '__main__':
    main()
