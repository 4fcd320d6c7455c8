"""Compares the rich-text cells of a workbook as an independent reader sees
them with the HTML the engine made of them.

Usage: richtext_html_runs.py BOOK DUMP.tsv
BOOK is an .xls file (read with xlrd, formatting_info=True) or an .xlsx
file (read with openpyxl's rich text, version 3.1 and later). DUMP holds
lines "CELL<TAB>KEY<TAB>html" (KEY is sheet:row:col, all 0-based; backslash, line
feed, carriage return and tab of the HTML written as \\\\, \\n, \\r, \\t), "FONT<TAB>FontN<TAB>
name<TAB>bold<TAB>italic<TAB>RRGGBB" (the engine's fonts named by the spans'
classes) and "CELLFONT<TAB>KEY<TAB>name<TAB>bold<TAB>italic<TAB>RRGGBB" (the
engine's font of a cell's bare first piece).
The HTML is parsed with html.parser. Each cell prints one line per side,
"KEY reader: ..." and "KEY html: ...", pieces as text|name|b|i|rgb; exit
status 1 when any cell differs.
"""
import re
import sys
from html.parser import HTMLParser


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
    import openpyxl
    from openpyxl.cell.rich_text import CellRichText, TextBlock
    sheets = openpyxl.load_workbook(path, rich_text=True).worksheets

    def rgb_of(font):
        color = font.color
        return color.rgb[-6:] if color is not None and isinstance(color.rgb, str) else "000000"

    result = {}
    for ref in refs:
        index, row, col = (int(v) for v in ref.split(":"))
        cell = sheets[index].cell(row + 1, col + 1)
        value = cell.value
        pieces = []
        for block in value if isinstance(value, CellRichText) else [value]:
            if isinstance(block, TextBlock):
                f = block.font
                pieces.append(piece(block.text, f.rFont, f.b, f.i, rgb_of(f)))
            else:
                f = cell.font
                pieces.append(piece(block, f.name, f.b, f.i, rgb_of(f)))
        result[ref] = pieces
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
