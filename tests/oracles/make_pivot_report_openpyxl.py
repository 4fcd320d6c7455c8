#!/usr/bin/python3
"""A package whose pivot table holds its report in cells, with the row and
column items that say which members each report row and column stands for
(python3-openpyxl's pivot classes, the report computed here):

  make_pivot_report_openpyxl.py OUT.xlsx [--wrong]

  "Data"    make_pivot_openpyxl.py's six rows of Region, Product, Amount
            ("north" and "North" one member)
  "Report"  "Nested" at A3: rows Region then Product, each region with a
            subtotal after its products, a grand total; columns the data
            pseudo-field: sum and max of Amount; tabular, data from C4.
            Row items repeat the region of the row before (r="1").

With --wrong the cell of south / Pears, sum, holds 2 instead of 1 (the
fault a comparison of the report against a refresh must name).
Prints nothing; exits non-zero on failure.
"""
import sys

from openpyxl.pivot.cache import WorksheetSource
from openpyxl.pivot.table import Index, Location, RowColField, RowColItem

from make_pivot_openpyxl import PRODUCTS, REGIONS, ROWS, cache, data_book, table

SUM, MAX = 0, 1


def report():
    """[(row item, label texts, (sum, max), (region, product))], in the
    order of the field items."""
    out = []
    grand = []
    for r, region in enumerate(REGIONS):
        mine = [row for row in ROWS if row[0].lower() == region]
        first = True
        for p, product in enumerate(PRODUCTS):
            amounts = [row[2] for row in mine if row[1] == product]
            if not amounts:
                continue
            item = RowColItem(x=[Index(v=r), Index(v=p)]) if first else RowColItem(r=1, x=[Index(v=p)])
            out.append((item, (region if first else None, product), (sum(amounts), max(amounts)), (region, product)))
            first = False
        amounts = [row[2] for row in mine]
        grand += amounts
        out.append((RowColItem(t='default', x=[Index(v=r)]), (region + ' Total', None), (sum(amounts), max(amounts)),
                    (region, None)))
    out.append((RowColItem(t='grand', x=[Index(v=0)]), ('Grand Total', None), (sum(grand), max(grand)), (None, None)))
    return out


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != '--wrong'):
        sys.exit('usage: make_pivot_report_openpyxl.py OUT.xlsx [--wrong]')
    wb = data_book()
    sheet = wb.create_sheet('Report')
    rows = report()
    last = 3 + len(rows)
    t = table('Nested', 'A3:D%d' % last, cache(WorksheetSource(ref='A1:C7', sheet='Data'), True), 1, rows=(0, 1),
              data=((2, 'Sum of Amount', 'sum'), (2, 'Max of Amount', 'max')))
    t.location = Location(ref='A3:D%d' % last, firstHeaderRow=0, firstDataRow=1, firstDataCol=2)
    t.colFields = [RowColField(x=-2)]
    t.rowItems = [row[0] for row in rows]
    t.colItems = [RowColItem(x=[Index(v=0)]), RowColItem(i=1, x=[Index(v=1)])]
    sheet._pivots.append(t)
    for c, text in enumerate(('Region', 'Product', 'Sum of Amount', 'Max of Amount'), start=1):
        sheet.cell(row=3, column=c, value=text)
    for n, (_, labels, values, members) in enumerate(rows, start=4):
        for c, text in enumerate(labels, start=1):
            if text is not None:
                sheet.cell(row=n, column=c, value=text)
        sheet.cell(row=n, column=3, value=values[SUM])
        sheet.cell(row=n, column=4, value=values[MAX])
        if len(sys.argv) == 3 and members == ('south', 'Pears'):
            sheet.cell(row=n, column=3, value=2.0)
    wb.save(sys.argv[1])


if __name__ == '__main__':
    main()
