"""The shapes and pictures of a package's sheet drawings, read from the
package XML alone (independent of the engine):

  xlsx_drawing_shapes.py FILE

One line per object of an anchor, drawing parts in name order, anchors in
document order:

  PART<TAB>FROM<TAB>KIND<TAB>FACTS

PART the drawing part's name, FROM "col,colOff,row,rowOff" of the anchor's
from corner, KIND sp, pic or cxnSp, FACTS space-separated key=value pairs:
id, name, txBox (1 when set), prst (preset geometry), rot (60000ths of a
degree), fill (solid:RRGGBB, solid:scheme, grad:N stops and ang, none),
dash (preset dash), head and tail (arrow end types), and, for a shape with
text, text=... with the paragraphs joined by "|" and each run as its text
followed by [b] for bold, [sz] for its size in 100ths and [#RRGGBB] for an
sRGB colour.
"""
import re
import sys
import zipfile
import xml.dom.minidom as minidom

XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
MAX_PART = 64 * 1024 * 1024


def first(node, ns, name):
    found = node.getElementsByTagNameNS(ns, name)
    return found[0] if found else None


def child(node, ns, name):
    for c in node.childNodes:
        if c.nodeType == c.ELEMENT_NODE and c.namespaceURI == ns and c.localName == name:
            return c
    return None


def marker(anchor, name):
    m = child(anchor, XDR, name)
    if m is None:
        return "-"
    vals = []
    for k in ("col", "colOff", "row", "rowOff"):
        e = child(m, XDR, k)
        vals.append(e.firstChild.data if e is not None and e.firstChild else "-")
    return ",".join(vals)


def fill_of(sppr):
    for c in sppr.childNodes:
        if c.nodeType != c.ELEMENT_NODE or c.namespaceURI != A:
            continue
        if c.localName == "noFill":
            return "none"
        if c.localName == "solidFill":
            rgb = first(c, A, "srgbClr")
            return "solid:" + (rgb.getAttribute("val") if rgb is not None else "scheme")
        if c.localName == "gradFill":
            lin = first(c, A, "lin")
            ang = lin.getAttribute("ang") if lin is not None else "-"
            return "grad:%d:%s" % (len(c.getElementsByTagNameNS(A, "gs")), ang)
    return "-"


def run_text(run):
    t = child(run, A, "t")
    text = t.firstChild.data if t is not None and t.firstChild else ""
    rpr = child(run, A, "rPr")
    if rpr is not None:
        if rpr.getAttribute("b") in ("1", "true"):
            text += "[b]"
        if rpr.getAttribute("sz"):
            text += "[%s]" % rpr.getAttribute("sz")
        rgb = first(rpr, A, "srgbClr")
        if rgb is not None:
            text += "[#%s]" % rgb.getAttribute("val")
    return text


def text_of(body):
    paras = []
    for p in body.getElementsByTagNameNS(A, "p"):
        parts = []
        for c in p.childNodes:
            if c.nodeType == c.ELEMENT_NODE and c.namespaceURI == A:
                if c.localName == "r":
                    parts.append(run_text(c))
                elif c.localName == "br":
                    parts.append("/")
        paras.append("".join(parts))
    return "|".join(paras)


def facts_of(obj):
    facts = []
    cnvpr = first(obj, XDR, "cNvPr")
    if cnvpr is not None:
        facts += ["id=" + cnvpr.getAttribute("id"), "name=" + cnvpr.getAttribute("name").replace(" ", "_")]
    cnvsppr = first(obj, XDR, "cNvSpPr")
    if cnvsppr is not None and cnvsppr.getAttribute("txBox") in ("1", "true"):
        facts.append("txBox=1")
    sppr = child(obj, XDR, "spPr")
    if sppr is not None:
        prst = child(sppr, A, "prstGeom")
        if prst is not None:
            facts.append("prst=" + prst.getAttribute("prst"))
        xfrm = child(sppr, A, "xfrm")
        if xfrm is not None and xfrm.getAttribute("rot"):
            facts.append("rot=" + xfrm.getAttribute("rot"))
        facts.append("fill=" + fill_of(sppr))
        ln = child(sppr, A, "ln")
        if ln is not None:
            dash = child(ln, A, "prstDash")
            if dash is not None:
                facts.append("dash=" + dash.getAttribute("val"))
            for end in ("headEnd", "tailEnd"):
                e = child(ln, A, end)
                if e is not None:
                    facts.append("%s=%s" % (end[:4], e.getAttribute("type") or "none"))
    body = child(obj, XDR, "txBody")
    if body is not None:
        facts.append("text=" + text_of(body))
    return " ".join(facts)


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        names = sorted(n for n in z.namelist() if re.match(r"xl/drawings/drawing\d+\.xml$", n))
        for name in names:
            if z.getinfo(name).file_size > MAX_PART:
                sys.exit("drawing part too large")
            doc = minidom.parseString(z.read(name))
            for anchor in doc.documentElement.childNodes:
                if anchor.nodeType != anchor.ELEMENT_NODE:
                    continue
                for obj in anchor.childNodes:
                    if obj.nodeType == obj.ELEMENT_NODE and obj.namespaceURI == XDR and \
                            obj.localName in ("sp", "pic", "cxnSp"):
                        print("%s\t%s\t%s\t%s" % (name, marker(anchor, "from"), obj.localName, facts_of(obj)))


if __name__ == "__main__":
    main()
