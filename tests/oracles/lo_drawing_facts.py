"""What LibreOffice made of the drawings of a workbook, from its own
conversions of it (independent of the engine):

  lo_drawing_facts.py XLSX ODS

From the .xlsx: every picture of xl/media with the MD5 of its bytes, and
every anchor of the drawing parts (the cell and offset of both corners);
from the .ods: per table, the number of shape groups (draw:g) and of frames
(draw:frame). One fact per line, sorted; the member names LibreOffice gives
are left out (they number the pictures in its own order).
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


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit('usage: lo_drawing_facts.py XLSX ODS')
    for line in sorted(xlsx_facts(sys.argv[1]) + ods_facts(sys.argv[2])):
        print(line)
