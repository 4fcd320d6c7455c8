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
of the part: its bytes, and in turn the digests of the parts it relates to
by type and id (names left out, so that a part written under another name
with the same relationships digests the same). The relationship targets
inside a part are part of its bytes only as ids.
"""
import hashlib
import sys
import zipfile
import xml.etree.ElementTree as ET

from xlsx_vml_pictures import rels_of

REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"


def digest(archive, part, seen):
    if part not in archive.namelist():
        return "missing"
    h = hashlib.sha1(archive.read(part))
    if part not in seen:
        seen = seen | {part}
        for rid, (kind, target, external) in sorted(rels_of(archive, part).items()):
            inner = "external:" + target if external else digest(archive, target, seen)
            h.update(("|%s %s %s" % (rid, kind, inner)).encode())
    return h.hexdigest()[:16]


def marker(anchor):
    m = anchor.find(XDR + "from")
    if m is None:
        return "-"
    return ",".join((m.findtext(XDR + k) or "").strip() for k in ("col", "colOff", "row", "rowOff"))


def main():
    archive = zipfile.ZipFile(sys.argv[1])
    root = archive.namelist()
    workbook = next(t[1] for t in rels_of(archive, "").values() if t[0].endswith("/officeDocument"))
    book_rels = rels_of(archive, workbook)
    sheets = ET.fromstring(archive.read(workbook)).find(MAIN + "sheets")
    for sheet in sheets if sheets is not None else []:
        rel = book_rels.get(sheet.get("{%s}id" % REL_NS))
        if not rel or rel[1] not in root:
            continue
        sheet_xml = ET.fromstring(archive.read(rel[1]))
        element = sheet_xml.find(MAIN + "drawing")
        if element is None:
            continue
        drawing = rels_of(archive, rel[1]).get(element.get("{%s}id" % REL_NS))
        if not drawing or drawing[1] not in root:
            continue
        links = rels_of(archive, drawing[1])
        for index, anchor in enumerate(ET.fromstring(archive.read(drawing[1]))):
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
                        shown = link[0].split("/")[-1] + ":" + digest(archive, link[1], frozenset())
                    print("\t".join([sheet.get("name"), str(index), kind, marker(anchor), name.split("}")[-1], shown]))


main()
