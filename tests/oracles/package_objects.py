"""The drawn objects of a package's sheet drawings, read from the package's
XML alone (zipfile and ElementTree; nothing of the engine), in the form
`wbtool objects` prints them:

  package_objects.py FILE

One line per object that is a child of an anchor, sheets in the order of
workbook.xml (every kind of sheet counts), anchors in document order; a
group's line is followed at once by its members' lines (depth-first),
which carry the group's cell:

  SHEET  picture    CELL  TYPE  BYTES  MD5    (link 0 - for a linked picture,
                                               none 0 - without its part)
  SHEET  textbox    CELL  TEXT
  SHEET  shape      CELL  PRESET              (custom, or - for neither)
  SHEET  connector  CELL  PRESET
  SHEET  group      CELL  N                   (its member objects)
  SHEET  chart      CELL  NSERIES             (0 without the chart part)
  SHEET  frame      CELL  KIND                (the graphic data uri's last segment)
  SHEET  other      CELL  contentPart

CELL is the A1 name of the anchor's from-cell, "-" for an absolute anchor.
Only the drawing part a sheet's <drawing> names is read. An
mc:AlternateContent stands for its first mc:Choice that has children, else
its mc:Fallback. Elements are known by namespace, in the transitional and
the strict namespaces alike.
"""
import hashlib
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

from oracle_text import col_letters, esc
from package_rels import rels_of, sheet_drawings

NS = {
    'main': ('http://schemas.openxmlformats.org/spreadsheetml/2006/main',
             'http://purl.oclc.org/ooxml/spreadsheetml/main'),
    'r': ('http://schemas.openxmlformats.org/officeDocument/2006/relationships',
          'http://purl.oclc.org/ooxml/officeDocument/relationships'),
    'xdr': ('http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing',
            'http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing',
            'http://schemas.microsoft.com/office/excel/2010/spreadsheetDrawing'),
    'a': ('http://schemas.openxmlformats.org/drawingml/2006/main',
          'http://purl.oclc.org/ooxml/drawingml/main'),
    'c': ('http://schemas.openxmlformats.org/drawingml/2006/chart',
          'http://purl.oclc.org/ooxml/drawingml/chart'),
    'mc': ('http://schemas.openxmlformats.org/markup-compatibility/2006',),
}
OBJECTS = ('sp', 'grpSp', 'graphicFrame', 'cxnSp', 'pic', 'contentPart')
ANCHORS = ('twoCellAnchor', 'oneCellAnchor', 'absoluteAnchor')


def split(tag):
    if tag.startswith('{'):
        uri, local = tag[1:].split('}', 1)
        return uri, local
    return '', tag


def is_(el, kind, local):
    uri, name = split(el.tag)
    return name == local and uri in NS[kind]


def attr(el, kind, local):
    for key, value in el.attrib.items():
        uri, name = split(key)
        if name == local and uri in NS[kind]:
            return value
    return None


def child(el, kind, local):
    if el is None:
        return None
    for c in children(el):
        if is_(c, kind, local):
            return c
    return None


def children(el):
    """The children with each mc:AlternateContent replaced by the content
    it stands for."""
    out = []
    for c in el:
        if is_(c, 'mc', 'AlternateContent'):
            chosen = None
            for branch in c:
                if is_(branch, 'mc', 'Choice') and len(branch):
                    chosen = branch
                    break
            if chosen is None:
                chosen = next((b for b in c if is_(b, 'mc', 'Fallback')), None)
            if chosen is not None:
                out.extend(children(chosen))
        else:
            out.append(c)
    return out


class Package:
    def __init__(self, path):
        self.zip = zipfile.ZipFile(path)
        self.names = set(self.zip.namelist())

    def read(self, name):
        return self.zip.read(name) if name in self.names else None

    def xml(self, name):
        data = self.read(name)
        if data is None:
            return None
        try:
            return ET.fromstring(data)
        except ET.ParseError:
            return None

    def rels(self, part):
        """id -> (target part name or None, external)"""
        return {rid: (None if external else target, external)
                for rid, (_, target, external) in rels_of(self.zip, part).items()}



def cell(anchor):
    if is_(anchor, 'xdr', 'absoluteAnchor'):
        return '-'
    start = child(anchor, 'xdr', 'from')
    try:
        col = int(child(start, 'xdr', 'col').text)
        row = int(child(start, 'xdr', 'row').text)
    except (AttributeError, TypeError, ValueError):
        return '-'
    if col < 0 or row < 0:
        return '-'
    return col_letters(col) + str(row + 1)


def geometry(obj):
    props = child(obj, 'xdr', 'spPr')
    if props is None:
        return '-'
    preset = child(props, 'a', 'prstGeom')
    if preset is not None:
        return preset.get('prst', '-')
    return 'custom' if child(props, 'a', 'custGeom') is not None else '-'


