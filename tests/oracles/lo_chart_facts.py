"""The charts of an OpenDocument spreadsheet as LibreOffice wrote it
(independent of the engine):

  lo_chart_facts.py [--scales] [--title] [--edits] [--shapes] [--categories] ODS

One line per chart, in document order (the frames of content.xml whose
object is an embedded chart, "Object N/content.xml" inside the package),
fields separated by tabs:

  TABLE  CLASS  SERIES  VALUES1  LABEL1 ... VALUESn  LABELn  LEGEND

TABLE is the table the frame lies in (a chart sheet is a table of its own
in LibreOffice), CLASS the chart's chart:class, SERIES the number of
chart:series of its plot area, then for each series its
chart:values-cell-range-address and chart:label-cell-address, and LEGEND
the chart:legend-position of its legend or "none" without a legend. An
attribute that is not there is "-". The object's own name (Object N) is
left out: LibreOffice numbers the objects in its own order.

With --scales four fields follow LEGEND: the chart:minimum of the first
y axis ("-" when the axis has none: its minimum is automatic), the
chart:three-dimensional of the plot area ("-" when not set) and where the
plot area's dr3d:transform turns the x and y axes ("x1,x2,x3;y1,y2,y3",
"-" without one): a chart turned by another angle about its vertical
axis has the same y axis and an x axis turned by the difference. Last
the fill of the plot area's wall: its draw:fill, for a gradient followed
by the gradient's start and end colours ("gradient #0000ff #ff0000").

With --title each line ends with one more field, the text of the chart's
chart:title ("-" without a title), escaped as `wbtool cells` escapes texts
(LibreOffice keeps the paragraphs of a title read as the lines of one
text: "North\\n2024").

With --edits two more fields follow, then one per series: the first y
axis's chart:minimum and chart:maximum ("-" for an automatic end, or without
a y axis), and each series' fill as its automatic style gives it: the
draw:fill-color and the draw:opacity, apart by a space ("#ff0000 60%"; "-"
for one the style lacks). A transparency of t percent shows as an opacity of
100 - t percent.

With --shapes each line ends with one more field, the shapes drawn over
the chart (the drawing elements among the chart:chart's children, where
LibreOffice keeps a chart's user shapes), apart by " | " in document order,
"-" without any: each as its local name, its draw:name, where it lies
("x,y wxh" of svg:x, svg:y, svg:width, svg:height, or "x1,y1-x2,y2" of a
line or connector) and its text (the paragraphs apart by "/"); a group as
"g name[...]" with its members, a hyperlink around shapes as
"a href[...]", a picture frame with "image" when it shows one.

With --categories each line ends with one more field, the
table:cell-range-address of the chart's first chart:categories (the
categories of its x axis), "-" without one.
"""
import posixpath
import sys
import zipfile
import xml.dom.minidom as minidom

from oracle_text import esc

TABLE = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
DRAW = 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0'
CHART = 'urn:oasis:names:tc:opendocument:xmlns:chart:1.0'
XLINK = 'http://www.w3.org/1999/xlink'
TEXT = 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'
STYLE = 'urn:oasis:names:tc:opendocument:xmlns:style:1.0'
DR3D = 'urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0'
MAX_MEMBER = 64 * 1024 * 1024  # bytes of one XML member read


def attribute(node, ns, name):
    return node.getAttributeNS(ns, name) if node.hasAttributeNS(ns, name) else '-'


def table_of(node):
    while node is not None:
        if node.nodeType == node.ELEMENT_NODE and node.namespaceURI == TABLE and node.localName == 'table':
            return node.getAttributeNS(TABLE, 'name')
        node = node.parentNode
    return '-'


def read_xml(package, name):
    if package.getinfo(name).file_size > MAX_MEMBER:
        raise ValueError('%s is too large' % name)
    return minidom.parseString(package.read(name))


def title_text(chart):
    for title in chart.getElementsByTagNameNS(CHART, 'title')[:1]:
        texts = []
        for node in title.getElementsByTagNameNS(TEXT, 'p'):
            texts.append(''.join(n.data for n in node.childNodes if n.nodeType == n.TEXT_NODE))
        return ' '.join(texts)
    return '-'


def style_property(doc, node, kind, ns, name):
    """The NAME of the KIND properties of NODE's automatic style."""
    style_name = attribute(node, CHART, 'style-name')
    for style in doc.getElementsByTagNameNS(STYLE, 'style'):
        if style.getAttributeNS(STYLE, 'name') == style_name:
            for props in style.getElementsByTagNameNS(STYLE, kind):
                return attribute(props, ns, name)
    return '-'


def chart_property(doc, node, name):
    return style_property(doc, node, 'chart-properties', CHART, name)


def wall_fill(package, member, doc, chart):
    walls = chart.getElementsByTagNameNS(CHART, 'wall')
    if not walls:
        return '-'
    fill = style_property(doc, walls[0], 'graphic-properties', DRAW, 'fill')
    if fill != 'gradient':
        return fill
    name = style_property(doc, walls[0], 'graphic-properties', DRAW, 'fill-gradient-name')
    try:
        styles = read_xml(package, member + '/styles.xml')
    except KeyError:
        return fill
    for gradient in styles.getElementsByTagNameNS(DRAW, 'gradient'):
        if gradient.getAttributeNS(DRAW, 'name') == name:
            return ' '.join([fill, attribute(gradient, DRAW, 'start-color'), attribute(gradient, DRAW, 'end-color')])
    return fill


def turned_axes(transform):
    """Where the plot area's dr3d:transform turns the x and the y axis: the
    first two columns of its matrix, "x1,x2,x3;y1,y2,y3" to four places."""
    if not transform.startswith('matrix'):
        return '-'
    values = [float(v.rstrip('cmin')) for v in transform[transform.index('(') + 1:transform.rindex(')')].split()]
    if len(values) != 12:
        return '-'
    return ';'.join(','.join('%.4f' % v for v in values[c * 3:c * 3 + 3]) for c in range(2))


