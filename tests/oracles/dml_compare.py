#!/usr/bin/python3
"""Compares DrawingML fragments (and pivot parts) with the model's writing of them.

  dml_compare.py FRAGMENTS WRITTEN

FRAGMENTS holds the fragments and their index.tsv (dml_fragments.py);
WRITTEN the fragment round trip's output of each (dml_fragment_roundtrip
--out-dir: NNNNN.xml and NNNNN.xml.reports).

The two sides are equal when their infosets are, after this normalisation:
- names are namespace URI and local name (the prefixes do not count, nor
  which element declares a namespace);
- the order of attributes does not count;
- an attribute whose value is its schema default is as if absent, on
  either side: the defaults are those of the committed schema data
  (tools/xpggen/schemas, read by the schema check's reader), by element
  and attribute name; xsd:boolean's forms "true"/"1" and "false"/"0"
  are one value, and a default percentage ("100%") is also met by its
  value in thousandths of a percent ("100000"); hexadecimal colours
  (xsd:hexBinary: srgbClr's val, sysClr's lastClr) are one value in either
  letter case;
- two texts of one xsd:double are one value where either is longer than
  a double's 15 significant digits or has an exponent (a writer's
  "3.8194444444444448E-2" is the model's shortest text of that value);
- two texts of one xsd:dateTime are one value where they differ only in a
  fraction of zeros or the zone "Z" ("2019-01-01T00:00:00" is the model's
  "2019-01-01T00:00:00Z");
- text that is only white space beside child elements is as if absent
  (the text of an element without child elements, a:t's " " among them,
  counts as it is); comments and processing instructions do not count.

Prints one line per difference, apart by tabs: file, kind, package, part,
the fragment's path in its part, what differs (without positions, so that
one line of the known differences covers it wherever it occurs), and the
path of the node within the fragment. Children are aligned by name before
they are compared, so that one lost element is one difference and not a
difference at every sibling after it. A fragment whose written side cannot
be parsed, or whose round trip reported an error, is one difference of its
own.
"""
import difflib
import os
import re
import sys

from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'xpggen'))
import schemacheck  # noqa: E402  (the reader of the schema data)
import xsddata  # noqa: E402

PREFIXES = {
    'http://schemas.openxmlformats.org/drawingml/2006/main': 'a',
    'http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing': 'xdr',
    'http://schemas.openxmlformats.org/drawingml/2006/chart': 'c',
    'http://schemas.openxmlformats.org/drawingml/2006/chartDrawing': 'cdr',
    'http://schemas.openxmlformats.org/officeDocument/2006/relationships': 'r',
    'http://schemas.openxmlformats.org/markup-compatibility/2006': 'mc',
    'http://schemas.microsoft.com/office/drawing/2010/main': 'a14',
    'http://schemas.microsoft.com/office/drawing/2014/main': 'a16',
    'http://www.w3.org/XML/1998/namespace': 'xml',
    'http://schemas.openxmlformats.org/spreadsheetml/2006/main': 'x',
}
BOOLEANS = {'true': '1', 'false': '0'}


def name(qname):
    q = etree.QName(qname)
    if not q.namespace:
        return q.localname
    prefix = PREFIXES.get(q.namespace)
    return '%s:%s' % (prefix, q.localname) if prefix else '{%s}%s' % (q.namespace, q.localname)


def load_defaults():
    table = {}
    for key, value in schemacheck.attribute_defaults(xsddata.Schemas().load_all()).items():
        table[key] = BOOLEANS.get(value, value)
    return table


def is_default(value, default):
    if default is None:
        return False
    if value == default:
        return True
    if default.endswith('%'):
        try:
            return float(value) == float(default[:-1]) * 1000
        except ValueError:
            return False
    return False


# Attributes of type xsd:hexBinary, whose letter case is no part of the value.
HEX_BINARY = {('a:srgbClr', 'val'), ('a:sysClr', 'lastClr')}


def attributes(element, defaults):
    own = name(element.tag)
    out = {}
    for key, value in element.attrib.items():
        attribute = name(key)
        value = BOOLEANS.get(value, value)
        if (own, attribute) in HEX_BINARY:
            value = value.upper()
        if is_default(value, defaults.get((own, attribute))):
            continue
        out[attribute] = value
    return out


