#!/usr/bin/python3
"""Generator of the schema object models.

Reads one model description (a .xpg file, see README.md beside this script)
and writes the model's C++ header and source: the enumerations with their
value texts, one class per schema type with typed one-line accessors, and the
descriptor tables that the shared runtime (workbook/core/XpgBase.h) reads,
checks, writes and clears the model with.

    xpggen.py --out-dir DIR MODEL.xpg

writes DIR/Xpg<model>.h and DIR/Xpg<model>.cpp, and for a description with a
"maps" line DIR/Xpg<model>Maps.h and .cpp (xpgmaps.py). Standard library only.
"""

import argparse
import os
import shlex
import struct
import sys

import xpgmaps
from xpgmaps import ModelError

VALUE_TYPES = {
    # type: (value kind, C++ type, default creation text)
    "string": ("xvkString", "std::u16string", None),
    "int": ("xvkInt32", "int32_t", "0"),
    "uint": ("xvkUInt32", "uint32_t", "0"),
    "long": ("xvkInt64", "int64_t", "0"),
    "ulong": ("xvkUInt64", "uint64_t", "0"),
    "bool": ("xvkBool", "bool", "false"),
    "double": ("xvkDouble", "double", "0"),
    "datetime": ("xvkDateTime", "double", "0"),
    "hex": ("xvkHex", "int32_t", "0"),
    # a number or the name of a shape guide, kept as text in a string slot
    "adjcoord": ("xvkAdjCoordinate", "TST_AdjCoordinate", None),
    "adjangle": ("xvkAdjAngle", "TST_AdjAngle", None),
}

# The value kinds held in a string slot.
STRING_KINDS = ("xvkString", "xvkAdjCoordinate", "xvkAdjAngle")

VALUE_LIST_CLASSES = {
    "string": "TStringXpgList",
    "uint": "TLongwordXpgList",
    "long": "TInt64XpgList",
    "ulong": "TUInt64XpgList",
    "double": "TExtendedXpgList",
    "datetime": "TTDateTimeXpgList",
    "bool": "TBooleanXpgList",
}

HOOKS = {
    "CheckAssigned": "int32_t CheckAssigned() override;",
    "HandleElement": "TXPGBase* HandleElement(TXPGReader& AReader) override;",
    "AssignAttributes": "void AssignAttributes(TXpgXMLAttributeList& AAttributes) override;",
    "EndChild": "void EndChild(TXPGReader& AReader) override;",
    "Clear": "void Clear() override;",
    "Write": "void Write(TXpgWriteXML& AWriter) override;",
    "WriteAttributes": "void WriteAttributes(TXpgWriteXML& AWriter) override;",
}

# Property names that would clash with the element base or with reserved
# words of the design get a trailing underscore.
RESERVED = {
    "And", "Array", "As", "Asm", "Begin", "Case", "Class", "Const", "Constructor", "Destructor", "Div", "Do",
    "Downto", "Else", "End", "Except", "Exports", "File", "Finally", "For", "Function", "Goto", "If",
    "Implementation", "In", "Inherited", "Initialization", "Inline", "Interface", "Is", "Label", "Library",
    "Mod", "Nil", "Not", "Object", "Of", "Or", "Packed", "Procedure", "Program", "Property", "Published",
    "Raise", "Record", "Repeat", "Set", "Shl", "Shr", "String", "Then", "To", "Try", "Type", "Unit", "Until",
    "Uses", "Var", "While", "With", "Xor", "Operator", "Count",
    # members of TXPGBase
    "Owner", "Desc", "ElementCount", "AttributeCount", "Assigneds", "SetAssigneds", "Available", "Assigned",
    "Tag", "SetTag", "CheckAssigned", "HandleElement", "AssignAttributes", "EndChild", "Clear", "Write",
    "WriteAttributes", "Assign", "KeptElementCount", "KeptElement", "HandleChild", "RootAttributes", "Root",
    "RootElement", "Reader", "Writer", "Errors",
}

PROFILE_KEYS = {
    "enums": {"warn": "xepUnsetWarn", "raise": "xepRaise", "first": "xepFirstWarn"},
    "enumcase": {"ignore": "true", "exact": "false"},
    "altcontent": {"raw": "xacKeepRaw", "fallback": "xacFallback", "unknown": "xacUnknown"},
    "required": {"value": "false", "always": "true"},
    "unknown": {"skip": "false", "keep": "true"},
}


# An element name "*:x" stands for x in the namespace of the document that
# holds the element (the runtime's xffDocPrefix): one class serves documents
# of several namespaces that share a structure (a shape's parts are xdr: in a
# sheet drawing and cdr: in a chart's user shapes).
DOC_PREFIX = "*:"


def is_doc_name(name):
    return name.startswith(DOC_PREFIX) and len(name) > len(DOC_PREFIX)


def rs_hash(name):
    """XmlNameHashB of the runtime: the RS hash over the name's UTF-8 bytes."""
    h, a = 0, 63689
    for c in name.encode("utf-8"):
        h = (h * a + c) & 0xFFFFFFFF
        a = (a * 378551) & 0xFFFFFFFF
    return h


def prop_name(name, suffix=""):
    """"vt:lpstr" -> "Vt_Lpstr", "baseType" -> "BaseType", "*:nvSpPr" -> "NvSpPr"."""
    if name.startswith(DOC_PREFIX):
        name = name[len(DOC_PREFIX):]
    parts = [p for p in name.lstrip(":").replace("-", "_").split(":")]
    out = "_".join(p[:1].upper() + p[1:] for p in parts) + suffix
    out = "".join(c if (c.isalnum() or c == "_") else "_" for c in out)
    if out in RESERVED:
        out += "_"
    return out


def cpp_identifier(text):
    out = "".join(c if (c.isalnum() or c == "_") else "_" for c in text)
    if not out or out[0].isdigit():
        out = "_" + out
    return out


def u16(text):
    """A C++ UTF-16 literal."""
    out = []
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= ord(c) < 0x7F:
            out.append(c)
        else:
            out.append("\\u%04X" % ord(c) if ord(c) <= 0xFFFF else "\\U%08X" % ord(c))
    return 'u"' + "".join(out) + '"'


