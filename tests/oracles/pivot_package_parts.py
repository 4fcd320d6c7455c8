#!/usr/bin/python3
"""Pairs the pivot parts of a package with those of its rewrite.

  pivot_package_parts.py INPUT OUTPUT FRAGMENTS WRITTEN LABEL

Both packages are walked the same way: the workbook's sheets in order, each
sheet's pivotTable relationships by the number in their id (rId2 before
rId10), each table's cache definition (its own relationship, else the
workbook's pivotCache entry of its cacheId) and that definition's records.
The i-th table, the cache of a table met first and its records are pairs.

Each pair is written as a fragment of dml_compare.py: the input's part to
FRAGMENTS/NNNNN.xml (with FRAGMENTS/index.tsv: file, kind, LABEL, part, /)
and the output's part to WRITTEN/NNNNN.xml, where the ids a rewrite gives
anew (a table's cacheId, a cache definition's r:id) are set back to the
input's, since those are the package's business and not the part's.

Prints, one per line: every record whose values (kind and value, in order)
differ between the pairs ("records: PART: record N"), what openpyxl reads
of the tables (sheet, name, location, row, column and data fields; in any
order within a sheet) when it differs ("openpyxl: ..."), and last "pairs: T tables, C caches, R records".
"""
import io
import os
import posixpath
import re
import sys
import zipfile

from lxml import etree

MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'


def rels(z, part):
    d, b = posixpath.split(part)
    name = posixpath.join(d, '_rels', b + '.rels')
    if name not in z.namelist():
        return []
    out = []
    for r in etree.fromstring(z.read(name)).iter('{%s}Relationship' % PKG):
        if r.get('TargetMode') == 'External':
            continue
        target = posixpath.normpath(posixpath.join(d, r.get('Target'))) if not r.get('Target').startswith('/') \
            else r.get('Target').lstrip('/')
        out.append((r.get('Id'), r.get('Type').rsplit('/', 1)[-1], target))
    return out


def id_number(rid):
    m = re.search(r'(\d+)$', rid)
    return (int(m.group(1)) if m else -1, rid)


def walk(path):
    """[(kind, part)] in pairing order."""
    z = zipfile.ZipFile(path)
    wb_rels = {i: t for i, _, t in rels(z, 'xl/workbook.xml')}
    wb = etree.fromstring(z.read('xl/workbook.xml'))
    by_id = {}
    for c in wb.iter('{%s}pivotCache' % MAIN):
        by_id[c.get('cacheId')] = wb_rels.get(c.get('{%s}id' % REL))
    out, seen = [], set()
    for s in wb.iter('{%s}sheet' % MAIN):
        sheet = wb_rels.get(s.get('{%s}id' % REL))
        if not sheet or sheet not in z.namelist():
            continue
        tables = sorted((r for r in rels(z, sheet) if r[1] == 'pivotTable'), key=lambda r: id_number(r[0]))
        for _, _, table in tables:
            out.append(('x:pivotTableDefinition', table))
            own = [t for _, k, t in rels(z, table) if k == 'pivotCacheDefinition']
            root = etree.fromstring(z.read(table))
            cache = own[0] if own else by_id.get(root.get('cacheId'))
            if not cache or cache in seen:
                continue
            seen.add(cache)
            out.append(('x:pivotCacheDefinition', cache))
            for _, k, t in rels(z, cache):
                if k == 'pivotCacheRecords':
                    out.append(('x:pivotCacheRecords', t))
    return z, out


def records(data):
    root = etree.fromstring(data)
    return [[(etree.QName(v).localname, v.get('v')) for v in r] for r in root.iter('{%s}r' % MAIN)]


def openpyxl_tables(path):
    try:
        import openpyxl
        wb = openpyxl.load_workbook(path)
    except Exception as e:  # a reader of its own: what it cannot read is not compared
        return None
    # openpyxl lists a sheet's tables in the order of its relationships part.
    return sorted((ws.title, p.name, p.location.ref, [f.x for f in p.rowFields], [f.x for f in p.colFields],
                   [d.fld for d in p.dataFields]) for ws in wb for p in ws._pivots)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    inp, outp, fragments, written, label = sys.argv[1:]
    os.makedirs(fragments, exist_ok=True)
    os.makedirs(written, exist_ok=True)
    zi, left = walk(inp)
    zo, right = walk(outp)
    if [k for k, _ in left] != [k for k, _ in right]:
        print('parts: %s / %s' % ([k for k, _ in left], [k for k, _ in right]))
    index = os.path.join(fragments, 'index.tsv')
    existing = sum(1 for _ in open(index)) if os.path.exists(index) else 0
    counts = {'x:pivotTableDefinition': 0, 'x:pivotCacheDefinition': 0, 'x:pivotCacheRecords': 0}
    with open(index, 'a', encoding='utf-8') as f:
        for n, ((kind, a), (_, b)) in enumerate(zip(left, right)):
            counts[kind] += 1
            da, db = zi.read(a), zo.read(b)
            ra, rb = etree.fromstring(da), etree.fromstring(db)
            for attr in ('cacheId', '{%s}id' % REL):
                if ra.get(attr) is not None and rb.get(attr) is not None:
                    rb.set(attr, ra.get(attr))
            if kind == 'x:pivotCacheRecords':
                for i, (x, y) in enumerate(zip(records(da), records(db))):
                    if x != y:
                        print('records: %s: record %d' % (a, i))
                if len(records(da)) != len(records(db)):
                    print('records: %s: %d records written of %d' % (a, len(records(db)), len(records(da))))
            name = '%05d.xml' % (existing + n)
            with open(os.path.join(fragments, name), 'wb') as g:
                g.write(da)
            with open(os.path.join(written, name), 'wb') as g:
                g.write(etree.tostring(rb, xml_declaration=True, encoding='UTF-8', standalone=True))
            f.write('\t'.join([name, kind, label, a, '/']) + '\n')
    ta, tb = openpyxl_tables(inp), openpyxl_tables(outp)
    if ta is not None and ta != tb:
        print('openpyxl: %s / %s' % (ta, tb))
    print('pairs: %d tables, %d caches, %d records' % (counts['x:pivotTableDefinition'],
                                                       counts['x:pivotCacheDefinition'],
                                                       counts['x:pivotCacheRecords']))


if __name__ == '__main__':
    main()
