#!/usr/bin/python3
"""A package whose pivot cache LibreOffice fills from cells of every kind
(a DataPilot table through python3-uno):

  make_pivot_cell_kinds_libreoffice.py OUT.xlsx [PROFILE_DIR]

"Source" holds under a header three columns: Key and Same hold the same
cells, one of each kind a cell can hold, as a constant and as a formula's
result where LibreOffice has both: a number, a date (a date format), a
text, an empty text (="" only: a constant cannot be one), a blank and
errors (#DIV/0! and #N/A, formulas only); N holds 1 in every row. The
table "Kinds" at F2 has the row field Key and the data field sum of N;
LibreOffice writes the shared items of every field as it filled them.
Prints the file written; ends as lo_uno does when the office does not answer.
"""
import os
import sys

import lo_uno
from make_pivot_libreoffice import add_table, address, cell

# (kind, content): a number set as a value, a string set as a text, a
# formula, or None for an empty cell.
CELLS = [
    ('value', 2.5), ('formula', '=1+1.5'),
    ('date', 45000.0), ('date formula', '=44999+1'),
    ('text', 'pear'), ('formula', '="pe"&"ar"'),
    ('formula', '=""'), ('formula', '=""'),
    ('blank', None),
    ('formula', '=1/0'), ('formula', '=NA()'),
]


def make(desktop, out):
    from com.sun.star.lang import Locale
    from com.sun.star.util.NumberFormat import DATE
    doc = desktop.loadComponentFromURL('private:factory/scalc', '_blank', 0, (lo_uno.prop('Hidden', True),))
    try:
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = 'Source'
        date_format = doc.NumberFormats.getStandardFormat(DATE, Locale())
        for c, text in enumerate(('Key', 'Same', 'N')):
            sheet.getCellByPosition(c, 0).setString(text)
        for r, (kind, content) in enumerate(CELLS, start=1):
            for c in (0, 1):
                target = sheet.getCellByPosition(c, r)
                if kind in ('value', 'date'):
                    target.setValue(content)
                elif kind == 'text':
                    target.setString(content)
                elif content is not None:
                    target.setFormula(content)
                if kind.startswith('date'):
                    target.NumberFormat = date_format
            sheet.getCellByPosition(2, r).setValue(1.0)
        add_table(sheet, 'Kinds', cell(0, 5, 1), address(0, 0, 0, 2, len(CELLS)), rows=('Key',),
                  data=(('N', 'SUM'),))
        lo_uno.store(doc, out, 'Calc MS Excel 2007 XML')
    finally:
        doc.close(True)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit('usage: make_pivot_cell_kinds_libreoffice.py OUT.xlsx [PROFILE_DIR]')
    out = os.path.abspath(sys.argv[1])
    os.makedirs(os.path.dirname(out), exist_ok=True)
    profile = sys.argv[2] if len(sys.argv) > 2 else lo_uno.profile_beside(out)
    with lo_uno.Office(profile) as desktop:
        make(desktop, out)
        print(out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
