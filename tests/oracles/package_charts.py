"""The charts of a package's sheet drawings, read from the package's XML
alone (zipfile and ElementTree; nothing of the engine), in the form
`wbtool charts` prints them:

  package_charts.py FILE

Charts are found as package_objects.py finds its objects (sheets in the
order of workbook.xml, anchors in document order, a group's members after
it, alternate content standing for its first choice with content, else
its fallback): a graphic frame whose graphic data holds a c:chart. Per
chart one line, then one per series (chart groups of the plot area and
their c:ser in document order):

  SHEET  CELL  chart   KINDS  NSERIES  TITLE
  SHEET  CELL  series  KIND   VALUES   CATEGORIES  NAME

KINDS the local names of the plot area's chart groups without "Chart",
joined by "+"; TITLE the c:f of the chart title's reference, else its rich
text (paragraphs and line breaks as line feeds), empty for none or an
automatic title; VALUES the c:f of c:val (c:yVal) c:numRef; CATEGORIES the
c:f of the reference of c:cat (c:xVal); NAME the c:f of c:tx's reference
or its literal c:v. A field that is absent is empty; texts are escaped as
`wbtool cells` escapes them. A chart whose part is missing or no XML has
no kinds and 0 series.
"""

from oracle_text import esc
from package_objects import NS, Package, anchored, attr, child, children, is_, main, members, paragraph_text, split


def f_text(ref):
    """The c:f text of a reference element (empty for none)."""
    f = child(ref, 'c', 'f')
    return (f.text or '') if f is not None else ''


def first_ref(source, kinds):
    for kind in kinds:
        ref = child(source, 'c', kind)
        if ref is not None:
            return f_text(ref)
    return ''


def title_text(chart):
    title = child(chart, 'c', 'title')
    tx = child(title, 'c', 'tx')
    if tx is None:
        return ''
    ref = child(tx, 'c', 'strRef')
    if ref is not None:
        return f_text(ref)
    rich = child(tx, 'c', 'rich')
    if rich is None:
        return ''
    return '\n'.join(paragraph_text(p) for p in children(rich) if is_(p, 'a', 'p'))


def series_fields(ser):
    values = first_ref(child(ser, 'c', 'val') if child(ser, 'c', 'val') is not None else child(ser, 'c', 'yVal'),
                       ('numRef',))
    source = child(ser, 'c', 'cat')
    if source is None:
        source = child(ser, 'c', 'xVal')
    categories = first_ref(source, ('numRef', 'strRef', 'multiLvlStrRef'))
    tx = child(ser, 'c', 'tx')
    name = ''
    if tx is not None:
        ref = child(tx, 'c', 'strRef')
        if ref is not None:
            name = f_text(ref)
        else:
            v = child(tx, 'c', 'v')
            name = (v.text or '') if v is not None else ''
    return values, categories, name


def chart_lines(space, sheet, where):
    chart = child(space, 'c', 'chart')
    area = child(chart, 'c', 'plotArea')
    kinds, series = [], []
    for group in (children(area) if area is not None else []):
        uri, local = split(group.tag)
        if uri not in NS['c'] or not local.endswith('Chart'):
            continue
        kind = local[:-len('Chart')]
        kinds.append(kind)
        for ser in children(group):
            if is_(ser, 'c', 'ser'):
                series.append((kind,) + series_fields(ser))
    out = ['%d\t%s\tchart\t%s\t%d\t%s' % (sheet, where, '+'.join(kinds), len(series),
                                        esc(title_text(chart)) if chart is not None else '')]
    for kind, values, categories, name in series:
        out.append('%d\t%s\tseries\t%s\t%s\t%s\t%s' % (sheet, where, kind, esc(values), esc(categories), esc(name)))
    return out


def walk(pkg, drawing_part, sheet, where, obj, out):
    kind = split(obj.tag)[1]
    if kind == 'grpSp':
        for member in members(obj):
            walk(pkg, drawing_part, sheet, where, member, out)
        return
    if kind != 'graphicFrame':
        return
    ref = child(child(child(obj, 'a', 'graphic'), 'a', 'graphicData'), 'c', 'chart')
    if ref is None:
        return
    target = pkg.rels(drawing_part).get(attr(ref, 'r', 'id'), (None, False))[0]
    space = pkg.xml(target) if target else None
    if space is None:
        out.append('%d\t%s\tchart\t\t0\t' % (sheet, where))
        return
    out.extend(chart_lines(space, sheet, where))


def charts(path):
    pkg = Package(path)
    out = []
    for index, drawing_part, where, obj in anchored(pkg):
        walk(pkg, drawing_part, index, where, obj, out)
    return out


if __name__ == '__main__':
    main(charts, 'package_charts.py')
