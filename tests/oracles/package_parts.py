"""Oracle of the package part models: for every ".rels" part,
"[Content_Types].xml" and "docProps/app.xml" of the packages named on the
command line, the bytes that the models must write after reading the part,
computed from Python's own XML parser by the engine's documented rules:

- the standalone declaration, no indentation, CR after every tag, each
  attribute as name="value" and a blank, the document element's own
  attributes (namespace declarations) each followed by CR LF;
- element and attribute names with the usual prefix of their namespace;
- a known namespace that an element inside declares is declared on the
  document element under its usual prefix, after the document element's
  own declarations, unless that prefix is declared there already (content
  in namespaces the models do not know is left out of this);
- values written only when they differ from their default, in schema order;
  required attributes always.

Output: one line per part: package, member, "ok" and the expected bytes in
base64, or "unreadable" when the part is no well-formed XML.
"""
import base64
import decimal
import re
import sys
import zipfile
import xml.dom.minidom as minidom
from xml.parsers.expat import ExpatError

KNOWN = {
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main": "",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships": "r",
    "http://schemas.openxmlformats.org/drawingml/2006/main": "a",
    "http://schemas.openxmlformats.org/markup-compatibility/2006": "mc",
    "http://schemas.openxmlformats.org/package/2006/relationships": "",
    "http://schemas.openxmlformats.org/package/2006/content-types": "",
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties": "",
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes": "vt",
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties": "cp",
    "http://purl.org/dc/elements/1.1/": "dc",
    "http://purl.org/dc/terms/": "dcterms",
    "http://purl.org/dc/dcmitype/": "dcmitype",
    "http://www.w3.org/2001/XMLSchema-instance": "xsi",
}
XMLNS = "http://www.w3.org/2000/xmlns/"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r'


def unescape(s):
    # The engine's reader turns each "_xHHHH_" into the code unit HHHH.
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), s)


def esc(s, attribute):
    out = []
    i = 0
    while i < len(s):
        c = s[i]
        o = ord(c)
        if c == "&":
            out.append("&amp;")
        elif c == "<":
            out.append("&lt;")
        elif c == ">":
            out.append("&gt;")
        elif c == '"':
            out.append("&quot;")
        elif c == "'":
            out.append("&apos;")
        elif c == "_" and re.match(r"_x[0-9A-Fa-f]{4}", s[i:i + 6]):
            out.append("_x005F_")
        elif c == "\r":
            out.append("&#13;")
        elif c == "\n":
            out.append("&#10;" if attribute else "\n")
        elif c == "\t":
            out.append("&#9;" if attribute else "\t")
        elif o < 0x20 or o in (0xFFFE, 0xFFFF) or 0xD800 <= o <= 0xDFFF:
            out.append("_x%04X_" % o)
        else:
            out.append(c)
        i += 1
    return "".join(out)


class Writer:
    def __init__(self):
        self.out = [DECL]
        self.attrs = ""
        self.stack = []

    def attr(self, name, value):
        self.attrs += ' %s="%s"' % (name, esc(value, True))

    def _open(self, name):
        t = "<" + name
        t += self.attrs
        self.attrs = ""
        return t

    def begin(self, name):
        self.out.append(self._open(name) + ">\r")
        self.stack.append(name)

    def end(self):
        self.out.append("</%s>\r" % self.stack.pop())

    def simple(self, name, text=""):
        if text:
            self.out.append(self._open(name) + ">" + esc(text, False) + "</%s>\r" % name)
        else:
            self.out.append(self._open(name) + "/>\r")

    def text_tag(self, name, text):
        self.out.append(self._open(name) + ">" + esc(text, False) + "</%s>\r" % name)

    def result(self):
        return "".join(self.out).encode("utf-8")


def qname(node):
    """The name as the engine's reader reports it."""
    uri = node.namespaceURI
    if uri in KNOWN:
        p = KNOWN[uri]
        return (p + ":" if p else "") + node.localName
    return node.tagName