def u8(text):
    out = []
    for b in text.encode("utf-8"):
        c = chr(b)
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= b < 0x7F:
            out.append(c)
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


class Enum:
    def __init__(self, name, prefix, where):
        self.name, self.prefix, self.where = name, prefix, where
        self.texts, self.ids = [], []


class Field:
    def __init__(self, node, name, type_name, opts, where):
        self.node = node          # attr, value, child, list, values, raw, group, choices
        self.name = name          # qualified element or attribute name ("*" for a wildcard)
        self.type_name = type_name
        self.opts = opts
        self.where = where
        self.slot = 0
        self.prop = ""


class Class:
    def __init__(self, name, opts, where):
        self.name, self.opts, self.where = name, opts, where
        self.attrs, self.children = [], []
        self.is_root = False
        self.model = None
        self.copies = []


class Model:
    def __init__(self, path):
        self.path = path
        self.name = None
        self.namespace = None
        self.header = None
        self.document = None
        self.document_base = "TXPGDocument"
        self.part = False        # one file of a model split over several files
        self.exports = []
        self.uses = []           # other Models
        self.includes = []
        self.prefix = ""
        self.profile = {"enums": "xepUnsetWarn", "enumcase": "true", "altcontent": "xacKeepRaw",
                        "required": "false", "unknown": "false"}
        self.defaults = {"int": "0", "uint": "0", "long": "0", "ulong": "0", "bool": "false", "double": "0",
                         "datetime": "0", "hex": "0", "enum": "255"}
        self.enums = []
        self.classes = []
        self.root = None
        self.maps = None         # the "maps" line: function names and headers
        self.enum_maps = []      # "ordinal" and "map" lines
        self.schemas = []        # "schema" lines: the data files (schemas/) its classes are checked against


def parse_options(tokens, where):
    opts = {}
    for t in tokens:
        if "=" in t:
            k, v = t.split("=", 1)
            opts[k] = v
        else:
            opts[t] = True
    return opts


def parse(path, loaded=None):
    if loaded is None:
        loaded = {}
    path = os.path.abspath(path)
    if path in loaded:
        return loaded[path]
    model = Model(path)
    loaded[path] = model
    section = None
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    pending = None  # a line ended by a backslash goes on in the next one
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\n")
        if pending is not None:
            start, first = pending
            line = first + " " + line.strip()
        else:
            start = number
        if line.endswith("\\"):
            pending = (start, line[:-1].rstrip())
            continue
        pending = None
        where = "%s:%d" % (os.path.basename(path), start)
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        try:
            tokens = shlex.split(stripped, comments=True)
        except ValueError as e:
            raise ModelError("%s: %s" % (where, e))
        if not tokens:
            continue
        indented = line[:1] in (" ", "\t")
        head, args = tokens[0], tokens[1:]
        if not indented:
            section = None
            if head == "model":
                model.name = args[0]
            elif head == "namespace":
                model.namespace = args[0]
            elif head == "header":
                model.header = args[0]
            elif head == "document":
                model.document = args[0]
                for k, v in parse_options(args[1:], where).items():
                    if k != "base" or v is True:
                        raise ModelError("%s: unknown document option %s" % (where, k))
                    model.document_base = v
            elif head == "part":
                if args:
                    raise ModelError("%s: part takes no arguments" % where)
                model.part = True
            elif head == "export":
                model.exports.extend(args)
            elif head == "use":
                other = os.path.join(os.path.dirname(path), args[0])
                model.uses.append(parse(other, loaded))
            elif head == "include":
                model.includes.append(args[0])
            elif head == "schema":
                # Read by the schema-order check (schemacheck.py) only.
                if not args:
                    raise ModelError("%s: schema <data file>..." % where)
                model.schemas.extend(args)
            elif head == "prefix":
                model.prefix = args[0] if args else ""
            elif head == "profile":
                for k, v in parse_options(args, where).items():
                    if k not in PROFILE_KEYS or v not in PROFILE_KEYS[k]:
                        raise ModelError("%s: unknown profile setting %s=%s" % (where, k, v))
                    model.profile[k] = PROFILE_KEYS[k][v]
            elif head == "defaults":
                for k, v in parse_options(args, where).items():
                    if k not in model.defaults:
                        raise ModelError("%s: unknown default %s" % (where, k))
                    model.defaults[k] = v
            elif head == "enum":
                if len(args) != 2:
                    raise ModelError("%s: enum <TST_Name> <prefix>" % where)
                section = Enum(args[0], args[1], where)
                model.enums.append(section)
            elif head == "class":
                section = Class(args[0], parse_options(args[1:], where), where)
                model.classes.append(section)
            elif head == "maps":
                xpgmaps.parse_maps_line(model, args, where, parse_options)
            elif head in ("ordinal", "map"):
                xpgmaps.parse_enum_map(model, head, args, where)
            elif head == "root":
                if model.root:
                    raise ModelError("%s: second root" % where)
                section = Class("T__ROOT__", parse_options(args, where), where)
                section.is_root = True
                model.root = section
                model.classes.append(section)
            else:
                raise ModelError("%s: unknown directive %s" % (where, head))
            continue
        if isinstance(section, Enum):
            opts = parse_options(args, where)
            section.texts.append(head)
            text = head
            section.ids.append(opts.get("id", section.prefix + text[:1].upper() + text[1:]))
            continue
        if not isinstance(section, Class):
            raise ModelError("%s: indented line outside a class or enum" % where)
        if head == "attr":
            section.attrs.append(Field("attr", args[0], args[1], parse_options(args[2:], where), where))
        elif head in ("value", "child", "list", "values"):
            if len(args) < 2:
                raise ModelError("%s: %s <name> <type>" % (where, head))
            section.children.append(Field(head, args[0], args[1], parse_options(args[2:], where), where))
        elif head == "raw":
            section.children.append(Field("raw", args[0], None, parse_options(args[1:], where), where))
        elif head == "choices":
            # choices <Prop> <element> <Class> [<element> <Class> ...]
            if len(args) < 3 or len(args) % 2 == 0 or any("=" in a for a in args):
                raise ModelError("%s: choices <Prop> <element> <Class> [<element> <Class> ...]" % where)
            f = Field("choices", "", None, {}, where)
            f.prop = args[0]
            f.alternatives = [Field("child", args[i], args[i + 1], {}, where) for i in range(1, len(args), 2)]
            section.children.append(f)
        elif head == "copy":
            xpgmaps.parse_copy(section, args, where)
        elif head == "group":
            section.children.append(Field("group", "", args[0], parse_options(args[1:], where), where))
        else:
            raise ModelError("%s: unknown field kind %s" % (where, head))
    if pending is not None:
        raise ModelError("%s:%d: the description ends in a continued line" % (os.path.basename(path), pending[0]))
    for key in ("name", "namespace", "header"):
        if not getattr(model, key):
            raise ModelError("%s: no '%s' line" % (os.path.basename(path), key))
    for c in model.classes:
        c.model = model
    return model


