"""Where LibreOffice shows the picture of a sheet, from its own conversions
of the workbook (independent of the engine):

  lo_picture_frame.py ODS PPM DPI

From the .ods, the first table's first picture frame: the cell holding it
("frame COL ROW", 0-based) and the page rectangle it should cover in the
render, in pixels at DPI ("expected X Y WIDTH HEIGHT": the page's left
margin and the widths of the columns before it; the top margin, the
header's height with its spacing and the heights of the rows before it;
the frame's size). From the first page rendered as a binary PPM (pdftoppm
at DPI), the bounding box of the red pixels and how many there are ("red X
Y WIDTH HEIGHT COUNT", or "red none").
"""
import sys
import zipfile
import xml.dom.minidom as minidom

TABLE = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
STYLE = 'urn:oasis:names:tc:opendocument:xmlns:style:1.0'
DRAW = 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0'
SVG = 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'
FO = 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'
LIMIT = 1000  # columns and rows looked at


def inches(value):
    for unit, factor in (('in', 1.0), ('cm', 1 / 2.54), ('mm', 1 / 25.4), ('pt', 1 / 72.0)):
        if value.endswith(unit):
            return float(value[:-len(unit)]) * factor
    raise ValueError(value)


def main():
    ods, ppm, dpi = sys.argv[1], sys.argv[2], int(sys.argv[3])
    z = zipfile.ZipFile(ods)
    content = minidom.parseString(z.read('content.xml'))
    styles = minidom.parseString(z.read('styles.xml'))
    props = {}
    for s in content.getElementsByTagNameNS(STYLE, 'style'):
        for p in s.childNodes:
            if p.nodeType == p.ELEMENT_NODE:
                props.setdefault(s.getAttributeNS(STYLE, 'name'), {}).update(
                    {a.localName: a.value for a in p.attributes.values()})
    table = content.getElementsByTagNameNS(TABLE, 'table')[0]
    widths = []
    for col in table.getElementsByTagNameNS(TABLE, 'table-column'):
        n = int(col.getAttributeNS(TABLE, 'number-columns-repeated') or 1)
        widths += [inches(props[col.getAttributeNS(TABLE, 'style-name')]['column-width'])] * min(n, LIMIT)
    heights, frame, row = [], None, 0
    for r in table.getElementsByTagNameNS(TABLE, 'table-row'):
        n = int(r.getAttributeNS(TABLE, 'number-rows-repeated') or 1)
        col = 0
        for cell in r.childNodes:
            if cell.nodeType != cell.ELEMENT_NODE:
                continue
            for f in cell.getElementsByTagNameNS(DRAW, 'frame'):
                if frame is None and f.getElementsByTagNameNS(DRAW, 'image'):
                    frame = (col, row, inches(f.getAttributeNS(SVG, 'width')), inches(f.getAttributeNS(SVG, 'height')))
            col += int(cell.getAttributeNS(TABLE, 'number-columns-repeated') or 1)
        heights += [inches(props[r.getAttributeNS(TABLE, 'style-name')]['row-height'])] * min(n, LIMIT)
        row += n
        if row > LIMIT:
            break
    if frame is None:
        print('frame none')
    else:
        layout = styles.getElementsByTagNameNS(STYLE, 'page-layout')[0]
        page = layout.getElementsByTagNameNS(STYLE, 'page-layout-properties')[0]
        top = inches(page.getAttributeNS(FO, 'margin-top'))
        header = layout.getElementsByTagNameNS(STYLE, 'header-style')
        if header:
            # The header's minimum height includes its spacing to the body.
            hf = header[0].getElementsByTagNameNS(STYLE, 'header-footer-properties')
            if hf:
                top += inches(hf[0].getAttributeNS(FO, 'min-height') or '0in')
        col, row, w, h = frame
        x = inches(page.getAttributeNS(FO, 'margin-left')) + sum(widths[:col])
        y = top + sum(heights[:row])
        print('frame', col, row)
        print('expected', round(x * dpi), round(y * dpi), round(w * dpi), round(h * dpi))
    head = open(ppm, 'rb').read().split(b'\n', 3)
    assert head[0] == b'P6' and head[2] == b'255'
    width, height = map(int, head[1].split())
    pixels = head[3]
    xs, ys = [], []
    for y in range(height):
        line = pixels[3 * width * y:3 * width * (y + 1)]
        for x in range(width):
            if line[3 * x] > 200 and line[3 * x + 1] < 60 and line[3 * x + 2] < 60:
                xs.append(x)
                ys.append(y)
    if xs:
        print('red', min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, len(xs))
    else:
        print('red none')


main()
