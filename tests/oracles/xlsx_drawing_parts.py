"""What the objects of a package's sheet drawings lead to, whatever the
parts are called: read with Python's own XML parser and zipfile.

  xlsx_drawing_parts.py FILE

One line per relationship id that an anchor's content names (any attribute
of the relationships namespace: a picture's r:embed and r:link, a chart's
or content part's r:id, a diagram's r:dm/r:lo/r:qs/r:cs, a hyperlink's
r:id), sheets in workbook order, anchors in document order:

    <sheet>\t<anchor>\t<kind>\t<from>\t<attribute>\t<what it leads to>

<anchor> is the anchor's position in the drawing, <kind> its local name,
<from> "col,colOff,row,rowOff" of its from-marker ("-" for an absolute
anchor), <attribute> the attribute's local name. What it leads to is
"external:<target>", "none" when the drawing has no such relationship or
its part is missing, or the relationship type's last segment and a digest
of the part: its bytes (not those of a chart part or of a chart's user
shapes, which the chart and drawing models write anew: the round trips
compare their infosets), and in turn the digests of the parts it relates
to by type and id (names left out, so that a part written under another name with the
same relationships digests the same). The relationship targets
inside a part are part of its bytes only as ids.
"""
import hashlib
import sys
import zipfile
import xml.etree.ElementTree as ET

from package_rels import REL_NS, marker, rels_of, sheet_drawings


# The relationship types of the parts written anew from a model.
MODELLED = {"chart", "chartUserShapes"}


def digest(archive, part, seen, own_bytes=True):
    """A digest of PART's bytes (unless OWN_BYTES is false) and of the
    parts it relates to, by type and id (the bytes of those a model writes
    anew left out)."""
    if part not in archive.namelist():
        return "missing"
    h = hashlib.sha1(archive.read(part) if own_bytes else b"")
    if part not in seen:
        seen = seen | {part}
        for rid, (kind, target, external) in sorted(rels_of(archive, part).items()):
            modelled = kind.split("/")[-1] in MODELLED
            inner = "external:" + target if external else digest(archive, target, seen, not modelled)
            h.update(("|%s %s %s" % (rid, kind, inner)).encode())
    return h.hexdigest()[:16]


def main():
    archive = zipfile.ZipFile(sys.argv[1])
    root = archive.namelist()
    for _, sheet, _, drawing, _ in sheet_drawings(archive):
        links = rels_of(archive, drawing)
        for index, anchor in enumerate(ET.fromstring(archive.read(drawing))):
            kind = anchor.tag.split("}")[-1]
            for e in anchor.iter():
                for name, value in sorted(e.attrib.items()):
                    if not name.startswith("{%s}" % REL_NS):
                        continue
                    link = links.get(value)
                    if link is None:
                        shown = "none"
                    elif link[2]:
                        shown = "external:" + link[1]
                    elif link[1] not in root:
                        shown = "none"
                    else:
                        rel = link[0].split("/")[-1]
                        # A chart part is written anew from the chart model
                        # (xlsx_chart_parts.py and the chart round trips
                        # compare its content): only what it relates to
                        # counts here.
                        shown = rel + ":" + digest(archive, link[1], frozenset(), rel != "chart")
                    print("\t".join([sheet.get("name"), str(index), kind, marker(anchor), name.split("}")[-1], shown]))


if __name__ == "__main__":
    main()
