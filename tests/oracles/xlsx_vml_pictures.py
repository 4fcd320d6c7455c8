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
import sys
import zipfile
import xml.etree.ElementTree as ET

from package_rels import REL_NS, rels_of, sheet_drawings

OFFICE_NS = "urn:schemas-microsoft-com:office:office"
VML_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing"


def main():
    for path in sys.argv[1:]:
        with zipfile.ZipFile(path) as z:
            names = set(z.namelist())
            for _, sheet, _, vml, kind in sheet_drawings(z, "legacyDrawing"):
                if kind != VML_TYPE:
                    continue
                vml_rels = rels_of(z, vml)
                lines = set()
                for element in ET.fromstring(z.read(vml)).iter():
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
