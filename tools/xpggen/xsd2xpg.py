#!/usr/bin/python3
"""Drafts model descriptions (.xpg) from the schema data files.

    xsd2xpg.py --schema dml-main CT_GradientFillProperties EG_ShadeProperties ...
    xsd2xpg.py --schema dml-main --enums                  # every enumeration
    xsd2xpg.py --schema dml-main --enums ST_SchemeColorVal ST_BlackWhiteMode

prints, for each named complex type or group, a class in the description
language of README.md: attributes in schema order with their type, schema
default and `required`; a child that occurs once `child ... ondemand`, a
repeated one `list`, a simple-typed one `value`/`values`, a group reference
`group`, the extension list and wildcards `raw`; and for each enumeration an
`enum` with the value prefix the model registers it under ("st" and the
initials of the name's words: ST_SchemeColorVal -> stscv). Enumerations are
printed in the order given; an identifier already taken, case ignored, by
one printed before gets a "1" (the text-anchoring "ctr" after the text
alignment's: sttatCtr1). A drafting aid: what it cannot decide (a repeated
group, a union of a number and a name) it marks with a "# review" comment,
and the schema-order check (schemacheck.py) is the guard. Standard library
only.
"""

import argparse
import os
import re
import shlex
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xsddata  # noqa: E402

INT_BASES = {"xsd:int", "xsd:integer", "xsd:short", "xsd:byte", "xsd:long", "xsd:nonNegativeInteger",
             "xsd:positiveInteger", "xsd:negativeInteger", "xsd:nonPositiveInteger"}
UINT_BASES = {"xsd:unsignedInt", "xsd:unsignedShort", "xsd:unsignedByte"}
ULONG_BASES = {"xsd:unsignedLong"}
STRING_BASES = {"xsd:string", "xsd:token", "xsd:NCName", "xsd:ID", "xsd:IDREF", "xsd:anyURI", "xsd:QName",
                "xsd:normalizedString", "xsd:base64Binary", "xsd:hexBinary", "xsd:language", "xsd:Name"}
# Union-typed values the model holds as adjust values (a number or a guide name).
ADJUST_TYPES = {"ST_AdjCoordinate": "TST_AdjCoordinate", "ST_AdjAngle": "TST_AdjAngle"}


def value_prefix(st_name):
    """'ST_SchemeColorVal' -> 'stscv': "st" and the lower-case initials of its words."""
    words = re.findall(r"[A-Z][a-z0-9]*|[a-z0-9]+", st_name[3:])
    return "st" + "".join(w[0].lower() for w in words)


def quote(text):
    return text if text and re.fullmatch(r"[A-Za-z0-9_.:%+-]+", text) else shlex.quote(text)