def scale_fields(package, member, doc, chart):
    axes = [a for a in chart.getElementsByTagNameNS(CHART, 'axis') if attribute(a, CHART, 'dimension') == 'y']
    minimum = chart_property(doc, axes[0], 'minimum') if axes else '-'
    areas = chart.getElementsByTagNameNS(CHART, 'plot-area')
    wall = wall_fill(package, member, doc, chart)
    if not areas:
        return [minimum, '-', '-', wall]
    return [minimum, chart_property(doc, areas[0], 'three-dimensional'),
            turned_axes(attribute(areas[0], DR3D, 'transform')), wall]


def graphic_property(doc, node, name):
    return style_property(doc, node, 'graphic-properties', DRAW, name)


def edit_fields(doc, chart, series):
    axes = [a for a in chart.getElementsByTagNameNS(CHART, 'axis') if attribute(a, CHART, 'dimension') == 'y']
    fields = [chart_property(doc, axes[0], name) if axes else '-' for name in ('minimum', 'maximum')]
    for s in series:
        fields.append(graphic_property(doc, s, 'fill-color') + ' ' + graphic_property(doc, s, 'opacity'))
    return fields


SVG = 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'


def text_of(node):
    return ''.join(c.data if c.nodeType == c.TEXT_NODE else text_of(c) for c in node.childNodes)


def paragraphs(node):
    texts = [text_of(p) for p in node.getElementsByTagNameNS(TEXT, 'p')]
    return '/'.join(t for t in texts if t)


def shape_text(node):
    """One shape over a chart (see --shapes)."""
    kind = node.localName
    if kind in ('g', 'a'):
        inner = [shape_text(c) for c in node.childNodes if c.nodeType == c.ELEMENT_NODE and c.namespaceURI == DRAW]
        head = 'g ' + attribute(node, DRAW, 'name') if kind == 'g' else 'a ' + attribute(node, XLINK, 'href')
        return '%s[%s]' % (head, ', '.join(inner))
    if node.hasAttributeNS(SVG, 'x1'):
        where = '%s,%s-%s,%s' % tuple(attribute(node, SVG, a) for a in ('x1', 'y1', 'x2', 'y2'))
    else:
        where = '%s,%s %sx%s' % tuple(attribute(node, SVG, a) for a in ('x', 'y', 'width', 'height'))
    fields = [kind, attribute(node, DRAW, 'name'), where]
    if kind == 'frame' and node.getElementsByTagNameNS(DRAW, 'image'):
        fields.append('image')
    text = paragraphs(node)
    if text:
        fields.append('"%s"' % text)
    return ' '.join(fields)


def shapes_field(chart):
    shapes = [shape_text(c) for c in chart.childNodes if c.nodeType == c.ELEMENT_NODE and c.namespaceURI == DRAW]
    return ' | '.join(shapes) or '-'


def categories_field(chart):
    for categories in chart.getElementsByTagNameNS(CHART, 'categories')[:1]:
        return attribute(categories, TABLE, 'cell-range-address')
    return '-'


def chart_fields(package, member, scales=False, with_title=False, edits=False, shapes=False, categories=False):
    """The fields of the chart in the object folder member, or None when the
    object is not a chart."""
    try:
        doc = read_xml(package, member + '/content.xml')
    except KeyError:
        return None
    charts = doc.getElementsByTagNameNS(CHART, 'chart')
    if not charts:
        return None
    chart = charts[0]
    series = []
    for area in chart.getElementsByTagNameNS(CHART, 'plot-area')[:1]:
        series = area.getElementsByTagNameNS(CHART, 'series')
    fields = [attribute(chart, CHART, 'class'), str(len(series))]
    for s in series:
        fields.append(attribute(s, CHART, 'values-cell-range-address'))
        fields.append(attribute(s, CHART, 'label-cell-address'))
    legends = chart.getElementsByTagNameNS(CHART, 'legend')
    fields.append(attribute(legends[0], CHART, 'legend-position') if legends else 'none')
    if scales:
        fields += scale_fields(package, member, doc, chart)
    if with_title:
        fields.append(esc(title_text(chart)))
    if edits:
        fields += edit_fields(doc, chart, series)
    if shapes:
        fields.append(shapes_field(chart))
    if categories:
        fields.append(categories_field(chart))
    return fields


def facts(path, scales=False, with_title=False, edits=False, shapes=False, categories=False):
    lines = []
    with zipfile.ZipFile(path) as package:
        doc = read_xml(package, 'content.xml')
        for frame in doc.getElementsByTagNameNS(DRAW, 'frame'):
            for obj in frame.getElementsByTagNameNS(DRAW, 'object'):
                href = obj.getAttributeNS(XLINK, 'href')
                member = posixpath.normpath(href[2:] if href.startswith('./') else href)
                if not href or href.startswith('/') or member.startswith('..'):
                    continue
                fields = chart_fields(package, member, scales, with_title, edits, shapes, categories)
                if fields is not None:
                    lines.append('\t'.join([table_of(frame)] + fields))
    return lines


if __name__ == '__main__':
    args = sys.argv[1:]
    options = {'--scales': False, '--title': False, '--edits': False, '--shapes': False, '--categories': False}
    while args and args[0] in options:
        options[args.pop(0)] = True
    if len(args) != 1:
        sys.exit('usage: lo_chart_facts.py [--scales] [--title] [--edits] [--shapes] [--categories] ODS')
    for line in facts(args[0], options['--scales'], options['--title'], options['--edits'], options['--shapes'],
                      options['--categories']):
        print(line)
