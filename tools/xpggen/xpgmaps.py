"""The maps between a schema model and the workbook model, for xpggen.py.

A description may ask for functions that carry values between its generated
classes and the hand-written types of the workbook model:

    maps read=<Fn> write=<Fn> include=<header>[,<header>...]
    ordinal <TST_Enum> <ModelEnum> last=<id> [unset=<id>] [schema-unset=<text>]
    map <TST_Enum> <ModelEnum> <text>=<id>... [default=<id>] [schema-default=<text>]
    class TCT_X ...
      copy <ModelType> <field>[=<Prop>][?<condition>] ...

They are written to Xpg<stem>Maps.h and .cpp beside the model's own files, so
that the model itself never depends on the workbook model.
"""

import os

MAP_KEYS = {"read", "write"}
ORDINAL_KEYS = MAP_KEYS | {"last", "unset", "schema-unset"}
TABLE_KEYS = MAP_KEYS | {"default", "schema-default"}


class ModelError(Exception):
    pass


class EnumMap:
    def __init__(self, kind, enum_name, model_type, opts, pairs, where):
        self.kind = kind              # "ordinal" or "map"
        self.enum_name = enum_name
        self.model_type = model_type
        self.opts = opts
        self.pairs = pairs            # [(schema text, model identifier)] of a "map"
        self.where = where


class Copy:
    def __init__(self, model_type, items, where):
        self.model_type = model_type
        self.items = items            # [(field name, model property or None, condition or None)]
        self.where = where


def parse_maps_line(model, args, where, parse_options):
    if model.maps is not None:
        raise ModelError("%s: second maps line" % where)
    opts = parse_options(args, where)
    for k, v in opts.items():
        if k not in ("read", "write", "include") or v is True:
            raise ModelError("%s: maps read=<Fn> write=<Fn> include=<header>,...: bad %s" % (where, k))
    if "read" not in opts or "write" not in opts:
        raise ModelError("%s: maps needs read= and write=" % where)
    model.maps = {"read": opts["read"], "write": opts["write"],
                  "include": [h for h in opts.get("include", "").split(",") if h]}


def parse_enum_map(model, head, args, where):
    if len(args) < 2 or "=" in args[0] or "=" in args[1]:
        raise ModelError("%s: %s <TST_Enum> <ModelEnum> ..." % (where, head))
    opts, pairs = {}, []
    keys = ORDINAL_KEYS if head == "ordinal" else TABLE_KEYS
    for t in args[2:]:
        if "=" not in t or t.startswith("=") or t.endswith("="):
            raise ModelError("%s: %s expects name=value, not %s" % (where, head, t))
        k, v = t.split("=", 1)
        if k in keys:
            opts[k] = v
        elif head == "map":
            pairs.append((k, v))
        else:
            raise ModelError("%s: unknown ordinal option %s" % (where, k))
    if head == "ordinal" and "last" not in opts:
        raise ModelError("%s: ordinal needs last=" % where)
    if head == "map" and not pairs:
        raise ModelError("%s: map without pairs" % where)
    model.enum_maps.append(EnumMap(head, args[0], args[1], opts, pairs, where))


def parse_copy(cls, args, where):
    if not args or "=" in args[0] or "?" in args[0]:
        raise ModelError("%s: copy <ModelType> <field>[=<Prop>][?<condition>] ..." % where)
    items = []
    for t in args[1:]:
        cond = None
        if "?" in t:
            t, cond = t.split("?", 1)
            if not cond.strip():
                raise ModelError("%s: empty condition of %s" % (where, t))
        name, prop = (t.split("=", 1) + [None])[:2]
        if not name or prop == "":
            raise ModelError("%s: bad copy item %s" % (where, t))
        items.append((name, prop, cond))
    if not items:
        raise ModelError("%s: copy without fields" % where)
    cls.copies.append(Copy(args[0], items, where))


# ---------------------------------------------------------------------------
# Analysis

