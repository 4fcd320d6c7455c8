"""Oracle of the geometry round trip, with python3-lxml.

    dml_custgeom.py extract PACKAGE OUTDIR [NAME ...]
        writes every DrawingML element of those local names (custGeom when
        none is given) of the drawing and chart parts of the package, or of
        every .xlsx and .xlsm package below it when PACKAGE is a folder, as a
        document of its own (<name>_<n>.xml) and prints their paths, one a
        line; a package that is no readable zip, and a part that is no
        well-formed XML, are passed over;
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


def packages(path):
    if not os.path.isdir(path):
        return [path]
    found = []
    for folder, _, files in os.walk(path):
        found.extend(os.path.join(folder, f) for f in files if f.endswith((".xlsx", ".xlsm")))
    return sorted(found)


def parts(package):
    try:
        with zipfile.ZipFile(package) as z:
            for name in sorted(z.namelist()):
                if name.endswith(".xml") and name.startswith(("xl/drawings/", "xl/charts/")):
                    try:
                        yield etree.fromstring(z.read(name))
                    except (etree.XMLSyntaxError, zipfile.BadZipFile, ValueError, OSError):
                        continue
    except (zipfile.BadZipFile, OSError):
        return


def extract(package, outdir, names):
    n = 0
    for p in packages(package):
        for root in parts(p):
            for local in names:
                for element in root.iter("{%s}%s" % (MAIN, local)):
                    n += 1
                    path = os.path.join(outdir, "%s_%d.xml" % (local, n))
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
    if len(argv) >= 3 and argv[0] == "extract":
        extract(argv[1], argv[2], argv[3:] or ["custGeom"])
    elif len(argv) == 3 and argv[0] == "compare":
        compare(argv[1], argv[2])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
