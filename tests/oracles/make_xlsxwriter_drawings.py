#!/usr/bin/python3
"""A package of sheet drawings as xlsxwriter writes them.

  make_xlsxwriter_drawings.py OUT.xlsx

Sheet "Pictures": a PNG that moves and sizes with its cells, a JPEG that
moves only (editAs oneCell), a GIF that does neither (editAs absolute) and
an EMF, each with an offset inside its cell; the PNG again further down
(xlsxwriter stores it once). Sheet "Mixed": a column chart of the sheet's
cells (with its style part), a text box with two formatted paragraphs and
a JPEG. The pictures are made here, without a picture library.
"""
import struct
import sys

import xlsxwriter

from make_dml_xlsxwriter import png


def jpeg(width, height):
    """The markers a reader sizes a JPEG by: JFIF header, a baseline frame and a scan."""
    app0 = b'JFIF\x00\x01\x01\x01\x00\x60\x00\x60\x00\x00'
    sof = struct.pack('>BHHB', 8, height, width, 3) + b'\x01\x11\x00\x02\x11\x00\x03\x11\x00'
    comment = b'made for the drawing tests'
    return (b'\xff\xd8' + b'\xff\xe0' + struct.pack('>H', len(app0) + 2) + app0 +
            b'\xff\xfe' + struct.pack('>H', len(comment) + 2) + comment +
            b'\xff\xc0' + struct.pack('>H', len(sof) + 2) + sof +
            b'\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00' + b'\x00' + b'\xff\xd9')


def gif(width, height):
    comment = b'made for the drawing tests'
    return (b'GIF89a' + struct.pack('<HH', width, height) + b'\x80\x00\x00' + b'\xff\x00\x00\x00\x00\xff' +
            b'!\xfe' + bytes((len(comment),)) + comment + b'\x00' + b',' + struct.pack('<HHHH', 0, 0, width, height) + b'\x00' + b'\x02\x02\x44\x01\x00' + b';')


def emf(width, height):
    """A header record (frame in hundredths of a millimetre) and the end record."""
    frame = (0, 0, width * 2646 // 100, height * 2646 // 100)
    header = struct.pack('<II4l4l4sIIIHHIIIllll', 1, 88, 0, 0, width - 1, height - 1, *frame, b' EMF',
                         0x10000, 88 + 20, 2, 1, 0, 0, 0, 0, 1920, 1080, 508, 286)
    return header + struct.pack('<IIIII', 14, 20, 0, 16, 20)


def main():
    out = sys.argv[1]
    files = {}
    for name, data in (('p.png', png(40, 30)), ('j.jpeg', jpeg(48, 32)), ('g.gif', gif(20, 20)),
                       ('e.emf', emf(64, 48))):
        files[name] = out + '.' + name
        with open(files[name], 'wb') as f:
            f.write(data)
    wb = xlsxwriter.Workbook(out)
    ws = wb.add_worksheet('Pictures')
    ws.insert_image('B2', files['p.png'], {'x_offset': 5, 'y_offset': 3, 'object_position': 1})
    ws.insert_image('F2', files['j.jpeg'], {'x_offset': 12, 'object_position': 2, 'description': 'A JPEG'})
    ws.insert_image('B12', files['g.gif'], {'object_position': 3, 'x_scale': 2, 'y_scale': 2})
    ws.insert_image('F12', files['e.emf'], {'y_offset': 7})
    ws.insert_image('B22', files['p.png'], {'x_scale': 0.5, 'y_scale': 0.5})
    mixed = wb.add_worksheet('Mixed')
    for row, values in enumerate(([1, 4], [2, 5], [3, 9])):
        mixed.write_row(row, 0, values)
    chart = wb.add_chart({'type': 'column'})
    chart.add_series({'values': '=Mixed!$A$1:$A$3'})
    chart.add_series({'values': '=Mixed!$B$1:$B$3'})
    mixed.insert_chart('D2', chart)
    mixed.insert_textbox('D18', 'First paragraph\nSecond one', {
        'font': {'bold': True, 'color': '#C00000', 'size': 12},
        'fill': {'color': '#FFF2CC'}, 'line': {'dash_type': 'dash'}})
    mixed.insert_image('L2', files['j.jpeg'])
    wb.close()


main()
