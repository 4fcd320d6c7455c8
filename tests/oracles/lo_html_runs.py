"""Prints the runs of the body of an HTML file that LibreOffice wrote, one
line each: text|face|bold|italic|underline|color (color as rrggbb or "-").
Adjacent text of the same formatting is one run; whitespace-only text
between blocks is left out. Usage: lo_html_runs.py FILE.html
"""
import re
import sys
from html.parser import HTMLParser


class Runs(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.runs = []
        self.in_body = False

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.in_body = True
            return
        if tag in ("br", "meta", "img"):
            if tag == "br" and self.in_body:
                self.add("\n")
            return
        a = dict(attrs)
        props = {}
        if tag == "b" or tag == "strong":
            props["b"] = 1
        if tag == "i" or tag == "em":
            props["i"] = 1
        if tag == "u":
            props["u"] = 1
        if tag == "font":
            if a.get("face"):
                props["face"] = a["face"].split(",")[0].strip().strip("'\"")
            if a.get("color"):
                props["color"] = a["color"].lstrip("#").lower()
        style = a.get("style") or ""
        m = re.search(r"(?<![-\w])color:\s*#([0-9a-fA-F]{6})", style)
        if m:
            props["color"] = m.group(1).lower()
        m = re.search(r"font-family:\s*([^;]+)", style)
        if m:
            props["face"] = m.group(1).split(",")[0].strip().strip("'\"")
        if re.search(r"font-weight:\s*bold", style):
            props["b"] = 1
        if re.search(r"font-style:\s*italic", style):
            props["i"] = 1
        self.stack.append((tag, props))

    def handle_endtag(self, tag):
        for k in range(len(self.stack) - 1, -1, -1):
            if self.stack[k][0] == tag:
                del self.stack[k:]
                break

    def add(self, text):
        state = {"face": "-", "b": 0, "i": 0, "u": 0, "color": "-"}
        for _, props in self.stack:
            state.update(props)
        key = (state["face"], state["b"], state["i"], state["u"], state["color"])
        if self.runs and self.runs[-1][1] == key:
            self.runs[-1][0] += text
        else:
            self.runs.append([text, key])

    def handle_data(self, data):
        if not self.in_body or not data.strip("\r\n"):
            return
        self.add(data.replace("\r", "").replace("\n", " "))


parser = Runs()
parser.feed(open(sys.argv[1], encoding="utf-8", errors="replace").read())
for text, key in parser.runs:
    print("%s|%s|%d|%d|%d|%s" % ((ascii(text),) + key))
