"""Reads the schema data files that xsdextract.py writes (schemas/*.txt).

The schema-order check (schemacheck.py) and the description drafter
(xsd2xpg.py) share this reader. Standard library only.
"""

import os
import shlex

SCHEMA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "schemas")


class DataError(Exception):
    pass


class Node:
    """One line of a data file and the lines indented under it."""

    def __init__(self, kind, props, where):
        self.kind, self.props, self.where = kind, props, where
        self.children = []
        self.value = None   # the value of a facet line (enum, minInclusive, ...)

    def get(self, key, default=None):
        return self.props.get(key, default)

    def occurs(self):
        lo = int(self.props.get("min", "1"))
        hi = self.props.get("max", "1")
        return lo, (None if hi == "unbounded" else int(hi))


class Schema:
    def __init__(self, name, path):
        self.name, self.path = name, path
        self.namespace = ""
        self.prefix = ""
        self.complex_types = {}
        self.groups = {}
        self.attribute_groups = {}
        self.simple_types = {}
        self.elements = {}      # global elements
        self.attributes = {}    # global attributes
        self.order = []         # the top-level declarations in file order


def parse_file(path):
    name = os.path.splitext(os.path.basename(path))[0]
    schema = Schema(name, path)
    stack = []  # (depth, node)
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            where = "%s:%d" % (os.path.basename(path), number)
            indent = len(line) - len(line.lstrip(" "))
            if indent % 2:
                raise DataError("%s: odd indentation" % where)
            depth = indent // 2
            tokens = shlex.split(line.strip())
            kind, rest = tokens[0], tokens[1:]
            if kind == "schema":
                props = dict(t.split("=", 1) for t in rest[1:])
                schema.namespace, schema.prefix = props.get("namespace", ""), props.get("prefix", "")
                continue
            node = Node(kind, {}, where)
            if rest and "=" not in rest[0] or kind in ("enum", "pattern", "length", "minLength", "maxLength",
                                                       "minInclusive", "maxInclusive", "minExclusive",
                                                       "maxExclusive", "totalDigits", "fractionDigits",
                                                       "whiteSpace"):
                node.value = rest[0] if rest else ""
            else:
                for t in rest:
                    if "=" not in t:
                        raise DataError("%s: %s is not key=value" % (where, t))
                    k, v = t.split("=", 1)
                    node.props[k] = v
            while stack and stack[-1][0] >= depth:
                stack.pop()
            if stack:
                if stack[-1][0] != depth - 1:
                    raise DataError("%s: indented too far" % where)
                stack[-1][1].children.append(node)
            elif depth:
                raise DataError("%s: indented line without a parent" % where)
            else:
                schema.order.append(node)
                table = {"complexType": schema.complex_types, "groupType": schema.groups,
                         "attributeGroupType": schema.attribute_groups, "simpleType": schema.simple_types,
                         "element": schema.elements, "attribute": schema.attributes}.get(kind)
                if table is not None:
                    table[node.get("name")] = node
            stack.append((depth, node))
    return schema


class Schemas:
    """The data files of a folder, looked up by name, namespace and prefix."""

    def __init__(self, folder=SCHEMA_DIR):
        self.folder = folder
        self.by_name = {}
        self.by_prefix = {}

    def load(self, name):
        if name in self.by_name:
            return self.by_name[name]
        path = os.path.join(self.folder, name + ".txt")
        if not os.path.exists(path):
            raise DataError("no schema data %s" % path)
        schema = parse_file(path)
        self.by_name[name] = schema
        self.by_prefix.setdefault(schema.prefix, schema)
        return schema

    def load_all(self):
        for f in sorted(os.listdir(self.folder)):
            if f.endswith(".txt"):
                self.load(f[:-4])
        return self

    def resolve(self, schema, qname):
        """(schema, local name) of a name as written in SCHEMA's data file."""
        if ":" in qname:
            prefix, name = qname.split(":", 1)
            other = self.by_prefix.get(prefix)
            return other, name
        return schema, qname


    def unresolved(self):
        """(where, name) of every type, group, element or attribute named in the
        loaded data that none of it declares; names of namespaces whose
        schema is not loaded are not looked at."""
        out = []
        tables = {"group": "groups", "attributeGroup": "attribute_groups"}

        def look(schema, node, text, table):
            if text.startswith("xsd:"):
                return
            other, name = self.resolve(schema, text)
            if other is None:
                if ":" not in text:
                    out.append((node.where, text))
                return
            if table == "types":
                found = name in other.complex_types or name in other.simple_types
            else:
                found = name in getattr(other, table)
            if not found:
                out.append((node.where, text))

        def walk(schema, node):
            for key in ("type", "base", "item"):
                if node.get(key):
                    look(schema, node, node.get(key), "types")
            for member in node.get("members", "").split():
                look(schema, node, member, "types")
            if node.get("ref"):
                table = tables.get(node.kind, "elements" if node.kind == "element" else "attributes")
                look(schema, node, node.get("ref"), table)
            for child in node.children:
                walk(schema, child)

        for schema in self.by_name.values():
            for node in schema.order:
                walk(schema, node)
        return out


def enum_values(simple):
    """The enumeration texts of a simple type, in order (empty when it has none)."""
    out = []
    for n in simple.children:
        if n.kind == "restriction":
            out.extend(f.value for f in n.children if f.kind == "enum")
    return out
