"""How LibreOffice adjusts a formula's reference to a span of rows or
columns when lines are inserted or deleted (through UNO).

  lo_line_edits.py CASES

CASES has one edit a line: "AXIS FIRST LAST AT DELTA" with AXIS R (rows:
the span is B(FIRST+1):B(LAST+1)) or C (columns: the span on row 2), 0-based
lines, DELTA lines inserted before AT (> 0) or lines AT..AT-DELTA-1 deleted
(< 0). Prints, a line per case, "FIRST LAST" of the reference afterwards
(0-based; a whole column or row as 0 and the last line), or "LOST" when the
reference became an error. Prints GRID ROWS COLS first (the office's sheet
size); lo_uno's NO-OFFICE line when LibreOffice does not answer.
"""
import os
import re
import sys

import uno
from com.sun.star.table import CellRangeAddress

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lo_uno  # noqa: E402
from oracle_text import col_letters  # noqa: E402


def col_number(name):
    n = 0
    for ch in name:
        n = n * 26 + ord(ch) - 64
    return n - 1


cases = [line.split() for line in open(sys.argv[1]) if line.strip()]

with lo_uno.Office(lo_uno.profile_beside(sys.argv[1])) as desktop:
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (lo_uno.prop("Hidden", True),))
    try:
        first_sheet = doc.Sheets.getByIndex(0)
        max_row = first_sheet.Rows.Count - 1
        max_col = first_sheet.Columns.Count - 1
        print("GRID %d %d" % (max_row + 1, max_col + 1))
        for axis, first, last, at, delta in cases:
            first, last, at, delta = int(first), int(last), int(at), int(delta)
            rows = axis == "R"
            doc.Sheets.insertNewByName("T", 1)
            sheet = doc.Sheets.getByName("T")
            if rows:
                ref = "$T.$B$%d:$B$%d" % (first + 1, last + 1)
            else:
                ref = "$T.$%s$2:$%s$2" % (col_letters(first), col_letters(last))
            first_sheet.getCellByPosition(0, 0).setFormula("=SUM(%s)" % ref)
            lines = CellRangeAddress()
            lines.Sheet = 1
            lines.StartColumn, lines.EndColumn, lines.StartRow, lines.EndRow = 0, max_col, 0, max_row
            count = delta if delta > 0 else -delta
            if rows:
                lines.StartRow, lines.EndRow = at, at + count - 1
            else:
                lines.StartColumn, lines.EndColumn = at, at + count - 1
            if delta > 0:
                mode = uno.Enum("com.sun.star.sheet.CellInsertMode", "ROWS" if rows else "COLUMNS")
                sheet.insertCells(lines, mode)
            else:
                mode = uno.Enum("com.sun.star.sheet.CellDeleteMode", "ROWS" if rows else "COLUMNS")
                sheet.removeRange(lines, mode)
            text = first_sheet.getCellByPosition(0, 0).getFormula()
            doc.Sheets.removeByName("T")
            if "#REF" in text:
                print("LOST")
                continue
            if rows:
                whole = re.search(r"\$B:\$B", text)
                span = re.search(r"\$B\$(\d+):\$B\$(\d+)", text)
                if whole:
                    print("0 %d" % max_row)
                elif span:
                    print("%d %d" % (int(span.group(1)) - 1, int(span.group(2)) - 1))
                else:
                    print("UNREAD " + text)
            else:
                whole = re.search(r"\$2:\$2", text)
                span = re.search(r"\$([A-Z]+)\$2:\$([A-Z]+)\$2", text)
                if whole:
                    print("0 %d" % max_col)
                elif span:
                    print("%d %d" % (col_number(span.group(1)), col_number(span.group(2))))
                else:
                    print("UNREAD " + text)
    finally:
        doc.close(True)
