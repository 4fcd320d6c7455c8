#!/usr/bin/python3
"""Checks model descriptions (.xpg) against the schemas they describe.

    schemacheck.py [--schemas DIR] [--known FILE] MODEL.xpg...

For every class of the named descriptions (not of the files they use), the
schema type of the same name (TCT_X: complex type CT_X, TEG_X: group EG_X;
the class option schema=<type> names another, noschema marks a class that
has none) must hold each attribute and child of the class, in the schema's
order, with the element names in the namespace prefix of their schema; each
enumeration TST_X must hold the texts of ST_X in the schema's order; the
root's elements must be global elements of the schema. A description names
its schema data files (xsdextract.py) with a "schema" line.

Each mismatch is printed as "<file>:<line>: <message>  [<key>]". A mismatch
whose key is listed in the known-differences file (lines of tab-separated
fields: subject, code, reason) is accepted; a listed key that no mismatch
meets fails the check too, so that the list only shrinks. The exit status is
1 when anything fails. Standard library only.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xpggen  # noqa: E402  (the one parser of the descriptions)
import xsddata  # noqa: E402
from xpgmaps import ModelError  # noqa: E402


class Entry:
    """A place of a schema type's content model: an element, a group or a wildcard."""

    def __init__(self, kind, name, prefix, type_ref, key, in_group, repeated=None):
        self.kind, self.name, self.prefix = kind, name, prefix
        self.type_ref = type_ref      # (schema, local name) of the element's type, or None
        self.key = key                # document order: a tuple of positions
        self.in_group = in_group      # reached through a group reference
        self.repeated = repeated      # key of the innermost repeated choice or group holding it, or None

    def qualified(self):
        return "%s:%s" % (self.prefix, self.name) if self.prefix else self.name


