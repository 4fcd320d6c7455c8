#!/usr/bin/python3
"""A package of one edited bar chart made by python3-xlsxwriter, in the
form the chart tests edit a chart made through the engine, so that the
checks of those edits (LibreOffice's .ods of the package) are shown to work
on a chart another writer made.

  make_chart_edits_xlsxwriter.py OUT.xlsx

The sheet "Edit" holds the series' names in B16:D16, a 3-column, 8-row
block of numbers in B17:D24, categories in A17:A24 and the title's text in
F16. Its chart at A1 has a series per column, named by the cell above it;
its title is a reference to F16, its legend at the bottom, its value axis
fixed from 5 to 40, and its first series has the categories and is filled
red with a transparency of 40 %.
"""
import sys

import xlsxwriter


def main():
    wb = xlsxwriter.Workbook(sys.argv[1])
    ws = wb.add_worksheet('Edit')
    ws.write_row('B16', ['North', 'South', 'West'])
    ws.write('F16', 'Totals by region')
    for r in range(8):
        ws.write_row(16 + r, 0, [2000 + r, (r + 1) * 3, 30 - 2 * r, 10 + (r % 4) * 5])
    chart = wb.add_chart({'type': 'column'})
    for i, col in enumerate('BCD'):
        series = {'name': '=Edit!$%s$16' % col, 'values': '=Edit!$%s$17:$%s$24' % (col, col)}
        if i == 0:
            series['categories'] = '=Edit!$A$17:$A$24'
            series['fill'] = {'color': '#FF0000', 'transparency': 40}
        chart.add_series(series)
    chart.set_title({'name': '=Edit!$F$16'})
    chart.set_legend({'position': 'bottom'})
    chart.set_y_axis({'min': 5, 'max': 40})
    ws.insert_chart('A1', chart)
    wb.close()


if __name__ == '__main__':
    main()
