#!/usr/bin/python3
"""Writes the .xls chart fixture into OUTDIR.

  make_chart_fixtures.py OUTDIR

Made by LibreOffice (headless, a private profile, through python3-uno, with
the office of make_drawing_fixtures.py), saved as "MS Excel 97":
  embedded_charts.xls  one sheet "Data" with three series of four values and
                       two embedded charts: a column chart with a title and
                       a legend, a line chart with symbols (data formats
                       with MARKERFORMAT records)
Prints the file written.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_drawing_fixtures import Office  # noqa: E402


def make_embedded_charts(office, path):
    from com.sun.star.awt import Rectangle
    from com.sun.star.table import CellRangeAddress
    doc = office.new_calc()
    sheet = doc.Sheets.getByIndex(0)
    sheet.Name = 'Data'
    rows = [('', 'North', 'South', 'West'), ('Q1', 3, 5, 2), ('Q2', 4, 6, 3), ('Q3', 6, 4, 5), ('Q4', 8, 7, 4)]
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            cell = sheet.getCellByPosition(c, r)
            if isinstance(value, str):
                cell.setString(value)
            else:
                cell.setValue(value)
    area = CellRangeAddress()
    area.Sheet, area.StartColumn, area.StartRow, area.EndColumn, area.EndRow = 0, 0, 0, 3, 4
    charts = sheet.Charts
    charts.addNewByName('Columns', Rectangle(6000, 500, 9000, 6000), (area,), True, True)
    charts.addNewByName('Lines', Rectangle(6000, 7000, 9000, 6000), (area,), True, True)
    columns = charts.getByName('Columns').EmbeddedObject
    columns.HasMainTitle = True
    columns.Title.String = 'Sales by quarter'
    columns.HasLegend = True
    lines = charts.getByName('Lines').EmbeddedObject
    lines.setDiagram(lines.createInstance('com.sun.star.chart.LineDiagram'))
    lines.Diagram.SymbolType = -3  # automatic symbols: a marker per point
    office.save_xls(doc, path)


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    work = tempfile.mkdtemp(prefix='chart-fixtures-')
    try:
        office = Office(work)
        try:
            make_embedded_charts(office, os.path.join(outdir, 'embedded_charts.xls'))
        finally:
            office.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(os.path.join(outdir, 'embedded_charts.xls'))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: make_chart_fixtures.py OUTDIR')
    main(sys.argv[1])
