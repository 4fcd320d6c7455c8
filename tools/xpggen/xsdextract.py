#!/usr/bin/python3
"""Extracts the structure of an XML schema into a committed data file.

    xsdextract.py [--out-dir DIR] SCHEMA.xsd...

writes DIR/<name>.txt for each schema (<name> = the schema file's name
without .xsd; DIR defaults to the schemas/ folder beside this script). The
data file is line-based and diff-friendly (format in README.md): every
global element, complex type, group, attribute group, attribute and simple
type of the schema in document order, with its content model, attributes and
facets; nothing of the annotations. Names of the schema's own namespace are
written without a prefix, names of other namespaces with the canonical
prefix of that namespace, whatever prefix the schema binds it to. Standard
library only.
"""

import argparse
import os
import shlex
import sys
import xml.etree.ElementTree as ET

XS = "http://www.w3.org/2001/XMLSchema"

# The prefixes the models write for these namespaces.
CANONICAL_PREFIXES = {
    XS: "xsd",
    "http://schemas.openxmlformats.org/drawingml/2006/main": "a",
    "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing": "xdr",
    "http://schemas.openxmlformats.org/drawingml/2006/chart": "c",
    "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing": "cdr",
    "http://schemas.openxmlformats.org/drawingml/2006/picture": "pic",
    "http://schemas.openxmlformats.org/drawingml/2006/diagram": "dgm",
    "http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas": "lc",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships": "r",
    "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes": "s",
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main": "x",
}

# The order in which a particle's or a declaration's properties are written.
KEY_ORDER = ["name", "ref", "type", "base", "use", "default", "fixed", "form", "min", "max", "namespace",
             "processContents", "members", "item"]

FACETS = {"minInclusive", "maxInclusive", "minExclusive", "maxExclusive", "length", "minLength", "maxLength",
          "pattern", "enumeration", "totalDigits", "fractionDigits", "whiteSpace"}


class ExtractError(Exception):
    pass


def local(tag):
    return tag.rsplit("}", 1)[-1] if tag.startswith("{") else tag


def quote(value):
    """A value as one shell-like token: bare when it needs no quotes."""
    if value and all(c.isalnum() or c in "_-.:%+{}#/" for c in value):
        return value
    return shlex.quote(value)


