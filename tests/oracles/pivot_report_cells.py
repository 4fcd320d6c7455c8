#!/usr/bin/python3
"""The reports of a package's pivot tables as its cells hold them (before any
refresh), keyed by labels rather than by cells (zipfile, ElementTree and
openpyxl; nothing of the engine):

  pivot_report_cells.py FILE...

Per table a line "FILE  SHEET  TABLE  cells  N  A1" (N the lines that
follow for it, A1 the top-left cell of its location), then one tab-separated line per non-empty cell of each table's data area, in the
format of lo_pivot_refresh.py:

  FILE  SHEET  TABLE  ROWPATH  COLPATH  DATA  VALUE

Which member path a report row (column) stands for comes from the table's
rowItems (colItems), not from the label cells: each `i` repeats the first
r members of the one before and adds its own `x`; t="grand" totals every
field; a subtotal (t="default", "sum", ...) keeps the members it has and
totals the fields after them, as does an `i` with fewer members than the
axis has fields (an outline row that shows its group's subtotal). A
member is its pivot field item's shared item of the cache field (its
group item for a grouped field): a text folded to lower case, a number as
its shortest repr, a missing value "". The data pseudo-field gives the
data field index instead of a path element; without it on an axis the
`i` attribute of the row (column) item does. Values are openpyxl's
cached values: numbers as repr, else text.

A table whose axis has fields but no items (some writers keep no
rowItems/colItems) gives "FILE  SHEET  TABLE  no items  A1"; one whose
location or cache cannot be read, "FILE  SHEET  TABLE  unreadable  -".
"""
import json
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_pivots import id_order, kid, kids, workbook_caches  # noqa: E402
from package_rels import rels_of, sheet_entries, xml_of  # noqa: E402

TOTAL = '*total*'
SUBTOTALS = {'default', 'sum', 'countA', 'avg', 'max', 'min', 'product', 'count', 'stdDev', 'stdDevP', 'var',
             'varP'}
MAX_ITEMS = 1 << 20


def number_text(text):
    try:
        number = float(text)
    except (TypeError, ValueError):
        return None
    return repr(number) if number == number and abs(number) != float('inf') else None


def item_text(element):
    """A shared or group item as a path element."""
    kind = element.tag.rsplit('}', 1)[-1]
    v = element.get('v', '')
    if kind == 'm':
        return ''
    if kind == 'n':
        return number_text(v) or v.casefold()
    if kind == 'b':
        return 'true' if v in ('1', 'true') else 'false'
    return v.casefold()


def ref_corner(ref):
    """(row, column), 1-based, of the top-left cell of REF."""
    first = ref.split(':')[0].replace('$', '')
    letters = ''.join(ch for ch in first if ch.isalpha())
    digits = first[len(letters):]
    col = 0
    for ch in letters.upper():
        col = col * 26 + ord(ch) - 64
    return int(digits), col


class Table:
    def __init__(self, table, cache):
        self.table = table
        fields = kids(kid(cache, 'cacheFields'), 'cacheField')
        # Each cache field's items: its group items when grouped, else its
        # shared items.
        self.members = []
        for f in fields:
            group = kid(kid(f, 'fieldGroup'), 'groupItems')
            source = group if group is not None else kid(f, 'sharedItems')
            self.members.append([item_text(e) for e in list(source if source is not None else [])[:MAX_ITEMS]])
        self.items = [kids(kid(p, 'items'), 'item') for p in kids(kid(table, 'pivotFields'), 'pivotField')]

    def member(self, field, index):
        """The path element of item INDEX of pivot field FIELD."""
        try:
            x = int(self.items[field][index].get('x', index))
            return self.members[field][x]
        except (IndexError, ValueError):
            return '?%d' % index

    def axis(self, fields_name, items_name):
        """[(path, data index)] of each row (column) of the axis, or None
        when its fields have no items."""
        fields = [int(f.get('x', '0')) for f in kids(kid(self.table, fields_name), 'field')]
        entries = kid(self.table, items_name)
        if entries is None:
            return None if [f for f in fields if f != -2] else [([], 0)]
        out, before = [], []
        for i in kids(entries, 'i')[:MAX_ITEMS]:
            kind = i.get('t', 'data')
            indices = before[:int(i.get('r', '0'))] + [int(x.get('v', '0')) for x in kids(i, 'x')]
            before = indices
            data = int(i.get('i', '0'))
            path, rest = [], kind == 'grand'
            for level, field in enumerate(fields):
                if field == -2:
                    if level < len(indices) and kind != 'grand':
                        data = indices[level]
                    continue
                if rest or level >= len(indices):
                    path.append(TOTAL)
                    rest = True
                    continue
                path.append(self.member(field, indices[level]))
                # A subtotal's last member is the one it totals.
                rest = kind in SUBTOTALS and level == len(indices) - 1
            out.append(None if kind == 'blank' else (path, data))
        return out


