"""Compares the rich-text cells of a workbook as an independent reader sees
them with the HTML the engine made of them.

Usage: richtext_html_runs.py BOOK DUMP.tsv
BOOK is an .xls file (read with xlrd, formatting_info=True) or an .xlsx
file (its shared strings and styles read directly from the package XML). DUMP holds
lines "CELL<TAB>KEY<TAB>html" (KEY is sheet:row:col, all 0-based; backslash, line
feed, carriage return and tab of the HTML written as \\\\, \\n, \\r, \\t), "FONT<TAB>FontN<TAB>
name<TAB>bold<TAB>italic<TAB>RRGGBB" (the engine's fonts named by the spans'
classes) and "CELLFONT<TAB>KEY<TAB>name<TAB>bold<TAB>italic<TAB>RRGGBB" (the
engine's font of a cell's bare first piece).
The HTML is parsed with html.parser. Each cell prints one line per side,
"KEY reader: ..." and "KEY html: ...", pieces as text|name|b|i|rgb; exit
status 1 when any cell differs.
"""
import os
import re
import sys
from html.parser import HTMLParser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_rels import sheet_entries  # noqa: E402


class Spans(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.pieces = []  # [class or None, text]
        self.current = None

    def handle_starttag(self, tag, attrs):
        if tag == "span":
            self.current = dict(attrs).get("class")
            self.pieces.append([self.current, ""])

    def handle_endtag(self, tag):
        if tag == "span":
            self.current = None

    def handle_data(self, data):
        if self.current is None and (not self.pieces or self.pieces[-1][0] is not None):
            self.pieces.append([None, ""])
        self.pieces[-1][1] += data


def piece(text, name, bold, italic, rgb):
    return "%s|%s|%d|%d|%s" % (ascii(text), name, int(bool(bold)), int(bool(italic)), rgb.upper())


def xls_pieces(path, refs):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)

    def font_piece(text, index):
        font = book.font_list[index]
        rgb = book.colour_map.get(font.colour_index)
        rgb = "%02X%02X%02X" % rgb if rgb else "000000"
        return piece(text, font.name, font.bold, font.italic, rgb)

    result = {}
    for ref in refs:
        index, row, col = (int(v) for v in ref.split(":"))
        sheet = book.sheet_by_index(index)
        text = sheet.cell_value(row, col)
        cell_font = book.xf_list[sheet.cell_xf_index(row, col)].font_index
        runs = sheet.rich_text_runlist_map.get((row, col), [])
        pieces = []
        if not runs or runs[0][0] > 0:
            end = runs[0][0] if runs else len(text)
            pieces.append(font_piece(text[:end], cell_font))
        for k, (start, font) in enumerate(runs):
            end = runs[k + 1][0] if k + 1 < len(runs) else len(text)
            pieces.append(font_piece(text[start:end], font))
        result[ref] = pieces
    return result


def xlsx_pieces(path, refs):
    # The package's own XML, read directly: shared strings with their runs,
    # and the cell formats' fonts for plain pieces.
    import zipfile
    import xml.etree.ElementTree as ET
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
          "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
    pkg = zipfile.ZipFile(path)

    def xml(name):
        return ET.fromstring(pkg.read(name))

    def font_of(node, name_tag):
        def val(tag, default=None):
            e = node.find("m:" + tag, ns)
            return default if e is None else e.get("val", "1")
        color = node.find("m:color", ns)
        rgb = color.get("rgb") if color is not None else None
        bold = val("b", "0") not in ("0", "false")
        italic = val("i", "0") not in ("0", "false")
        return val(name_tag, ""), bold, italic, rgb[-6:] if rgb else "000000"

    def text_of(node):
        return "".join(t.text or "" for t in node.iter("{%s}t" % ns["m"]))

    strings = []
    if "xl/sharedStrings.xml" in pkg.namelist():
        for si in xml("xl/sharedStrings.xml").findall("m:si", ns):
            runs = si.findall("m:r", ns)
            if not runs:
                strings.append([(text_of(si), None)])
                continue
            pieces = []
            for r in runs:
                rpr = r.find("m:rPr", ns)
                pieces.append((text_of(r), font_of(rpr, "rFont") if rpr is not None else None))
            strings.append(pieces)
    styles = xml("xl/styles.xml")
    fonts = [font_of(f, "name") for f in styles.find("m:fonts", ns).findall("m:font", ns)]
    xfs = [int(x.get("fontId", "0")) for x in styles.find("m:cellXfs", ns).findall("m:xf", ns)]
    sheet_parts = [part for _, _, part, _ in sheet_entries(pkg)]

    def cell_ref(row, col):
        letters = ""
        col += 1
        while col:
            col, rem = divmod(col - 1, 26)
            letters = chr(65 + rem) + letters
        return "%s%d" % (letters, row + 1)

    result = {}
    for ref in refs:
        index, row, col = (int(v) for v in ref.split(":"))
        sheet = xml(sheet_parts[index])
        cell = next(c for c in sheet.iter("{%s}c" % ns["m"]) if c.get("r") == cell_ref(row, col))
        cell_font = fonts[xfs[int(cell.get("s", "0"))]]
        if cell.get("t") == "s":
            value = strings[int(cell.find("m:v", ns).text)]
        elif cell.get("t") == "inlineStr":
            value = [(text_of(cell.find("m:is", ns)), None)]
        else:
            value = [(cell.find("m:v", ns).text, None)]
        result[ref] = [piece(text, *(font or cell_font)) for text, font in value]
    return result


def main():
    book, dump = sys.argv[1], sys.argv[2]
    fonts, cells, cellfonts = {}, {}, {}
    with open(dump, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line:
                continue
            parts = line.split("\t")
            if parts[0] == "FONT":
                fonts[parts[1]] = parts[2:]
            elif parts[0] == "CELLFONT":
                cellfonts[parts[1]] = parts[2:]
            elif parts[0] == "CELL":
                escapes = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}
                cells[parts[1]] = re.sub(r"\\(.)", lambda m: escapes[m.group(1)], parts[2])
    reader = xls_pieces if book.lower().endswith(".xls") else xlsx_pieces
    expected_all = reader(book, list(cells))
    bad = 0
    for ref, html in cells.items():
        parser = Spans()
        parser.feed(html)
        parser.close()
        got = []
        for cls, text in parser.pieces:
            name, b, i, rgb = fonts[cls] if cls else cellfonts[ref]
            got.append(piece(text, name, b == "1", i == "1", rgb))
        expected = expected_all[ref]
        print("%s reader: %s" % (ref, " ; ".join(expected)))
        print("%s html:   %s" % (ref, " ; ".join(got)))
        if expected != got:
            bad += 1
    sys.exit(1 if bad else 0)


main()