def element_name(model, name):
    """Element names take the model's prefix unless they carry one; ":x" has none."""
    if name.startswith(":"):
        return name[1:]
    if ":" in name or not model.prefix or name == "*":
        return name
    return model.prefix + ":" + name


def scalar_default(model, f, kind_type, enum):
    """The creation value of a scalar as a C++ int64_t expression."""
    text = f.opts.get("default")
    if enum is not None:
        if text is None:
            text = model.defaults["enum"]
        if text in enum.texts:
            return str(enum.texts.index(text))
        try:
            return str(int(text, 0))
        except ValueError:
            raise ModelError("%s: %s is no value of %s" % (f.where, text, enum.name))
    if text is None:
        text = model.defaults[kind_type]
    if kind_type == "bool":
        if text.lower() in ("true", "1"):
            return "1"
        if text.lower() in ("false", "0"):
            return "0"
        raise ModelError("%s: bad boolean default %s" % (f.where, text))
    if kind_type in ("double", "datetime"):
        if text.lower() == "nan":
            return "XpgFloatBits(std::numeric_limits<double>::quiet_NaN())"
        value = float(text)
        bits = struct.unpack("<q", struct.pack("<d", value))[0]
        return "XpgFloatBits(%r)" % value if bits != 0 else "0"
    try:
        value = int(text, 0)
    except ValueError:
        raise ModelError("%s: bad default %s" % (f.where, text))
    if kind_type == "ulong" and value >= 1 << 63:
        value -= 1 << 64
    if value == -(1 << 63):
        return "INT64_MIN"
    return "INT64_C(%d)" % value


class Resolver:
    def __init__(self, model):
        self.model = model
        self.classes = {}
        self.enums = {}
        for m in [model] + all_uses(model):
            for c in m.classes:
                if not c.is_root:
                    self.classes.setdefault(c.name, c)
            for e in m.enums:
                self.enums.setdefault(e.name, e)

    def qualified(self, name, kind="class"):
        item = (self.classes if kind == "class" else self.enums)[name]
        owner = item.model if kind == "class" else enum_model(self.model, item)
        if owner is self.model:
            return name
        return "::xls::%s::%s" % (owner.namespace, name)


def all_uses(model, seen=None):
    if seen is None:
        seen = set()
    out = []
    for u in model.uses:
        if id(u) in seen:
            continue
        seen.add(id(u))
        out.append(u)
        out.extend(all_uses(u, seen))
    return out


def enum_model(model, enum):
    for m in [model] + all_uses(model):
        if enum in m.enums:
            return m
    return model


def analyse(model):
    r = Resolver(model)
    names = set()
    for e in model.enums:
        if e.name in names:
            raise ModelError("%s: %s defined twice" % (e.where, e.name))
        names.add(e.name)
        if not e.texts:
            raise ModelError("%s: enum without values" % e.where)
        if len(set(e.ids)) != len(e.ids):
            raise ModelError("%s: repeated identifier in %s" % (e.where, e.name))
    for c in model.classes:
        if c.name in names:
            raise ModelError("%s: %s defined twice" % (c.where, c.name))
        names.add(c.name)
    check_parts(model)
    for c in model.classes:
        analyse_class(model, r, c)
    check_eager_cycles(model, r)
    mark_lazy(model)
    xpgmaps.analyse(model, r, enum_model)
    return r


def siblings(model):
    """The files of the same model (same namespace) that this file uses."""
    return [m for m in all_uses(model) if m.namespace == model.namespace]


def file_identifier(model):
    """The name of the model's header file, as an identifier."""
    return cpp_identifier(os.path.splitext(os.path.basename(model.header))[0])


def model_desc_name(model):
    """The model descriptor: kModel, or one per file of a split model."""
    if not model.part:
        return "kModel"
    return "kModel_" + file_identifier(model)


def enums_table_name(model):
    """The model's table of enumerations, named after its file: the sources of
    one namespace can be compiled as one unit."""
    return "kEnums_" + file_identifier(model)


def registry_enums(model):
    """The enumerations of the registry: those of every part the main file
    uses, then its own."""
    out = []
    for m in siblings(model):
        out.extend(m.enums)
    return out + model.enums


def check_parts(model):
    """A model split over several files: the parts share one namespace, one
    profile and unique names; the one file that is no part (the main file)
    holds the root, the document and the registry of all enumerations."""
    sibs = siblings(model)
    for m in [model] + sibs:
        if m.part and (m.root or m.document):
            raise ModelError("%s: the root and the document belong to the main file, not to a part" %
                             os.path.basename(m.path))
    for m in sibs:
        if not m.part:
            raise ModelError("%s: uses %s of the same namespace, which is no part" % (
                os.path.basename(model.path), os.path.basename(m.path)))
        if m.profile != model.profile:
            raise ModelError("%s: profile differs from %s of the same model" % (
                os.path.basename(model.path), os.path.basename(m.path)))
    if not sibs:
        return
    seen = {}
    for m in sibs + [model]:
        for item in m.enums + [c for c in m.classes if not c.is_root]:
            if item.name in seen and seen[item.name] is not item:
                raise ModelError("%s: %s defined twice (also %s)" % (item.where, item.name, seen[item.name].where))
            seen[item.name] = item
    idents = {}
    for m in sibs + [model]:
        for e in m.enums:
            for ident in e.ids:
                if ident in idents and idents[ident] is not e:
                    raise ModelError("%s: identifier %s of %s also in %s" % (e.where, ident, e.name,
                                                                        idents[ident].name))
                idents[ident] = e


