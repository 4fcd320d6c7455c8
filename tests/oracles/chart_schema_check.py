"""Checks every chart part of a package against the published chart schema
(independent of the engine):

  chart_schema_check.py FILE...

A chart part is a part whose content type ([Content_Types].xml) is the
DrawingML chart type. Each is first parsed by xmllint --noout (is it
well-formed XML?), then validated with lxml against schemas/dml-chart.xsd
(the standard's transitional schemas beside this script, compiled once).
One line per chart part, packages in argument order, parts in name order:

  FILE  PART  valid
  FILE  PART  invalid  LINE:MESSAGE  (one such line per schema error)
  FILE  PART  not-well-formed  MESSAGE

Elements of other namespaces inside c:ext are allowed (the schema's lax
wildcard); mc:AlternateContent is not part of the schema and is reported.
Exit status 0 when every chart part of every package is valid, 1 when one
is not, 2 when a package cannot be read.
"""
import os
import posixpath
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

from lxml import etree

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, 'schemas', 'dml-chart.xsd')
CHART_TYPE = 'application/vnd.openxmlformats-officedocument.drawingml.chart+xml'
CT_NS = '{http://schemas.openxmlformats.org/package/2006/content-types}'
MAX_PART = 64 * 1024 * 1024  # bytes of one part read
MAX_ERRORS = 20  # schema errors listed per part


def chart_parts(package):
    """The names of the package's chart parts (without a leading slash)."""
    types = ET.fromstring(package.read('[Content_Types].xml'))
    parts = set()
    for override in types.iter(CT_NS + 'Override'):
        if override.get('ContentType') == CHART_TYPE:
            parts.add(posixpath.normpath(override.get('PartName', '').lstrip('/')))
    names = set(package.namelist())
    return sorted(p for p in parts if p in names)


def well_formed(data):
    """'' when xmllint reads the bytes as XML, else its first message."""
    with tempfile.NamedTemporaryFile(suffix='.xml') as tmp:
        tmp.write(data)
        tmp.flush()
        r = subprocess.run(['xmllint', '--noout', '--nonet', tmp.name], capture_output=True, text=True)
    if r.returncode == 0:
        return ''
    return (r.stderr.strip().splitlines() or ['xmllint failed'])[0].replace(tmp.name, 'part')


def check(path, schema, out):
    ok = True
    with zipfile.ZipFile(path) as package:
        for part in chart_parts(package):
            if package.getinfo(part).file_size > MAX_PART:
                out.append('\t'.join([path, part, 'invalid', '0:part too large']))
                ok = False
                continue
            data = package.read(part)
            problem = well_formed(data)
            if problem:
                out.append('\t'.join([path, part, 'not-well-formed', problem]))
                ok = False
                continue
            doc = etree.fromstring(data, etree.XMLParser(resolve_entities=False, no_network=True, huge_tree=False))
            if schema.validate(doc):
                out.append('\t'.join([path, part, 'valid']))
                continue
            ok = False
            for error in list(schema.error_log)[:MAX_ERRORS]:
                out.append('\t'.join([path, part, 'invalid', '%d:%s' % (error.line, error.message)]))
    return ok


def main():
    if len(sys.argv) < 2:
        sys.exit('usage: chart_schema_check.py FILE...')
    schema = etree.XMLSchema(etree.parse(SCHEMA))
    out = []
    status = 0
    for path in sys.argv[1:]:
        try:
            if not check(path, schema, out):
                status = max(status, 1)
        except (OSError, zipfile.BadZipFile, KeyError, ET.ParseError) as e:
            out.append('\t'.join([path, '-', 'unreadable', str(e)]))
            status = 2
    print('\n'.join(out))
    sys.exit(status)


if __name__ == '__main__':
    main()
