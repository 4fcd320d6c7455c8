"""Where each pivot table of a package stands and what its first cell
shows: the location as the package's XML writes it (package_pivots.py's
order and reading) and the value openpyxl reads in the location's top-left
cell of the table's sheet:

  pivot_corners.py FILE

One line per pivot table, tab-separated: SHEET (the sheet's position, every
kind of sheet counting), LOCATION, TEXT (the cell's value as Python prints
it, "" for an empty cell, "?" for a location that names no cell). Texts are
escaped as `wbtool cells` escapes them."""
import warnings
import zipfile

import openpyxl
from openpyxl.utils.cell import range_boundaries

from oracle_text import esc
from package_objects import main
from package_pivots import pivots
from package_rels import sheet_entries

warnings.simplefilter("ignore")


def corners(path):
    names = {position: sheet.get('name') for position, sheet, _, _ in sheet_entries(zipfile.ZipFile(path))}
    book = openpyxl.load_workbook(path, data_only=True)
    out = []
    for line in pivots(path):
        position, location = line.split('\t')[:2]
        try:
            col, row = range_boundaries(location)[:2]
            value = book[names[int(position)]].cell(row=row, column=col).value
            text = '' if value is None else str(value)
        except (KeyError, TypeError, ValueError):
            text = '?'
        out.append('\t'.join([position, location, esc(text)]))
    return out


if __name__ == '__main__':
    main(corners, 'pivot_corners.py')