def inner_declarations(root, declared):
    """The declarations of known namespaces below the document element, in
    document order, that the document element gets."""
    texts = []
    pending = list(reversed(elements(root)))
    while pending:
        node = pending.pop()
        if node.namespaceURI is not None and node.namespaceURI not in KNOWN:
            continue
        for a in node.attributes.values():
            if a.namespaceURI != XMLNS or a.value not in KNOWN or not KNOWN[a.value]:
                continue
            name = "xmlns:" + KNOWN[a.value]
            if name not in declared:
                declared.add(name)
                texts.append('%s="%s"' % (name, esc(unescape(a.value), True)))
        pending.extend(reversed(elements(node)))
    return texts


def root_attributes(node, known_names=()):
    texts = []
    for a in node.attributes.values():
        if a.namespaceURI == XMLNS:
            uri = a.value
            if uri in KNOWN:
                p = KNOWN[uri]
                name = "xmlns:" + p if p else "xmlns"
            else:
                name = a.name
        else:
            name = qname(a) if a.namespaceURI else a.name
            if name in known_names:
                continue
        texts.append('%s="%s"' % (name, esc(unescape(a.value), True)))
    texts += inner_declarations(node, set(t.split("=")[0] for t in texts))
    # One to a line, CR LF between them, none before the ">".
    return "".join((" " if i == 0 else "\r\n") + t for i, t in enumerate(texts))


def elements(node):
    return [c for c in node.childNodes if c.nodeType == c.ELEMENT_NODE]


def leading_text(node):
    """The text up to the first child element (what the reader gives)."""
    parts = []
    for c in node.childNodes:
        if c.nodeType == c.ELEMENT_NODE:
            break
        if c.nodeType in (c.TEXT_NODE, c.CDATA_SECTION_NODE):
            parts.append(c.data)
    return unescape("".join(parts))


def attribute(node, name):
    for a in node.attributes.values():
        if a.namespaceURI is None and a.name == name:
            return unescape(a.value)
    return None


def write_rels(doc):
    root = doc.documentElement
    w = Writer()
    w.attrs = root_attributes(root)
    if qname(root) != "Relationships":
        raise ValueError("not a relationships part")
    items = [e for e in elements(root) if qname(e) == "Relationship"]
    if not items:
        w.simple("Relationships")
        return w.result()
    w.begin("Relationships")
    for e in items:
        mode = attribute(e, "TargetMode")
        if mode is not None and mode.strip().lower() in ("external", "internal"):
            w.attr("TargetMode", "External" if mode.strip().lower() == "external" else "Internal")
        for name in ("Target", "Type", "Id"):
            w.attr(name, attribute(e, name) or "")
        w.simple("Relationship", leading_text(e))
    w.end()
    return w.result()


def write_types(doc):
    root = doc.documentElement
    if qname(root) != "Types":
        raise ValueError("not a content types part")
    w = Writer()
    w.attrs = root_attributes(root)
    defaults = [e for e in elements(root) if qname(e) == "Default"]
    overrides = [e for e in elements(root) if qname(e) == "Override"]
    if not defaults and not overrides:
        w.simple("Types")
        return w.result()
    w.begin("Types")
    for e in defaults:
        w.attr("Extension", attribute(e, "Extension") or "")
        w.attr("ContentType", attribute(e, "ContentType") or "")
        w.simple("Default")
    for e in overrides:
        w.attr("ContentType", attribute(e, "ContentType") or "")
        w.attr("PartName", attribute(e, "PartName") or "")
        w.simple("Override")
    w.end()
    return w.result()


# --- docProps/app.xml -----------------------------------------------------

PROPERTIES = [
    ("Template", "string"), ("Manager", "string"), ("Company", "string"), ("Pages", "uint"), ("Words", "uint"),
    ("Characters", "uint"), ("PresentationFormat", "string"), ("Lines", "uint"), ("Paragraphs", "uint"),
    ("Slides", "uint"), ("Notes", "uint"), ("TotalTime", "uint"), ("HiddenSlides", "uint"), ("MMClips", "uint"),
    ("ScaleCrop", "bool"), ("HeadingPairs", "vector"), ("TitlesOfParts", "vector"), ("LinksUpToDate", "bool"),
    ("CharactersWithSpaces", "uint"), ("SharedDoc", "bool"), ("HyperlinkBase", "string"), ("HLinks", "vector"),
    ("HyperlinksChanged", "bool"), ("DigSig", "digsig"), ("Application", "string"), ("AppVersion", "string"),
    ("DocSecurity", "uint"),
]
VECTOR_TYPES = ["variant", "i1", "i2", "i4", "i8", "ui1", "ui2", "ui4", "ui8", "r4", "r8", "lpstr", "lpwstr", "bstr",
                "date", "filetime", "bool", "cy", "error", "clsid", "cf"]
