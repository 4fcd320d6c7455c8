#!/usr/bin/python3
"""A package of one chart of every kind on a sheet of its own, made by
python3-openpyxl in the form the chart tests make them through the engine,
so that the checks of those charts (schema, openpyxl, LibreOffice's .ods
and its PDF) are shown to work on charts another writer made.

  make_chart_matrix_openpyxl.py OUT.xlsx

Every sheet is named after its kind and holds a 3-column, 9-row block of
numbers in B17:D25 and a chart at A1 over it: one series per column (rows
17 to 25), the first column's rows as x values and each further column as
y values for a scatter chart, and for a bubble chart the x values in row
17 with y values and sizes in the pairs of rows below (rows 18 and 19, 20
and 21, ...). On the sheet "BarNames" row 17 holds the series' names and
the series' values start in row 18.
"""
import sys

import openpyxl
from openpyxl.chart import (AreaChart, AreaChart3D, BarChart, BarChart3D, BubbleChart, DoughnutChart, LineChart,
                            LineChart3D, PieChart, PieChart3D, ProjectedPieChart, RadarChart, Reference,
                            ScatterChart, Series, SurfaceChart3D)

# The kinds in the order of the sheets: (sheet, class, how the series are
# made).
KINDS = [
    ('Area', AreaChart, 'columns'), ('Area3D', AreaChart3D, 'columns'), ('Bar', BarChart, 'columns'),
    ('BarNames', BarChart, 'named'), ('Bar3D', BarChart3D, 'columns'), ('Line', LineChart, 'columns'),
    ('Line3D', LineChart3D, 'columns'), ('Radar', RadarChart, 'columns'), ('Scatter', ScatterChart, 'scatter'),
    ('Doughnut', DoughnutChart, 'columns'), ('Pie', PieChart, 'columns'), ('Pie3D', PieChart3D, 'columns'),
    ('OfPie', ProjectedPieChart, 'columns'), ('Surface', SurfaceChart3D, 'columns'),
    ('Bubble', BubbleChart, 'bubble'), ('Bubble3D', BubbleChart, 'bubble3d'),
]


def fill(ws, named):
    for r in range(17, 26):
        for c, col in enumerate((2, 3, 4)):
            ws.cell(row=r, column=col, value=(r - 16) * (c + 1) + (r * 7 + c * 3) % 5)
    if named:
        for col, name in zip((2, 3, 4), ('North', 'South', 'West')):
            ws.cell(row=17, column=col, value=name)


def main():
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for name, kind, how in KINDS:
        ws = wb.create_sheet(name)
        fill(ws, how == 'named')
        chart = kind()
        if how in ('columns', 'named'):
            for col in (2, 3, 4):
                ref = Reference(ws, min_col=col, min_row=17, max_row=25)
                chart.add_data(ref, titles_from_data=how == 'named')
        elif how == 'scatter':
            x = Reference(ws, min_col=2, min_row=17, max_row=25)
            for col in (3, 4):
                chart.series.append(Series(Reference(ws, min_col=col, min_row=17, max_row=25), x))
        else:
            x = Reference(ws, min_col=2, max_col=4, min_row=17)
            for row in (18, 20, 22, 24):
                chart.series.append(Series(Reference(ws, min_col=2, max_col=4, min_row=row),
                                           xvalues=x, zvalues=Reference(ws, min_col=2, max_col=4, min_row=row + 1)))
                chart.series[-1].bubble3D = how == 'bubble3d'
        chart.width = 7 * 64 / 96 * 2.54
        chart.height = 14 * 20 / 96 * 2.54
        ws.add_chart(chart, 'A1')
    wb.save(sys.argv[1])


if __name__ == '__main__':
    main()