def analyse_class(model, r, c):
    strings = scalars = elements = lists = value_lists = raws = choices = 0
    props = {}
    presence_all = bool(c.opts.get("presence"))
    c.has_presence = False
    # schema= and noschema name the class's schema type for the schema-order
    # check where its name does not (schemacheck.py); the generator ignores them.
    allowed = ({"content", "marker", "base", "hooks", "presence", "group", "listclass", "choice", "schema", "noschema"}
               if not c.is_root else {"base"})
    for k in c.opts:
        if k not in allowed:
            raise ModelError("%s: unknown class option %s" % (c.where, k))
    for h in str(c.opts.get("hooks", "")).split(","):
        if h and h not in HOOKS:
            raise ModelError("%s: unknown hook %s" % (c.where, h))

    def claim(prop, f):
        if prop in props:
            raise ModelError("%s: property %s of %s twice (use prop=)" % (f.where, prop, c.name))
        props[prop] = f

    for f in c.attrs + [f for f in c.children if f.node not in ("child", "list", "choices")]:
        if f.name.startswith(DOC_PREFIX):
            raise ModelError("%s: only child elements, lists and choices take the document's namespace (%s)"
                             % (f.where, f.name))
    seen = set()
    for f in c.attrs:
        if f.name in seen:
            raise ModelError("%s: attribute %s twice" % (f.where, f.name))
        seen.add(f.name)
        f.written_name = f.name
        if f.type_name == "strings":  # a list-typed attribute: blank-separated texts in a string list
            for k in f.opts:
                if k not in {"default", "required", "prop"}:
                    raise ModelError("%s: unknown option %s" % (f.where, k))
            f.kind, f.enum, f.presence, f.list_attr = "xvkString", None, False, True
            f.default_text, f.default = f.opts.get("default", ""), "0"
            f.slot, value_lists = value_lists, value_lists + 1
            f.prop = f.opts.get("prop", prop_name(f.name, "XpgList"))
            claim(f.prop, f)
            continue
        setup_value(model, r, c, f)
        if f.opts.get("presence"):
            f.presence = True
            c.has_presence = True
        if f.opts.get("required"):  # the writer must tell a value never set from one set
            c.has_presence = True
        if f.kind in STRING_KINDS:
            f.slot, strings = strings, strings + 1
        else:
            f.slot, scalars = scalars, scalars + 1
        f.prop = f.opts.get("prop", prop_name(f.name))
        claim(f.prop, f)
    seen = set()
    for f in c.children:
        if f.node == "choices":
            f.written_name = ""
            f.slot, choices = choices, choices + 1
            f.choices_table = "kChoices_%s_%d" % (c.name, f.slot)
            claim(f.prop, f)
            kinds = set()
            for a in f.alternatives:
                a.written_name = element_name(model, a.name)
                if a.written_name in seen:
                    raise ModelError("%s: child %s twice" % (a.where, a.name))
                seen.add(a.written_name)
                if a.type_name not in r.classes:
                    raise ModelError("%s: unknown class %s" % (a.where, a.type_name))
                a.cls = r.classes[a.type_name]
                if a.cls.opts.get("group"):
                    raise ModelError("%s: group %s used as an element" % (a.where, a.type_name))
                a.kind_name = prop_name(a.name).rstrip("_")
                if a.kind_name in kinds:
                    raise ModelError("%s: two alternatives named %s" % (a.where, a.kind_name))
                kinds.add(a.kind_name)
                for accessor in ("Add_" + a.kind_name, "Insert_" + a.kind_name, f.prop + "_" + a.kind_name):
                    claim(accessor, a)
            continue
        if f.node != "group":
            f.written_name = element_name(model, f.name)
            if f.written_name in seen:
                raise ModelError("%s: child %s twice" % (f.where, f.name))
            seen.add(f.written_name)
        else:
            f.written_name = ""
        if f.node in ("value", "values"):
            setup_value(model, r, c, f)
            if f.node == "values":
                if f.type_name not in VALUE_LIST_CLASSES:
                    raise ModelError("%s: no value list of %s" % (f.where, f.type_name))
                f.slot, value_lists = value_lists, value_lists + 1
                f.prop = f.opts.get("prop", prop_name(f.name, "XpgList"))
            else:
                if presence_all or f.opts.get("presence"):
                    f.presence = True
                    c.has_presence = True
                if f.kind in STRING_KINDS:
                    f.slot, strings = strings, strings + 1
                else:
                    f.slot, scalars = scalars, scalars + 1
                f.prop = f.opts.get("prop", prop_name(f.name))
        elif f.node in ("child", "list", "group"):
            if f.type_name not in r.classes:
                raise ModelError("%s: unknown class %s" % (f.where, f.type_name))
            f.cls = r.classes[f.type_name]
            if f.node == "list":
                f.slot, lists = lists, lists + 1
                f.prop = f.opts.get("prop", prop_name(f.name, "XpgList"))
            else:
                f.slot, elements = elements, elements + 1
                f.prop = f.opts.get("prop", prop_name(f.name) if f.node == "child" else f.type_name.split("_", 1)[-1])
            if f.node == "group" and not f.cls.opts.get("group"):
                raise ModelError("%s: %s is not a group class" % (f.where, f.type_name))
            if f.node != "group" and f.cls.opts.get("group"):
                raise ModelError("%s: group %s used as an element" % (f.where, f.type_name))
        elif f.node == "raw":
            f.slot, raws = raws, raws + 1
            f.prop = f.opts.get("prop", "AnyXpgList" if f.name == "*" else prop_name(f.name))
        if f.node in ("child", "list", "group", "raw"):
            allowed = {"ondemand", "always", "primary", "prop"} | ({"presence", "required"} if f.node == "child"
                                                                  else set())
            for k in f.opts:
                if k not in allowed:
                    raise ModelError("%s: unknown option %s" % (f.where, k))
            f.presence = bool(f.opts.get("presence"))
        claim(f.prop, f)
    if c.opts.get("content"):
        c.content_prop = c.opts["content"] if c.opts["content"] is not True else "Content"
        claim(c.content_prop, c)
        strings += 1
    c.slots = (strings, scalars, elements, lists, value_lists, raws, choices)
    if c.is_root:
        for f in c.children:
            if f.node != "child":
                raise ModelError("%s: the root holds document elements only" % f.where)
            if f.name.startswith(DOC_PREFIX):
                raise ModelError("%s: a document element names its namespace (%s)" % (f.where, f.name))


