"""LibreOffice's own recalculation of a workbook (independent of the
engine):

  lo_recalc_values.py FILE [PROFILE_DIR]

Opens FILE headless, recalculates every formula (calculateAll) and prints
each formula cell as SHEET<TAB>A1<TAB>value: numbers with repr of a float,
texts as they are, errors as LibreOffice shows them. Prints "not opened" and
exits 1 when the office cannot open the file.
"""
import sys

import lo_uno
from oracle_text import col_letters


def main():
    path = sys.argv[1]
    profile = sys.argv[2] if len(sys.argv) > 2 else lo_uno.profile_beside(path)
    from com.sun.star.table.CellContentType import FORMULA as formula_type
    with lo_uno.Office(profile) as desktop:
        doc = lo_uno.load(desktop, path)
        if doc is None:
            print("not opened")
            return 1
        try:
            doc.calculateAll()
            sheets = doc.Sheets
            for i in range(sheets.Count):
                sheet = sheets.getByIndex(i)
                cursor = sheet.createCursor()
                cursor.gotoEndOfUsedArea(False)
                last_col = cursor.RangeAddress.EndColumn
                last_row = cursor.RangeAddress.EndRow
                for r in range(last_row + 1):
                    for c in range(last_col + 1):
                        cell = sheet.getCellByPosition(c, r)
                        if cell.Type != formula_type:
                            continue
                        if cell.getError() != 0:
                            value = cell.getString()
                        elif cell.FormulaResultType2 == 1:  # VALUE
                            value = repr(float(cell.getValue()))
                        else:
                            value = cell.getString()
                        print("%s\t%s%d\t%s" % (sheet.Name, col_letters(c), r + 1, value))
        finally:
            doc.close(True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