def same_double(left, right):
    """Two lexical forms of one double (where either is a long form)."""
    try:
        if float(left) != float(right):
            return False
    except ValueError:
        return False
    return any('e' in v.lower() or len(re.sub(r'[^0-9]', '', v).lstrip('0')) > 15 for v in (left, right))


DATE_TIME = re.compile(r'^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)(\.0*)?Z?$')


def same_date_time(left, right):
    """Two lexical forms of one xsd:dateTime in whole seconds."""
    ml, mr = DATE_TIME.match(left), DATE_TIME.match(right)
    return bool(ml and mr and ml.group(1) == mr.group(1))


def text(value):
    return value if value and value.strip() else None


def elements(element):
    return [c for c in element if isinstance(c.tag, str)]


def step(element, position):
    return '%s[%d]' % (name(element.tag), position)


def positions(children):
    seen = {}
    out = []
    for c in children:
        seen[c.tag] = seen.get(c.tag, 0) + 1
        out.append(seen[c.tag])
    return out


def compare(left, right, path, defaults, out):
    """The differences of two elements of one name, as (what, path)."""
    own = name(left.tag)
    la, ra = attributes(left, defaults), attributes(right, defaults)
    for a in sorted(set(la) | set(ra)):
        if a not in ra:
            out.append(('%s/@%s: attribute lost' % (own, a), path))
        elif a not in la:
            out.append(('%s/@%s: attribute added' % (own, a), path))
        elif la[a] != ra[a] and not same_double(la[a], ra[a]) and not same_date_time(la[a], ra[a]):
            out.append(('%s/@%s: value changed' % (own, a), path))
    lc, rc = elements(left), elements(right)
    if lc or rc:
        changed = text(left.text) != text(right.text)
    else:
        changed = (left.text or '') != (right.text or '')
    if changed:
        out.append(('%s: text changed' % own, path))
    lp, rp = positions(lc), positions(rc)
    matcher = difflib.SequenceMatcher(None, [c.tag for c in lc], [c.tag for c in rc], autojunk=False)
    for op, i1, i2, j1, j2 in matcher.get_opcodes():
        if op == 'equal':
            for i, j in zip(range(i1, i2), range(j1, j2)):
                compare(lc[i], rc[j], path + '/' + step(lc[i], lp[i]), defaults, out)
            continue
        for i in range(i1, i2):
            out.append(('%s/%s: element lost' % (own, name(lc[i].tag)), path + '/' + step(lc[i], lp[i])))
        for j in range(j1, j2):
            out.append(('%s/%s: element added' % (own, name(rc[j].tag)), path + '/' + step(rc[j], rp[j])))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    fragments, written = sys.argv[1:]
    defaults = load_defaults()
    parser = etree.XMLParser(resolve_entities=False, no_network=True, remove_comments=True, remove_pis=True)
    with open(os.path.join(fragments, 'index.tsv'), encoding='utf-8') as f:
        rows = [line.rstrip('\n').split('\t') for line in f if line.strip()]
    for row in rows:
        file, kind = row[0], row[1]
        out_path = os.path.join(written, file)
        if not os.path.exists(out_path):
            continue  # a kind the round trip was not given
        diffs = []
        try:
            with open(out_path + '.reports', encoding='utf-8') as f:
                for report in f:
                    if report.startswith('error: '):
                        diffs.append(('round trip error', report.strip()))
        except OSError:
            pass
        left = etree.parse(os.path.join(fragments, file), parser).getroot()
        try:
            right = etree.parse(out_path, parser).getroot()
        except etree.XMLSyntaxError as e:
            right = None
            diffs.append(('written XML not well-formed', str(e)))
        if right is not None:
            if right.tag != left.tag:
                diffs.append(('%s: written as %s' % (name(left.tag), name(right.tag)), '/'))
            else:
                compare(left, right, '/' + step(left, 1), defaults, diffs)
        for what, where in diffs:
            print('\t'.join(row + [what, where]))


if __name__ == '__main__':
    main()
