#!/usr/bin/env python3
"""Writes a fuzzing dictionary from model descriptions (.xpg).

  xpgdict.py OUT.dict MODEL.xpg...

The dictionary (libFuzzer's format: one quoted token a line) holds what the
parts these models read are made of: each element's start and end tag
("<c:ser", "</c:ser>"), each attribute's name with its equals sign and
quote ("val=\""), each enumeration's texts, and the namespaces the models'
parts declare. A fuzzer given it builds well-formed pieces of those parts
instead of finding the names byte by byte. Models a description uses are
read too; every token is written once, sorted, so that the file changes
only when the descriptions do.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xpggen  # noqa: E402

# Namespaces every part of these models declares; their URIs and the xmlns
# attribute that binds them.
NAMESPACES = [
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "http://schemas.openxmlformats.org/drawingml/2006/main",
    "http://schemas.openxmlformats.org/drawingml/2006/chart",
    "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://schemas.openxmlformats.org/markup-compatibility/2006",
]
FIXED = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>', "xmlns=\"", "xmlns:", "mc:Ignorable=\"",
         "<mc:AlternateContent", "<mc:Choice Requires=\"", "<mc:Fallback>", "/>", "\"/>", "\">", "&amp;", "&#x"]


def escaped(token):
    """The token as a libFuzzer dictionary string: quotes, backslashes and
    bytes outside printable ASCII escaped."""
    out = []
    for b in token.encode("utf-8"):
        ch = chr(b)
        if ch in "\"\\":
            out.append("\\" + ch)
        elif 0x20 <= b < 0x7F:
            out.append(ch)
        else:
            out.append("\\x%02X" % b)
    return '"' + "".join(out) + '"'


def tokens_of(model, seen, tokens):
    if model.path in seen:
        return
    seen.add(model.path)
    for used in model.uses:
        tokens_of(used, seen, tokens)
    for enum in model.enums:
        tokens.update(t for t in enum.texts if t)
    for c in model.classes:
        for f in c.attrs:
            if f.name and f.name != "*":
                tokens.add(f.name + '="')
        fields = []
        for f in c.children:
            fields.extend(f.alternatives if f.node == "choices" else [f])
        for f in fields:
            if not f.name or f.name == "*":
                continue
            name = xpggen.element_name(model, f.name)
            tokens.add("<" + name)
            tokens.add("</" + name + ">")


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    tokens = set(FIXED) | set(NAMESPACES)
    seen, loaded = set(), {}
    for path in argv[2:]:
        tokens_of(xpggen.parse(path, loaded), seen, tokens)
    text = "".join(escaped(t) + "\n" for t in sorted(tokens))
    out = argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    try:
        with open(out, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
