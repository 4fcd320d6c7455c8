#!/usr/bin/python3
"""The items of a package's pivot tables as python3-openpyxl reads them
(independent of the engine):

  openpyxl_pivot_items.py FILE

Lines sorted, tab-separated, each starting with the sheet's title and the
table's name:

  SHEET  TABLE  items  FIELD  ITEMS
  SHEET  TABLE  row    INDEX  VALUE
  SHEET  TABLE  col    INDEX  VALUE

An items line for each pivot field with items: FIELD its index, ITEMS the
x of each item in order, joined by ",", "-" for an item without x (a
subtotal item). A row (col) line for each row (column) item: the
cache value the item stands for, or "-" for none. The item's first member
(its first x) is an item of the pivot field of the row field its r names
(an item repeats the members of the fields before r); that item's x is
the index of the value among the shared items of the cache field of the
same index. A grand total or blank line, an item without members, a
field or item that is not there (the data pseudo-field -2, an item
without x), an index past the shared items and a field whose items are
groups (a fieldGroup with groupItems) stand for none.

VALUE is the value's kind and text: "m" for a missing value, "n:" and
Python's repr of a number, "b:1" or "b:0", "e:" and an error's text, "s:"
and a text (its _xHHHH_ escapes decoded), "d:" and the repr of a date as
days since 1899-12-30. Texts are escaped as `wbtool cells` escapes them.
"""
import datetime
import sys
import warnings

import openpyxl
from openpyxl.pivot.fields import Boolean, DateTimeField, Error, Missing, Number, Text

from oracle_text import esc, unesc

EPOCH = datetime.datetime(1899, 12, 30)


def value_text(v):
    if isinstance(v, Missing):
        return 'm'
    if isinstance(v, Number):
        return 'n:' + repr(float(v.v))
    if isinstance(v, Boolean):
        return 'b:' + ('1' if v.v else '0')
    if isinstance(v, Error):
        return 'e:' + esc(v.v)
    if isinstance(v, Text):
        return 's:' + esc(unesc(v.v))
    if isinstance(v, DateTimeField):
        return 'd:' + repr((v.v - EPOCH).total_seconds() / 86400)
    return '?'


def item_value(table, fields, item):
    if item.t in ('grand', 'blank') or not item.x:
        return '-'
    place = item.r or 0
    if place >= len(fields):
        return '-'
    field = fields[place].x
    member = item.x[0].v or 0
    if field < 0 or field >= len(table.pivotFields):
        return '-'
    items = table.pivotFields[field].items
    if member < 0 or member >= len(items) or items[member].x is None:
        return '-'
    cache_fields = table.cache.cacheFields
    if field >= len(cache_fields):
        return '-'
    cache_field = cache_fields[field]
    if cache_field.fieldGroup is not None and cache_field.fieldGroup.groupItems is not None:
        return '-'
    shared = cache_field.sharedItems
    values = list(shared._fields) if shared is not None else []
    x = items[member].x
    return value_text(values[x]) if x < len(values) else '-'


def main(path):
    with warnings.catch_warnings():
        warnings.simplefilter('ignore')
        wb = openpyxl.load_workbook(path)
    lines = []
    for ws in wb.worksheets:
        for table in ws._pivots:
            head = '%s\t%s' % (esc(ws.title), esc(table.name))
            for f, field in enumerate(table.pivotFields):
                if field.items:
                    shown = ','.join(str(i.x) if i.x is not None else '-' for i in field.items)
                    lines.append('%s\titems\t%d\t%s' % (head, f, shown))
            for kind, fields, items in (('row', table.rowFields, table.rowItems),
                                        ('col', table.colFields, table.colItems)):
                for n, item in enumerate(items):
                    lines.append('%s\t%s\t%d\t%s' % (head, kind, n, item_value(table, fields, item)))
    for line in sorted(lines):
        print(line)


if __name__ == '__main__':
    main(sys.argv[1])
