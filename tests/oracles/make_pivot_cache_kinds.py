#!/usr/bin/python3
"""Packages with pivot caches a reader meets less often, made from the
package of make_pivot_openpyxl.py (its three sheets, two caches, fourteen
tables) by altering the cache parts' XML with zipfile:

  make_pivot_cache_kinds.py OUT_DIR

  damaged_rels.xlsx    the relationships of the workbook's first cache hold
                       one Relationship with neither Id nor Target besides
                       the one of its records
  external_source.xlsx the named cache takes an external source (a
                       connection, no worksheet source), with the
                       connections part it names
  other_book.xlsx      the named cache's worksheet source is a range of
                       another workbook, named by an external relationship
                       of the cache part
  no_source.xlsx       the named cache has no cacheSource at all
  no_area.xlsx         the named cache's source is of type worksheet
                       without a worksheetSource

Prints nothing; exits non-zero on failure.
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REL_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
CONNECTIONS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<connections xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
               '<connection id="1" name="Sales query" type="5" refreshedVersion="6" background="1">'
               '<dbPr connection="Provider=SQLOLEDB;Data Source=sales" command="SELECT * FROM sales"'
               ' commandType="2"/></connection></connections>')


def workbook_cache_part(parts, cache_id):
    """The cache definition part the workbook names for CACHE_ID."""
    workbook = parts['xl/workbook.xml'].decode('utf-8')
    rid = re.search(r'<pivotCache [^>]*cacheId="%d" r:id="([^"]+)"' % cache_id, workbook).group(1)
    rels = parts['xl/_rels/workbook.xml.rels'].decode('utf-8')
    target = re.search(r'Target="/?([^"]+)" Id="%s"' % rid, rels).group(1)
    return target if target.startswith('xl/') else 'xl/' + target


def rewrite(source, out, edit):
    with zipfile.ZipFile(source) as src:
        infos = src.infolist()
        parts = {i.filename: src.read(i.filename) for i in infos}
    added = edit(parts)
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as dst:
        for info in infos:
            dst.writestr(info, parts[info.filename])
        for name in added:
            dst.writestr(name, parts[name])


def damaged_rels(parts):
    name = workbook_cache_part(parts, 1)
    rels = name.replace('pivotCache/', 'pivotCache/_rels/') + '.rels'
    text = parts[rels].decode('utf-8')
    bad = '<Relationship Type="%s/pivotCacheRecords"/>' % REL_NS
    parts[rels] = text.replace('</Relationships>', bad + '</Relationships>').encode('utf-8')
    return []


def named_cache(parts, edit):
    name = workbook_cache_part(parts, 2)
    text = parts[name].decode('utf-8')
    parts[name] = re.sub(r'<cacheSource .*?</cacheSource>', edit, text, count=1).encode('utf-8')


def external_source(parts):
    named_cache(parts, lambda m: '<cacheSource type="external" connectionId="1"/>')
    parts['xl/connections.xml'] = CONNECTIONS.encode('utf-8')
    rels = parts['xl/_rels/workbook.xml.rels'].decode('utf-8')
    rel = '<Relationship Type="%s/connections" Target="connections.xml" Id="rId99"/>' % REL_NS
    parts['xl/_rels/workbook.xml.rels'] = rels.replace('</Relationships>', rel + '</Relationships>').encode('utf-8')
    types = parts['[Content_Types].xml'].decode('utf-8')
    override = ('<Override PartName="/xl/connections.xml" ContentType='
                '"application/vnd.openxmlformats-officedocument.spreadsheetml.connections+xml"/>')
    parts['[Content_Types].xml'] = types.replace('</Types>', override + '</Types>').encode('utf-8')
    return ['xl/connections.xml']


def other_book(parts):
    named_cache(parts, lambda m: '<cacheSource type="worksheet"><worksheetSource ref="A1:C7" sheet="Data"'
                                 ' r:id="rId1"/></cacheSource>')
    name = workbook_cache_part(parts, 2)
    text = parts[name].decode('utf-8')
    if 'xmlns:r=' not in text:
        text = text.replace('<pivotCacheDefinition ', '<pivotCacheDefinition xmlns:r="%s" ' % REL_NS, 1)
    parts[name] = text.encode('utf-8')
    rels = name.replace('pivotCache/', 'pivotCache/_rels/') + '.rels'
    parts[rels] = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/externalLinkPath" Target="file:///C:/data/sales.xlsx"'
                   ' TargetMode="External"/></Relationships>' % REL_NS).encode('utf-8')
    return [rels]


def no_source(parts):
    named_cache(parts, lambda m: '')
    return []


def no_area(parts):
    named_cache(parts, lambda m: '<cacheSource type="worksheet"/>')
    return []


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_pivot_cache_kinds.py OUT_DIR')
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, 'base.xlsx')
        subprocess.run([sys.executable, os.path.join(HERE, 'make_pivot_openpyxl.py'), base], check=True)
        for name, edit in (('damaged_rels', damaged_rels), ('external_source', external_source),
                           ('other_book', other_book), ('no_source', no_source), ('no_area', no_area)):
            rewrite(base, os.path.join(out, name + '.xlsx'), edit)


if __name__ == '__main__':
    main()