def paragraph_text(p):
    out = []
    for piece in children(p):
        if is_(piece, 'a', 'r') or is_(piece, 'a', 'fld'):
            t = child(piece, 'a', 't')
            out.append((t.text or '') if t is not None else '')
        elif is_(piece, 'a', 'br'):
            out.append('\n')
    return ''.join(out)


def picture(pkg, rels, obj):
    blip = child(child(obj, 'xdr', 'blipFill'), 'a', 'blip')
    if blip is None:
        return 'none\t0\t-'
    embed = attr(blip, 'r', 'embed')
    if not embed:
        return 'link\t0\t-' if attr(blip, 'r', 'link') else 'none\t0\t-'
    target, external = rels.get(embed, (None, False))
    if external:
        return 'link\t0\t-'
    data = pkg.read(target) if target else None
    if data is None:
        return 'none\t0\t-'
    kind = posixpath.splitext(target)[1][1:].lower()
    kind = {'jpg': 'jpeg', 'tif': 'tiff'}.get(kind, kind)
    return '%s\t%d\t%s' % (kind, len(data), hashlib.md5(data).hexdigest())


def frame(pkg, rels, obj):
    data = child(child(obj, 'a', 'graphic'), 'a', 'graphicData')
    if data is None:
        return 'frame', ''
    ref = child(data, 'c', 'chart')
    if ref is None:
        return 'frame', (data.get('uri') or '').rstrip('/').split('/')[-1]
    target, _ = rels.get(attr(ref, 'r', 'id'), (None, False))
    space = pkg.xml(target) if target else None
    if space is None:
        return 'chart', '0'
    series = 0
    for area in space.iter():
        if is_(area, 'c', 'plotArea'):
            series += sum(1 for el in area.iter() if is_(el, 'c', 'ser'))
    return 'chart', str(series)


def members(group):
    return [c for c in children(group) if split(c.tag)[1] in OBJECTS and split(c.tag)[0] in NS['xdr']]


def describe(pkg, rels, sheet, where, obj, out):
    kind = split(obj.tag)[1]
    if kind == 'pic':
        out.append('%d\tpicture\t%s\t%s' % (sheet, where, picture(pkg, rels, obj)))
    elif kind == 'sp':
        props = child(child(obj, 'xdr', 'nvSpPr'), 'xdr', 'cNvSpPr')
        if props is not None and props.get('txBox') in ('1', 'true'):
            body = child(obj, 'xdr', 'txBody')
            paras = [paragraph_text(p) for p in children(body) if is_(p, 'a', 'p')] if body is not None else []
            out.append('%d\ttextbox\t%s\t%s' % (sheet, where, esc('\n'.join(paras))))
        else:
            out.append('%d\tshape\t%s\t%s' % (sheet, where, geometry(obj)))
    elif kind == 'cxnSp':
        out.append('%d\tconnector\t%s\t%s' % (sheet, where, geometry(obj)))
    elif kind == 'grpSp':
        inner = members(obj)
        out.append('%d\tgroup\t%s\t%d' % (sheet, where, len(inner)))
        for member in inner:
            describe(pkg, rels, sheet, where, member, out)
    elif kind == 'graphicFrame':
        what, value = frame(pkg, rels, obj)
        out.append('%d\t%s\t%s\t%s' % (sheet, what, where, value))
    elif kind == 'contentPart':
        out.append('%d\tother\t%s\tcontentPart' % (sheet, where))


def anchored(pkg):
    """(sheet position, drawing part, anchor cell, object) for each object
    that is a child of an anchor, in the order of the lines."""
    for index, _, _, drawing_part, _ in sheet_drawings(pkg.zip):
        drawing = pkg.xml(drawing_part)
        if drawing is None:
            continue
        for anchor in children(drawing):
            if split(anchor.tag)[1] not in ANCHORS or split(anchor.tag)[0] not in NS['xdr']:
                continue
            where = cell(anchor)
            for obj in members(anchor):
                yield index, drawing_part, where, obj


def objects(path):
    pkg = Package(path)
    out = []
    for index, drawing_part, where, obj in anchored(pkg):
        describe(pkg, pkg.rels(drawing_part), index, where, obj, out)
    return out


def main(lister, name):
    """Prints the lines of lister(FILE) for the one argument FILE."""
    if len(sys.argv) != 2:
        sys.exit('usage: %s FILE' % name)
    try:
        lines = lister(sys.argv[1])
    except zipfile.BadZipFile as e:
        sys.exit('%s: %s: %s' % (name, sys.argv[1], e))
    for line in lines:
        print(line)


if __name__ == '__main__':
    main(objects, 'package_objects.py')
