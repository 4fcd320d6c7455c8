#!/usr/bin/python3
"""A package of the chart kinds python3-openpyxl writes that the
xlsxwriter package lacks, with titles and series names of every form.

  make_chart_kinds_openpyxl.py OUT.xlsx

On the sheet "Chart data" (a name that must be quoted in references): a
bubble chart, a surface chart and its 3-D kind, 3-D bar, line, area and pie
charts, a pie of pie and a bar of pie, a doughnut, a radar chart and a
combination of a bar and a line chart. Titles are plain, of several lines
with a tab and a backslash, or none; series names are cell references,
literal texts (with a tab) or none; one series has no categories. A second
sheet "Other" holds a chart of the first sheet's data and one of literal
data.
"""
import sys

import openpyxl
from openpyxl.chart import (AreaChart3D, BarChart, BarChart3D, BubbleChart, DoughnutChart, LineChart, LineChart3D,
                            PieChart3D, ProjectedPieChart, RadarChart, Reference, Series, SurfaceChart,
                            SurfaceChart3D)
from openpyxl.chart.data_source import AxDataSource, NumData, NumDataSource, NumVal, StrData, StrVal
from openpyxl.chart.series import Series as XmlSeries, SeriesLabel


def main():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Chart data'
    ws.append(['Key', 'One', 'Two', 'Three'])
    for r in range(1, 7):
        ws.append(['k%d' % r, r * 3, 20 - r, (r % 3) + 1])
    cats = Reference(ws, min_col=1, min_row=2, max_row=7)
    data = Reference(ws, min_col=2, max_col=4, min_row=1, max_row=7)
    place = iter('F%d' % (2 + 16 * i) for i in range(100))

    def add(chart, title=None, sheet=ws):
        if title is not None:
            chart.title = title
        sheet.add_chart(chart, next(place))

    for kind, title in ((BarChart3D, '3-D bars'), (LineChart3D, None), (AreaChart3D, 'Area\tin 3-D'),
                        (SurfaceChart, 'Surface'), (SurfaceChart3D, None), (RadarChart, 'Radar')):
        chart = kind()
        chart.add_data(data, titles_from_data=True)
        chart.set_categories(cats)
        add(chart, title)

    for kind, of_type in ((PieChart3D, None), (ProjectedPieChart, 'pie'), (ProjectedPieChart, 'bar'),
                          (DoughnutChart, None)):
        chart = kind()
        if of_type:
            chart.type = of_type
        chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=7), titles_from_data=True)
        chart.set_categories(cats)
        add(chart, 'Line one\nline two \\ back' if of_type == 'bar' else None)

    bubble = BubbleChart()
    for col in (3, 4):
        series = Series(values=Reference(ws, min_col=col, min_row=2, max_row=7),
                        xvalues=Reference(ws, min_col=2, min_row=2, max_row=7),
                        zvalues=Reference(ws, min_col=4, min_row=2, max_row=7),
                        title='Bubble\t%d' % col)
        bubble.series.append(series)
    add(bubble, 'Bubbles')

    # A bar chart with a line chart over it; the line's series has no
    # categories and no name.
    bar = BarChart()
    bar.add_data(Reference(ws, min_col=2, min_row=1, max_row=7), titles_from_data=True)
    bar.set_categories(cats)
    line = LineChart()
    line.series.append(Series(Reference(ws, min_col=3, min_row=2, max_row=7)))
    line.series[0].tx = None
    bar += line
    add(bar, 'Combined')

    other = wb.create_sheet('Other')
    chart = BarChart()
    chart.type = 'bar'
    chart.add_data(data, titles_from_data=True)
    chart.series[1].tx = SeriesLabel(v='literal name')
    add(chart, None, other)
    # Literal data: values and categories held in the chart, no names.
    literal = LineChart()
    for offset in (0, 10):
        literal.series.append(XmlSeries(
            val=NumDataSource(numLit=NumData(pt=[NumVal(idx=i, v=i + offset) for i in range(3)])),
            cat=AxDataSource(strLit=StrData(pt=[StrVal(idx=i, v='c%d' % i) for i in range(3)]))))
    add(literal, None, other)
    wb.save(sys.argv[1])


if __name__ == '__main__':
    main()