class Extractor:
    def __init__(self, path):
        self.path = path
        # The namespace declarations of the document element; ElementTree
        # drops them, so collect them while parsing.
        self.ns_map = {}
        events = ET.iterparse(path, events=("start-ns", "start"))
        root = None
        for event, item in events:
            if event == "start-ns":
                prefix, uri = item
                self.ns_map.setdefault(prefix, uri)
            elif root is None:
                root = item
        for _ in events:
            pass
        self.root = events.root if hasattr(events, "root") else root
        if local(self.root.tag) != "schema" or not self.root.tag.startswith("{%s}" % XS):
            raise ExtractError("%s: not an XML schema" % path)
        self.target = self.root.get("targetNamespace", "")
        self.lines = []

    def qname(self, text):
        """A QName of the schema as written in the data file."""
        if ":" in text:
            prefix, name = text.split(":", 1)
        else:
            prefix, name = "", text
        uri = self.ns_map.get(prefix)
        if uri is None:
            raise ExtractError("%s: unbound prefix in %s" % (self.path, text))
        if uri == self.target:
            return name
        canonical = CANONICAL_PREFIXES.get(uri)
        if canonical is None:
            raise ExtractError("%s: no canonical prefix for namespace %s" % (self.path, uri))
        return canonical + ":" + name

    def emit(self, depth, kind, props):
        parts = [kind]
        for k in KEY_ORDER:
            if k in props:
                parts.append("%s=%s" % (k, quote(props[k])))
        extra = sorted(set(props) - set(KEY_ORDER))
        if extra:
            raise ExtractError("%s: unexpected properties %s of %s" % (self.path, extra, kind))
        self.lines.append("  " * depth + " ".join(parts))

    def occurs(self, node, props):
        if node.get("minOccurs") is not None:
            props["min"] = node.get("minOccurs")
        if node.get("maxOccurs") is not None:
            props["max"] = node.get("maxOccurs")

    def declaration(self, node, props, keys):
        """An element's or attribute's reference, or its name and type, then the
        settings named by keys."""
        if node.get("ref"):
            props["ref"] = self.qname(node.get("ref"))
        else:
            props["name"] = node.get("name")
            if node.get("type"):
                props["type"] = self.qname(node.get("type"))
        for k in keys:
            if node.get(k) is not None:
                props[k] = node.get(k)

    def children(self, node):
        return [c for c in node if isinstance(c.tag, str) and local(c.tag) != "annotation"]

    def particle(self, node, depth):
        kind = local(node.tag)
        props = {}
        if kind == "element":
            self.declaration(node, props, ("default", "fixed", "form"))
            self.occurs(node, props)
            self.emit(depth, "element", props)
            self.inline_type(node, depth + 1)
        elif kind in ("sequence", "choice", "all"):
            self.occurs(node, props)
            self.emit(depth, kind, props)
            for c in self.children(node):
                self.particle(c, depth + 1)
        elif kind == "group":
            props["ref"] = self.qname(node.get("ref"))
            self.occurs(node, props)
            self.emit(depth, "group", props)
        elif kind == "any":
            for k in ("namespace", "processContents"):
                if node.get(k) is not None:
                    props[k] = node.get(k)
            self.occurs(node, props)
            self.emit(depth, "any", props)
        else:
            raise ExtractError("%s: unexpected %s in a content model" % (self.path, kind))

    def attribute(self, node, depth):
        kind = local(node.tag)
        props = {}
        if kind == "attribute":
            self.declaration(node, props, ("use", "default", "fixed", "form"))
            self.emit(depth, "attribute", props)
            self.inline_type(node, depth + 1)
        elif kind == "attributeGroup":
            props["ref"] = self.qname(node.get("ref"))
            self.emit(depth, "attributeGroup", props)
        elif kind == "anyAttribute":
            for k in ("namespace", "processContents"):
                if node.get(k) is not None:
                    props[k] = node.get(k)
            self.emit(depth, "anyAttribute", props)
        else:
            raise ExtractError("%s: unexpected %s among attributes" % (self.path, kind))

    def inline_type(self, node, depth):
        for c in self.children(node):
            if local(c.tag) == "simpleType":
                self.simple_body(c, depth)
            elif local(c.tag) == "complexType":
                self.complex_body(c, depth)

    def complex_body(self, node, depth):
        for c in self.children(node):
            kind = local(c.tag)
            if kind in ("sequence", "choice", "all", "group", "any"):
                self.particle(c, depth)
            elif kind in ("attribute", "attributeGroup", "anyAttribute"):
                self.attribute(c, depth)
            elif kind in ("simpleContent", "complexContent"):
                for d in self.children(c):
                    self.emit(depth, kind + "-" + local(d.tag), {"base": self.qname(d.get("base"))})
                    self.complex_body(d, depth + 1)
            else:
                raise ExtractError("%s: unexpected %s in a complex type" % (self.path, kind))

    def simple_body(self, node, depth):
        for c in self.children(node):
            kind = local(c.tag)
            if kind == "restriction":
                props = {}
                if c.get("base"):
                    props["base"] = self.qname(c.get("base"))
                self.emit(depth, "restriction", props)
                for f in self.children(c):
                    fk = local(f.tag)
                    if fk == "simpleType":
                        self.simple_body(f, depth + 1)
                        continue
                    if fk not in FACETS:
                        raise ExtractError("%s: unexpected facet %s" % (self.path, fk))
                    # Facet values are texts: quoted whenever they are not bare.
                    self.lines.append("  " * (depth + 1) + ("enum" if fk == "enumeration" else fk) + " "
                                      + quote(f.get("value", "")))
            elif kind == "union":
                props = {}
                if c.get("memberTypes"):
                    props["members"] = " ".join(self.qname(m) for m in c.get("memberTypes").split())
                self.emit(depth, "union", props)
                for f in self.children(c):
                    self.simple_body(f, depth + 1)
            elif kind == "list":
                props = {}
                if c.get("itemType"):
                    props["item"] = self.qname(c.get("itemType"))
                self.emit(depth, "list", props)
                for f in self.children(c):
                    self.simple_body(f, depth + 1)
            else:
                raise ExtractError("%s: unexpected %s in a simple type" % (self.path, kind))

    def run(self, name):
        self.lines.append("# %s: the structure of the schema %s.xsd, made by xsdextract.py; do not edit."
                          % (name, name))
        prefix = CANONICAL_PREFIXES.get(self.target, "")
        self.lines.append("schema %s namespace=%s prefix=%s" % (name, quote(self.target), quote(prefix)))
        for c in self.children(self.root):
            kind = local(c.tag)
            if kind == "import":
                self.emit(0, "import", {"namespace": c.get("namespace", "")})
            elif kind == "element":
                self.particle(c, 0)
            elif kind == "complexType":
                self.emit(0, "complexType", {"name": c.get("name")})
                self.complex_body(c, 1)
            elif kind == "group":
                self.emit(0, "groupType", {"name": c.get("name")})
                for d in self.children(c):
                    self.particle(d, 1)
            elif kind == "attributeGroup":
                self.emit(0, "attributeGroupType", {"name": c.get("name")})
                for d in self.children(c):
                    self.attribute(d, 1)
            elif kind == "attribute":
                self.attribute(c, 0)
            elif kind == "simpleType":
                self.emit(0, "simpleType", {"name": c.get("name")})
                self.simple_body(c, 1)
            elif kind in ("include", "redefine", "notation"):
                raise ExtractError("%s: %s is not supported" % (self.path, kind))
            else:
                raise ExtractError("%s: unexpected top-level %s" % (self.path, kind))
        return "\n".join(self.lines) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out-dir", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "schemas"))
    parser.add_argument("schemas", nargs="+")
    args = parser.parse_args(argv)
    os.makedirs(args.out_dir, exist_ok=True)
    for path in args.schemas:
        name = os.path.splitext(os.path.basename(path))[0]
        try:
            text = Extractor(path).run(name)
        except (ExtractError, ET.ParseError) as e:
            sys.stderr.write("xsdextract: %s\n" % e)
            return 1
        with open(os.path.join(args.out_dir, name + ".txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
