#!/usr/bin/python3
"""Checks chart parts against the chart schema's content models.

  chart_schema_validate.py PART.xml...

For every element of a type the committed schema data declares
(tools/xpggen/schemas, read by the schema check's reader), its child
elements must match the type's content model (sequence, choice, groups,
element occurrences; a wildcard takes any element), and its required
attributes must be there. Elements of other namespaces are not looked
into. Prints one line per mismatch (file, the element's path, what is
wrong) and "ok FILE" for a part without any; exits 1 on a mismatch.
Standard library only.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "xpggen"))
import xsddata  # noqa: E402

SCHEMAS = xsddata.Schemas().load_all()
BY_NS = {s.namespace: s for s in SCHEMAS.by_name.values() if s.namespace}


def token(schema, local):
    return "<%s:%s>" % (schema.prefix, local)


class Model:
    """A complex type's content model as a regular expression over child
    tokens, with the type of each child element it names."""

    def __init__(self, schema, ctype):
        self.children = {}  # token -> (schema, type node or None)
        self.required = []  # names of required attributes as written
        self.pattern = re.compile(self.content(schema, ctype) + r"\Z")

    def occurs(self, node, text):
        lo, hi = node.occurs()
        if (lo, hi) == (1, 1):
            return text
        return "(?:%s){%d,%s}" % (text, lo, "" if hi is None else hi)

    def content(self, schema, node):
        parts = []
        for child in node.children:
            kind = child.kind
            if kind == "attribute":
                if child.get("use") == "required":
                    name = child.get("name") or child.get("ref")
                    self.required.append(name if child.get("name") else name)
            elif kind == "attributeGroup":
                owner, name = SCHEMAS.resolve(schema, child.get("ref"))
                if owner and name in owner.attribute_groups:
                    self.content(owner, owner.attribute_groups[name])
            elif kind in ("sequence", "choice", "all"):
                inner = [self.particle(schema, p) for p in child.children]
                inner = [p for p in inner if p is not None]
                text = "|".join(inner) if kind != "sequence" else "".join(inner)
                if kind == "all":
                    text = "(?:%s)*" % text
                parts.append(self.occurs(child, "(?:%s)" % text))
            elif kind == "group":
                parts.append(self.particle(schema, child))
            elif kind in ("complexContent-extension", "complexContent-restriction"):
                owner, name = SCHEMAS.resolve(schema, child.get("base"))
                if kind.endswith("extension") and owner and name in owner.complex_types:
                    parts.append(self.content(owner, owner.complex_types[name]))
                parts.append(self.content(schema, child))
        return "".join(p for p in parts if p)

    def particle(self, schema, node):
        kind = node.kind
        if kind == "element":
            if node.get("ref"):
                owner, name = SCHEMAS.resolve(schema, node.get("ref"))
                decl = owner.elements.get(name) if owner else None
                tschema, tname = (owner, decl.get("type")) if decl is not None else (None, None)
            else:
                owner, name = schema, node.get("name")
                tschema, tname = schema, node.get("type")
            if owner is None:
                return self.occurs(node, r"<[^>]+>")
            tok = token(owner, name)
            ctype = None
            if tname:
                towner, tlocal = SCHEMAS.resolve(tschema, tname)
                if towner and tlocal in towner.complex_types:
                    ctype = (towner, towner.complex_types[tlocal])
            self.children.setdefault(tok, ctype)
            return self.occurs(node, re.escape(tok))
        if kind == "any":
            return self.occurs(node, r"<[^>]+>")
        if kind == "group":
            owner, name = SCHEMAS.resolve(schema, node.get("ref"))
            group = owner.groups.get(name) if owner else None
            if group is None:
                return self.occurs(node, r"(?:<[^>]+>)*")
            return self.occurs(node, "(?:%s)" % self.content(owner, group))
        if kind in ("sequence", "choice", "all"):
            inner = [p for p in (self.particle(schema, c) for c in node.children) if p is not None]
            text = "|".join(inner) if kind != "sequence" else "".join(inner)
            return self.occurs(node, "(?:%s)" % (("(?:%s)*" % text) if kind == "all" else text))
        return None


MODELS = {}


def model(schema, ctype):
    key = (schema.name, ctype.get("name"))
    if key not in MODELS:
        MODELS[key] = Model(schema, ctype)
    return MODELS[key]


def element_token(element):
    uri, _, local = element.tag[1:].partition("}")
    schema = BY_NS.get(uri)
    return (token(schema, local) if schema else "<{%s}%s>" % (uri, local)), schema


def attribute_name(name, schema):
    if name.startswith("{"):
        uri, _, local = name[1:].partition("}")
        owner = BY_NS.get(uri)
        return "%s:%s" % (owner.prefix, local) if owner else name
    return name


def check(element, typed, path, out):
    schema, ctype = typed
    m = model(schema, ctype)
    present = {attribute_name(a, schema) for a in element.attrib}
    for name in m.required:
        if name not in present:
            out.append("%s\tmissing attribute %s" % (path, name))
    tokens = [element_token(c)[0] for c in element]
    if not m.pattern.match("".join(tokens)):
        out.append("%s\tchildren %s do not match %s" % (path, " ".join(tokens) or "(none)", ctype.get("name")))
    for child in element:
        tok = element_token(child)[0]
        inner = m.children.get(tok)
        if inner:
            check(child, inner, path + "/" + tok[1:-1], out)


def main(files):
    failed = False
    for path in files:
        root = ET.parse(path).getroot()
        tok, schema = element_token(root)
        decl = schema.elements.get(tok[1:-1].split(":", 1)[1]) if schema else None
        out = []
        if decl is None:
            out.append("/\tno document element of the schema data: %s" % tok)
        else:
            towner, tlocal = SCHEMAS.resolve(schema, decl.get("type"))
            check(root, (towner, towner.complex_types[tlocal]), tok[1:-1], out)
        for line in out:
            print("%s\t%s" % (path, line))
        if out:
            failed = True
        else:
            print("ok %s" % path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
