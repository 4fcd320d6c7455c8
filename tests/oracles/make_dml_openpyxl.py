#!/usr/bin/python3
"""A package of charts as openpyxl anchors them, for the drawing tests.

  make_dml_openpyxl.py OUT.xlsx

A bar chart placed at a cell (openpyxl writes a one-cell anchor: the cell
and the chart's size), an area chart placed on the sheet (an absolute
anchor: position and size) and a pie chart between two cells (a two-cell
anchor), all drawn from the sheet's cells. Its drawing part has no
prefixes: the spreadsheet drawing namespace is the default one.
"""
import sys

from openpyxl import Workbook
from openpyxl.chart import AreaChart, BarChart, PieChart, Reference
from openpyxl.drawing.spreadsheet_drawing import AbsoluteAnchor, AnchorMarker, TwoCellAnchor
from openpyxl.drawing.xdr import XDRPoint2D, XDRPositiveSize2D
from openpyxl.utils.units import cm_to_EMU


def main():
    wb = Workbook()
    ws = wb.active
    ws.title = 'Charts'
    ws.append(['Month', 'Sales', 'Costs'])
    for month, sales, costs in ((1, 40, 30), (2, 55, 35), (3, 35, 30), (4, 70, 45)):
        ws.append([month, sales, costs])
    data = Reference(ws, min_col=2, max_col=3, min_row=1, max_row=5)

    bar = BarChart()
    bar.title = 'At a cell'
    bar.add_data(data, titles_from_data=True)
    ws.add_chart(bar, 'E2')

    area = AreaChart()
    area.title = 'On the sheet'
    area.add_data(data, titles_from_data=True)
    area.anchor = AbsoluteAnchor(pos=XDRPoint2D(cm_to_EMU(1.5), cm_to_EMU(9)),
                                 ext=XDRPositiveSize2D(cm_to_EMU(11), cm_to_EMU(6.5)))
    ws.add_chart(area)

    pie = PieChart()
    pie.title = 'Between cells'
    pie.add_data(Reference(ws, min_col=2, min_row=1, max_row=5), titles_from_data=True)
    pie.anchor = TwoCellAnchor(_from=AnchorMarker(col=8, colOff=cm_to_EMU(0.5), row=18, rowOff=cm_to_EMU(0.2)),
                               to=AnchorMarker(col=13, row=32))
    ws.add_chart(pie)
    wb.save(sys.argv[1])


if __name__ == '__main__':
    main()
