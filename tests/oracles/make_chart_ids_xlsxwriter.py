#!/usr/bin/python3
"""A sheet drawing that holds a picture and two charts, as xlsxwriter writes it.

  make_chart_ids_xlsxwriter.py OUT.xlsx

Sheet "Data": region names in A2:A5, two columns of numbers in B2:C5, a
PNG (made here) at E2 and two column charts over the numbers at E10 and
E26. xlsxwriter numbers the drawing's objects from 2 in their order: the
picture 2, the charts 3 and 4.
"""
import sys

import xlsxwriter

from make_dml_xlsxwriter import png


def main():
    out = sys.argv[1]
    picture = out + '.png'
    with open(picture, 'wb') as f:
        f.write(png(24, 16))
    wb = xlsxwriter.Workbook(out)
    ws = wb.add_worksheet('Data')
    for row, (name, first, second) in enumerate([('North', 3, 5), ('South', 4, 6), ('East', 6, 4), ('West', 8, 7)], 1):
        ws.write_string(row, 0, name)
        ws.write_number(row, 1, first)
        ws.write_number(row, 2, second)
    ws.insert_image('E2', picture)
    for cell, column in (('E10', 'B'), ('E26', 'C')):
        chart = wb.add_chart({'type': 'column'})
        chart.add_series({'values': f'=Data!${column}$2:${column}$5'})
        ws.insert_chart(cell, chart)
    wb.close()


main()