def cell_text(value):
    if value is None or value == '':
        return None
    if isinstance(value, bool):
        return 'TRUE' if value else 'FALSE'
    if isinstance(value, (int, float)):
        return repr(float(value))
    return str(value)


def table_lines(z, book, sheet_name, table_part, caches):
    table = xml_of(z, table_part)
    if table is None:
        return []
    name = table.get('name', '')
    cache_part = next((target for t, target, ext in rels_of(z, table_part).values()
                       if t.endswith('/pivotCacheDefinition') and not ext), None) or caches.get(table.get('cacheId'))
    cache = xml_of(z, cache_part) if cache_part else None
    location = kid(table, 'location')
    if cache is None or location is None or not location.get('ref'):
        return ['%s\t%s\tunreadable\t-' % (sheet_name, name)]
    corner = location.get('ref').split(':')[0].replace('$', '')
    report = Table(table, cache)
    rows = report.axis('rowFields', 'rowItems')
    cols = report.axis('colFields', 'colItems')
    if rows is None or cols is None:
        return ['%s\t%s\tno items\t%s' % (sheet_name, name, corner)]
    top, left = ref_corner(location.get('ref'))
    top += int(location.get('firstDataRow', '0'))
    left += int(location.get('firstDataCol', '0'))
    def holds_data(fields_name):
        return any(f.get('x') == '-2' for f in kids(kid(table, fields_name), 'field'))

    rows_hold_data, cols_hold_data = holds_data('rowFields'), holds_data('colFields')
    sheet = book[sheet_name]
    lines = []
    for r, row in enumerate(rows):
        for c, col in enumerate(cols):
            if row is None or col is None:
                continue
            value = cell_text(sheet.cell(row=top + r, column=left + c).value)
            if value is None:
                continue
            data = row[1] if rows_hold_data else col[1] if cols_hold_data else max(row[1], col[1])
            lines.append('\t'.join([sheet_name, name, json.dumps(row[0], ensure_ascii=False),
                                    json.dumps(col[0], ensure_ascii=False), str(data), value]))
    return ['%s\t%s\tcells\t%d\t%s' % (sheet_name, name, len(lines), corner)] + lines


def report_lines(path):
    import openpyxl
    z = zipfile.ZipFile(path)
    caches = workbook_caches(z)
    book = openpyxl.load_workbook(path, data_only=True)
    out = []
    for _, sheet, part, _ in sheet_entries(z):
        if part is None or sheet.get('name') not in book.sheetnames:
            continue
        rels = rels_of(z, part)
        for rid in sorted((rid for rid, (t, _, ext) in rels.items() if t.endswith('/pivotTable') and not ext),
                          key=id_order):
            out += table_lines(z, book, sheet.get('name'), rels[rid][1], caches)
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit('usage: pivot_report_cells.py FILE...')
    for path in sys.argv[1:]:
        label = os.path.basename(path)
        try:
            lines = report_lines(path)
        except (zipfile.BadZipFile, OSError, KeyError, ValueError) as e:
            print('%s\t\tunreadable: %s' % (label, e))
            continue
        for line in lines:
            print('%s\t%s' % (label, line))
    return 0


if __name__ == '__main__':
    sys.exit(main())