def setup_value(model, r, c, f):
    t = f.type_name
    f.presence = False
    if t in VALUE_TYPES:
        f.kind, f.ctype, _ = VALUE_TYPES[t]
        f.enum = None
    elif t in r.enums:
        f.kind, f.ctype = "xvkEnum", r.qualified(t, "enum")
        f.enum = r.enums[t]
        if f.node == "values":
            raise ModelError("%s: no value list of enumerations" % f.where)
    else:
        raise ModelError("%s: unknown type %s" % (f.where, t))
    if f.kind in ("xvkAdjCoordinate", "xvkAdjAngle") and f.node == "values":
        raise ModelError("%s: no value list of %s" % (f.where, t))
    if f.kind in STRING_KINDS:
        f.default_text = f.opts.get("default", "")
        f.default = "0"
    else:
        f.default_text = ""
        f.default = scalar_default(model, f, t, f.enum)
    known = {"default", "required", "prop", "presence", "digits"}
    for k in f.opts:
        if k not in known:
            raise ModelError("%s: unknown option %s" % (f.where, k))


def check_eager_cycles(model, r):
    """A class may not hold itself, directly or not, through children that its
    constructor creates, or required ones (a write makes those when absent)."""
    state = {}

    def visit(c, path):
        if state.get(c.name) == 2:
            return
        if state.get(c.name) == 1:
            raise ModelError("%s: %s holds itself through eager children (%s); make one on demand"
                             % (c.where, c.name, " > ".join(path)))
        state[c.name] = 1
        # The classes of another file were checked when that file was
        # generated (its fields are not resolved here).
        for f in (c.children if c.model is model else []):
            # A required child is written, made for the write when absent.
            if f.node in ("child", "group") and (not f.opts.get("ondemand") or f.opts.get("required")):
                visit(f.cls, path + [f.cls.name])
        state[c.name] = 2

    for c in model.classes:
        visit(c, [c.name])


# ---------------------------------------------------------------------------
# Children made only when used

# The hooks after which the generator can no longer tell what a new element
# of the class holds or writes.
OPAQUE_HOOKS = {"CheckAssigned", "Write", "WriteAttributes"}


def class_hooks(c):
    return {h for h in str(c.opts.get("hooks", "")).split(",") if h}


def resolve_class(c, name, resolvers):
    """The class a field of class c names, as c's own model resolves it."""
    if id(c.model) not in resolvers:
        resolvers[id(c.model)] = Resolver(c.model)
    return resolvers[id(c.model)].classes.get(name)


def holds_nothing(c, memo):
    """A new element of the class holds nothing: its CheckAssigned gives 0,
    so that its parent counts and writes it as it would an absent one. A
    hand-written base keeps to this for what its descriptor says (the colour
    transforms of a new colour are none); hooks that check or write are not
    looked into."""
    if id(c) in memo:
        return memo[id(c)]
    memo[id(c)] = False  # a class that holds itself through eager children is refused elsewhere
    result = not c.opts.get("marker") and not (class_hooks(c) & OPAQUE_HOOKS) and not c.is_root
    profile = c.model.profile if c.model else {}
    for f in c.attrs:
        if not result:
            break
        if f.type_name == "strings" and f.opts.get("default"):
            result = False  # a list attribute with default texts counts
        elif f.opts.get("required") and profile.get("required") == "true":
            result = False  # required attributes make the element hold data
    for f in c.children:
        if not result:
            break
        if f.node == "value" and f.opts.get("required"):
            result = False
        elif f.node in ("child", "group"):
            if f.opts.get("required") or (f.opts.get("presence") and not f.opts.get("ondemand")):
                result = False
            elif not f.opts.get("ondemand"):
                inner = resolve_class(c, f.type_name, memo.setdefault("resolvers", {}))
                result = inner is not None and holds_nothing(inner, memo)
    memo[id(c)] = result
    return result


def writes_nothing(c, memo):
    """A new group writes nothing: it holds nothing, and no child of it is
    written as an empty tag regardless (always), also in its inner groups."""
    if not holds_nothing(c, memo):
        return False
    for f in c.children:
        if f.node == "child" and f.opts.get("always"):
            return False
        if f.node == "group" and not f.opts.get("ondemand"):
            inner = resolve_class(c, f.type_name, memo.setdefault("resolvers", {}))
            if inner is None or not writes_nothing(inner, memo):
                return False
    return True


def mark_lazy(model):
    """The children and groups that a constructor would make although a new
    one holds and writes nothing are made only when read or asked for
    (xffLazy): a drawing's colours, fills and text are mostly such groups and
    empty children, and each would be an object of its own. A child written
    as an empty tag when absent (always) qualifies when a new one would write
    no attribute either."""
    memo = {}
    for c in model.classes:
        for f in c.children:
            f.lazy = False
            if c.is_root or f.opts.get("ondemand") or f.node not in ("child", "group"):
                continue
            if f.opts.get("required") or f.opts.get("presence"):
                continue
            if f.node == "group":
                f.lazy = writes_nothing(f.cls, memo)
                continue
            if not holds_nothing(f.cls, memo):
                continue
            if f.opts.get("always"):
                # An empty tag either way, unless a new one writes attributes.
                if "WriteAttributes" in class_hooks(f.cls) or any(a.opts.get("required") for a in f.cls.attrs):
                    continue
            f.lazy = True


# ---------------------------------------------------------------------------
# Output

