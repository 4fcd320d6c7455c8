"""The chart parts that a package's sheet drawings show, whatever the parts
are called: read with Python's own XML parser and zipfile.

  xlsx_chart_parts.py [--user-shapes] FILE

One line per chart reference (c:chart r:id) of a sheet drawing's anchors,
sheets in workbook order (chart sheets among them), anchors and the
references inside them in document order:

    <sheet>\t<n>\t<chart part>\t<related>\t<ids>

<n> counts the sheet's chart references; <chart part> is the part's name,
or "none" when the drawing has no such relationship or the package lacks
the part. <related> lists the chart part's relationships by id as
"id=type:digest", apart by spaces, where type is the last segment of the
relationship type and digest one of the related part's bytes and, in turn,
of the parts it relates to (as xlsx_drawing_parts.py digests them, the
bytes of user shapes left out as those of charts are; names left out), or
"external:<target>". <ids> lists the relationship ids that attributes of
the chart part name with no relationship of the chart part, and, as
"userShapes:<id>", those of its user-shapes parts with no relationship of
theirs ("-" when there is none): an id written without its relationship.

With --user-shapes one line per user-shapes part of those charts instead,
in the same order: "<chart part>\t<user-shapes part>".
"""
import sys
import xml.etree.ElementTree as ET
import zipfile

from package_rels import REL_NS, rels_of, sheet_drawings
from xlsx_drawing_parts import MODELLED, digest

C_NS = "http://schemas.openxmlformats.org/drawingml/2006/chart"


def dangling_ids(archive, part, own):
    """The relationship ids that attributes of PART name with no
    relationship among OWN."""
    named = set()
    for inner in ET.fromstring(archive.read(part)).iter():
        for key, value in inner.attrib.items():
            if key.startswith("{%s}" % REL_NS):
                named.add(value)
    return sorted(i for i in named if i not in own)


def main():
    user_shapes = sys.argv[1:2] == ["--user-shapes"]
    archive = zipfile.ZipFile(sys.argv[-1])
    names = set(archive.namelist())
    for _, sheet, _, drawing, _ in sheet_drawings(archive):
        links = rels_of(archive, drawing)
        n = 0
        for e in ET.fromstring(archive.read(drawing)).iter("{%s}chart" % C_NS):
            rid = e.get("{%s}id" % REL_NS)
            link = links.get(rid)
            n += 1
            if link is None or link[2] or link[1] not in names:
                print("\t".join([sheet.get("name"), str(n), "none", "-", "-"]))
                continue
            part = link[1]
            own = rels_of(archive, part)
            if user_shapes:
                for kind, target, external in own.values():
                    if kind.endswith("/chartUserShapes") and not external and target in names:
                        print("%s\t%s" % (part, target))
                continue
            related = []
            dangling = dangling_ids(archive, part, own)
            for id_, (kind, target, external) in sorted(own.items()):
                kind = kind.split("/")[-1]
                shown = ("external:" + target if external else
                         digest(archive, target, frozenset({part}), kind not in MODELLED))
                related.append("%s=%s:%s" % (id_, kind, shown))
                if kind == "chartUserShapes" and not external and target in names:
                    dangling += ["userShapes:" + i for i in dangling_ids(archive, target, rels_of(archive, target))]
            print("\t".join([sheet.get("name"), str(n), part, " ".join(related) or "-",
                             " ".join(dangling) or "-"]))


main()