def has_maps(model):
    return model.maps is not None


def analyse(model, r, enum_model):
    """Resolves the maps and copies of a model against its enumerations and
    fields. Everything is checked here, so that the output never fails."""
    uses_maps = [m for m in all_models(model) if has_maps(m)]
    if not has_maps(model):
        for m in model.enum_maps:
            raise ModelError("%s: %s without a maps line" % (m.where, m.kind))
        for c in model.classes:
            for cp in c.copies:
                raise ModelError("%s: copy without a maps line" % cp.where)
        return
    seen = set()
    for m in model.enum_maps:
        if m.enum_name not in r.enums:
            raise ModelError("%s: unknown enumeration %s" % (m.where, m.enum_name))
        m.enum = r.enums[m.enum_name]
        m.owner = enum_model(model, m.enum)
        name_functions(model, m)
        for fn, arg in ((m.read, m.enum_name), (m.write, m.model_type)):
            if (fn, arg) in seen:
                raise ModelError("%s: %s(%s) twice" % (m.where, fn, arg))
            seen.add((fn, arg))

        def ident(text, what):
            if text not in m.enum.texts:
                raise ModelError("%s: %s is no value of %s (%s)" % (m.where, text, m.enum_name, what))
            return m.enum.ids[m.enum.texts.index(text)]

        m.schema_last = m.enum.ids[-1]
        key = "schema-unset" if m.kind == "ordinal" else "schema-default"
        m.schema_fallback = ident(m.opts[key], key) if key in m.opts else None
        m.model_fallback = m.opts.get("unset" if m.kind == "ordinal" else "default")
        m.cases = [(ident(t, "pair"), v) for t, v in m.pairs]
        schema_ids = [s for s, _ in m.cases]
        model_ids = [v for _, v in m.cases]
        for ids, side in ((schema_ids, "schema"), (model_ids, "model")):
            twice = sorted({i for i in ids if ids.count(i) > 1})
            if twice:
                raise ModelError("%s: %s value %s mapped twice" % (m.where, side, twice[0]))
    # Enumeration names are unique across the files of a model, and the maps
    # of the files it uses were checked when those were generated.
    maps_by_enum = {}
    for mm in uses_maps:
        for m in mm.enum_maps:
            name_functions(mm, m)
            maps_by_enum.setdefault(m.enum_name, []).append(m)
    for c in model.classes:
        fields = {f.name: f for f in c.attrs + [f for f in c.children if f.node == "value"]}
        for cp in c.copies:
            cp.rows = []
            for name, prop, cond in cp.items:
                f = fields.get(name)
                if f is None:
                    raise ModelError("%s: %s has no attribute or value %s" % (cp.where, c.name, name))
                if getattr(f, "list_attr", False):
                    raise ModelError("%s: %s is a list; copy it by hand" % (cp.where, name))
                enum_map = None
                if f.enum is not None:
                    found = maps_by_enum.get(f.enum.name, [])
                    if len(found) != 1:
                        raise ModelError("%s: %s of %s has %s map" % (
                            cp.where, name, f.enum.name, "no" if not found else "more than one"))
                    enum_map = found[0]
                cp.rows.append((f, prop or f.prop, cond, enum_map))


def name_functions(model, m):
    m.read = m.opts.get("read", model.maps["read"])
    m.write = m.opts.get("write", model.maps["write"])


def all_models(model):
    out, seen = [model], {id(model)}
    todo = list(model.uses)
    while todo:
        m = todo.pop(0)
        if id(m) in seen:
            continue
        seen.add(id(m))
        out.append(m)
        todo.extend(m.uses)
    return out


# ---------------------------------------------------------------------------
# Output

def maps_header_path(model):
    base, ext = os.path.splitext(model.header)
    return base + "Maps" + ext


def schema_name(model, m, name):
    return "%s::%s" % (m.owner.namespace, name)


def class_name(model, c):
    return "%s::%s" % (model.namespace, c.name)


