"""The cell notes of an .xls file as xlrd reads them:

  xlrd_notes.py FILE

One line per note, by sheet, then row, then column:
  <sheet index><TAB><cell, A1 style><TAB><author><TAB><shown 0|1><TAB><text>
author and text escaped as the cell dumps escape texts (backslash, tab,
line feed and carriage return as \\\\, \\t, \\n, \\r). A note whose text xlrd
did not find prints an empty text. When xlrd cannot read the file:
error<TAB><reason>, exit status 1.
"""
import sys

import xlrd

from oracle_text import col_letters, esc


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True, on_demand=True)
    for si in range(book.nsheets):
        sheet = book.sheet_by_index(si)
        for (r, c), note in sorted(sheet.cell_note_map.items()):
            print(si, '%s%d' % (col_letters(c), r + 1), esc(note.author or ''), 1 if note.show else 0,
                  esc(note.text or ''), sep='\t')
        book.unload_sheet(si)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: xlrd_notes.py FILE')
    try:
        main(sys.argv[1])
    except Exception as e:  # xlrd fails with assertions and index errors alike
        print('error', esc('%s: %s' % (type(e).__name__, e)), sep='\t')
        sys.exit(1)