def field_flags(f):
    flags = []
    if f.opts.get("required"):
        flags.append("xffRequired")
    if getattr(f, "presence", False):
        flags.append("xffPresence")
    if f.opts.get("ondemand"):
        flags.append("xffOnDemand")
    if getattr(f, "lazy", False):
        flags.append("xffLazy")
    if f.opts.get("always"):
        flags.append("xffAlways")
    if f.opts.get("primary"):
        flags.append("xffPrimary")
    if is_doc_name(getattr(f, "written_name", "")):
        flags.append("xffDocPrefix")
    if "default" in f.opts and f.node in ("attr", "value") and not getattr(f, "list_attr", False):
        flags.append("xffDefault")
    return " | ".join(flags) if flags else "0"


NODE_KINDS = {"attr": "xnkValue", "value": "xnkValue", "child": "xnkElement", "list": "xnkList",
              "values": "xnkValueList", "raw": "xnkRaw", "group": "xnkGroup", "choices": "xnkChoices"}


def field_row(r, f):
    name = f.written_name
    if is_doc_name(name):  # the local name; the document gives the prefix
        name = name[len(DOC_PREFIX):]
    enum = "&%s" % enum_desc_name(r, f.enum) if getattr(f, "enum", None) else "nullptr"
    cls = "&%s::kDesc" % r.qualified(f.cls.name) if getattr(f, "cls", None) else "nullptr"
    kind = getattr(f, "kind", "xvkString")
    default = getattr(f, "default", "0")
    default_text = u16(f.default_text) if getattr(f, "default_text", "") else "{}"
    digits = int(f.opts.get("digits", 6)) if kind == "xvkHex" else 0
    hash_value = 0 if name in ("*", "") or is_doc_name(f.written_name) else rs_hash(name)
    node = "xnkValueList" if getattr(f, "list_attr", False) else NODE_KINDS[f.node]
    choices, count = (f.choices_table, len(f.alternatives)) if f.node == "choices" else ("nullptr", 0)
    return "    {%s, %s, 0x%08Xu, %s, %s, %s, %d, %s, %s, %s, %s, %d, %s, %d}," % (
        u8(name), u16(name), hash_value, node, kind, field_flags(f), f.slot, enum, cls, default,
        default_text, digits, choices, count)


def enum_desc_name(r, enum):
    owner = enum_model(r.model, enum)
    base = "k" + enum.name
    if owner is r.model:
        return base
    return "::xls::%s::%s" % (owner.namespace, base)


def value_accessors(c, f, out):
    p, slot = f.prop, f.slot
    k = f.kind
    if getattr(f, "list_attr", False):
        out.append("  TStringXpgList* %s() const { return AttributeList(%d); }" % (p, slot))
        return
    if k in ("xvkAdjCoordinate", "xvkAdjAngle"):
        conv = "XpgAdjCoordinate" if k == "xvkAdjCoordinate" else "XpgAdjAngle"
        out.append("  %s %s() const { return %s(GetStr(%d)); }" % (f.ctype, p, conv, slot))
        out.append("  void Set%s(const %s& AValue) { SetStr(%d, XpgAdjustText(AValue)); }" % (p, f.ctype, slot))
        return
    if k == "xvkString":
        out.append("  const std::u16string& %s() const { return GetStr(%d); }" % (p, slot))
        out.append("  void Set%s(std::u16string AValue) { SetStr(%d, std::move(AValue)); }" % (p, slot))
        if f.presence:
            out.append("  bool Has%s() const { return StrPresent(%d); }" % (p, slot))
        return
    ct = f.ctype
    if k == "xvkBool":
        get, put = "GetInt(%d) != 0" % slot, "AValue ? 1 : 0"
    elif k in ("xvkDouble", "xvkDateTime"):
        out.append("  double %s() const { return GetFloat(%d); }" % (p, slot))
        out.append("  void Set%s(double AValue) { SetFloat(%d, AValue); }" % (p, slot))
        if f.presence:
            out.append("  bool Has%s() const { return IntPresent(%d); }" % (p, slot))
        return
    elif k == "xvkHex":
        get = "static_cast<int32_t>(static_cast<uint32_t>(GetInt(%d)))" % slot
        put = "static_cast<uint32_t>(AValue)"
    elif k == "xvkUInt64":
        get, put = "static_cast<uint64_t>(GetInt(%d))" % slot, "static_cast<int64_t>(AValue)"
    elif k == "xvkInt64":
        get, put = "GetInt(%d)" % slot, "AValue"
    else:
        get, put = "static_cast<%s>(GetInt(%d))" % (ct, slot), "AValue"
    out.append("  %s %s() const { return %s; }" % (ct, p, get))
    out.append("  void Set%s(%s AValue) { SetInt(%d, %s); }" % (p, ct, slot, put))
    if f.presence:
        out.append("  bool Has%s() const { return IntPresent(%d); }" % (p, slot))


def child_type(r, f):
    if f.node == "list":
        return r.qualified(f.cls.name) + "XpgList"
    if f.node == "values":
        return VALUE_LIST_CLASSES[f.type_name]
    if f.node == "raw":
        return "TXPGAnyElements"
    return r.qualified(f.cls.name)


def choice_accessors(r, c, f, index, out, deferred):
    """A repeated choice: the list itself, and per alternative its kind number,
    Add_/Insert_ of a new item and the item at an index when of that kind."""
    out.append("  TXPGChoiceList* %s() const { return ChildChoices(%d); }" % (f.prop, index))
    for k, a in enumerate(f.alternatives):
        t = r.qualified(a.cls.name)
        n = a.kind_name
        out.append("  static constexpr int32_t k%s_%s = %d;" % (f.prop, n, k))
        out.append("  %s* Add_%s();" % (t, n))
        out.append("  %s* Insert_%s(int32_t AIndex);" % (t, n))
        out.append("  %s* %s_%s(int32_t AIndex) const;" % (t, f.prop, n))
        deferred.append("inline %s* %s::Add_%s() { return static_cast<%s*>(ChildChoices(%d)->AddItem(%d)); }"
                        % (t, c.name, n, t, index, k))
        deferred.append("inline %s* %s::Insert_%s(int32_t AIndex) { return static_cast<%s*>(ChildChoices(%d)->"
                        "InsertItem(AIndex, %d)); }" % (t, c.name, n, t, index, k))
        deferred.append("inline %s* %s::%s_%s(int32_t AIndex) const { return static_cast<%s*>(ChildChoices(%d)->"
                        "ItemOfKind(AIndex, %d)); }" % (t, c.name, f.prop, n, t, index, k))


