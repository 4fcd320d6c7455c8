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

from lxml import etree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dml_fragments import cut  # noqa: E402

MAIN = 'http://schemas.openxmlformats.org/drawingml/2006/main'
KINDS = ('effectLst', 'effectDag', 'blip')


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cut(sys.argv[1], sys.argv[2:], lambda root: root.iter(*('{%s}%s' % (MAIN, k) for k in KINDS)),
        lambda element: 'a:' + etree.QName(element).localname, ['a:' + k for k in KINDS])


if __name__ == '__main__':
    main()
