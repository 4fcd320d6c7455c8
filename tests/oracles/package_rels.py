"""What several oracles read of a package alike, with Python's own zipfile
and XML parser: the relationships of a part, the workbook part, the
drawings the sheets name, and an anchor's corner.

Part names are member names of the archive ("xl/worksheets/sheet1.xml"):
a relationship's internal target is resolved against its source's folder,
or taken from the package root when it starts with "/"."""
import posixpath
import xml.etree.ElementTree as ET

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
# The workbook's and the sheets' elements and relationship ids are known in
# the transitional and the strict namespaces alike.
MAIN_NSS = (MAIN_NS, "http://purl.oclc.org/ooxml/spreadsheetml/main")
REL_NSS = (REL_NS, "http://purl.oclc.org/ooxml/officeDocument/relationships")
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
XDR_NS = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"


def rels_of(z, member):
    """id -> (type, target, external) of a member's relationships ("" for
    the package's own), in the order the relationships part lists them."""
    folder, name = posixpath.split(member)
    try:
        tree = ET.fromstring(z.read(posixpath.join(folder, "_rels", name + ".rels")))
    except KeyError:
        return {}
    out = {}
    for rel in tree.findall("{%s}Relationship" % PKG_REL_NS):
        target = rel.get("Target", "")
        external = rel.get("TargetMode") == "External"
        if not external:
            target = (target.lstrip("/") if target.startswith("/")
                      else posixpath.normpath(posixpath.join(folder, target)))
        out[rel.get("Id")] = (rel.get("Type", ""), target, external)
    return out


def main_part(z):
    """The workbook part: the target of the package's officeDocument
    relationship ("xl/workbook.xml" when it has none)."""
    return next((t[1] for t in rels_of(z, "").values() if t[0].endswith("/officeDocument")), "xl/workbook.xml")


def xml_of(z, member):
    """The member's root element, or None when it is missing or no XML."""
    try:
        return ET.fromstring(z.read(member))
    except (KeyError, ET.ParseError):
        return None


def _local(tag, namespaces):
    """The local name of TAG when its namespace is one of NAMESPACES, else None."""
    uri, _, name = tag[1:].partition("}") if tag.startswith("{") else ("", "", tag)
    return name if uri in namespaces else None


def _rel_id(element):
    return next((v for k, v in element.attrib.items() if _local(k, REL_NSS) == "id"), None)


def sheet_entries(z):
    """(position, sheet entry, sheet part, relationship type) for each sheet
    entry of the workbook, in workbook order; the part is None when the
    entry's relationship is missing or external."""
    book = main_part(z)
    root = xml_of(z, book)
    sheets = next((c for c in root if _local(c.tag, MAIN_NSS) == "sheets"), None) if root is not None else None
    entries = [s for s in (sheets if sheets is not None else []) if _local(s.tag, MAIN_NSS) == "sheet"]
    book_rels = rels_of(z, book)
    for position, sheet in enumerate(entries):
        rel = book_rels.get(_rel_id(sheet))
        if not rel or rel[2]:
            yield position, sheet, None, rel[0] if rel else ""
        else:
            yield position, sheet, rel[1], rel[0]


def sheet_drawings(z, element="drawing"):
    """(position, sheet entry, sheet part, drawing part, drawing
    relationship type) for each sheet of the workbook, in workbook order,
    whose part names by ELEMENT ("drawing", "legacyDrawing") an internal
    part the package holds; position counts every sheet entry."""
    names = set(z.namelist())
    for position, sheet, part, _ in sheet_entries(z):
        if part is None or part not in names:
            continue
        sheet_xml = xml_of(z, part)
        ref = next((c for c in sheet_xml if _local(c.tag, MAIN_NSS) == element), None) \
            if sheet_xml is not None else None
        if ref is None:
            continue
        drawing = rels_of(z, part).get(_rel_id(ref))
        if drawing and not drawing[2] and drawing[1] in names:
            yield position, sheet, part, drawing[1], drawing[0]


def marker(anchor, name="from"):
    """"col,colOff,row,rowOff" of an anchor's corner NAME ("from", "to"),
    "-" for a value it lacks, "-" alone when it has no such corner."""
    m = anchor.find("{%s}%s" % (XDR_NS, name))
    if m is None:
        return "-"
    return ",".join((m.findtext("{%s}%s" % (XDR_NS, k)) or "").strip() or "-"
                    for k in ("col", "colOff", "row", "rowOff"))
