#!/usr/bin/python3
"""A package of charts of every kind python3-xlsxwriter writes, for the chart
part round trip.

  make_chart_types_xlsxwriter.py OUT.xlsx

Area, bar and column charts (standard, stacked, percent stacked), line
charts with markers, smoothing, drop, high-low lines and up/down bars, pie
charts of several series, doughnuts, scatter charts of every style, stock
and radar charts; combined charts on secondary axes; a date axis, a
logarithmic axis with display units, reversed and crossing axes, deleted
axes; trendlines of every type, error bars, data labels with their
positions, a data table, gaps shown as spans; a chart sheet.
"""
import datetime
import sys

import xlsxwriter


def series(chart, count, **extra):
    for i in range(count):
        col = chr(ord('B') + i)
        spec = {'name': '=Data!$%s$1' % col, 'categories': '=Data!$A$2:$A$7',
                'values': '=Data!$%s$2:$%s$7' % (col, col)}
        spec.update(extra)
        chart.add_series(spec)


def main():
    wb = xlsxwriter.Workbook(sys.argv[1])
    data = wb.add_worksheet('Data')
    data.write_row('A1', ['Day', 'North', 'South', 'West', 'East'])
    dates = wb.add_format({'num_format': 'yyyy-mm-dd'})
    for r in range(6):
        data.write_datetime(r + 1, 0, datetime.date(2024, 1, 1) + datetime.timedelta(days=7 * r), dates)
        data.write_row(r + 1, 1, [10 + 3 * r, 40 - 2 * r, 5 + r * r, 20 + (r % 3) * 4])
    sheet = wb.add_worksheet('Charts')
    place = iter('B%d' % (2 + 16 * i) for i in range(100))

    for kind in ('area', 'bar', 'column', 'line'):
        for subtype in (None, 'stacked', 'percent_stacked'):
            chart = wb.add_chart({'type': kind, 'subtype': subtype} if subtype else {'type': kind})
            series(chart, 3)
            chart.set_title({'name': '%s %s' % (kind, subtype or 'standard')})
            sheet.insert_chart(next(place), chart)

    line = wb.add_chart({'type': 'line'})
    series(line, 2, marker={'type': 'diamond', 'size': 8}, smooth=True)
    line.set_drop_lines({'line': {'color': 'gray'}})
    line.set_high_low_lines()
    line.set_up_down_bars({'up': {'fill': {'color': 'green'}}, 'down': {'fill': {'color': 'red'}}})
    line.set_x_axis({'date_axis': True, 'num_format': 'dd/mm', 'major_unit': 7, 'major_unit_type': 'days'})
    line.show_blanks_as('span')
    line.set_table({'show_keys': True})
    sheet.insert_chart(next(place), line)

    pie = wb.add_chart({'type': 'pie'})
    series(pie, 2, data_labels={'value': True, 'category': True, 'leader_lines': True, 'position': 'outside_end'})
    pie.set_rotation(90)
    sheet.insert_chart(next(place), pie)
    doughnut = wb.add_chart({'type': 'doughnut'})
    series(doughnut, 3)
    doughnut.set_hole_size(40)
    sheet.insert_chart(next(place), doughnut)

    for subtype in ('marker_only', 'straight_with_markers', 'straight', 'smooth_with_markers', 'smooth'):
        scatter = wb.add_chart({'type': 'scatter', 'subtype': subtype})
        series(scatter, 2, trendline={'type': 'polynomial', 'order': 3, 'display_equation': True,
                                      'display_r_squared': True, 'forward': 0.5, 'name': 'Fit'})
        scatter.set_y_axis({'log_base': 10, 'reverse': True, 'crossing': 'max'})
        sheet.insert_chart(next(place), scatter)

    trends = wb.add_chart({'type': 'line'})
    for i, trend in enumerate([{'type': 'exponential'}, {'type': 'linear', 'intercept': 2},
                               {'type': 'log'}, {'type': 'moving_average', 'period': 2}, {'type': 'power'}]):
        trends.add_series({'values': '=Data!$B$2:$B$7', 'trendline': trend,
                           'y_error_bars': {'type': ['fixed', 'percentage', 'standard_deviation',
                                                     'standard_error', 'fixed'][i], 'value': 2,
                                            'end_style': i % 2, 'direction': ['both', 'plus', 'minus'][i % 3]}})
    trends.set_x_axis({'visible': False})
    sheet.insert_chart(next(place), trends)

    column = wb.add_chart({'type': 'column'})
    series(column, 2, data_labels={'value': True, 'position': 'inside_end', 'num_format': '0.0'}, gap=50,
           overlap=-20, invert_if_negative=True)
    combined = wb.add_chart({'type': 'line'})
    series(combined, 1, y2_axis=True, marker={'type': 'none'})
    column.combine(combined)
    column.set_y_axis({'display_units': 'thousands', 'display_units_visible': True, 'min': 0, 'max': 60,
                       'major_gridlines': {'visible': True}, 'minor_gridlines': {'visible': True}})
    column.set_y2_axis({'name': 'Secondary'})
    sheet.insert_chart(next(place), column)

    stock = wb.add_chart({'type': 'stock'})
    series(stock, 3)
    sheet.insert_chart(next(place), stock)
    for subtype in (None, 'with_markers', 'filled'):
        radar = wb.add_chart({'type': 'radar', 'subtype': subtype} if subtype else {'type': 'radar'})
        series(radar, 2)
        sheet.insert_chart(next(place), radar)

    chartsheet = wb.add_chartsheet('Chart sheet')
    bar = wb.add_chart({'type': 'bar', 'subtype': 'stacked'})
    series(bar, 4)
    bar.set_legend({'position': 'top', 'delete_series': [1]})
    chartsheet.set_chart(bar)
    wb.close()


if __name__ == '__main__':
    main()
