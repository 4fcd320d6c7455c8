"""Writes a workbook whose cells hold rich text (xlsxwriter's
write_rich_string), every piece with a font of its own, and prints what it
wrote: one JSON object a line with the cell's column and row (0-based),
its text and its runs (the start of each piece, font name, size, bold,
italic, underline "none"/"single"/"double", colour "RRGGBB" with black for
none).

  python3 make_rich_text_xlsx.py OUT.xlsx
"""
import json
import sys

import xlsxwriter

CELLS = [
    # (row, col, [(text, properties)])
    (0, 0, [("Bold red ", {"bold": True, "font_color": "#FF0000"}),
            ("italic blue", {"italic": True, "font_color": "#0000FF", "font_name": "Arial"})]),
    (1, 0, [("Under", {"underline": 1, "font_name": "Times New Roman", "font_size": 14}),
            ("double", {"underline": 2, "font_size": 9}),
            (" acct", {"underline": 33}),
            (" dacct", {"underline": 34, "font_color": "#00A050"})]),
    (2, 1, [("caf\u00e9 ", {"font_name": "Courier New"}),
            ("\u00fcber ", {"bold": True, "italic": True, "font_size": 20}),
            ("\u65e5\u672c", {"font_color": "#123456"})]),
]

UNDERLINE = {0: "none", 1: "single", 2: "double", 33: "single", 34: "double"}


def main():
    book = xlsxwriter.Workbook(sys.argv[1])
    sheet = book.add_worksheet("Rich")
    for row, col, pieces in CELLS:
        parts = []
        runs = []
        at = 0
        for text, props in pieces:
            parts += [book.add_format(props), text]
            runs.append({
                "index": at,
                "font": props.get("font_name", "Calibri"),
                "size": props.get("font_size", 11),
                "b": bool(props.get("bold")),
                "i": bool(props.get("italic")),
                "u": UNDERLINE[props.get("underline", 0)],
                "color": props.get("font_color", "#000000")[1:].upper(),
            })
            at += len(text.encode("utf-16-le")) // 2
        sheet.write_rich_string(row, col, *parts)
        text = "".join(t for t, _ in pieces)
        print(json.dumps({"col": col, "row": row, "text": text, "runs": runs}, ensure_ascii=True))
    book.close()


if __name__ == "__main__":
    main()
