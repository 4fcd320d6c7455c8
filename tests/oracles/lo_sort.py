"""Sorts a block of the first sheet of a workbook in LibreOffice (through
UNO) and prints one column of the block afterwards, one value a line, as
the text of a csv column.

  lo_sort.py BOOK COLS ROWS KEYS OUT_COL

The block is A1 to COLS columns by ROWS rows, without a header row; KEYS
are the 0-based key columns, comma-separated, each ascending and
case-insensitive, in LibreOffice's default (non-natural) collation.
Prints lo_uno's NO-OFFICE line when LibreOffice does not answer, NO-BOOK when it does not
open the file.
"""
import os
import sys

import uno

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lo_uno  # noqa: E402

book, cols, rows, keys, out_col = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])

with lo_uno.Office(lo_uno.profile_beside(book)) as desktop:
    doc = lo_uno.load(desktop, book)
    if doc is None:
        print("NO-BOOK")
        sys.exit(0)
    try:
        sheet = doc.Sheets.getByIndex(0)
        block = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1)
        fields = []
        for k in keys.split(","):
            field = uno.createUnoStruct("com.sun.star.table.TableSortField")
            field.Field = int(k)
            field.IsAscending = True
            field.IsCaseSensitive = False
            fields.append(field)
        descriptor = (lo_uno.prop("SortFields", uno.Any("[]com.sun.star.table.TableSortField", tuple(fields))),
                      lo_uno.prop("ContainsHeader", False),
                      lo_uno.prop("IsSortColumns", False))
        uno.invoke(block, "sort", (descriptor,))
        for (value,) in sheet.getCellRangeByPosition(out_col, 0, out_col, rows - 1).getDataArray():
            print(value if isinstance(value, str) else "%.15g" % value)
    finally:
        doc.close(True)