def emit_header(model, r):
    out = []
    rel = os.path.basename(model.path)
    out.append("// Generated by tools/xpggen/xpggen.py from %s; do not edit." % rel)
    out.append("#pragma once")
    out.append("")
    out.append("#include <cstdint>")
    out.append("#include <string>")
    out.append("")
    out.append('#include "workbook/core/XpgBase.h"')
    for u in model.uses:
        out.append('#include "%s"' % u.header)
    for inc in model.includes:
        out.append('#include "%s"' % inc)
    out.append("")
    out.append("namespace xls::%s {" % model.namespace)
    out.append("")
    out.append("extern const TXpgModelDesc %s;" % model_desc_name(model))
    out.append("")
    for e in model.enums:
        out.append("enum %s : uint16_t {" % e.name)
        for i, ident in enumerate(e.ids):
            out.append("  %s%s" % (cpp_identifier(ident), "," if i + 1 < len(e.ids) else ""))
        out.append("};")
        out.append("extern const TXpgEnumDesc k%s;" % e.name)
    registry = registry_enums(model)
    if registry and not model.part:
        out.append("")
        out.append("// The registry: the ordinal of an identifier (\"%s\"), ignoring case."
                   % registry[0].ids[0])
        out.append("inline int32_t FindEnumOrdinalDef(std::u16string_view AIdentifier, int32_t ADefault = 0) {")
        out.append("  return XpgFindEnumOrdinalDef(kModel, AIdentifier, ADefault);")
        out.append("}")
        out.append("")
    for c in model.classes:
        out.append("class %s;" % c.name)
    for c in model.classes:
        if c.opts.get("listclass"):
            out.append("class %sXpgList;" % c.name)
        elif not c.is_root and not c.opts.get("group"):
            out.append("using %sXpgList = TXpgListOf<%s>;" % (c.name, c.name))
    out.append("")
    deferred = []
    for c in model.classes:
        base = c.opts.get("base") or ("TXPGRootBase" if c.is_root else "TXPGBase")
        out.append("class %s : public %s {" % (c.name, base))
        out.append("public:")
        out.append("  static const TXpgClassDesc kDesc;")
        out.append("  explicit %s(TXPGDocBase* AOwner) : %s(AOwner, kDesc) {}" % (c.name, base))
        for h in str(c.opts.get("hooks", "")).split(","):
            if h:
                out.append("  " + HOOKS[h])
        for f in c.attrs:
            value_accessors(c, f, out)
        creators = {}
        for f in c.children:
            if f.node in ("list", "child") and f.opts.get("ondemand"):
                creators.setdefault(child_type(r, f), []).append(f)
        for index, f in enumerate(c.children):
            if f.node == "value":
                value_accessors(c, f, out)
                continue
            if f.node == "choices":
                choice_accessors(r, c, f, index, out, deferred)
                continue
            t = child_type(r, f)
            if f.node == "list":
                getter = "static_cast<%s*>(ChildList(%d))" % (t, index)
            elif f.node == "values":
                getter = "static_cast<%s*>(ChildValueList(%d))" % (t, index)
            elif f.node == "raw":
                getter = "ChildRaw(%d)" % index
            elif getattr(f, "lazy", False):  # made when first asked for
                getter = "static_cast<%s*>(LazyChildElement(%d))" % (t, index)
            else:
                getter = "static_cast<%s*>(ChildElement(%d))" % (t, index)
            out.append("  %s* %s() const;" % (t, f.prop))
            deferred.append("inline %s* %s::%s() const { return %s; }" % (t, c.name, f.prop, getter))
            if f.node in ("list", "child") and f.opts.get("ondemand"):
                make = "CreateChildList" if f.node == "list" else "CreateChildElement"
                out.append("  %s* Create_%s();" % (t, f.prop))
                if f.node == "child" and c.opts.get("choice"):  # the other alternatives go
                    deferred.append("inline %s* %s::Create_%s() { return static_cast<%s*>(CreateChoiceElement(%d)); }"
                                    % (t, c.name, f.prop, t, index))
                else:
                    deferred.append("inline %s* %s::Create_%s() { return static_cast<%s*>(%s(%d, false)); }"
                                    % (t, c.name, f.prop, t, make, index))
                if f.node == "child":
                    out.append("  void Free_%s() { FreeChildElement(%d); }" % (f.prop, index))
                if len(creators[t]) == 1:
                    short = t.split("::")[-1]
                    out.append("  %s* Create%s();" % (t, short))
                    deferred.append("inline %s* %s::Create%s() { return static_cast<%s*>(%s(%d, true)); }"
                                    % (t, c.name, short, t, make, index))
        if c.opts.get("content"):
            slot = c.slots[0] - 1
            out.append("  const std::u16string& %s() const { return GetStr(%d); }" % (c.content_prop, slot))
            out.append("  void Set%s(std::u16string AValue) { SetStr(%d, std::move(AValue)); }"
                       % (c.content_prop, slot))
        out.append("};")
        out.append("")
    if model.document:
        root = model.root
        if root is None:
            raise ModelError("%s: a document needs a root" % model.name)
        out.append("class %s : public %s {" % (model.document, model.document_base))
        out.append("public:")
        out.append("  %s() : %s(T__ROOT__::kDesc) {}" % (model.document, model.document_base))
        out.append("  T__ROOT__* Root() const { return static_cast<T__ROOT__*>(RootElement()); }")
        for f in root.children:
            t = child_type(r, f)
            out.append("  %s* %s() const { return Root()->%s(); }" % (t, f.prop, f.prop))
        out.append("};")
        out.append("")
    out.extend(deferred)
    out.append("")
    out.append("}  // namespace xls::%s" % model.namespace)
    if model.exports:
        out.append("")
        out.append("namespace xls {")
        for name in model.exports:
            out.append("using %s::%s;" % (model.namespace, name))
        out.append("}  // namespace xls")
    out.append("")
    return "\n".join(out)