VECTOR_LISTS = [("i1", "long"), ("i2", "long"), ("i4", "long"), ("i8", "long"), ("ui1", "ulong"), ("ui2", "ulong"),
                ("ui4", "ulong"), ("ui8", "ulong"), ("r4", "double"), ("r8", "double"), ("lpstr", "string"),
                ("lpwstr", "string"), ("bstr", "string"), ("date", "datetime"), ("filetime", "datetime"),
                ("bool", "bool"), ("cy", "string"), ("error", "string"), ("clsid", "string")]
VARIANT_VALUES = [("blob", "string"), ("oblob", "string"), ("empty", "marker"), ("null", "marker"), ("i1", "long"),
                  ("i2", "long"), ("i4", "long"), ("i8", "long"), ("int", "long"), ("ui1", "ulong"), ("ui2", "ulong"),
                  ("ui4", "ulong"), ("ui8", "ulong"), ("uint", "ulong"), ("r4", "double"), ("r8", "double"),
                  ("decimal", "double"), ("lpstr", "string"), ("lpwstr", "string"), ("bstr", "string"),
                  ("date", "datetime"), ("filetime", "datetime"), ("bool", "bool"), ("cy", "string"),
                  ("error", "string"), ("stream", "string"), ("ostream", "string"), ("storage", "string"),
                  ("ostorage", "string")]
WS = " \t\r\n"


def to_int(text, lo, hi):
    t = text.strip(WS)
    if not re.fullmatch(r"[+-]?[0-9]+", t) or (t.startswith("+") and t[1:2] in ("+", "-")):
        return None
    v = int(t)
    return v if lo <= v <= hi else None


def to_bool(text):
    t = text.strip(WS).lower()
    if t in ("true", "1", "t"):
        return True
    if t in ("false", "0", "f"):
        return False
    return None


def float_text(v):
    """The engine's float text: shortest digits, fixed from 1E-05 to below
    1E+15, else one digit, the others and a signed exponent of two digits."""
    if v != v:
        return "NaN"
    if v in (float("inf"), float("-inf")):
        return "INF" if v > 0 else "-INF"
    if v == 0:
        return "0"
    d = decimal.Decimal(repr(v)).normalize()
    sign, digits, _ = d.as_tuple()
    adjusted = d.adjusted()
    if -5 <= adjusted < 15:
        return format(d, "f")
    ds = "".join(map(str, digits))
    text = ds[0] + ("." + ds[1:] if len(ds) > 1 else "")
    return "%s%sE%s%02d" % ("-" if sign else "", text, "+" if adjusted >= 0 else "-", abs(adjusted))


def to_float(text):
    t = text.strip(WS)
    if not re.fullmatch(r"[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?", t):
        return None
    return float(t)


def child_map(node):
    out = {}
    for e in elements(node):
        out.setdefault(qname(e), []).append(e)
    return out


def scalar_text(kind, text):
    """The text written for a simple value read from text (None: not written)."""
    if kind == "string":
        return text
    if kind == "uint":
        v = to_int(text, -2 ** 31, 2 ** 32 - 1)
        v = 0 if v is None else v % 2 ** 32
        return str(v)
    if kind == "long":
        v = to_int(text, -2 ** 63, 2 ** 63 - 1)
        return str(0 if v is None else v)
    if kind == "ulong":
        v = to_int(text, 0, 2 ** 64 - 1)
        return str(0 if v is None else v)
    if kind == "bool":
        v = to_bool(text)
        return "1" if v else "0"
    if kind == "double":
        v = to_float(text)
        return float_text(0.0 if v is None else v)
    raise ValueError("unsupported value kind " + kind)


