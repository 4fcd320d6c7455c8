"""Oracle of the custom geometry round trip, with python3-lxml.

    dml_custgeom.py extract PACKAGE OUTDIR
        writes every a:custGeom element of the package's drawing parts as a
        document of its own (custGeom_<n>.xml) and prints their paths, one a
        line;
    dml_custgeom.py compare FIRST SECOND
        prints "same" when the two documents have the same infoset, else the
        first difference.

The infoset compared: each element's namespace and local name, its
attributes by namespace and local name (their order and prefixes left out,
namespace declarations too), its text with surrounding white space removed,
and its child elements in order.
"""
import os
import sys
import zipfile

from lxml import etree

MAIN = "http://schemas.openxmlformats.org/drawingml/2006/main"


def extract(package, outdir):
    n = 0
    with zipfile.ZipFile(package) as z:
        for name in sorted(z.namelist()):
            if not (name.startswith("xl/drawings/") and name.endswith(".xml")):
                continue
            root = etree.fromstring(z.read(name))
            for element in root.iter("{%s}custGeom" % MAIN):
                n += 1
                path = os.path.join(outdir, "custGeom_%d.xml" % n)
                with open(path, "wb") as f:
                    f.write(etree.tostring(element, xml_declaration=True, encoding="UTF-8", standalone=True))
                print(path)


def infoset(element):
    q = etree.QName(element)
    attributes = sorted((etree.QName(k).namespace or "", etree.QName(k).localname, v)
                        for k, v in element.attrib.items())
    text = (element.text or "").strip()
    children = [c for c in element if isinstance(c.tag, str)]
    return (q.namespace, q.localname, attributes, text), children


def compare(first, second):
    a = etree.parse(first).getroot()
    b = etree.parse(second).getroot()
    pending = [(a, b, "/")]
    while pending:
        x, y, path = pending.pop()
        (kx, cx), (ky, cy) = infoset(x), infoset(y)
        here = "%s%s" % (path, kx[1])
        if kx != ky:
            print("differs at %s: %r != %r" % (here, kx, ky))
            return
        if len(cx) != len(cy):
            print("differs at %s: %d children != %d" % (here, len(cx), len(cy)))
            return
        for i in reversed(range(len(cx))):
            pending.append((cx[i], cy[i], "%s[%d]/" % (here, i)))
    print("same")


def main(argv):
    if len(argv) == 3 and argv[0] == "extract":
        extract(argv[1], argv[2])
    elif len(argv) == 3 and argv[0] == "compare":
        compare(argv[1], argv[2])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
