#!/usr/bin/python3
"""One-cell and absolute anchors, made from a package that has two-cell ones.

  make_dml_anchors.py IN.xlsx OUT.xlsx   OUT is IN with anchors rewritten
  make_dml_anchors.py --list PACKAGE     the anchors of PACKAGE's drawings

The writers at hand (xlsxwriter, LibreOffice) anchor every object by two
cells, at most marking how it moves (editAs); OUT holds the other two
kinds of anchor too. Of the anchors of each kind of object (picture, text
box, shape, connector, group), in the order of the package's drawings, the
first, fourth, ... become one-cell anchors (the from-cell kept, the size
that of the object's own frame), the second, fifth, ... absolute anchors
(position and size those of the object's frame, which the writers compute
from the same column widths and row heights as the cells), the others stay
as they are; so does everything else of the package, byte for byte. An
object without a frame of its own (a chart's) keeps its anchor.

--list prints one line per anchor, drawings in name order, anchors in
document order:

  DRAWING  ANCHOR  OBJECT  PLACE

ANCHOR the element's name, OBJECT picture, textbox, shape, connector, group,
frame or other; PLACE "COL,COLOFF,ROW,ROWOFF" of the from-cell, then of the
to-cell or "ext CX,CY" or, for an absolute anchor, "pos X,Y ext CX,CY".
"""
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

XDR = ('http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing',
       'http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing')
KINDS = {'pic': 'picture', 'sp': 'shape', 'cxnSp': 'connector', 'grpSp': 'group', 'graphicFrame': 'frame'}
# An anchor element with its prefix (group 1), attributes (2) and content (3).
TWO_CELL = re.compile(r'<((?:[\w.-]+:)?)twoCellAnchor\b([^>]*)>(.*?)</\1twoCellAnchor>', re.S)
MARKER_TO = re.compile(r'<((?:[\w.-]+:)?)to>.*?</\1to>', re.S)
OBJECT = re.compile(r'<(?:[\w.-]+:)?(pic|sp|cxnSp|grpSp|graphicFrame|contentPart)\b')
FRAME = re.compile(r'<(?:[\w.-]+:)?xfrm\b[^>]*>(.*?)</(?:[\w.-]+:)?xfrm>', re.S)
MAX_DRAWING = 64 << 20


def frame_of(content):
    """x, y, cx, cy of the object's own frame (the first one in it), or None."""
    found = FRAME.search(content)
    if not found:
        return None
    values = {}
    for local in ('off', 'ext'):
        el = re.search(r'<(?:[\w.-]+:)?%s\b([^>]*)/?>' % local, found.group(1))
        if not el:
            return None
        for name, value in re.findall(r'\b(\w+)="(-?\d+)"', el.group(1)):
            values[name] = int(value)
    if not all(k in values for k in ('x', 'y', 'cx', 'cy')) or values['cx'] <= 0 or values['cy'] <= 0:
        return None
    return values['x'], values['y'], values['cx'], values['cy']


def object_kind(content):
    found = OBJECT.search(content)
    if not found:
        return None
    kind = found.group(1)
    if kind == 'sp':
        head = content[found.start():content.find('>', content.find('cNvSpPr', found.start())) + 1]
        return 'textbox' if re.search(r'txBox="(1|true)"', head) else 'shape'
    return KINDS.get(kind, 'other')


def rewrite(xml, counts):
    def one(match):
        prefix, attrs, content = match.group(1), match.group(2), match.group(3)
        kind = object_kind(content)
        frame = frame_of(content[OBJECT.search(content).start():]) if kind else None
        if kind in (None, 'frame', 'other') or frame is None:
            return match.group(0)
        n = counts.get(kind, 0)
        counts[kind] = n + 1
        x, y, cx, cy = frame
        ext = '<%sext cx="%d" cy="%d"/>' % (prefix, cx, cy)
        if n % 3 == 0:
            return '<%soneCellAnchor>%s</%soneCellAnchor>' % (prefix, MARKER_TO.sub(ext, content, count=1), prefix)
        if n % 3 == 1:
            body = OBJECT.search(content)
            return '<%sabsoluteAnchor><%spos x="%d" y="%d"/>%s%s</%sabsoluteAnchor>' % (
                prefix, prefix, x, y, ext, content[body.start():], prefix)
        return match.group(0)
    return TWO_CELL.sub(one, xml)


def drawings(names):
    return sorted(n for n in names if re.fullmatch(r'xl/drawings/drawing\d+\.xml', n))


def derive(source, target):
    counts = {}
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as zout:
        parts = set(drawings(zin.namelist()))
        for info in zin.infolist():
            data = zin.read(info)
            if info.filename in parts:
                if info.file_size > MAX_DRAWING:
                    sys.exit('%s: drawing part too large' % info.filename)
                data = rewrite(data.decode('utf-8'), counts).encode('utf-8')
            zout.writestr(info, data)


def local(el):
    return el.tag.rsplit('}', 1)[-1]


def xdr_child(el, name):
    for c in el:
        if local(c) == name and c.tag[1:].split('}')[0] in XDR:
            return c
    return None


def marker(el):
    return ','.join((xdr_child(el, k).text or '').strip() if xdr_child(el, k) is not None else '?'
                    for k in ('col', 'colOff', 'row', 'rowOff'))


def attrs(el, *names):
    return ','.join(el.get(n, '?') for n in names) if el is not None else '?'


def list_anchors(package):
    with zipfile.ZipFile(package) as z:
        for name in drawings(z.namelist()):
            if z.getinfo(name).file_size > MAX_DRAWING:
                sys.exit('%s: drawing part too large' % name)
            root = ET.fromstring(z.read(name))
            for anchor in root:
                kind = local(anchor)
                if not kind.endswith('Anchor'):
                    continue
                obj = next((c for c in anchor if local(c) in KINDS or local(c) == 'contentPart'), None)
                what = 'other' if obj is None else KINDS.get(local(obj), 'other')
                if what == 'shape':
                    nv = next((c for c in obj if local(c) == 'nvSpPr'), None)
                    sp = next((c for c in nv if local(c) == 'cNvSpPr'), None) if nv is not None else None
                    if sp is not None and sp.get('txBox') in ('1', 'true'):
                        what = 'textbox'
                place = []
                if xdr_child(anchor, 'from') is not None:
                    place.append(marker(xdr_child(anchor, 'from')))
                if xdr_child(anchor, 'pos') is not None:
                    place.append('pos ' + attrs(xdr_child(anchor, 'pos'), 'x', 'y'))
                if xdr_child(anchor, 'to') is not None:
                    place.append(marker(xdr_child(anchor, 'to')))
                if xdr_child(anchor, 'ext') is not None:
                    place.append('ext ' + attrs(xdr_child(anchor, 'ext'), 'cx', 'cy'))
                print('%s\t%s\t%s\t%s' % (name, kind, what, ' '.join(place)))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--list':
        list_anchors(sys.argv[2])
    elif len(sys.argv) == 3:
        derive(sys.argv[1], sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
