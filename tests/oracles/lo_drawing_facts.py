"""What LibreOffice made of the drawings of a workbook, from its own
conversions of it (independent of the engine):

  lo_drawing_facts.py XLSX ODS
  lo_drawing_facts.py --cells ODS

From the .xlsx: every picture of xl/media with the MD5 of its bytes, and
every anchor of the drawing parts (the cell and offset of both corners);
from the .ods: per table, the number of shape groups (draw:g) and of frames
(draw:frame). One fact per line, sorted; the member names LibreOffice gives
are left out (they number the pictures in its own order).

With --cells, from the .ods alone: the cell under the top-left corner of
each shape at the top level of a table (not a group's members), one line
"shape<TAB>TABLE<TAB>KIND<TAB>COL<TAB>ROW" in document order, TABLE the
0-based place of the table, KIND picture, chart (a frame holding an
embedded object), group or shape, COL and ROW 0-based. A shape anchored to
a cell lies in that cell; one placed on the page lies where its position
falls among the widths of the columns and the heights of the rows ("-"
for a position it does not give). Notes are cell annotations, not shapes.
"""
import hashlib
import re
import sys
import zipfile
import xml.dom.minidom as minidom

XDR = 'http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing'
TABLE = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
DRAW = 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0'


def text_of(node, name):
    found = node.getElementsByTagNameNS(XDR, name)
    return found[0].firstChild.data if found and found[0].firstChild else '-'


def corner(anchor, name):
    found = anchor.getElementsByTagNameNS(XDR, name)
    if not found:
        return '-'
    c = found[0]
    return ','.join(text_of(c, k) for k in ('col', 'colOff', 'row', 'rowOff'))


def xlsx_facts(path):
    facts = []
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if name.startswith('xl/media/'):
                facts.append('media\t%s' % hashlib.md5(z.read(name)).hexdigest())
            elif re.match(r'xl/drawings/drawing\d+\.xml$', name):
                doc = minidom.parseString(z.read(name))
                for kind in ('twoCellAnchor', 'oneCellAnchor', 'absoluteAnchor'):
                    for a in doc.getElementsByTagNameNS(XDR, kind):
                        facts.append('anchor\t%s\t%s\t%s' % (kind, corner(a, 'from'), corner(a, 'to')))
    return facts


def ods_facts(path):
    facts = []
    with zipfile.ZipFile(path) as z:
        doc = minidom.parseString(z.read('content.xml'))
    for t in doc.getElementsByTagNameNS(TABLE, 'table'):
        groups = len(t.getElementsByTagNameNS(DRAW, 'g'))
        frames = len(t.getElementsByTagNameNS(DRAW, 'frame'))
        if groups or frames:
            facts.append('table\t%s\tgroups=%d\tframes=%d' % (t.getAttributeNS(TABLE, 'name'), groups, frames))
    return facts


STYLE = 'urn:oasis:names:tc:opendocument:xmlns:style:1.0'
SVG = 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'
MAX_CONTENT = 64 * 1024 * 1024  # bytes of content.xml read
EPSILON = 0.001  # inches: a corner on a boundary lies in the later line


def inches(value):
    for unit, factor in (('in', 1.0), ('cm', 1 / 2.54), ('mm', 1 / 25.4), ('pt', 1 / 72.0)):
        if value.endswith(unit):
            return float(value[:-len(unit)]) * factor
    raise ValueError(value)


def elements(node):
    return [c for c in node.childNodes if c.nodeType == c.ELEMENT_NODE]


def repeated(node, name):
    value = node.getAttributeNS(TABLE, name)
    return int(value) if value.isdigit() else 1


def line_sizes(table, kind, size_name, sizes_by_style):
    """(count, size) runs of the table's columns or rows, in order."""
    runs = []
    for line in table.getElementsByTagNameNS(TABLE, 'table-' + kind):
        size = sizes_by_style.get(line.getAttributeNS(TABLE, 'style-name'), {}).get(size_name)
        runs.append((repeated(line, 'number-%ss-repeated' % kind), inches(size) if size else 0.0))
    return runs


def line_at(runs, position):
    """The 0-based line whose extent holds position."""
    start, index = 0.0, 0
    for count, size in runs:
        if size > 0 and position + EPSILON < start + count * size:
            return index + max(0, int((position + EPSILON - start) // size))
        start += count * size
        index += count
    return index


def top_left(shape):
    """The smallest svg:x and svg:y of a shape or of a group's members."""
    xs, ys = [], []
    for node in [shape] + list(shape.getElementsByTagNameNS(DRAW, '*')):
        if node.hasAttributeNS(SVG, 'x') and node.hasAttributeNS(SVG, 'y'):
            xs.append(inches(node.getAttributeNS(SVG, 'x')))
            ys.append(inches(node.getAttributeNS(SVG, 'y')))
    return (min(xs), min(ys)) if xs else None


def shape_kind(shape):
    if shape.localName == 'g':
        return 'group'
    if shape.localName == 'frame':
        if shape.getElementsByTagNameNS(DRAW, 'object'):
            return 'chart'
        if shape.getElementsByTagNameNS(DRAW, 'image'):
            return 'picture'
    return 'shape'


def cell_facts(path):
    with zipfile.ZipFile(path) as z:
        if z.getinfo('content.xml').file_size > MAX_CONTENT:
            raise ValueError('content.xml is too large')
        doc = minidom.parseString(z.read('content.xml'))
    sizes_by_style = {}
    for s in doc.getElementsByTagNameNS(STYLE, 'style'):
        for p in elements(s):
            sizes_by_style.setdefault(s.getAttributeNS(STYLE, 'name'), {}).update(
                {a.localName: a.value for a in p.attributes.values()})
    facts = []
    for index, table in enumerate(doc.getElementsByTagNameNS(TABLE, 'table')):
        columns = line_sizes(table, 'column', 'column-width', sizes_by_style)
        rows = line_sizes(table, 'row', 'row-height', sizes_by_style)
        # Shapes placed on the page.
        for shapes in table.getElementsByTagNameNS(TABLE, 'shapes'):
            for shape in elements(shapes):
                corner = top_left(shape)
                col, row = (line_at(columns, corner[0]), line_at(rows, corner[1])) if corner else ('-', '-')
                facts.append('shape\t%d\t%s\t%s\t%s' % (index, shape_kind(shape), col, row))
        # Shapes anchored to a cell.
        row = 0
        for line in table.getElementsByTagNameNS(TABLE, 'table-row'):
            col = 0
            for cell in elements(line):
                for shape in elements(cell):
                    if shape.namespaceURI == DRAW:
                        facts.append('shape\t%d\t%s\t%d\t%d' % (index, shape_kind(shape), col, row))
                col += repeated(cell, 'number-columns-repeated')
            row += repeated(line, 'number-rows-repeated')
    return facts


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == '--cells':
        for line in cell_facts(sys.argv[2]):
            print(line)
        sys.exit(0)
    if len(sys.argv) != 3:
        sys.exit('usage: lo_drawing_facts.py XLSX ODS | --cells ODS')
    for line in sorted(xlsx_facts(sys.argv[1]) + ods_facts(sys.argv[2])):
        print(line)
