"""The formatted runs of an HTML file LibreOffice Writer wrote, one JSON
object a line: the text (blanks collapsed as a browser would), bold,
italic, underline, the colour ("#rrggbb", lower case; black when none is
given) and the first face name of the font ("" when none is given).
Adjacent pieces of equal formatting are joined. Only the body is read;
the output is UTF-8.

  python3 lo_html_runs.py FILE.html
"""
import json
import re
import sys
from html.parser import HTMLParser


class Runs(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.in_body = False
        self.stack = []  # (tag, changes)
        self.state = {"b": False, "i": False, "u": False, "color": "#000000", "font": ""}
        self.runs = []

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.in_body = True
            return
        if not self.in_body or tag in ("br", "img", "meta"):
            return
        attrs = dict(attrs)
        old = dict(self.state)
        if tag in ("b", "strong"):
            self.state["b"] = True
        elif tag in ("i", "em"):
            self.state["i"] = True
        elif tag == "u":
            self.state["u"] = True
        elif tag == "font":
            if attrs.get("color"):
                self.state["color"] = attrs["color"].lower()
            if attrs.get("face"):
                self.state["font"] = attrs["face"].split(",")[0].strip().strip("'\"")
        style = attrs.get("style") or ""
        if re.search(r"font-weight:\s*bold", style):
            self.state["b"] = True
        if re.search(r"font-style:\s*italic", style):
            self.state["i"] = True
        if re.search(r"text-decoration:\s*underline", style):
            self.state["u"] = True
        self.stack.append((tag, old))

    def handle_endtag(self, tag):
        if tag == "body":
            self.in_body = False
            return
        if not self.in_body:
            return
        if tag == "p" and self.runs and not self.runs[-1]["text"].endswith("\n"):
            self.runs.append(dict(self.state, text="\n"))
        for k in range(len(self.stack) - 1, -1, -1):
            if self.stack[k][0] == tag:
                self.state = self.stack[k][1]
                del self.stack[k:]
                break

    def handle_data(self, data):
        if not self.in_body:
            return
        text = re.sub(r"\s+", " ", data)
        if text.strip() == "" and (not self.runs or self.runs[-1]["text"].endswith("\n")):
            return
        self.runs.append(dict(self.state, text=text))


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    parser = Runs()
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        parser.feed(f.read())
    joined = []
    for run in parser.runs:
        if run["text"] == "\n":
            continue
        if joined and all(joined[-1][k] == run[k] for k in ("b", "i", "u", "color", "font")):
            joined[-1]["text"] += run["text"]
        else:
            joined.append(run)
    for run in joined:
        print(json.dumps(run, ensure_ascii=False, sort_keys=True))


if __name__ == "__main__":
    main()
