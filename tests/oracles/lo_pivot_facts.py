"""The DataPilot tables of a workbook as LibreOffice holds them
(independent of the engine):

  lo_pivot_facts.py ODS
  lo_pivot_facts.py --refresh PROFILE_DIR FILE...

With an OpenDocument spreadsheet (LibreOffice's own or its conversion of a
package), one line per table:data-pilot-table of content.xml, sorted,
tab-separated:

  TARGET  NAME  SOURCE  FIELD...

TARGET the table:target-range-address (where the table lies: LibreOffice
renames a table whose name another table has, in the order it reads
them), NAME its table:name, SOURCE the cell-range-address of
its table:source-cell-range (the name of a table:source-named-range, "-"
for another source), then the fields that are not hidden, by orientation
(row, column, page, data) and in document order within one:
ORIENTATION:NAME, with :FUNCTION for a data field, NAME "\u03a3" for the data
layout field, followed by the field's grouping in brackets ("[months]",
"[0..1000/100]": by the table:grouped-by of its table:data-pilot-groups,
else its start, end and step; "[years of Day]" for a group field of
another).

With --refresh each FILE (a package) is opened in one LibreOffice
(python3-uno, private profile PROFILE_DIR) and each DataPilot table of each
sheet is refreshed; per table, in the order of the sheets and of the
reports' top-left cells (LibreOffice renames a table whose name another
table has, in the order it reads them), a line

  FILE  WHERE  cells  N

(N the cells of its report after the refresh that are not empty), then one
per cell of the report whose value is not the one the file holds (read
by openpyxl, its cached values; dates as serial numbers):

  FILE  WHERE  A1  HELD  SHOWN

WHERE the sheet name and the report's top-left cell ("Report!A3"),
HELD the file's value (repr of a number, a text as it is, empty for none),
SHOWN LibreOffice's text of the cell; numbers equal within 1e-9 relatively
count as the same. A file that is not opened gives "FILE  not opened".

  lo_pivot_facts.py --refresh-sheets PROFILE_DIR FILE...

refreshes every table the same way and then compares whole sheets: for
each sheet that holds a table, a line

  FILE  SHEET  cells  N

(N the cells of the sheet after the refresh that are not empty), then one
per cell of the sheet, inside or outside any table, whose value after the
refresh is not the one the file holds (a cell a report left behind, one
it wrote where the file has none, a value that differs):

  FILE  SHEET!A1  HELD  SHOWN
"""
import os
import sys
import zipfile
import xml.dom.minidom as minidom

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oracle_text import col_letters  # noqa: E402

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
        lines.append('\t'.join([attribute(pilot, 'target-range-address'), attribute(pilot, 'name'),
                                source_text(pilot)] + texts))
    return sorted(lines)


# ------------------------------------------------------------- refreshing


def range_cells(sheet, area):
    """{A1: (text, number or None)} of the cells of AREA."""
    from com.sun.star.table.CellContentType import EMPTY, FORMULA, TEXT
    out = {}
    for r in range(area.StartRow, area.EndRow + 1):
        for c in range(area.StartColumn, area.EndColumn + 1):
            cell = sheet.getCellByPosition(c, r)
            kind = cell.Type
            number = kind != EMPTY and kind != TEXT and (kind != FORMULA or cell.FormulaResultType2 == 1)
            out['%s%d' % (col_letters(c), r + 1)] = (cell.getString(), cell.getValue() if number else None)
    return out


