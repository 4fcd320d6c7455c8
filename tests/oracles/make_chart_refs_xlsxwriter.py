#!/usr/bin/python3
"""A package of charts whose references are written in every form a writer
may give them, made by python3-xlsxwriter, which writes a chart's
references as it is given them: sheet names unquoted where they need no
quotes, relative and mixed marks, a one-cell area.

  make_chart_refs_xlsxwriter.py OUT.xlsx

The sheet "data" holds a header in A1:C1, keys in A2:A6 and numbers in
B2:C6; "Sales 2020" numbers in A1:A4; "Q_1" numbers in A1:A3. On "data":
a column chart at E2 of two series, the first named by data!B1 over
data!B2:B6 with the categories data!$A$2:$A$6, the second over
data!$C2:C$6; a line chart at E20 of three series: 'Sales 2020'!$A$1:$A$4,
data!B2:B2 and Q_1!$A$1:$A$3.
"""
import sys

import xlsxwriter


def main():
    wb = xlsxwriter.Workbook(sys.argv[1])
    data = wb.add_worksheet('data')
    sales = wb.add_worksheet('Sales 2020')
    q1 = wb.add_worksheet('Q_1')
    data.write_row('A1', ['key', 'amount', 'units'])
    for r in range(5):
        data.write_row(1 + r, 0, ['k%d' % (r + 1), (r + 1) * 10, r + 1])
    for r in range(4):
        sales.write(r, 0, 100 + r)
    for r in range(3):
        q1.write(r, 0, 7 * (r + 1))
    column = wb.add_chart({'type': 'column'})
    column.add_series({'name': '=data!B1', 'values': '=data!B2:B6', 'categories': '=data!$A$2:$A$6'})
    column.add_series({'values': '=data!$C2:C$6'})
    data.insert_chart('E2', column)
    line = wb.add_chart({'type': 'line'})
    line.add_series({'values': "='Sales 2020'!$A$1:$A$4"})
    line.add_series({'values': '=data!B2:B2'})
    line.add_series({'values': '=Q_1!$A$1:$A$3'})
    data.insert_chart('E20', line)
    wb.close()


if __name__ == '__main__':
    main()
