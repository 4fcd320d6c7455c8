"""Oracle of the OPC package layer: the relationship tree, the content types
and the members of the packages named on the command line, read with
Python's zipfile and XML parser.

Output per package, after a line "PACKAGE <path>":
- "REL <source> <id> <type> <mode> <target> <part>" for every relationship,
  the tree walked depth first in document order from the package root
  (source "" is the root), where <part> is the target resolved against the
  source's folder; the relationships of a part are followed unless the part
  is already on the path from the root (a cycle);
- "DEFAULT <extension> <type>" and "OVERRIDE <part name> <type>" in
  document order;
- "MEMBER <name> <size> <crc32>" for every member.
Fields are separated by tabs. "ERROR <message>" when the package cannot be
read.
"""
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

RELS = "{http://schemas.openxmlformats.org/package/2006/relationships}"
TYPES = "{http://schemas.openxmlformats.org/package/2006/content-types}"


def rels_name(part):
    folder, base = posixpath.split(part)
    return posixpath.join(folder, "_rels", base + ".rels")


def resolve(source, target):
    if target.startswith("/"):
        return posixpath.normpath(target[1:])
    return posixpath.normpath(posixpath.join(posixpath.dirname(source), target))


def main():
    for path in sys.argv[1:]:
        print("PACKAGE\t" + path)
        try:
            z = zipfile.ZipFile(path)
        except Exception as e:  # not a ZIP archive
            print("ERROR\t%s" % e)
            continue
        names = {n.lower(): n for n in reversed(z.namelist())}

        def read(name):
            real = names.get(name.lower())
            return z.read(real) if real is not None else None

        def walk(source, path_parts, lines):
            data = read(rels_name(source))
            if data is None:
                return
            root = ET.fromstring(data)
            for r in root.iter(RELS + "Relationship"):
                mode = "External" if (r.get("TargetMode") or "").lower() == "external" else "Internal"
                target = r.get("Target") or ""
                part = resolve(source, target) if mode == "Internal" else target
                lines.append("REL\t%s\t%s\t%s\t%s\t%s\t%s" % (source, r.get("Id") or "", r.get("Type") or "",
                                                             mode, target, part))
                if mode == "Internal" and not target.endswith("/") and target and part.lower() not in path_parts:
                    walk(part, path_parts | {part.lower()}, lines)

        try:
            lines = []
            walk("", {""}, lines)
            types = ET.fromstring(read("[Content_Types].xml"))
        except Exception as e:  # a part that is no XML, or damaged
            print("ERROR\t%s" % type(e).__name__)
            continue
        for line in lines:
            print(line)
        for e in types:
            if e.tag == TYPES + "Default":
                print("DEFAULT\t%s\t%s" % (e.get("Extension"), e.get("ContentType")))
            elif e.tag == TYPES + "Override":
                print("OVERRIDE\t%s\t%s" % (e.get("PartName"), e.get("ContentType")))
        for info in z.infolist():
            if not info.is_dir():
                print("MEMBER\t%s\t%d\t%d" % (info.filename, info.file_size, info.CRC))


main()