def write_vector(w, vector):
    base = attribute(vector, "baseType")
    base = base.strip(WS) if base is not None else None
    lowered = [t.lower() for t in VECTOR_TYPES]
    if base is not None and base.lower() in lowered:
        w.attr("baseType", VECTOR_TYPES[lowered.index(base.lower())])
    size = attribute(vector, "size")
    v = to_int(size, -2 ** 31, 2 ** 31 - 1) if size is not None else 0
    w.attr("size", str(v or 0))
    kids = child_map(vector)
    w.begin("vt:vector")
    for var in kids.get("vt:variant", []):
        write_variant(w, var)
    for name, kind in VECTOR_LISTS:
        for e in kids.get("vt:" + name, []):
            text = leading_text(e)
            if kind == "string":
                w.text_tag("vt:" + name, text)
            elif kind in ("long", "ulong"):
                v = to_int(text, -2 ** 63, 2 ** 63 - 1) if kind == "long" else to_int(text, 0, 2 ** 64 - 1)
                if v is not None:
                    w.text_tag("vt:" + name, str(v))
            elif kind == "bool":
                v = to_bool(text)
                if v is not None:
                    w.text_tag("vt:" + name, "true" if v else "false")
            elif kind == "double":
                v = to_float(text)
                if v is not None:
                    w.text_tag("vt:" + name, float_text(v))
            else:
                raise ValueError("dates in vectors are not covered")
    if kids.get("vt:cf"):
        raise ValueError("vt:cf is not covered")
    w.end()


def write_variant(w, var):
    kids = child_map(var)
    parts = []
    for name in ("vt:variant", "vt:vector", "vt:array"):
        if name in kids:
            raise ValueError("nested variants are not covered")
    for name, kind in VARIANT_VALUES:
        for e in kids.get("vt:" + name, [])[:1]:
            if kind == "marker":
                parts.append(("marker", "vt:" + name, None))
            elif kind == "datetime":
                raise ValueError("dates are not covered")
            else:
                parts.append(("text", "vt:" + name, scalar_text(kind, leading_text(e))))
    if "vt:vstream" in kids or "vt:cf" in kids or "vt:clsid" in kids:
        raise ValueError("vstream, cf and clsid are not covered")
    if not parts:
        w.simple("vt:variant")
        return
    w.begin("vt:variant")
    for kind, name, text in parts:
        if kind == "marker":
            w.simple(name)
        else:
            w.text_tag(name, text)
    w.end()


def write_app(doc):
    root = doc.documentElement
    if qname(root) != "Properties":
        raise ValueError("not an extended properties part")
    w = Writer()
    w.attrs = root_attributes(root)
    kids = child_map(root)
    body = []
    for name, kind in PROPERTIES:
        nodes = kids.get(name, [])
        if not nodes:
            continue
        node = nodes[-1] if kind in ("string", "uint", "bool") else nodes[0]
        if kind in ("string", "uint", "bool"):
            text = scalar_text(kind, leading_text(node))
            default = {"string": "", "uint": "0", "bool": "0"}[kind]
            if text != default:
                body.append((name, kind, text))
        elif kind == "vector":
            vectors = [e for e in elements(node) if qname(e) == "vt:vector"]
            if vectors:
                body.append((name, kind, vectors[0]))
        else:
            blobs = [e for e in elements(node) if qname(e) == "vt:blob"]
            if blobs:
                body.append((name, kind, leading_text(blobs[-1])))
    if not body:
        w.simple("Properties")
        return w.result()
    w.begin("Properties")
    for name, kind, value in body:
        if kind == "vector":
            w.begin(name)
            write_vector(w, value)
            w.end()
        elif kind == "digsig":
            w.begin(name)
            w.text_tag("vt:blob", value)
            w.end()
        else:
            w.text_tag(name, value)
    w.end()
    return w.result()


def main():
    for path in sys.argv[1:]:
        with zipfile.ZipFile(path) as z:
            for name in z.namelist():
                if name.endswith(".rels"):
                    make = write_rels
                elif name == "[Content_Types].xml":
                    make = write_types
                elif name == "docProps/app.xml":
                    make = write_app
                else:
                    continue
                try:
                    doc = minidom.parseString(z.read(name))
                except (ExpatError, zipfile.BadZipFile, ValueError):
                    print("%s\t%s\tunreadable\t" % (path, name))
                    continue
                print("%s\t%s\tok\t%s" % (path, name, base64.b64encode(make(doc)).decode("ascii")))


main()
