"""Prints, for each .xlsx package given, what the VML drawings of its sheets
name by relationship id: one line per o:relid (and r:id) used in a VML part
related from a worksheet or chart sheet, in sheet order,

    <sheet name>\t<relid>\t<what it names>

where <what it names> is "sha1:<hex>" of the member's bytes for an internal
target, "external:<target>" for an external one and "missing" when the id
names no relationship or no member. Part names and the ids of the sheets'
own relationships do not show, so two packages that keep the same pictures
under the same ids print the same lines."""
import hashlib
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
OFFICE_NS = "urn:schemas-microsoft-com:office:office"
VML_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing"


def rels_of(z, member):
    folder, name = posixpath.split(member)
    try:
        tree = ET.fromstring(z.read(posixpath.join(folder, "_rels", name + ".rels")))
    except KeyError:
        return {}
    out = {}
    for rel in tree.findall("{%s}Relationship" % PKG_REL_NS):
        target = rel.get("Target", "")
        if rel.get("TargetMode") != "External":
            target = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
        out[rel.get("Id")] = (rel.get("Type", ""), target, rel.get("TargetMode") == "External")
    return out


def main():
    for path in sys.argv[1:]:
        with zipfile.ZipFile(path) as z:
            names = set(z.namelist())
            book = [r for r in rels_of(z, "").values() if r[0].endswith("/officeDocument")][0][1]
            book_rels = rels_of(z, book)
            workbook = ET.fromstring(z.read(book))
            for sheet in workbook.iter("{%s}sheet" % MAIN_NS):
                part = book_rels.get(sheet.get("{%s}id" % REL_NS))
                if not part:
                    continue
                sheet_rels = rels_of(z, part[1])
                sheet_xml = ET.fromstring(z.read(part[1]))
                legacy = sheet_xml.find("{%s}legacyDrawing" % MAIN_NS)
                if legacy is None:
                    continue
                vml = sheet_rels.get(legacy.get("{%s}id" % REL_NS))
                if not vml or vml[0] != VML_TYPE or vml[1] not in names:
                    continue
                vml_rels = rels_of(z, vml[1])
                lines = set()
                for element in ET.fromstring(z.read(vml[1])).iter():
                    for key, value in element.attrib.items():
                        if key not in ("{%s}relid" % OFFICE_NS, "{%s}id" % REL_NS) or not value:
                            continue
                        rel = vml_rels.get(value)
                        if rel is None:
                            what = "missing"
                        elif rel[2]:
                            what = "external:" + rel[1]
                        elif rel[1] in names:
                            what = "sha1:" + hashlib.sha1(z.read(rel[1])).hexdigest()
                        else:
                            what = "missing"
                        lines.add("%s\t%s\t%s" % (sheet.get("name"), value, what))
                for line in sorted(lines):
                    print(line)


if __name__ == "__main__":
    main()