class Checker:
    def __init__(self, schemas, known):
        self.schemas = schemas
        self.known = known            # {(subject, code): [reason, met]}
        self.failures = 0
        self.accepted = 0
        self.checked = 0

    # -- reporting ----------------------------------------------------------

    def report(self, where, subject, code, message):
        entry = self.known.get((subject, code))
        if entry is not None:
            entry[1] = True
            self.accepted += 1
            print("%s: known: %s  [%s %s]" % (where, message, subject, code))
            return
        self.failures += 1
        print("%s: %s  [%s %s]" % (where, message, subject, code))

    # -- the schema side ----------------------------------------------------

    @staticmethod
    def repeats(node):
        hi = node.occurs()[1]
        return hi is None or hi > 1

    def content(self, schema, nodes, key, out, in_group, depth=0, repeated=None):
        if depth > 32:
            raise xsddata.DataError("%s: groups nest too deep" % schema.name)
        for i, n in enumerate(nodes):
            k = key + (i,)
            if n.kind == "element":
                if n.get("ref"):
                    s2, name = self.schemas.resolve(schema, n.get("ref"))
                    decl = s2.elements.get(name) if s2 else None
                    type_ref = self.schemas.resolve(s2, decl.get("type")) if decl is not None and decl.get("type") \
                        else None
                    out.append(Entry("element", name, s2.prefix if s2 else "?", type_ref, k, in_group, repeated))
                else:
                    type_ref = self.schemas.resolve(schema, n.get("type")) if n.get("type") else None
                    out.append(Entry("element", n.get("name"), schema.prefix, type_ref, k, in_group, repeated))
            elif n.kind in ("sequence", "choice", "all"):
                inner = k if n.kind == "choice" and self.repeats(n) else repeated
                self.content(schema, n.children, k, out, in_group, depth + 1, inner)
            elif n.kind == "group":
                s2, name = self.schemas.resolve(schema, n.get("ref"))
                out.append(Entry("group", name, s2.prefix if s2 else "?", (s2, name), k, in_group, repeated))
                group = s2.groups.get(name) if s2 else None
                if group is not None:
                    self.content(s2, group.children, k, out, True, depth + 1, k if self.repeats(n) else repeated)
            elif n.kind == "any":
                out.append(Entry("any", "*", "", None, k, in_group))
            elif n.kind in ("complexContent-extension", "complexContent-restriction"):
                s2, name = self.schemas.resolve(schema, n.get("base"))
                base = s2.complex_types.get(name) if s2 else None
                if base is not None and n.kind.endswith("extension"):
                    self.content(s2, base.children, k + (0,), out, in_group, depth + 1)
                self.content(schema, n.children, k + (1,), out, in_group, depth + 1)

    def attributes(self, schema, nodes, out, depth=0):
        if depth > 32:
            raise xsddata.DataError("%s: attribute groups nest too deep" % schema.name)
        for n in nodes:
            if n.kind == "attribute":
                # (name as written, (schema, type name) or None, default or None)
                if n.get("ref"):
                    s2, name = self.schemas.resolve(schema, n.get("ref"))
                    decl = s2.attributes.get(name) if s2 else None
                    type_text = decl.get("type") if decl is not None else None
                    out.append(("%s:%s" % (s2.prefix if s2 else "?", name),
                                self.schemas.resolve(s2, type_text) if type_text else None, n.get("default")))
                else:
                    type_text = n.get("type")
                    out.append((n.get("name"), self.schemas.resolve(schema, type_text) if type_text else None,
                                n.get("default")))
            elif n.kind == "attributeGroup":
                s2, name = self.schemas.resolve(schema, n.get("ref"))
                group = s2.attribute_groups.get(name) if s2 else None
                if group is not None:
                    self.attributes(s2, group.children, out, depth + 1)
            elif n.kind in ("complexContent-extension", "complexContent-restriction", "simpleContent-extension",
                            "simpleContent-restriction"):
                s2, name = self.schemas.resolve(schema, n.get("base"))
                base = s2.complex_types.get(name) if s2 else None
                if base is not None and n.kind.endswith("extension"):
                    self.attributes(s2, base.children, out, depth + 1)
                self.attributes(schema, n.children, out, depth + 1)

    def schema_type_name(self, cls):
        """The schema type a class stands for: 'CT_X', 'EG_X' or 'p:CT_X'; None when none is known."""
        named = cls.opts.get("schema")
        if isinstance(named, str):
            return named
        if cls.name.startswith("TCT_"):
            return cls.name[1:]
        if cls.name.startswith("TEG_"):
            return cls.name[1:]
        return None

    def find_type(self, model_schemas, qname):
        """(schema, node, is_group) of a schema type named as a class would name it."""
        if ":" in qname:
            prefix, name = qname.split(":", 1)
            candidates = [self.schemas.by_prefix.get(prefix)]
        else:
            name = qname
            candidates = model_schemas
        for s in candidates:
            if s is None:
                continue
            # A group is an EG_ name, or any group a class names (Group_DLbl).
            if name in s.groups and (name.startswith("EG_") or name not in s.complex_types):
                return s, s.groups[name], True
            if name in s.complex_types:
                return s, s.complex_types[name], False
        return None, None, False

    # -- the description side -----------------------------------------------

    def check_model(self, path):
        try:
            model = xpggen.parse(path)
        except ModelError as e:
            self.failures += 1
            print("%s" % e)
            return
        base = os.path.basename(path)
        if not model.schemas:
            self.failures += 1
            print("%s:1: no 'schema' line names the schema data the classes are checked against" % base)
            return
        model_schemas = []
        for name in model.schemas:
            try:
                model_schemas.append(self.schemas.load(name))
            except xsddata.DataError as e:
                self.failures += 1
                print("%s:1: %s" % (base, e))
                return
        self.model_schemas = model_schemas
        classes = {}
        for m in xpggen.all_uses(model):
            for c in m.classes:
                classes.setdefault(c.name, c)
        for c in model.classes:
            classes[c.name] = c
        for c in model.classes:
            self.checked += 1
            if c.is_root:
                self.check_root(model, c, model_schemas, classes)
            else:
                self.check_class(model, c, model_schemas, classes)
        for e in model.enums:
            self.checked += 1
            self.check_enum(e, model_schemas)

    def check_root(self, model, c, model_schemas, classes):
        for f in c.children:
            written = xpggen.element_name(model, f.name)
            prefix, _, name = written.rpartition(":")
            found = None
            for s in model_schemas:
                if name in s.elements:
                    found = s
                    break
            if found is None:
                self.report(f.where, "root", "element", "document element %s is no global element of %s" % (
                    written, ", ".join(s.name for s in model_schemas)))
                continue
            if (prefix or self.default_prefix(model, self.model_schemas)) != found.prefix:
                self.report(f.where, "root", "prefix", "document element %s should be %s:%s" % (
                    written, found.prefix, name))
            type_text = found.elements[name].get("type")
            if type_text:
                self.check_child_type(f, classes, self.schemas.resolve(found, type_text), "root")

    def check_child_type(self, f, classes, type_ref, subject):
        cls = classes.get(f.type_name)
        if cls is None or cls.opts.get("noschema"):
            return
        want = self.schema_type_name(cls)
        if want is None:
            return
        type_name = type_ref[1]
        if want.split(":")[-1] != type_name:
            self.report(f.where, subject, "type:" + f.name, "%s %s is of type %s in the schema, not %s" % (
                f.node, f.name, type_name, want))

    def check_class(self, model, c, model_schemas, classes):
        if c.opts.get("noschema"):
            return
        type_name = self.schema_type_name(c)
        if type_name is None:
            self.report(c.where, c.name, "type", "%s names no schema type: give it schema=<type> or noschema"
                        % c.name)
            return
        schema, node, is_group = self.find_type(model_schemas, type_name)
        if node is None:
            self.report(c.where, c.name, "type", "no schema type %s for %s in %s" % (
                type_name, c.name, ", ".join(s.name for s in model_schemas)))
            return
        if bool(c.opts.get("group")) != is_group:
            self.report(c.where, c.name, "group", "%s is %s a group but %s is %s" % (
                c.name, "" if c.opts.get("group") else "not", type_name, "one" if is_group else "not"))
        entries = []
        self.content(schema, node.children, (), entries, False)
        attrs = []
        if not is_group:
            self.attributes(schema, node.children, attrs)
        self.check_attributes(c, type_name, attrs)
        self.check_children(model, c, type_name, schema, entries, classes)

    def check_attributes(self, c, type_name, attrs):
        names = [a[0] for a in attrs]
        last, last_name = -1, None
        for f in c.attrs:
            if f.name not in names:
                self.report(f.where, c.name, "attr:" + f.name, "attribute %s is not in %s (%s)" % (
                    f.name, type_name, " ".join(names) or "no attributes"))
                continue
            i = names.index(f.name)
            type_ref = attrs[i][1]
            if f.type_name.startswith("TST_") and type_ref and type_ref[1] != f.type_name[1:]:
                self.report(f.where, c.name, "atype:" + f.name, "attribute %s is of type %s in the schema, not %s"
                            % (f.name, type_ref[1], f.type_name[1:]))
            if i < last:
                self.report(f.where, c.name, "order:" + f.name, "attribute %s stands after %s; the order of %s "
                            "is %s" % (f.name, last_name, type_name, " ".join(names)))
            else:
                last, last_name = i, f.name

    def check_children(self, model, c, type_name, schema, entries, classes):
        order = " ".join(e.qualified() if e.kind != "group" else "group " + e.name
                         for e in entries if not e.in_group) or "no children"
        last, last_name = (), None
        for f in c.children:
            if f.node == "raw" and f.name == "*":
                continue
            if f.node == "choices":
                last, last_name = self.check_choices(model, c, type_name, schema, f, entries, classes, order, last,
                                                     last_name)
                continue
            if f.node == "group":
                cls = classes.get(f.type_name)
                want = self.schema_type_name(cls) if cls is not None else None
                want = want.split(":")[-1] if want else f.type_name
                match = [e for e in entries if e.kind == "group" and e.name == want]
                label = "group " + f.type_name
            elif f.node in ("child", "list", "value", "values", "raw"):
                written = xpggen.element_name(model, f.name)
                prefix, _, name = written.rpartition(":")
                match = [e for e in entries if e.kind == "element" and e.name == name]
                label = written
            else:
                print("%s: note: field kind %s is not checked" % (f.where, f.node))
                continue
            if not match:
                self.report(f.where, c.name, "child:" + (f.name or f.type_name), "%s is not in %s (%s)" % (
                    label, type_name, order))
                continue
            # The first place at or after the previous field's, else the first.
            after = [e for e in match if e.key >= last]
            e = after[0] if after else match[0]
            if f.node != "group":
                if not self.prefix_matches(prefix or self.default_prefix(model, self.model_schemas), e, schema):
                    self.report(f.where, c.name, "prefix:" + f.name, "element %s should be %s" % (
                        written, e.qualified()))
                if f.node in ("child", "list") and e.type_ref:
                    self.check_child_type(f, classes, e.type_ref, c.name)
            if e.key < last:
                self.report(f.where, c.name, "order:" + (f.name or f.type_name), "%s stands after %s; the order "
                            "of %s is %s" % (label, last_name, type_name, order))
            else:
                last, last_name = e.key, label

    @staticmethod
    def default_prefix(model, model_schemas):
        """The namespace of a name written without a prefix: a model without a
        prefix of its own writes its elements in the default namespace, that
        of the first schema it is checked against."""
        if model.prefix or not model_schemas:
            return ""
        return model_schemas[0].prefix

    @staticmethod
    def prefix_matches(prefix, entry, schema):
        """A written prefix names the element's namespace; "*" (the document's
        namespace) stands for the namespace of the schema that declares the
        class's type, where sheet drawings and chart user shapes each have
        their own copy of the structure."""
        if prefix == "*":
            return entry.prefix == schema.prefix
        return prefix == entry.prefix

    def check_choices(self, model, c, type_name, schema, f, entries, classes, order, last, last_name):
        """An ordered-choice list: its alternatives are the elements of one
        repeated choice (or repeated group) of the type, named in schema
        order; answers the place and label after it."""
        places = []
        for alt in f.alternatives:
            written = xpggen.element_name(model, alt.name)
            prefix, _, name = written.rpartition(":")
            match = [e for e in entries if e.kind == "element" and e.name == name]
            if not match:
                self.report(f.where, c.name, "child:" + alt.name, "%s is not in %s (%s)" % (written, type_name, order))
                continue
            after = [e for e in match if e.key >= last]
            e = after[0] if after else match[0]
            if not self.prefix_matches(prefix or self.default_prefix(model, self.model_schemas), e, schema):
                self.report(f.where, c.name, "prefix:" + alt.name, "element %s should be %s" % (written, e.qualified()))
            if e.type_ref:
                self.check_child_type(alt, classes, e.type_ref, c.name)
            if places and e.key < places[-1][0].key:
                self.report(f.where, c.name, "order:" + alt.name, "choices %s: %s stands after %s; the order of %s "
                            "is %s" % (f.prop, written, places[-1][1], type_name, order))
            places.append((e, written))
        if not places:
            return last, last_name
        held = {e.repeated for e, _ in places}
        if None in held or len(held) != 1:
            self.report(f.where, c.name, "choices:" + f.prop, "choices %s: its elements are not the alternatives of "
                        "one repeated choice of %s (%s)" % (f.prop, type_name, order))
        first = min(e.key for e, _ in places)
        if first < last:
            self.report(f.where, c.name, "order:" + f.prop, "choices %s stands after %s; the order of %s is %s" % (
                f.prop, last_name, type_name, order))
            return last, last_name
        return max(e.key for e, _ in places), "choices " + f.prop

    def check_enum(self, e, model_schemas):
        name = "ST_" + e.name[4:] if e.name.startswith("TST_") else None
        simple = None
        for s in model_schemas:
            if name in s.simple_types:
                simple = s.simple_types[name]
                break
        if simple is None:
            self.report(e.where, e.name, "type", "no simple type %s for %s in %s" % (
                name, e.name, ", ".join(s.name for s in model_schemas)))
            return
        values = xsddata.enum_values(simple)
        if e.texts == values:
            return
        missing = [v for v in values if v not in e.texts]
        extra = [v for v in e.texts if v not in values]
        it = iter(values)
        if not extra and all(t in it for t in e.texts):
            # The count is part of the key, so a waiver covers this subset only.
            self.report(e.where, e.name, "values-subset:%d" % len(e.texts), "%s holds %d of the %d values of %s, in order; "
                        "missing: %s" % (e.name, len(e.texts), len(values), name, " ".join(missing)))
            return
        if extra or missing:
            self.report(e.where, e.name, "values", "%s differs from %s: not in the schema: %s; missing: %s" % (
                e.name, name, " ".join(extra) or "-", " ".join(missing) or "-"))
            return
        at = next(i for i, (a, b) in enumerate(zip(e.texts, values)) if a != b)
        self.report(e.where, e.name, "order", "%s: value %d is %s where %s has %s" % (
            e.name, at, e.texts[at], name, values[at]))


