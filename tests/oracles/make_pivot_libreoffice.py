#!/usr/bin/python3
"""Workbooks with pivot tables made by LibreOffice (DataPilot tables through
python3-uno), saved as a package and as OpenDocument:

  make_pivot_libreoffice.py OUTDIR [PROFILE_DIR]

writes OUTDIR/lo_pivots.xlsx ("Calc MS Excel 2007 XML") and
OUTDIR/lo_pivots.ods of one workbook:

  "Source data"  (a name that must be quoted) 300 rows under a header:
                 Region   texts with case variants ("north", "North",
                          "NORTH") and empty cells
                 Product  texts, one with an ampersand "A&B"
                 Day      dates of 2023 and 2024 (a date format)
                 Amount   numbers with fractions, some empty
                 Units    integers
  "Pivots"       "By region" at A3: rows Region, columns Product, page
                 field Units; data sum of Amount and count of Units
                 "By month" at A30: rows Day grouped by months, data
                 average of Amount and max of Units
  "Bands"        "By amount" at B2, of the first 200 rows (a cache of its
                 own): rows Amount grouped in bands of 100 from 0 to 1000,
                 columns Region, data min of Units (the .ods keeps the
                 bands; LibreOffice writes no number grouping to a package)

The rows come from a seeded generator: every run writes the same cells.
Prints the two files written; ends as lo_uno does when the office does not
answer.
"""
import datetime
import os
import random
import sys

import lo_uno

ROWS = 300
REGIONS = ['north', 'North', 'NORTH', 'south', 'South', 'east', 'West', '']
PRODUCTS = ['Apples', 'Pears', 'A&B', 'Plums']


def source_rows():
    rng = random.Random(7)
    base = datetime.date(2023, 1, 1)
    epoch = datetime.date(1899, 12, 30)
    rows = []
    for i in range(ROWS):
        day = base + datetime.timedelta(days=rng.randrange(0, 700))
        amount = round(rng.uniform(0, 999), 2) if i % 17 else ''
        rows.append((REGIONS[rng.randrange(len(REGIONS))], PRODUCTS[i % len(PRODUCTS)],
                     float((day - epoch).days), amount, float(rng.randrange(1, 40))))
    return rows


def fill_source(doc, sheet):
    from com.sun.star.lang import Locale
    from com.sun.star.util.NumberFormat import DATE
    header = ('Region', 'Product', 'Day', 'Amount', 'Units')
    for c, text in enumerate(header):
        sheet.getCellByPosition(c, 0).setString(text)
    for r, row in enumerate(source_rows(), start=1):
        for c, value in enumerate(row):
            if value == '':
                continue
            cell = sheet.getCellByPosition(c, r)
            if isinstance(value, str):
                cell.setString(value)
            else:
                cell.setValue(value)
    date_format = doc.NumberFormats.getStandardFormat(DATE, Locale())
    sheet.getCellRangeByPosition(2, 1, 2, ROWS).NumberFormat = date_format


def address(sheet_index, c1, r1, c2, r2):
    from com.sun.star.table import CellRangeAddress
    a = CellRangeAddress()
    a.Sheet, a.StartColumn, a.StartRow, a.EndColumn, a.EndRow = sheet_index, c1, r1, c2, r2
    return a


def cell(sheet_index, c, r):
    from com.sun.star.table import CellAddress
    a = CellAddress()
    a.Sheet, a.Column, a.Row = sheet_index, c, r
    return a


def field(desc, name):
    fields = desc.getDataPilotFields()
    for i in range(fields.Count):
        f = fields.getByIndex(i)
        if f.Name == name:
            return f
    raise KeyError(name)


def add_table(sheet, name, where, source, rows=(), cols=(), pages=(), data=()):
    """A DataPilot table NAME at WHERE of the SOURCE range; DATA pairs of a
    field name and a GeneralFunction name."""
    import uno
    from com.sun.star.sheet.DataPilotFieldOrientation import COLUMN, DATA, PAGE, ROW
    tables = sheet.getDataPilotTables()
    desc = tables.createDataPilotDescriptor()
    desc.setSourceRange(source)
    for names, orientation in ((rows, ROW), (cols, COLUMN), (pages, PAGE)):
        for n in names:
            field(desc, n).Orientation = orientation
    for n, function in data:
        f = field(desc, n)
        f.Orientation = DATA
        f.Function = uno.Enum('com.sun.star.sheet.GeneralFunction', function)
    tables.insertNewByName(name, where, desc)
    return tables.getByName(name)


def group_fields(table):
    """Day by months, Amount in bands of 100 where the tables
    have them."""
    from com.sun.star.sheet import DataPilotFieldGroupInfo
    from com.sun.star.sheet.DataPilotFieldGroupBy import MONTHS
    fields = table.getDataPilotFields()
    for i in range(fields.Count):
        f = fields.getByIndex(i)
        if f.Name == 'Day' and table.Name == 'By month':
            info = DataPilotFieldGroupInfo()
            info.HasAutoStart = True
            info.HasAutoEnd = True
            info.HasDateValues = True
            info.GroupBy = MONTHS
            f.GroupInfo = info
        elif f.Name == 'Amount' and table.Name == 'By amount':
            info = DataPilotFieldGroupInfo()
            info.HasAutoStart = False
            info.HasAutoEnd = False
            info.Start = 0.0
            info.End = 1000.0
            info.Step = 100.0
            f.GroupInfo = info


def make(desktop, outdir):
    doc = desktop.loadComponentFromURL('private:factory/scalc', '_blank', 0, (lo_uno.prop('Hidden', True),))
    try:
        sheets = doc.Sheets
        source = sheets.getByIndex(0)
        source.Name = 'Source data'
        sheets.insertNewByName('Pivots', 1)
        sheets.insertNewByName('Bands', 2)
        fill_source(doc, source)
        whole = address(0, 0, 0, 4, ROWS)
        pivots = sheets.getByIndex(1)
        add_table(pivots, 'By region', cell(1, 0, 2), whole, rows=('Region',), cols=('Product',),
                  pages=('Units',), data=(('Amount', 'SUM'), ('Units', 'COUNT')))
        by_month = add_table(pivots, 'By month', cell(1, 0, 29), whole, rows=('Day',),
                             data=(('Amount', 'AVERAGE'), ('Units', 'MAX')))
        group_fields(by_month)
        bands = sheets.getByIndex(2)
        by_amount = add_table(bands, 'By amount', cell(2, 1, 1), address(0, 0, 0, 4, 200), rows=('Amount',), cols=('Region',),
                              data=(('Units', 'MIN'),))
        group_fields(by_amount)
        for table in (by_month, by_amount):
            table.refresh()
        written = []
        for name, filter_name in (('lo_pivots.xlsx', 'Calc MS Excel 2007 XML'), ('lo_pivots.ods', 'calc8')):
            path = os.path.join(outdir, name)
            lo_uno.store(doc, path, filter_name)
            written.append(path)
        return written
    finally:
        doc.close(True)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit('usage: make_pivot_libreoffice.py OUTDIR [PROFILE_DIR]')
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    profile = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.abspath(outdir), '.lo-profile')
    with lo_uno.Office(profile) as desktop:
        for path in make(desktop, outdir):
            print(path)
    return 0


if __name__ == '__main__':
    sys.exit(main())
