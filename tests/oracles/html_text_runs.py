"""Oracle of formatted text in HTML (as LibreOffice writes it): the text of
each paragraph or table cell of the HTML file named on the command line, cut
into pieces of one formatting, one line per piece:
block, in-table (0/1), text, bold, italic, underline (0/1), colour (rrggbb
or empty), font face (the first of the list), size in points (or empty),
hyperlink address (or empty), separated by tabs. Runs of white space in the
text become one space."""
import re
import sys
from html.parser import HTMLParser

BLOCKS = {"p", "td", "th", "li", "h1", "h2", "h3", "h4", "h5", "h6", "div"}
VOID = {"br", "meta", "img", "col", "hr", "link", "input"}


class Runs(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = [dict(b=0, i=0, u=0, color="", face="", size="", href="", table=0)]
        self.tags = []
        self.block = -1
        self.pieces = []
        self.in_body = False

    def state(self):
        return self.stack[-1]

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "body":
            self.in_body = True
        if tag in VOID:
            if tag == "br":
                self.handle_data("\n")
            return
        s = dict(self.state())
        if tag in ("b", "strong"):
            s["b"] = 1
        elif tag in ("i", "em"):
            s["i"] = 1
        elif tag == "u":
            s["u"] = 1
        elif tag == "table":
            s["table"] = 1
        elif tag == "a" and a.get("href"):
            s["href"] = a["href"]
        if tag == "font":
            if a.get("color"):
                s["color"] = a["color"].lstrip("#").lower()
            if a.get("face"):
                s["face"] = a["face"].split(",")[0].strip()
        style = a.get("style") or ""
        m = re.search(r"font-size:\s*([0-9.]+)pt", style)
        if m:
            s["size"] = m.group(1)
        m = re.search(r"(?<![-\w])color:\s*#([0-9a-fA-F]{6})", style)
        if m:
            s["color"] = m.group(1).lower()
        if re.search(r"font-weight:\s*bold", style):
            s["b"] = 1
        if re.search(r"font-style:\s*italic", style):
            s["i"] = 1
        if re.search(r"text-decoration:[^;]*underline", style):
            s["u"] = 1
        if tag in BLOCKS:
            self.block += 1
        self.stack.append(s)
        self.tags.append(tag)

    def handle_endtag(self, tag):
        if tag in VOID or tag not in self.tags:
            return
        while self.tags:
            t = self.tags.pop()
            self.stack.pop()
            if t == tag:
                break

    def handle_data(self, data):
        if not self.in_body or self.block < 0:
            return
        text = re.sub(r"\s+", " ", data)
        if not text:
            return
        s = self.state()
        key = (self.block, s["table"], s["b"], s["i"], s["u"], s["color"], s["face"], s["size"], s["href"])
        if self.pieces and self.pieces[-1][0] == key:
            self.pieces[-1][1] += text
        else:
            self.pieces.append([key, text])


p = Runs()
with open(sys.argv[1], encoding="utf-8") as f:
    p.feed(f.read())
for key, text in p.pieces:
    block, table, b, i, u, color, face, size, href = key
    if text.strip():
        print("\t".join(str(x) for x in (block, table, text, b, i, u, color, face, size, href)))