def file_cells(path):
    """{(sheet name, A1): (text, number or None)} of a package's cells as
    openpyxl reads them (cached values), dates as their serial numbers."""
    import datetime
    import openpyxl
    epoch = datetime.datetime(1899, 12, 30)
    out = {}
    book = openpyxl.load_workbook(path, data_only=True)
    for ws in book.worksheets:
        for row in ws.iter_rows():
            for c in row:
                v = c.value
                if v is None:
                    continue
                if isinstance(v, datetime.datetime):
                    v = (v - epoch).total_seconds() / 86400.0
                elif isinstance(v, datetime.date):
                    v = float((v - epoch.date()).days)
                if isinstance(v, bool) or not isinstance(v, (int, float)):
                    out[(ws.title, c.coordinate)] = (str(v), None)
                else:
                    out[(ws.title, c.coordinate)] = (repr(float(v)), float(v))
    return out


def same(held, shown):
    if held[1] is not None and shown[1] is not None:
        return abs(held[1] - shown[1]) <= 1e-9 * max(1.0, abs(held[1]), abs(shown[1]))
    return held[0] == shown[0] and (held[1] is None) == (shown[1] is None)


def refresh_lines(doc, label, held):
    lines = []
    sheets = doc.Sheets
    for s in range(sheets.Count):
        sheet = sheets.getByIndex(s)
        tables = sheet.getDataPilotTables()
        reports = []
        for name in tables.getElementNames():
            table = tables.getByName(name)
            table.refresh()
            area = table.getOutputRange()
            reports.append(((area.StartRow, area.StartColumn), range_cells(sheet, area)))
        for (row, col), shown in sorted(reports):
            where = '%s!%s%d' % (sheet.Name, col_letters(col), row + 1)
            lines.append('%s\t%s\tcells\t%d' % (label, where, sum(1 for v in shown.values() if v[0] != '')))
            for a1, value in shown.items():
                had = held.get((sheet.Name, a1), ('', None))
                if not same(had, value):
                    lines.append('%s\t%s\t%s\t%s\t%s' % (label, where, a1, had[0], value[0]))
    return lines


def used_area(sheet):
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    end = cursor.getRangeAddress()
    area = sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow).getRangeAddress()
    return area


def sheet_lines(doc, label, held):
    """Every table refreshed, then each sheet that holds one compared with
    the file's cells, cell by cell."""
    lines = []
    sheets = doc.Sheets
    for s in range(sheets.Count):
        sheet = sheets.getByIndex(s)
        tables = sheet.getDataPilotTables()
        names = tables.getElementNames()
        for name in names:
            tables.getByName(name).refresh()
        if not names:
            continue
        shown = range_cells(sheet, used_area(sheet))
        had = {a1: v for (name, a1), v in held.items() if name == sheet.Name}
        lines.append('%s\t%s\tcells\t%d' % (label, sheet.Name, sum(1 for v in shown.values() if v[0] != '')))
        for a1 in sorted(set(shown) | set(had), key=lambda a: (int(''.join(c for c in a if c.isdigit())), len(a), a)):
            value = shown.get(a1, ('', None))
            was = had.get(a1, ('', None))
            if not same(was, value):
                lines.append('%s\t%s!%s\t%s\t%s' % (label, sheet.Name, a1, was[0], value[0]))
    return lines


def refresh(profile, paths, compare=refresh_lines):
    import lo_uno
    with lo_uno.Office(profile) as desktop:
        for path in paths:
            label = os.path.basename(path)
            held = file_cells(path)
            doc = lo_uno.load(desktop, path)
            if doc is None:
                print('%s\tnot opened' % label)
                continue
            try:
                for line in compare(doc, label, held):
                    print(line)
            finally:
                doc.close(True)
    return 0


def main():
    args = sys.argv[1:]
    if len(args) >= 3 and args[0] == '--refresh':
        return refresh(args[1], args[2:])
    if len(args) >= 3 and args[0] == '--refresh-sheets':
        return refresh(args[1], args[2:], sheet_lines)
    if len(args) != 1:
        sys.exit('usage: lo_pivot_facts.py ODS | lo_pivot_facts.py --refresh[-sheets] PROFILE_DIR FILE...')
    for line in facts(args[0]):
        print(line)
    return 0


if __name__ == '__main__':
    sys.exit(main())
