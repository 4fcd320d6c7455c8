"""Packages with parts the desktop application writes and other readers
rarely do, and the facts of a package that tell whether such parts came
through a rewrite.

  unusual_parts.py vml OUT [lenient|unreadable|wellformed|missing]
    An openpyxl workbook (sheet "Data" with cells and a note on B2) whose
    legacy VML drawing (xl/drawings/vmlDrawing1.vml) holds a form button
    before the note's shape. "lenient" (the default): the button's text box
    holds <font>Click<br>here</font>, a <br> never closed, so the part is no
    well-formed XML; "unreadable": the text box also holds "a < b", which
    not even a lenient reader takes as markup; "wellformed": <br/>;
    "missing": the archive lacks the part.

  unusual_parts.py kinds OUT
    An openpyxl workbook with the sheets Data (worksheet with cells and a
    formula), Chart1 (chart sheet with a chart of Data), Dialog1 (dialog
    sheet whose VML drawing has a <br> never closed), Macro1 (hidden XLM
    macro sheet with printer settings) and Tail (worksheet), in that order.

  unusual_parts.py facts FILE
    One line per sheet entry of the workbook part, in order:
      sheet<TAB>name<TAB>state<TAB>relationship type<TAB>content type
    then, for every sheet that is no worksheet, its part and every part
    below it, each as
      part<TAB>sheet name<TAB>path of relationship ids<TAB>relationship type<TAB>content type<TAB>sha1
    (a chart sheet's own parts, which the writer makes anew, by their
    canonical XML without page margins; the rest by their bytes; content
    types in lower case), and for every sheet its VML drawing by its bytes:
      vml<TAB>sheet name<TAB>sha1
    Part names do not show, so a part that kept its content, type and
    relationship ids under another name prints the same line.

  unusual_parts.py shapes FILE
    The shapes of the sheets' VML drawings, which must be well-formed XML:
      sheet name<TAB>ObjectType<TAB>row<TAB>column"""
import hashlib
import io
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

from package_rels import main_part, rels_of

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
VML_NS = (' xmlns:v="urn:schemas-microsoft-com:vml"\r\n xmlns:o="urn:schemas-microsoft-com:office:office"\r\n'
          ' xmlns:x="urn:schemas-microsoft-com:office:excel"')


def read_parts(path):
    with zipfile.ZipFile(path) as z:
        return {i.filename: z.read(i.filename) for i in z.infolist()}