def emit_source(model, r):
    out = []
    rel = os.path.basename(model.path)
    out.append("// Generated by tools/xpggen/xpggen.py from %s; do not edit." % rel)
    out.append('#include "%s"' % model.header)
    out.append("")
    out.append("#include <limits>")
    out.append("")
    out.append("namespace xls::%s {" % model.namespace)
    out.append("")
    out.append("namespace {")
    for e in model.enums:
        out.append("constexpr std::u16string_view kTexts_%s[] = {%s};"
                   % (e.name, ", ".join(u16(t) for t in e.texts)))
        out.append("constexpr std::u16string_view kIds_%s[] = {%s};"
                   % (e.name, ", ".join(u16(t) for t in e.ids)))
    out.append("}  // namespace")
    out.append("")
    for e in model.enums:
        out.append("constinit const TXpgEnumDesc k%s{%s, %s, kTexts_%s, kIds_%s};"
                   % (e.name, u8(e.name), u16(e.prefix), e.name, e.name))
    out.append("")
    out.append("namespace {")
    enums = model.enums if model.part else registry_enums(model)
    if enums:
        out.append("constexpr const TXpgEnumDesc* %s[] = {%s};" % (enums_table_name(model), ", ".join(
            "&" + enum_desc_name(r, e) for e in enums)))
    for c in model.classes:
        if c.attrs:
            out.append("constexpr TXpgFieldDesc kAttrs_%s[] = {" % c.name)
            out.extend(field_row(r, f) for f in c.attrs)
            out.append("};")
        for f in c.children:
            if f.node == "choices":
                out.append("constexpr TXpgFieldDesc %s[] = {" % f.choices_table)
                out.extend(field_row(r, a) for a in f.alternatives)
                out.append("};")
        if c.children:
            out.append("constexpr TXpgFieldDesc kChildren_%s[] = {" % c.name)
            out.extend(field_row(r, f) for f in c.children)
            out.append("};")
    out.append("}  // namespace")
    out.append("")
    p = model.profile
    out.append("constinit const TXpgModelDesc %s{%s, {%s, %s, %s, %s, %s}, %s, %s};"
               % (model_desc_name(model), u8(model.name), p["enums"], p["enumcase"], p["altcontent"],
                  p["required"], p["unknown"], enums_table_name(model) if enums else "{}", u8(model.prefix)))
    out.append("")
    for c in model.classes:
        held_bits, always_visit = held_tables(c)
        if held_bits is not None and held_bits:
            out.append("constexpr uint8_t kHeldBits_%s[] = {%s};" % (c.name, ", ".join(map(str, held_bits))))
        c.held = ("kHeldBits_" + c.name if held_bits else "nullptr", "0x%XULL" % always_visit, held_bits is not None)
    out.append("")
    for c in model.classes:
        flags = []
        if c.opts.get("content"):
            flags.append("xcfContent")
        if c.opts.get("marker"):
            flags.append("xcfMarker")
        if c.is_root:
            flags.append("xcfRoot")
        if c.opts.get("choice"):
            flags.append("xcfChoice")
        strings, scalars, elements, lists, value_lists, raws, choices = c.slots
        if c.is_root or c.opts.get("group"):
            new_list = "nullptr"
        elif c.opts.get("listclass"):
            new_list = "&XpgNewListOf<%sXpgList>" % c.name
        else:
            new_list = "&XpgNewList<%s>" % c.name
        held_bits, always_visit, tracked = c.held
        out.append("constinit const TXpgClassDesc %s::kDesc{%s, &%s, %s, %s, %s, %d, %d, %d, %d, %d, %d, %d, %s, "
                   "&XpgNewElement<%s>, %s, %s, %s, %s};"
                   % (c.name, u8(c.name), model_desc_name(model), " | ".join(flags) if flags else "0",
                      "kAttrs_" + c.name if c.attrs else "{}", "kChildren_" + c.name if c.children else "{}",
                      strings, scalars, elements, lists, value_lists, raws, choices,
                      "true" if c.has_presence else "false", c.name, new_list, "true" if tracked else "false",
                      held_bits, always_visit))
    out.append("")
    out.append("}  // namespace xls::%s" % model.namespace)
    out.append("")
    return "\n".join(out)


def held_tables(c):
    """What the runtime needs to visit only the values an element holds: for
    every value slot (strings, then scalars) the bit of its field (attribute
    i: bit i; child i: bit len(attrs) + i; 255 for the content), and the bits
    of the fields visited whatever was set (required ones, list attributes).
    (None, 0) for a class of more fields than bits: all are visited."""
    if len(c.attrs) + len(c.children) > 64:
        return None, 0
    strings, scalars = c.slots[0], c.slots[1]
    bits = [255] * (strings + scalars)
    always = 0
    fields = [(i, f) for i, f in enumerate(c.attrs)] + [(len(c.attrs) + i, f) for i, f in enumerate(c.children)]
    for bit, f in fields:
        if f.node not in ("attr", "value"):
            continue
        if getattr(f, "list_attr", False):
            always |= 1 << bit
            continue
        if f.opts.get("required"):
            always |= 1 << bit
        bits[f.slot if f.kind in STRING_KINDS else strings + f.slot] = bit
    return bits, always


def write_file(path, text):
    # Always written: the build compares times, and an output older than its
    # inputs would make every build run the generator and what follows it.
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("model")
    args = parser.parse_args(argv)
    try:
        model = parse(args.model)
        r = analyse(model)
        base = os.path.splitext(os.path.basename(model.header))[0]
        header, source = emit_header(model, r), emit_source(model, r)
        maps = (xpgmaps.emit_header(model), xpgmaps.emit_source(model)) if xpgmaps.has_maps(model) else None
    except ModelError as e:
        sys.stderr.write("xpggen: %s\n" % e)
        return 1
    os.makedirs(args.out_dir, exist_ok=True)
    write_file(os.path.join(args.out_dir, base + ".h"), header)
    write_file(os.path.join(args.out_dir, base + ".cpp"), source)
    if maps:
        write_file(os.path.join(args.out_dir, base + "Maps.h"), maps[0])
        write_file(os.path.join(args.out_dir, base + "Maps.cpp"), maps[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
