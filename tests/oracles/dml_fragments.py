#!/usr/bin/python3
"""Cuts the DrawingML fragments out of the drawing and chart parts of .xlsx
packages, for the fragment round trip.

  dml_fragments.py [--kinds KIND,...] [--themes] OUTDIR LABEL=PACKAGE...

  dml_fragments.py --kinds KIND,... --parts REGEX OUTDIR LABEL=PACKAGE...

Every drawing part (xl/drawings/*.xml: sheet drawings and chart user
shapes) and chart part (xl/charts/*.xml) of each package is searched for the
fragments of the kinds below, or of those --kinds names (such as
a:ln,a:scene3d; prefixes a, xdr, c, cdr); only the outermost are taken (a
picture in a group is part of the group's fragment), and text bodies
wherever they stand. With --themes the theme parts (xl/theme/*.xml: the
line, effect and 3-D styles) are searched too. Each fragment is written to
OUTDIR/NNNNN.xml as a document of its own, its element carrying every
namespace declaration in scope where it stood. --parts REGEX searches the
parts whose names match REGEX instead (the pivot parts, whose kinds are the
spreadsheet namespace's document elements: x:pivotTableDefinition, ...). OUTDIR/index.tsv lists them:
file, kind, package label, part, path (the elements from the part's root,
with their positions among same-named siblings). The counts per kind go to
stdout; a part that is not well-formed XML is listed there as such.
"""
import os
import re
import sys
import zipfile

from lxml import etree

NS = {
    'a': 'http://schemas.openxmlformats.org/drawingml/2006/main',
    'xdr': 'http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing',
    'c': 'http://schemas.openxmlformats.org/drawingml/2006/chart',
    'cdr': 'http://schemas.openxmlformats.org/drawingml/2006/chartDrawing',
    'x': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
}
# The kinds, as (namespace URI, local name) -> kind label.
KINDS = {}
for _prefix, _names in (('xdr', ('sp', 'pic', 'cxnSp', 'grpSp', 'txBody')), ('c', ('spPr', 'txPr', 'rich')),
                        ('cdr', ('sp', 'pic', 'cxnSp', 'grpSp'))):
    for _name in _names:
        KINDS[(NS[_prefix], _name)] = '%s:%s' % (_prefix, _name)
# Text bodies are also taken inside the fragments that hold them (a shape's
# text), so that text is checked on its own where its holder is not read yet.
TEXT_KINDS = {'xdr:txBody', 'c:txPr', 'c:rich'}

PART = re.compile(r'^xl/(drawings|charts)/[^/]+\.xml$')
PART_OR_THEME = re.compile(r'^xl/(drawings|charts|theme)/[^/]+\.xml$')
# Parts bigger than this are not searched (a package is read whole into
# memory otherwise); the count says so.
MAX_PART = 64 << 20


def kind_of(element):
    if not isinstance(element.tag, str):
        return None
    q = etree.QName(element)
    return KINDS.get((q.namespace, q.localname))


def step(element, prefixes):
    """One step of a fragment's path: the canonical prefix, the local name
    and the position among the siblings of the same name (from 1)."""
    q = etree.QName(element)
    prefix = prefixes.get(q.namespace, q.namespace or '')
    position = 1
    for sibling in element.itersiblings(preceding=True):
        if sibling.tag == element.tag:
            position += 1
    return '%s:%s[%d]' % (prefix, q.localname, position)


def fragments(root):
    """The outermost elements of the kinds, in document order, and the text
    bodies inside them."""
    stack = [root]
    while stack:
        element = stack.pop()
        kind = kind_of(element)
        if kind:
            yield element
            if kind not in TEXT_KINDS:
                for inner in element.iterdescendants():
                    if kind_of(inner) in TEXT_KINDS:
                        yield inner
            continue
        stack.extend(reversed([c for c in element if isinstance(c.tag, str)]))


def standalone(element):
    """The element as a document of its own, with the declarations in scope."""
    copy = etree.fromstring(etree.tostring(element))
    missing = {p: u for p, u in element.nsmap.items() if copy.nsmap.get(p) != u}
    if missing:
        # lxml declares what the copy uses; the other declarations in scope
        # go onto a new element of the same name, which takes the content.
        holder = etree.Element(copy.tag, nsmap=dict(element.nsmap))
        for name, value in copy.attrib.items():
            holder.set(name, value)
        holder.text = copy.text
        for child in copy:
            holder.append(child)
        copy = holder
    return etree.tostring(copy, xml_declaration=True, encoding='UTF-8', standalone=True)


def cut(out, packages, found, kind_of_element, kinds, parts=PART):
    """Writes the elements that found(root) yields in the parts of packages
    (LABEL=PATH texts) whose names match parts (the drawing and chart parts
    unless told) to out, with index.tsv, and prints the counts of kinds
    (kind_of_element names an element's kind) and the problems."""
    os.makedirs(out, exist_ok=True)
    prefixes = {u: p for p, u in NS.items()}
    prefixes['http://schemas.openxmlformats.org/drawingml/2006/main'] = 'a'
    prefixes['http://schemas.openxmlformats.org/markup-compatibility/2006'] = 'mc'
    counts = {k: 0 for k in kinds}
    rows = []
    problems = []
    parser = etree.XMLParser(resolve_entities=False, no_network=True, huge_tree=False)
    for arg in packages:
        label, _, path = arg.partition('=')
        try:
            package = zipfile.ZipFile(path)
        except (OSError, zipfile.BadZipFile) as e:
            problems.append('%s: not a package (%s)' % (label, e))
            continue
        with package:
            for info in sorted(package.infolist(), key=lambda i: i.filename):
                if not parts.match(info.filename):
                    continue
                if info.file_size > MAX_PART:
                    problems.append('%s %s: part too large (%d bytes)' % (label, info.filename, info.file_size))
                    continue
                try:
                    root = etree.fromstring(package.read(info), parser)
                except (etree.XMLSyntaxError, zipfile.BadZipFile, OSError) as e:
                    problems.append('%s %s: not read (%s)' % (label, info.filename, e))
                    continue
                for element in found(root):
                    steps = [step(e, prefixes) for e in reversed(list(element.iterancestors()))]
                    steps.append(step(element, prefixes))
                    name = '%05d.xml' % len(rows)
                    with open(os.path.join(out, name), 'wb') as f:
                        f.write(standalone(element))
                    kind = kind_of_element(element)
                    counts[kind] += 1
                    rows.append('\t'.join((name, kind, label, info.filename, '/' + '/'.join(steps))))
    with open(os.path.join(out, 'index.tsv'), 'w', encoding='utf-8') as f:
        f.write(''.join(r + '\n' for r in rows))
    for kind, count in counts.items():
        print('%s\t%d' % (kind, count))
    for p in problems:
        print('problem\t%s' % p)


def main():
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == '--kinds':
        KINDS.clear()
        for kind in args[1].split(','):
            prefix, _, local = kind.partition(':')
            if prefix not in NS or not local:
                sys.exit('unknown kind %s' % kind)
            KINDS[(NS[prefix], local)] = kind
        args = args[2:]
    parts = PART
    if args[:1] == ['--themes']:
        parts = PART_OR_THEME
        args = args[1:]
    elif len(args) >= 2 and args[0] == '--parts':
        parts = re.compile(args[1])
        args = args[2:]
    if len(args) < 1:
        sys.exit(__doc__)
    cut(args[0], args[1:], fragments, kind_of, sorted(set(KINDS.values())), parts)


if __name__ == '__main__':
    main()