def write_parts(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def add_types(parts, entries):
    ct = parts["[Content_Types].xml"].decode()
    parts["[Content_Types].xml"] = ct.replace("</Types>", entries + "</Types>").encode()


def button_vml(text):
    return ("<xml" + VML_NS + ">\r\n"
            ' <o:shapelayout v:ext="edit">\r\n  <o:idmap v:ext="edit" data="1"/>\r\n </o:shapelayout>'
            '<v:shapetype id="_x0000_t201" coordsize="21600,21600" o:spt="201"\r\n'
            '  path="m,l,21600r21600,l21600,xe">\r\n  <v:stroke joinstyle="miter"/>\r\n'
            '  <v:path shadowok="f" o:extrusionok="f" strokeok="f" fillok="f" o:connecttype="rect"/>\r\n'
            '  <o:lock v:ext="edit" shapetype="t"/>\r\n </v:shapetype>'
            '<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202"\r\n'
            '  path="m,l,21600r21600,l21600,xe">\r\n  <v:stroke joinstyle="miter"/>\r\n'
            '  <v:path gradientshapeok="t" o:connecttype="rect"/>\r\n </v:shapetype>'
            '<v:shape id="_x0000_s1025" type="#_x0000_t201" style=\'position:absolute;\r\n'
            "  margin-left:108pt;margin-top:39.75pt;width:70.5pt;height:20.25pt;z-index:1;\r\n"
            "  mso-wrap-style:tight' o:button=\"t\" fillcolor=\"buttonFace [67]\" strokecolor=\"windowText [64]\"\r\n"
            '  o:insetmode="auto">\r\n  <v:fill color2="buttonFace [67]" o:detectmouseclick="t"/>\r\n'
            '  <o:lock v:ext="edit" rotation="t"/>\r\n'
            "  <v:textbox style='mso-direction-alt:auto' o:singleclick=\"f\">\r\n"
            "   <div style='text-align:center'><font face=\"Calibri\" size=\"220\"\r\n"
            '   color="#000000">' + text + "</font></div>\r\n  </v:textbox>\r\n"
            '  <x:ClientData ObjectType="Button">\r\n   <x:Anchor>\r\n    4, 16, 2, 13, 5, 46, 3, 20</x:Anchor>\r\n'
            "   <x:PrintObject>False</x:PrintObject>\r\n   <x:AutoFill>False</x:AutoFill>\r\n"
            "   <x:FmlaMacro>[0]!Button1_Click</x:FmlaMacro>\r\n   <x:TextHAlign>Center</x:TextHAlign>\r\n"
            "   <x:TextVAlign>Center</x:TextVAlign>\r\n  </x:ClientData>\r\n </v:shape>"
            '<v:shape id="_x0000_s1026" type="#_x0000_t202" style=\'position:absolute;\r\n'
            "  margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;z-index:2;\r\n"
            "  visibility:hidden' fillcolor=\"#ffffe1\" o:insetmode=\"auto\">\r\n"
            '  <v:fill color2="#ffffe1"/>\r\n  <v:shadow on="t" color="black" obscured="t"/>\r\n'
            '  <v:path o:connecttype="none"/>\r\n  <v:textbox style=\'mso-direction-alt:auto\'>\r\n'
            "   <div style='text-align:left'></div>\r\n  </v:textbox>\r\n"
            '  <x:ClientData ObjectType="Note">\r\n   <x:MoveWithCells/>\r\n   <x:SizeWithCells/>\r\n'
            "   <x:Anchor>\r\n    2, 15, 0, 10, 4, 15, 4, 4</x:Anchor>\r\n   <x:AutoFill>False</x:AutoFill>\r\n"
            "   <x:Row>1</x:Row>\r\n   <x:Column>1</x:Column>\r\n  </x:ClientData>\r\n </v:shape></xml>")


def make_vml(out, variant):
    import openpyxl
    from openpyxl.comments import Comment
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws["A1"] = "name"
    ws["B1"] = 2.5
    ws["A2"] = "x"
    ws["B2"] = 7
    ws["C3"] = "=B1*B2"
    ws["B2"].comment = Comment("a note", "me")
    buf = io.BytesIO()
    wb.save(buf)
    parts = read_parts(buf)
    old = [n for n in parts if n.endswith(".vml")][0]
    del parts[old]
    text = {"unreadable": "Click<br>a < b", "wellformed": "Click<br/>here"}.get(variant, "Click<br>here")
    if variant != "missing":
        parts["xl/drawings/vmlDrawing1.vml"] = button_vml(text).encode()
    rels = "xl/worksheets/_rels/sheet1.xml.rels"
    parts[rels] = parts[rels].replace(("/" + old).encode(), b"/xl/drawings/vmlDrawing1.vml")
    write_parts(out, parts)


def make_kinds(out):
    import openpyxl
    from openpyxl.chart import BarChart, Reference
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    for r in range(1, 5):
        ws.cell(r, 1, "item%d" % r)
        ws.cell(r, 2, r * 1.5)
    ws["C1"] = "=SUM(B1:B4)"
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=4))
    wb.create_chartsheet("Chart1").add_chart(chart)
    wb.create_sheet("Tail")["A1"] = "last"
    buf = io.BytesIO()
    wb.save(buf)
    parts = read_parts(buf)
    parts["xl/dialogsheets/sheet1.xml"] = (
        HEAD + '<dialogsheet xmlns="' + MAIN + '" xmlns:r="' + REL + '">'
        '<sheetViews><sheetView showGridLines="0" workbookViewId="0"/></sheetViews>'
        '<sheetFormatPr defaultRowHeight="12.75"/>'
        '<pageMargins left="0.75" right="0.75" top="1" bottom="1" header="0.5" footer="0.5"/>'
        '<legacyDrawing r:id="rId1"/></dialogsheet>').encode()
    parts["xl/dialogsheets/_rels/sheet1.xml.rels"] = (
        HEAD + '<Relationships xmlns="' + PKG_REL + '"><Relationship Id="rId1" Type="' + REL +
        '/vmlDrawing" Target="../drawings/vmlDrawing9.vml"/></Relationships>').encode()
    parts["xl/drawings/vmlDrawing9.vml"] = (
        "<xml" + VML_NS + ">\r\n <v:shape id=\"_x0000_s2049\" type=\"#_x0000_t201\" "
        "style='position:absolute;margin-left:0;margin-top:0;width:200pt;height:100pt'>\r\n"
        '  <v:textbox><div><font face="Tahoma">Dialog<br>Caption</font></div></v:textbox>\r\n'
        '  <x:ClientData ObjectType="Dialog"><x:Anchor>0, 0, 0, 0, 4, 0, 8, 0</x:Anchor></x:ClientData>\r\n'
        " </v:shape></xml>").encode()
    parts["xl/macrosheets/sheet1.xml"] = (
        HEAD + '<xm:macrosheet xmlns="' + MAIN + '" xmlns:r="' + REL + '" '
        'xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main"><dimension ref="A1:A2"/>'
        '<sheetViews><sheetView workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="15"/>'
        '<sheetData><row r="1"><c r="A1" t="b"><f>ALERT("hi")</f><v>1</v></c></row>'
        '<row r="2"><c r="A2" t="b"><f>RETURN()</f><v>1</v></c></row></sheetData>'
        '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
        '<pageSetup orientation="portrait" r:id="rId1"/></xm:macrosheet>').encode()
    parts["xl/macrosheets/_rels/sheet1.xml.rels"] = (
        HEAD + '<Relationships xmlns="' + PKG_REL + '"><Relationship Id="rId1" Type="' + REL +
        '/printerSettings" Target="../printerSettings/printerSettings7.bin"/></Relationships>').encode()
    parts["xl/printerSettings/printerSettings7.bin"] = bytes(range(256))
    add_types(parts,
              '<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>'
              '<Default Extension="bin" '
              'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"/>'
              '<Override PartName="/xl/dialogsheets/sheet1.xml" '
              'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.dialogsheet+xml"/>'
              '<Override PartName="/xl/macrosheets/sheet1.xml" ContentType="application/vnd.ms-excel.macrosheet+xml"/>')
    rels = parts["xl/_rels/workbook.xml.rels"].decode()
    parts["xl/_rels/workbook.xml.rels"] = rels.replace(
        "</Relationships>",
        '<Relationship Id="rId90" Type="' + REL + '/dialogsheet" Target="dialogsheets/sheet1.xml"/>'
        '<Relationship Id="rId91" Type="http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet" '
        'Target="/xl/macrosheets/sheet1.xml"/></Relationships>').encode()
    book = parts["xl/workbook.xml"].decode()
    book = book.replace('<workbook xmlns="' + MAIN + '"', '<workbook xmlns="' + MAIN + '" xmlns:r="' + REL + '"', 1)
    book, n = re.subn(r'(<sheet [^>]*name="Tail")',
                      '<sheet name="Dialog1" sheetId="90" r:id="rId90"/>'
                      '<sheet name="Macro1" sheetId="91" state="hidden" r:id="rId91"/>\\1', book)
    assert n == 1
    parts["xl/workbook.xml"] = book.encode()
    write_parts(out, parts)


