"""The DataPilot tables of a workbook as LibreOffice holds them
(independent of the engine):

  lo_pivot_facts.py ODS
  lo_pivot_facts.py --refresh PROFILE_DIR FILE...

With an OpenDocument spreadsheet (LibreOffice's own or its conversion of a
package), one line per table:data-pilot-table of content.xml, sorted by
name, tab-separated:

  NAME  TARGET  SOURCE  FIELD...

TARGET the table:target-range-address, SOURCE the cell-range-address of
its table:source-cell-range (the name of a table:source-named-range, "-"
for another source), then the fields that are not hidden, by orientation
(row, column, page, data) and in document order within one:
ORIENTATION:NAME, with :FUNCTION for a data field, NAME "\u03a3" for the data
layout field, followed by the field's grouping in brackets ("[months]",
"[0..1000/100]": by the table:grouped-by of its table:data-pilot-groups,
else its start, end and step; "[years of Day]" for a group field of
another).

With --refresh each FILE is opened in one LibreOffice (python3-uno,
private profile PROFILE_DIR) and each DataPilot table of each sheet is
refreshed; per table a line

  FILE  NAME  cells  N

(N the cells of its report after the refresh), then one per cell of the
report's range, before and after, whose refresh changed it:

  FILE  NAME  A1  BEFORE  AFTER

values as LibreOffice shows their text, numbers equal within 1e-9
relatively counting as the same. A file that is not opened gives
"FILE  not opened". The file's cells, as LibreOffice read them, are then
the report LibreOffice computes from the table's source.
"""
import os
import sys
import zipfile
import xml.dom.minidom as minidom

TABLE = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
MAX_MEMBER = 64 * 1024 * 1024
ORIENTATIONS = ('row', 'column', 'page', 'data')
DATA_FIELD = '\u03a3'


def attribute(node, name, default='-'):
    return node.getAttributeNS(TABLE, name) if node.hasAttributeNS(TABLE, name) else default


def children(node, local):
    return [c for c in node.childNodes
            if c.nodeType == c.ELEMENT_NODE and c.namespaceURI == TABLE and c.localName == local]


def grouping(field):
    for groups in children(field, 'data-pilot-groups'):
        by = attribute(groups, 'grouped-by', '')
        text = by if by else '%s..%s/%s' % (attribute(groups, 'start'), attribute(groups, 'end'),
                                            attribute(groups, 'step'))
        base = attribute(groups, 'source-field-name', '')
        return '[%s of %s]' % (text, base) if base else '[%s]' % text
    return ''


def field_text(field):
    if attribute(field, 'is-data-layout-field', 'false') == 'true':
        name = DATA_FIELD
    else:
        name = attribute(field, 'source-field-name', '')
    orientation = attribute(field, 'orientation')
    text = '%s:%s' % (orientation, name)
    if orientation == 'data':
        text += ':' + attribute(field, 'function')
    return text + grouping(field)


def source_text(pilot):
    for source in children(pilot, 'source-cell-range'):
        return attribute(source, 'cell-range-address')
    for source in children(pilot, 'source-named-range'):
        return attribute(source, 'range-name')
    return '-'


def facts(path):
    with zipfile.ZipFile(path) as package:
        if package.getinfo('content.xml').file_size > MAX_MEMBER:
            raise ValueError('content.xml is too large')
        doc = minidom.parseString(package.read('content.xml'))
    lines = []
    for pilot in doc.getElementsByTagNameNS(TABLE, 'data-pilot-table'):
        fields = children(pilot, 'data-pilot-field')
        texts = []
        for orientation in ORIENTATIONS:
            texts += [field_text(f) for f in fields if attribute(f, 'orientation') == orientation]
        lines.append('\t'.join([attribute(pilot, 'name'), attribute(pilot, 'target-range-address'),
                                source_text(pilot)] + texts))
    return sorted(lines)


# ------------------------------------------------------------- refreshing


def col_name(c):
    s = ''
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def range_cells(sheet, area):
    """{A1: (text, number or None)} of the cells of AREA."""
    from com.sun.star.table.CellContentType import EMPTY, FORMULA, TEXT
    out = {}
    for r in range(area.StartRow, area.EndRow + 1):
        for c in range(area.StartColumn, area.EndColumn + 1):
            cell = sheet.getCellByPosition(c, r)
            kind = cell.Type
            number = kind != EMPTY and kind != TEXT and (kind != FORMULA or cell.FormulaResultType2 == 1)
            out['%s%d' % (col_name(c), r + 1)] = (cell.getString(), cell.getValue() if number else None)
    return out


def same(a, b):
    if a[1] is not None and b[1] is not None:
        return abs(a[1] - b[1]) <= 1e-9 * max(1.0, abs(a[1]), abs(b[1]))
    return a == b


def union(a, b):
    from com.sun.star.table import CellRangeAddress
    u = CellRangeAddress()
    u.Sheet = a.Sheet
    u.StartColumn, u.StartRow = min(a.StartColumn, b.StartColumn), min(a.StartRow, b.StartRow)
    u.EndColumn, u.EndRow = max(a.EndColumn, b.EndColumn), max(a.EndRow, b.EndRow)
    return u


def refresh_lines(doc, label):
    lines = []
    sheets = doc.Sheets
    for s in range(sheets.Count):
        sheet = sheets.getByIndex(s)
        tables = sheet.getDataPilotTables()
        for name in sorted(tables.getElementNames()):
            table = tables.getByName(name)
            before_area = table.getOutputRange()
            before = range_cells(sheet, before_area)
            table.refresh()
            after_area = table.getOutputRange()
            area = union(before_area, after_area)
            before = range_cells(sheet, area) if area != before_area else before
            after = range_cells(sheet, area)
            filled = sum(1 for v in range_cells(sheet, after_area).values() if v[0] != '')
            lines.append('%s\t%s\tcells\t%d' % (label, name, filled))
            # The cells before the refresh are those of the range read
            # before it: outside the old range the file held nothing.
            for a1 in after:
                old = before.get(a1, ('', None))
                if not same(old, after[a1]):
                    lines.append('%s\t%s\t%s\t%s\t%s' % (label, name, a1, old[0], after[a1][0]))
    return lines


def refresh(profile, paths):
    import lo_uno
    with lo_uno.Office(profile) as desktop:
        if desktop is None:
            print('no office')
            return 1
        for path in paths:
            label = os.path.basename(path)
            doc = lo_uno.load(desktop, path)
            if doc is None:
                print('%s\tnot opened' % label)
                continue
            try:
                for line in refresh_lines(doc, label):
                    print(line)
            finally:
                doc.close(True)
    return 0


def main():
    args = sys.argv[1:]
    if len(args) >= 3 and args[0] == '--refresh':
        return refresh(args[1], args[2:])
    if len(args) != 1:
        sys.exit('usage: lo_pivot_facts.py ODS | lo_pivot_facts.py --refresh PROFILE_DIR FILE...')
    for line in facts(args[0]):
        print(line)
    return 0


if __name__ == '__main__':
    sys.exit(main())
