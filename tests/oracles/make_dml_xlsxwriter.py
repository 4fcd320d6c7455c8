#!/usr/bin/python3
"""A package of DrawingML as xlsxwriter writes it, for the fragment round trip.

  make_dml_xlsxwriter.py OUT.xlsx

Text boxes with several paragraphs and run formats, solid, gradient and no
fills, transparency, dashed lines and vertical text; pictures (a PNG made
here, one scaled, one with a description, one that is a link, one marked
decorative; a text box that is a link); charts whose areas, series,
axes, titles, labels, trendlines and error bars carry shape properties
(gradient, pattern and solid fills, dashes, transparency) and text
properties (fonts, rotation).
"""
import struct
import sys
import zlib

import xlsxwriter


def png(width, height):
    """A small RGB picture (red to blue across)."""
    rows = b''.join(b'\x00' + b''.join(bytes((255 * x // width, 64, 255 - 255 * x // width))
                                        for x in range(width)) for _ in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def main():
    out = sys.argv[1]
    picture = out + '.png'
    with open(picture, 'wb') as f:
        f.write(png(24, 16))
    wb = xlsxwriter.Workbook(out)
    ws = wb.add_worksheet('Shapes')
    ws.insert_textbox('B2', 'First paragraph\nSecond paragraph\nThird', {
        'width': 300, 'height': 120,
        'font': {'name': 'Arial', 'size': 14, 'bold': True, 'italic': True, 'underline': True,
                 'color': '#C00000'},
        'align': {'vertical': 'middle', 'horizontal': 'center'},
        'fill': {'color': '#FFF2CC', 'transparency': 40},
        'line': {'color': '#1F4E79', 'width': 2.25, 'dash_type': 'dash_dot'},
    })
    ws.insert_textbox('H2', 'Gradient, no line', {
        'gradient': {'colors': ['#DDEBCF', '#9CB86E', '#156B13'], 'positions': [0, 40, 100],
                     'type': 'radial'},
        'line': {'none': True},
        'font': {'color': 'white', 'size': 9},
    })
    ws.insert_textbox('B10', 'Vertical', {
        'text_rotation': 90, 'fill': {'none': True},
        'line': {'color': 'green', 'dash_type': 'round_dot', 'transparency': 50},
    })
    ws.insert_textbox('H10', 'Linear gradient', {
        'gradient': {'colors': ['#FFFFFF', '#000080'], 'type': 'linear', 'angle': 45},
        'object_position': 3, 'description': 'A text box', 'decorative': False,
    })
    ws.insert_image('B18', picture, {'x_scale': 2, 'y_scale': 1.5, 'description': 'Gradient picture'})
    ws.insert_image('H18', picture, {'x_offset': 5, 'y_offset': 7, 'object_position': 1})
    ws.insert_image('B26', picture, {'url': 'https://example.com/', 'tip': 'A link'})
    ws.insert_image('H26', picture, {'decorative': True})
    ws.insert_textbox('B30', 'A linked box', {'url': 'internal:Data!A1', 'tip': 'To the data'})

    data = wb.add_worksheet('Data')
    data.write_column('A1', [10, 40, 50, 20, 10, 50])
    data.write_column('B1', [30, 60, 70, 50, 40, 30])
    charts = wb.add_worksheet('Charts')

    column = wb.add_chart({'type': 'column'})
    column.add_series({
        'values': '=Data!$A$1:$A$6', 'name': 'Patterned',
        'pattern': {'pattern': 'percent_25', 'fg_color': '#804000', 'bg_color': '#FFFFCC'},
        'border': {'color': 'black', 'dash_type': 'long_dash'},
        'data_labels': {'value': True, 'num_font': {'rotation': -30, 'color': '#404040', 'bold': True}},
        'trendline': {'type': 'linear', 'line': {'color': 'red', 'width': 1.5, 'dash_type': 'long_dash'}},
        'y_error_bars': {'type': 'standard_error', 'line': {'color': '#808080', 'dash_type': 'square_dot'}},
    })
    column.add_series({
        'values': '=Data!$B$1:$B$6', 'name': 'Gradient',
        'gradient': {'colors': ['#F0F0F0', '#2F5597'], 'angle': 90},
        'fill': {'transparency': 30},
    })
    column.set_title({'name': 'Column chart', 'name_font': {'name': 'Calibri', 'size': 16, 'italic': True,
                                                            'color': '#1F4E79'}})
    column.set_x_axis({'name': 'Month', 'num_font': {'rotation': 45, 'size': 8},
                       'line': {'color': '#A0A0A0', 'width': 1.25},
                       'major_gridlines': {'visible': True, 'line': {'dash_type': 'dash', 'color': '#D0D0D0'}}})
    column.set_y_axis({'name': 'Sales', 'name_font': {'rotation': -90, 'bold': False},
                       'num_font': {'underline': True}})
    column.set_chartarea({'border': {'none': True},
                          'gradient': {'colors': ['#FFFFFF', '#DDEBF7'], 'type': 'rectangular'}})
    column.set_plotarea({'pattern': {'pattern': 'small_grid', 'fg_color': '#E0E0E0', 'bg_color': 'white'},
                         'border': {'color': '#404040', 'width': 0.75, 'dash_type': 'square_dot'}})
    column.set_legend({'position': 'bottom', 'font': {'size': 9, 'color': '#595959'},
                       'border': {'color': 'black'}, 'fill': {'color': '#F2F2F2', 'transparency': 20}})
    charts.insert_chart('B2', column)

    line = wb.add_chart({'type': 'line'})
    line.add_series({'values': '=Data!$A$1:$A$6',
                     'line': {'color': '#70AD47', 'width': 3, 'dash_type': 'dash_dot', 'transparency': 25},
                     'marker': {'type': 'diamond', 'size': 8, 'border': {'color': 'black'},
                                'fill': {'color': 'yellow'}},
                     'smooth': True})
    line.set_title({'name': 'Line chart'})
    line.set_chartarea({'fill': {'none': True}, 'border': {'color': '#7F7F7F', 'dash_type': 'round_dot'}})
    charts.insert_chart('B20', line)

    pie = wb.add_chart({'type': 'pie'})
    pie.add_series({'values': '=Data!$A$1:$A$4', 'points': [
        {'fill': {'color': '#5B9BD5'}},
        {'gradient': {'colors': ['#FFC000', '#C55A11'], 'type': 'path'}},
        {'pattern': {'pattern': 'wide_upward_diagonal', 'fg_color': 'black', 'bg_color': 'white'}},
        {'fill': {'none': True}, 'border': {'color': 'red', 'width': 2}},
    ], 'data_labels': {'percentage': True, 'font': {'name': 'Courier New', 'size': 7, 'color': 'white'}}})
    charts.insert_chart('J2', pie)
    wb.close()


if __name__ == '__main__':
    main()
