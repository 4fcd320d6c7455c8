"""The pivot tables of a package, read from the package's XML alone
(zipfile and ElementTree; nothing of the engine), in the form
`wbtool pivots` prints them:

  package_pivots.py FILE

One line per pivot table, sheets in the order of workbook.xml, a sheet's
tables in the order of its pivotTable relationships sorted by the number
that ends their Id (rId2 before rId10; an Id without one after those with),
tab-separated:

  SHEET  LOCATION  SOURCE  ROWS  COLS  PAGES  DATA  RECORDS

SHEET the sheet's position (every kind of sheet counts); LOCATION the
location's ref. The table's cache is the cache definition its own
relationship names, else the workbook's pivotCache of its cacheId.
SOURCE: of a worksheet source "external" when it has an r:id, its name
when it has one, SHEET!REF when it names a sheet (as written, unquoted),
REF alone otherwise; "external", "consolidation" or "scenario" for those
source types; "-" without a cache (or a cache without a source). ROWS,
COLS, PAGES the names of the cache fields of the row, column and page
fields, joined by ",", the data pseudo-field (-2) as "\u03a3" and a field
the cache lacks as "?"; DATA each data field as NAME:SUBTOTAL joined by
",", NAME its name or else its cache field's, SUBTOTAL its subtotal, "sum"
when it has none; RECORDS the count of the records part the cache's r:id
names, or the number of its records when it has no count, "-" without
one. A table part that is missing or no XML is left out. Texts are escaped
as `wbtool cells` escapes them.
"""
import re
import zipfile

from oracle_text import esc
from package_objects import main
from package_rels import MAIN_NSS, _local, _rel_id, main_part, rels_of, sheet_entries, xml_of

DATA_FIELD = '\u03a3'


def kids(el, local):
    return [c for c in (el if el is not None else []) if _local(c.tag, MAIN_NSS) == local]


def kid(el, local):
    found = kids(el, local)
    return found[0] if found else None


def id_order(rid):
    m = re.search(r'(\d+)$', rid or '')
    return (0, int(m.group(1)), rid) if m else (1, 0, rid or '')


def source_text(cache):
    source = kid(cache, 'cacheSource')
    if source is None:
        return '-'
    kind = source.get('type', 'worksheet')
    if kind != 'worksheet':
        return kind
    ws = kid(source, 'worksheetSource')
    if ws is None:
        return '-'
    if _rel_id(ws) is not None:
        return 'external'
    if ws.get('name') is not None:
        return ws.get('name')
    if ws.get('sheet') is not None:
        return '%s!%s' % (ws.get('sheet'), ws.get('ref', ''))
    return ws.get('ref', '')


def field_names(cache):
    return [f.get('name', '') for f in kids(kid(cache, 'cacheFields'), 'cacheField')]


def field_name(names, index):
    try:
        x = int(index)
    except (TypeError, ValueError):
        return '?'
    if x == -2:
        return DATA_FIELD
    return names[x] if 0 <= x < len(names) else '?'


def records_text(z, cache_part, cache):
    rid = _rel_id(cache)
    rel = rels_of(z, cache_part).get(rid) if rid is not None else None
    if not rel or rel[2]:
        return '-'
    records = xml_of(z, rel[1])
    if records is None:
        return '-'
    count = records.get('count')
    return count if count is not None else str(len(kids(records, 'r')))


def table_line(z, position, table_part, caches):
    table = xml_of(z, table_part)
    if table is None:
        return None
    cache_part = next((target for t, target, ext in rels_of(z, table_part).values()
                       if t.endswith('/pivotCacheDefinition') and not ext), None)
    if cache_part is None:
        cache_part = caches.get(table.get('cacheId'))
    cache = xml_of(z, cache_part) if cache_part else None
    names = field_names(cache) if cache is not None else []
    location = kid(table, 'location')
    rows = ','.join(field_name(names, f.get('x')) for f in kids(kid(table, 'rowFields'), 'field'))
    cols = ','.join(field_name(names, f.get('x')) for f in kids(kid(table, 'colFields'), 'field'))
    pages = ','.join(field_name(names, f.get('fld')) for f in kids(kid(table, 'pageFields'), 'pageField'))
    data = ','.join('%s:%s' % (d.get('name') if d.get('name') is not None else field_name(names, d.get('fld')),
                               d.get('subtotal', 'sum'))
                    for d in kids(kid(table, 'dataFields'), 'dataField'))
    fields = [str(position), location.get('ref', '') if location is not None else '',
              source_text(cache) if cache is not None else '-', rows, cols, pages, data,
              records_text(z, cache_part, cache) if cache is not None else '-']
    return '\t'.join(esc(f) for f in fields)


def workbook_caches(z):
    """The cache definition part of each cacheId of the workbook's
    pivotCache entries (the first entry of an id wins)."""
    book = main_part(z)
    book_rels = rels_of(z, book)
    caches = {}
    for entry in kids(kid(xml_of(z, book), 'pivotCaches'), 'pivotCache'):
        rel = book_rels.get(_rel_id(entry))
        if rel and not rel[2]:
            caches.setdefault(entry.get('cacheId'), rel[1])
    return caches


def pivots(path):
    z = zipfile.ZipFile(path)
    caches = workbook_caches(z)
    out = []
    for position, _, part, _ in sheet_entries(z):
        if part is None:
            continue
        tables = sorted((rid for rid, (t, _, ext) in rels_of(z, part).items()
                         if t.endswith('/pivotTable') and not ext), key=id_order)
        for rid in tables:
            line = table_line(z, position, rels_of(z, part)[rid][1], caches)
            if line is not None:
                out.append(line)
    return out


if __name__ == '__main__':
    main(pivots, 'package_pivots.py')