def attribute_defaults(schemas):
    """{(element, attribute): default} of every element the loaded schemas
    declare, globally or inside a type or group, whose type gives an
    attribute a default; elements and attributes are named with their
    schema's prefix ("a:blip", "r:embed"; an attribute without namespace
    bare). The defaults are as the schema spells them."""
    checker = Checker(schemas, {})
    table = {}
    for schema in schemas.by_name.values():
        entries = []
        for node in list(schema.complex_types.values()) + list(schema.groups.values()):
            checker.content(schema, node.children, (), entries, False)
        for name, decl in schema.elements.items():
            if decl.get("type"):
                entries.append(Entry("element", name, schema.prefix, schemas.resolve(schema, decl.get("type")), (),
                                     False))
        for e in entries:
            if e.kind != "element" or e.type_ref is None or e.type_ref[0] is None:
                continue
            node = e.type_ref[0].complex_types.get(e.type_ref[1])
            if node is None:
                continue
            attrs = []
            checker.attributes(e.type_ref[0], node.children, attrs)
            for name, _, default in attrs:
                if default is not None:
                    table.setdefault((e.qualified(), name), default)
    return table


def read_known(path):
    known = {}
    if not path:
        return known
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or (line.startswith("#") and "\t" not in line):
                continue
            fields = line.split("\t")
            if len(fields) < 3 or not fields[-1].strip():
                raise SystemExit("%s:%d: a known difference needs a subject, a code and a reason" % (path, number))
            key = (fields[0], fields[1])
            if key in known:
                raise SystemExit("%s:%d: %s %s listed twice" % (path, number, *key))
            known[key] = [fields[-1], False, number]
    return known


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--schemas", default=xsddata.SCHEMA_DIR, help="the folder of the schema data files")
    parser.add_argument("--known", help="the known-differences list (tab-separated: subject, code, reason)")
    parser.add_argument("models", nargs="+")
    args = parser.parse_args(argv)
    checker = Checker(xsddata.Schemas(args.schemas).load_all(), read_known(args.known))
    for where, name in checker.schemas.unresolved():
        checker.failures += 1
        print("%s: %s is declared in none of the schema data" % (where, name))
    for path in args.models:
        checker.check_model(path)
    for (subject, code), (reason, met, number) in sorted(checker.known.items()):
        if not met:
            checker.failures += 1
            print("%s:%d: known difference %s %s no longer occurs: remove it from the list" % (
                os.path.basename(args.known), number, subject, code))
    print("schemacheck: %d classes and enumerations checked, %d known differences, %d mismatches" % (
        checker.checked, checker.accepted, checker.failures))
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
