"""LibreOffice's values of the report of make_table_formulas_xlsxwriter.py
after an edit of its "Data" sheet made by LibreOffice itself, or after
the engine's edit (recalculated by LibreOffice), in one office session.

  lo_table_edits.py ITEM...

Each ITEM is "FILE" (recalculated as it is) or "FILE|EDIT", EDIT one of
  cols+AT        a column inserted before column AT (0-based)
  cols-AT-COUNT  COUNT columns deleted from AT
  move-RANGE-TO  the cells of RANGE ("B3:E9") moved to the cell TO ("H12")
Prints a line per item: the values of Report!A1:A6 recalculated (numbers
with repr of a float, errors as LibreOffice shows them), a tab, and the
area of the table's database range ("B3:E9", "-" when there is none).
Prints lo_uno's NO-OFFICE line when LibreOffice does not answer, NOT-OPENED for a file it
does not open.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lo_uno  # noqa: E402
from oracle_text import col_letters  # noqa: E402
from com.sun.star.table import CellAddress, CellRangeAddress  # noqa: E402


def cell(name):
    col = 0
    i = 0
    while name[i].isalpha():
        col = col * 26 + ord(name[i].upper()) - 64
        i += 1
    return col - 1, int(name[i:]) - 1


def edit(doc, text):
    sheet = doc.Sheets.getByName("Data")
    if text.startswith("cols+"):
        sheet.Columns.insertByIndex(int(text[5:]), 1)
    elif text.startswith("cols-"):
        at, count = text[5:].split("-")
        sheet.Columns.removeByIndex(int(at), int(count))
    elif text.startswith("move-"):
        area, to = text[5:].split("-")
        first, last = area.split(":")
        (c1, r1), (c2, r2) = cell(first), cell(last)
        tc, tr = cell(to)
        source = CellRangeAddress(0, c1, r1, c2, r2)
        sheet.moveRange(CellAddress(0, tc, tr), source)
    else:
        raise ValueError(text)


def table_area(doc):
    ranges = doc.DatabaseRanges
    for name in ranges.ElementNames:
        if name.lower() != "sales":
            continue
        a = ranges.getByName(name).DataArea
        return "%s%d:%s%d" % (col_letters(a.StartColumn), a.StartRow + 1, col_letters(a.EndColumn), a.EndRow + 1)
    return "-"


def report(doc):
    sheet = doc.Sheets.getByName("Report")
    values = []
    for r in range(6):
        c = sheet.getCellByPosition(0, r)
        values.append(c.getString() if c.getError() != 0 else repr(float(c.getValue())))
    return " ".join(values)


def main():
    items = sys.argv[1:]
    with lo_uno.Office(lo_uno.profile_beside(items[0].split("|")[0])) as desktop:
        for item in items:
            path, _, change = item.partition("|")
            doc = lo_uno.load(desktop, path)
            if doc is None:
                print("NOT-OPENED")
                continue
            try:
                if change:
                    edit(doc, change)
                doc.calculateAll()
                print("%s\t%s" % (report(doc), table_area(doc)))
            finally:
                doc.close(True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
