"""Checks that an .xlsx package hangs together, for every file given on the
command line; prints one line per fault ("<file>: <fault>") and nothing for
a sound package.

- every XML member is well-formed (a member is XML by its content type,
  or by its extension when it has none: embedded documents, images and
  other binary members are not parsed);
- every member has a content type, by override or by a default of its
  extension, and every override names a member;
- every relationship part belongs to a member (or to the package root) and
  every internal relationship target is a member;
- relationship ids are unique within their part;
- every relationship id a part uses (r:id, r:embed, r:link, r:pict and the
  VML o:relid) names a relationship of that part;
- no member name occurs twice."""
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
CT_NS = "http://schemas.openxmlformats.org/package/2006/content-types"
OFFICE_NS = "urn:schemas-microsoft-com:office:office"
XML_EXTENSIONS = ("xml", "rels", "vml")


def rels_name(member):
    folder, name = posixpath.split(member)
    return posixpath.join(folder, "_rels", name + ".rels")


def check(path):
    faults = []
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        for name in set(names):
            if names.count(name) > 1:
                faults.append("member %s occurs %d times" % (name, names.count(name)))
        members = set(names)
        lower = {n.lower() for n in members}
        trees = {}
        types = None
        try:
            types = ET.fromstring(z.read("[Content_Types].xml"))
            trees["[Content_Types].xml"] = types
        except KeyError:
            faults.append("no [Content_Types].xml")
        except ET.ParseError as e:
            faults.append("[Content_Types].xml is not well-formed: %s" % e)
        type_of = {}
        if types is not None:
            defaults = {d.get("Extension", "").lower(): d.get("ContentType", "")
                        for d in types.findall("{%s}Default" % CT_NS)}
            overrides = [o.get("PartName", "") for o in types.findall("{%s}Override" % CT_NS)]
            for o in types.findall("{%s}Override" % CT_NS):
                type_of[o.get("PartName", "").lstrip("/").lower()] = o.get("ContentType", "")
            for name in names:
                ext = name.rsplit(".", 1)[-1].lower() if "." in name else ""
                if name.lower() not in type_of and ext in defaults:
                    type_of[name.lower()] = defaults[ext]

        def is_xml(name):
            content = type_of.get(name.lower())
            if content:
                return content.endswith("xml") or content == "application/vnd.openxmlformats-officedocument.vmlDrawing"
            return name.rsplit(".", 1)[-1].lower() in XML_EXTENSIONS

        for name in names:
            if name.endswith("/") or name == "[Content_Types].xml" or not is_xml(name):
                continue
            try:
                trees[name] = ET.fromstring(z.read(name))
            except ET.ParseError as e:
                faults.append("%s is not well-formed: %s" % (name, e))

        if types is not None:
            for part in overrides:
                if part.lstrip("/").lower() not in lower:
                    faults.append("content-type override %s has no member" % part)
            overridden = {p.lstrip("/").lower() for p in overrides}
            for name in names:
                if name == "[Content_Types].xml" or name.endswith("/"):
                    continue
                ext = name.rsplit(".", 1)[-1].lower() if "." in name else ""
                if name.lower() not in overridden and ext not in defaults:
                    faults.append("%s has no content type" % name)

        for name in names:
            if not name.endswith(".rels"):
                continue
            folder = posixpath.dirname(posixpath.dirname(name))
            source = posixpath.join(folder, posixpath.basename(name)[: -len(".rels")])
            if source and source not in members and name != "_rels/.rels":
                faults.append("relationship part %s belongs to no member" % name)
            tree = trees.get(name)
            if tree is None:
                continue
            ids = set()
            for rel in tree.findall("{%s}Relationship" % PKG_REL_NS):
                rid = rel.get("Id")
                if rid in ids:
                    faults.append("%s: relationship id %s twice" % (name, rid))
                ids.add(rid)
                if rel.get("TargetMode") == "External":
                    continue
                target = rel.get("Target", "")
                if target.startswith("/"):
                    resolved = target.lstrip("/")
                else:
                    resolved = posixpath.normpath(posixpath.join(folder, target))
                if resolved not in members:
                    faults.append("%s: target %s (%s) is no member" % (name, target, resolved))

        for name, tree in trees.items():
            if name.endswith(".rels") or name == "[Content_Types].xml":
                continue
            rels = trees.get(rels_name(name))
            ids = set()
            if rels is not None:
                ids = {r.get("Id") for r in rels.findall("{%s}Relationship" % PKG_REL_NS)}
            for element in tree.iter():
                for key, value in element.attrib.items():
                    if key.startswith("{%s}" % REL_NS) or key == "{%s}relid" % OFFICE_NS:
                        if value and value not in ids:
                            faults.append("%s: %s=%s names no relationship" % (name, key.split("}")[1], value))
    return faults


def main():
    for path in sys.argv[1:]:
        try:
            for fault in check(path):
                print("%s: %s" % (path, fault))
        except Exception as e:  # a package that does not open at all
            print("%s: %s" % (path, e))


main()
