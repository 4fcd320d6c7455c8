"""The charts of an OpenDocument spreadsheet as LibreOffice wrote it
(independent of the engine):

  lo_chart_facts.py [--title] ODS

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
left out: LibreOffice numbers the objects in its own order. With --title
each line ends with one more field, the text of the chart's chart:title
("-" without a title).
"""
import posixpath
import sys
import zipfile
import xml.dom.minidom as minidom

TABLE = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
DRAW = 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0'
CHART = 'urn:oasis:names:tc:opendocument:xmlns:chart:1.0'
XLINK = 'http://www.w3.org/1999/xlink'
TEXT = 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'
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


def chart_fields(package, member, with_title=False):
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
    if with_title:
        fields.append(title_text(chart))
    return fields


def facts(path, with_title=False):
    lines = []
    with zipfile.ZipFile(path) as package:
        doc = read_xml(package, 'content.xml')
        for frame in doc.getElementsByTagNameNS(DRAW, 'frame'):
            for obj in frame.getElementsByTagNameNS(DRAW, 'object'):
                href = obj.getAttributeNS(XLINK, 'href')
                member = posixpath.normpath(href[2:] if href.startswith('./') else href)
                if not href or href.startswith('/') or member.startswith('..'):
                    continue
                fields = chart_fields(package, member, with_title)
                if fields is not None:
                    lines.append('\t'.join([table_of(frame)] + fields))
    return lines


if __name__ == '__main__':
    args = sys.argv[1:]
    with_title = bool(args) and args[0] == '--title'
    if with_title:
        args = args[1:]
    if len(args) != 1:
        sys.exit('usage: lo_chart_facts.py [--title] ODS')
    for line in facts(args[0], with_title):
        print(line)
