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
import xml.etree.ElementTree as ET

from package_rels import XDR_NS as XDR, marker

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
MAX_PART = 64 * 1024 * 1024


def first(node, ns, name):
    return node.find(".//{%s}%s" % (ns, name))


def child(node, ns, name):
    return node.find("{%s}%s" % (ns, name))


def local(node, ns):
    """The element's local name when it is of namespace NS, else None."""
    prefix = "{%s}" % ns
    return node.tag[len(prefix):] if node.tag.startswith(prefix) else None


def fill_of(sppr):
    for c in sppr:
        name = local(c, A)
        if name == "noFill":
            return "none"
        if name == "solidFill":
            rgb = first(c, A, "srgbClr")
            return "solid:" + (rgb.get("val", "") if rgb is not None else "scheme")
        if name == "gradFill":
            lin = first(c, A, "lin")
            ang = lin.get("ang", "") if lin is not None else "-"
            return "grad:%d:%s" % (len(list(c.iter("{%s}gs" % A))), ang)
    return "-"


def run_text(run):
    t = child(run, A, "t")
    text = (t.text or "") if t is not None else ""
    rpr = child(run, A, "rPr")
    if rpr is not None:
        if rpr.get("b") in ("1", "true"):
            text += "[b]"
        if rpr.get("sz"):
            text += "[%s]" % rpr.get("sz")
        rgb = first(rpr, A, "srgbClr")
        if rgb is not None:
            text += "[#%s]" % rgb.get("val", "")
    return text


def text_of(body):
    paras = []
    for p in body.iter("{%s}p" % A):
        parts = []
        for c in p:
            if local(c, A) == "r":
                parts.append(run_text(c))
            elif local(c, A) == "br":
                parts.append("/")
        paras.append("".join(parts))
    return "|".join(paras)


def facts_of(obj):
    facts = []
    cnvpr = first(obj, XDR, "cNvPr")
    if cnvpr is not None:
        facts += ["id=" + cnvpr.get("id", ""), "name=" + cnvpr.get("name", "").replace(" ", "_")]
    cnvsppr = first(obj, XDR, "cNvSpPr")
    if cnvsppr is not None and cnvsppr.get("txBox") in ("1", "true"):
        facts.append("txBox=1")
    sppr = child(obj, XDR, "spPr")
    if sppr is not None:
        prst = child(sppr, A, "prstGeom")
        if prst is not None:
            facts.append("prst=" + prst.get("prst", ""))
        xfrm = child(sppr, A, "xfrm")
        if xfrm is not None and xfrm.get("rot"):
            facts.append("rot=" + xfrm.get("rot"))
        facts.append("fill=" + fill_of(sppr))
        ln = child(sppr, A, "ln")
        if ln is not None:
            dash = child(ln, A, "prstDash")
            if dash is not None:
                facts.append("dash=" + dash.get("val", ""))
            for end in ("headEnd", "tailEnd"):
                e = child(ln, A, end)
                if e is not None:
                    facts.append("%s=%s" % (end[:4], e.get("type") or "none"))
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
            for anchor in ET.fromstring(z.read(name)):
                for obj in anchor:
                    if local(obj, XDR) in ("sp", "pic", "cxnSp"):
                        print("%s\t%s\t%s\t%s" % (name, marker(anchor, "from"), local(obj, XDR), facts_of(obj)))


if __name__ == "__main__":
    main()
