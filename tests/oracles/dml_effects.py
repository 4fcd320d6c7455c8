#!/usr/bin/python3
"""Cuts the effects and picture references out of the drawing and chart parts
of .xlsx packages, for the effects round trip.

  dml_effects.py OUTDIR LABEL=PACKAGE...

Every a:effectLst, a:effectDag and a:blip of the drawing parts
(xl/drawings/*.xml) and chart parts (xl/charts/*.xml) of each package is
written to OUTDIR/NNNNN.xml as a document of its own, with the namespace
declarations in scope where it stood, and listed in OUTDIR/index.tsv as
dml_fragments.py lists fragments (file, kind, package label, part, path), so
that dml_compare.py compares them. The counts per kind go to stdout, a part
that cannot be read as a "problem" line.
"""
import os
import sys
import zipfile

from lxml import etree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dml_fragments import MAX_PART, NS, PART, standalone, step  # noqa: E402

MAIN = 'http://schemas.openxmlformats.org/drawingml/2006/main'
KINDS = ('effectLst', 'effectDag', 'blip')


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    prefixes = {u: p for p, u in NS.items()}
    prefixes[MAIN] = 'a'
    counts = {'a:' + k: 0 for k in KINDS}
    rows, problems = [], []
    parser = etree.XMLParser(resolve_entities=False, no_network=True, huge_tree=False)
    wanted = {'{%s}%s' % (MAIN, k) for k in KINDS}
    for arg in sys.argv[2:]:
        label, _, path = arg.partition('=')
        try:
            package = zipfile.ZipFile(path)
        except (OSError, zipfile.BadZipFile) as e:
            problems.append('%s: not a package (%s)' % (label, e))
            continue
        with package:
            for info in sorted(package.infolist(), key=lambda i: i.filename):
                if not PART.match(info.filename):
                    continue
                if info.file_size > MAX_PART:
                    problems.append('%s %s: part too large (%d bytes)' % (label, info.filename, info.file_size))
                    continue
                try:
                    root = etree.fromstring(package.read(info), parser)
                except (etree.XMLSyntaxError, zipfile.BadZipFile, OSError) as e:
                    problems.append('%s %s: not read (%s)' % (label, info.filename, e))
                    continue
                for element in root.iter(*wanted):
                    steps = [step(e, prefixes) for e in reversed(list(element.iterancestors()))]
                    steps.append(step(element, prefixes))
                    name = '%05d.xml' % len(rows)
                    with open(os.path.join(out, name), 'wb') as f:
                        f.write(standalone(element))
                    kind = 'a:' + etree.QName(element).localname
                    counts[kind] += 1
                    rows.append('\t'.join((name, kind, label, info.filename, '/' + '/'.join(steps))))
    with open(os.path.join(out, 'index.tsv'), 'w', encoding='utf-8') as f:
        f.write(''.join(r + '\n' for r in rows))
    for kind, count in counts.items():
        print('%s\t%d' % (kind, count))
    for p in problems:
        print('problem\t%s' % p)


if __name__ == '__main__':
    main()