def declarations(model):
    out = []
    for m in model.enum_maps:
        out.append("%s %s(%s AValue);" % (m.model_type, m.read, schema_name(model, m, m.enum_name)))
        out.append("%s %s(%s AValue);" % (schema_name(model, m, m.enum_name), m.write, m.model_type))
    for c in model.classes:
        for cp in c.copies:
            out.append("void CopyToModel(const %s& ANode, %s& AModel);" % (class_name(model, c), cp.model_type))
            out.append("void CopyFromModel(const %s& AModel, %s& ANode);" % (cp.model_type, class_name(model, c)))
    return out


def emit_header(model):
    out = ["// Generated by tools/xpggen/xpggen.py from %s; do not edit." % os.path.basename(model.path),
           "// The maps between the values of this schema model and the workbook model.",
           "#pragma once", "", '#include "%s"' % model.header]
    for m in all_models(model)[1:]:
        if has_maps(m):
            out.append('#include "%s"' % maps_header_path(m))
    for h in model.maps["include"]:
        out.append('#include "%s"' % h)
    out += ["", "namespace xls {", ""]
    out += declarations(model)
    out += ["", "}  // namespace xls", ""]
    return "\n".join(out)


def ordinal_body(value_type, last, fallback):
    return ["  const auto v = static_cast<uint32_t>(AValue);",
            "  return v <= static_cast<uint32_t>(%s) ? static_cast<%s>(v) : %s;" % (last, value_type, fallback)]


def switch_body(cases, fallback):
    out = ["  switch (AValue) {"]
    out += ["    case %s: return %s;" % (k, v) for k, v in cases]
    out += ["    default: return %s;" % fallback, "  }"]
    return out


def emit_source(model):
    out = ["// Generated by tools/xpggen/xpggen.py from %s; do not edit." % os.path.basename(model.path),
           '#include "%s"' % maps_header_path(model), "", "namespace xls {", ""]
    for m in model.enum_maps:
        schema_type = schema_name(model, m, m.enum_name)

        def schema_id(i):
            return schema_name(model, m, i)

        model_fallback = m.model_fallback or "static_cast<%s>(255)" % m.model_type
        schema_fallback = schema_id(m.schema_fallback) if m.schema_fallback else \
            "static_cast<%s>(255)" % schema_type
        out.append("%s %s(%s AValue) {" % (m.model_type, m.read, schema_type))
        if m.kind == "ordinal":
            out += ordinal_body(m.model_type, m.opts["last"], model_fallback)
        else:
            out += switch_body([(schema_id(s), v) for s, v in m.cases], model_fallback)
        out.append("}")
        out.append("")
        out.append("%s %s(%s AValue) {" % (schema_type, m.write, m.model_type))
        if m.kind == "ordinal":
            out += ordinal_body(schema_type, schema_id(m.schema_last), schema_fallback)
        else:
            out += switch_body([(v, schema_id(s)) for s, v in m.cases], schema_fallback)
        out.append("}")
        out.append("")
    for c in model.classes:
        for cp in c.copies:
            out.append("void CopyToModel(const %s& ANode, %s& AModel) {" % (class_name(model, c), cp.model_type))
            for f, prop, cond, em in cp.rows:
                value = "ANode.%s()" % f.prop
                if em:
                    value = "%s(%s)" % (em.read, value)
                out.append("  AModel.Set%s(%s);" % (prop, value))
            out.append("}")
            out.append("")
            out.append("void CopyFromModel(const %s& AModel, %s& ANode) {" % (cp.model_type, class_name(model, c)))
            for f, prop, cond, em in cp.rows:
                value = "AModel.%s()" % prop
                if em:
                    value = "%s(%s)" % (em.write, value)
                line = "ANode.Set%s(%s);" % (f.prop, value)
                out.append("  if (%s) %s" % (cond, line) if cond else "  " + line)
            out.append("}")
            out.append("")
    out += ["}  // namespace xls", ""]
    return "\n".join(out)