class Drafter:
    def __init__(self, schemas, schema):
        self.schemas, self.schema = schemas, schema
        self.taken = set()

    # -- simple types -------------------------------------------------------

    def value_type(self, schema, type_text, depth=0):
        """(xpg value type, note) of a schema simple type."""
        if not type_text:
            return "string", None
        if type_text in INT_BASES:
            return "int", None
        if type_text in UINT_BASES:
            return "uint", None
        if type_text in ULONG_BASES:
            return "ulong", None
        if type_text == "xsd:boolean":
            return "bool", None
        if type_text in ("xsd:double", "xsd:float", "xsd:decimal"):
            return "double", None
        if type_text == "xsd:dateTime":
            return "datetime", None
        if type_text in STRING_BASES or type_text.startswith("xsd:"):
            return "string", None
        s2, name = self.schemas.resolve(schema, type_text)
        if name in ADJUST_TYPES:
            return ADJUST_TYPES[name], "review: a number or a guide name"
        if name == "ST_HexColorRGB":
            return "hex", None
        if s2 is None or name not in s2.simple_types or depth > 16:
            return "string", "review: %s unknown" % type_text
        simple = s2.simple_types[name]
        if xsddata.enum_values(simple):
            base = next((n.get("base") for n in simple.children if n.kind == "restriction"), "")
            if base in INT_BASES or base in UINT_BASES:
                # Numbers from a list (a font's pitch and family): held as the number.
                return "int", "review: one of %s" % " ".join(xsddata.enum_values(simple))
            return "T" + name, None
        for n in simple.children:
            if n.kind == "restriction":
                return self.value_type(s2, n.get("base"), depth + 1)
            if n.kind == "union":
                # A number that may also be written another way (a percentage
                # with "%", a measure with a unit) is held as the number.
                kinds = [self.value_type(s2, m, depth + 1) for m in n.get("members", "").split()]
                for k, _ in kinds:
                    if k in ("int", "uint", "ulong", "long", "double"):
                        return k, None
                return "string", "review: a union of %s" % n.get("members")
            if n.kind == "list":
                return "strings", None
        return "string", None

    def default_text(self, value_type, text):
        if text is None or text == "":
            return None
        if value_type == "bool":
            return {"1": "true", "0": "false"}.get(text, text)
        if value_type == "int" and text.endswith("%"):
            # Percentages are held in thousandths of a percent.
            try:
                return str(int(round(float(text[:-1]) * 1000)))
            except ValueError:
                return text
        return text

    # -- classes ------------------------------------------------------------

    def attributes(self, schema, nodes, out):
        for n in nodes:
            if n.kind == "attribute":
                if n.get("ref"):
                    s2, name = self.schemas.resolve(schema, n.get("ref"))
                    decl = s2.attributes.get(name) if s2 else None
                    written = "%s:%s" % (s2.prefix if s2 else "?", name)
                    vt, note = self.value_type(s2, decl.get("type") if decl is not None else None)
                    default = n.get("default", decl.get("default") if decl is not None else None)
                else:
                    written = n.get("name")
                    vt, note = self.value_type(schema, n.get("type"))
                    default = n.get("default")
                opts = []
                d = self.default_text(vt, default)
                if d is not None:
                    opts.append("default=" + quote(d))
                if n.get("use") == "required":
                    opts.append("required")
                out.append(("attr", written, vt, opts, note))
            elif n.kind == "attributeGroup":
                s2, name = self.schemas.resolve(schema, n.get("ref"))
                group = s2.attribute_groups.get(name) if s2 else None
                if group is not None:
                    self.attributes(s2, group.children, out)

    def particles(self, schema, nodes, repeated, out, mixed=False):
        for n in nodes:
            lo, hi = n.occurs() if n.kind != "any" else (0, None)
            many = repeated or hi is None or hi > 1
            if n.kind in ("sequence", "choice", "all"):
                # The alternatives of a repeated choice interleave in a file.
                self.particles(schema, n.children, many, out,
                               mixed or (many and n.kind == "choice" and len(n.children) > 1))
            elif n.kind == "element":
                if n.get("ref"):
                    s2, name = self.schemas.resolve(schema, n.get("ref"))
                    decl = s2.elements.get(name) if s2 else None
                    type_text = decl.get("type") if decl is not None else None
                    type_schema = s2
                else:
                    s2, name, type_text, type_schema = schema, n.get("name"), n.get("type"), schema
                written = name if s2 is self.schema else "%s:%s" % (s2.prefix if s2 else "?", name)
                ts, tname = self.schemas.resolve(type_schema, type_text) if type_text else (None, None)
                if name == "extLst":
                    out.append(("raw", written, None, [], None))
                elif tname and ts is not None and tname in ts.complex_types:
                    kind = "list" if many else "child"
                    note = "review: one of a repeated choice (an ordered-choice list?)" if mixed else None
                    out.append((kind, written, "T" + tname, [] if many else ["ondemand"], note))
                else:
                    vt, note = self.value_type(type_schema, type_text)
                    out.append(("values" if many else "value", written, vt, [], note))
            elif n.kind == "group":
                s2, name = self.schemas.resolve(schema, n.get("ref"))
                note = "review: a repeated group (an ordered-choice list?)" if many else None
                out.append(("group", "", "T" + name, [], note))
            elif n.kind == "any":
                out.append(("raw", "*", None, [], None))

    def draft_class(self, name):
        schema = self.schema
        if name in schema.complex_types:
            node, is_group = schema.complex_types[name], False
        elif name in schema.groups:
            node, is_group = schema.groups[name], True
        else:
            raise xsddata.DataError("no complex type or group %s in %s" % (name, schema.name))
        fields = []
        if not is_group:
            self.attributes(schema, node.children, fields)
        self.particles(schema, node.children, False, fields)
        opts = " group" if is_group else (" marker" if not fields else "")
        lines = ["class T%s%s" % (name, opts)]
        for kind, written, type_name, extra, note in fields:
            parts = [kind]
            if kind == "group":
                parts.append(type_name)
            elif kind == "raw":
                parts.append(written)
            else:
                parts += [written, type_name]
            parts += extra
            line = "  " + " ".join(parts)
            if note:
                line += "  # " + note
            lines.append(line)
        return "\n".join(lines) + "\n"

    # -- enumerations -------------------------------------------------------

    def draft_enum(self, name):
        simple = self.schema.simple_types.get(name)
        values = xsddata.enum_values(simple) if simple is not None else []
        if not values:
            raise xsddata.DataError("no enumeration %s in %s" % (name, self.schema.name))
        prefix = value_prefix(name)
        lines = ["enum T%s %s" % (name, prefix)]
        for v in values:
            ident = prefix + v[:1].upper() + v[1:]
            line = "  " + quote(v)
            if ident.lower() in self.taken:
                ident += "1"
                line += " id=" + ident
            elif not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", ident):
                line += "  # review: identifier " + ident
            self.taken.add(ident.lower())
            lines.append(line)
        return "\n".join(lines) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--schema", required=True, help="the schema data file (schemas/<name>.txt)")
    parser.add_argument("--schemas", default=xsddata.SCHEMA_DIR, help="the folder of the schema data files")
    parser.add_argument("--enums", action="store_true",
                        help="draft enumerations: the named ones, or every one of the schema")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args(argv)
    try:
        schemas = xsddata.Schemas(args.schemas).load_all()
        drafter = Drafter(schemas, schemas.load(args.schema))
        out = []
        if args.enums:
            names = args.names or [n.get("name") for n in drafter.schema.order
                                   if n.kind == "simpleType" and xsddata.enum_values(n)]
            out = [drafter.draft_enum(n) for n in names]
        else:
            if not args.names:
                parser.error("name the types to draft, or give --enums")
            out = [drafter.draft_class(n) for n in args.names]
    except xsddata.DataError as e:
        sys.stderr.write("xsd2xpg: %s\n" % e)
        return 1
    sys.stdout.write("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