def facts(path):
    z = zipfile.ZipFile(path)
    types = ET.fromstring(z.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower(): d.get("ContentType") for d in types.findall("{%s}Default" % CT)}
    overrides = {o.get("PartName").lstrip("/"): o.get("ContentType") for o in types.findall("{%s}Override" % CT)}

    def type_of(member):  # media types ignore letter case
        return (overrides.get(member) or defaults.get(member.rsplit(".", 1)[-1].lower(), "")).lower()

    def digest(data):
        return hashlib.sha1(data).hexdigest()

    def canonical(data):
        # The writer gives a chart sheet the default page margins that the
        # source may leave out.
        tree = ET.fromstring(data)
        for margins in tree.findall("{%s}pageMargins" % MAIN):
            tree.remove(margins)
        return digest(ET.canonicalize(ET.tostring(tree, encoding="unicode"), strip_text=True).encode())

    book = main_part(z)
    book_rels = rels_of(z, book)
    lines = []
    for sheet in ET.fromstring(z.read(book)).find("{%s}sheets" % MAIN):
        name = sheet.get("name")
        kind, member, _ = book_rels[sheet.get("{%s}id" % REL)]
        lines.append("sheet\t%s\t%s\t%s\t%s" % (name, sheet.get("state", "visible"), kind, type_of(member)))
        modelled = kind.endswith("/chartsheet")
        if not kind.endswith("/worksheet"):
            pending = [("", kind, member)]
            while pending:
                path, rtype, part = pending.pop(0)
                data = z.read(part)
                fact = canonical(data) if modelled and part.endswith(".xml") else digest(data)
                lines.append("part\t%s\t%s\t%s\t%s\t%s" % (name, path, rtype, type_of(part), fact))
                if modelled and rtype.endswith("/chart"):
                    continue  # the chart is carried through whole; what it names is its own business
                for rid, (sub_type, target, external) in rels_of(z, part).items():
                    if external:
                        lines.append("external\t%s\t%s/%s\t%s\t%s" % (name, path, rid, sub_type, target))
                    else:
                        pending.append((path + "/" + rid, sub_type, target))
        for sub_type, target, external in rels_of(z, member).values():
            if sub_type.endswith("/vmlDrawing") and not external and target in z.namelist():
                lines.append("vml\t%s\t%s" % (name, digest(z.read(target))))
    return lines


def shapes(path):
    z = zipfile.ZipFile(path)
    book = main_part(z)
    book_rels = rels_of(z, book)
    lines = []
    for sheet in ET.fromstring(z.read(book)).find("{%s}sheets" % MAIN):
        member = book_rels[sheet.get("{%s}id" % REL)][1]
        for sub_type, target, external in rels_of(z, member).values():
            if not sub_type.endswith("/vmlDrawing") or external:
                continue
            for data in ET.fromstring(z.read(target)).iter("{urn:schemas-microsoft-com:office:excel}ClientData"):
                row = data.findtext("{urn:schemas-microsoft-com:office:excel}Row", "").strip()
                col = data.findtext("{urn:schemas-microsoft-com:office:excel}Column", "").strip()
                lines.append("%s\t%s\t%s\t%s" % (sheet.get("name"), data.get("ObjectType"), row, col))
    return lines


def main(argv):
    if argv[1] == "vml":
        make_vml(argv[2], argv[3] if len(argv) > 3 else "lenient")
    elif argv[1] == "kinds":
        make_kinds(argv[2])
    elif argv[1] == "facts":
        print("\n".join(facts(argv[2])))
    elif argv[1] == "shapes":
        print("\n".join(shapes(argv[2])))
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
