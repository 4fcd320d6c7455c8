"""LibreOffice's optimal row height and optimal column width of cells,
through UNO, in pixels at 96 per inch.

  lo_optimal_size.py CASES

CASES is a tab-separated file, one cell a line:
  name, font name, size (points), bold (0/1), wrap (0/1), column width in
  pixels (0: LibreOffice's default), text ("\\n" for a line break)
Case i goes to column i, row i, alone in its row and column. Prints for
each case "name<TAB>row height<TAB>column width" (pixels, rounded), the row
height measured with the given column width and the column width measured
afterwards. Prints lo_uno's NO-OFFICE line when LibreOffice does not answer.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lo_uno  # noqa: E402

cases_path = sys.argv[1]
cases = []
with open(cases_path, encoding="utf-8") as f:
    for line in f:
        line = line.rstrip("\n")
        if not line:
            continue
        name, font, size, bold, wrap, width, text = line.split("\t")
        cases.append((name, font, float(size), bold == "1", wrap == "1", int(width), text.replace("\\n", "\n")))


def to_pixels(hmm):
    return int(round(hmm / 2540.0 * 96))


with lo_uno.Office(lo_uno.profile_beside(cases_path)) as desktop:
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (lo_uno.prop("Hidden", True),))
    try:
        sheet = doc.Sheets.getByIndex(0)
        for i, (name, font, size, bold, wrap, width, text) in enumerate(cases):
            cell = sheet.getCellByPosition(i, i)
            cell.setString(text)
            cell.CharFontName = font
            cell.CharHeight = size
            cell.CharWeight = 150.0 if bold else 100.0
            cell.IsTextWrapped = wrap
            column = sheet.Columns.getByIndex(i)
            if width > 0:
                column.Width = int(round(width * 2540.0 / 96))
            row = sheet.Rows.getByIndex(i)
            row.OptimalHeight = True
            height = to_pixels(row.Height)
            column.OptimalWidth = True
            print("%s\t%d\t%d" % (name, height, to_pixels(column.Width)))
    finally:
        doc.close(True)
