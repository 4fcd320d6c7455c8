#!/usr/bin/python3
"""A package with a table that formulas on another sheet read by its
columns, made by python3-xlsxwriter.

  make_table_formulas_xlsxwriter.py OUT.xlsx

Sheet "Data": the table "Sales" over B3:E9, columns Item, Qty, Price and
Amount (a calculated column, [@Qty]*[@Price]), five rows of data in B4:E8
and a totals row (Qty and Amount summed) in row 9; beside it, in M3:N7, a
plain range under the sheet's autofilter (with its hidden filter name).
Sheet "Report" reads the table by name:

  A1 =SUM(Sales[Amount])                   37
  A2 =Sales[[#Totals],[Amount]]            37
  A3 =SUMPRODUCT(Sales[Qty],Sales[Price])  37
  A4 =SUM(Sales[Qty])                      15
  A5 =ROWS(Sales[Item])                    5
  A6 =SUM(Sales[Price])                    11
"""
import sys

import xlsxwriter

ROWS = [("pen", 1, 1.5), ("ink", 2, 2.0), ("pad", 3, 2.5), ("cap", 4, 1.0), ("box", 5, 4.0)]
REPORT = [
    ("SUM(Sales[Amount])", 37),
    ("Sales[[#Totals],[Amount]]", 37),
    ("SUMPRODUCT(Sales[Qty],Sales[Price])", 37),
    ("SUM(Sales[Qty])", 15),
    ("ROWS(Sales[Item])", 5),
    ("SUM(Sales[Price])", 11),
]


def main():
    wb = xlsxwriter.Workbook(sys.argv[1])
    data = wb.add_worksheet("Data")
    report = wb.add_worksheet("Report")
    data.add_table("B3:E9", {
        "name": "Sales",
        "total_row": True,
        "data": [list(r) for r in ROWS],
        "columns": [
            {"header": "Item", "total_string": "Total"},
            {"header": "Qty", "total_function": "sum", "total_value": 15},
            {"header": "Price"},
            {"header": "Amount", "formula": "[@Qty]*[@Price]", "total_function": "sum", "total_value": 37},
        ],
    })
    # The calculated column's cached values, so that a reader that does not
    # calculate sees them too.
    for i, (_, qty, price) in enumerate(ROWS):
        data.write_formula(3 + i, 4, "=Sales[[#This Row],[Qty]]*Sales[[#This Row],[Price]]", None, qty * price)
    # The totals named with their table: every reader resolves them.
    data.write_formula("C9", "=SUBTOTAL(109,Sales[Qty])", None, 15)
    data.write_formula("E9", "=SUBTOTAL(109,Sales[Amount])", None, 37)
    data.write_row("M3", ["Key", "Value"])
    for i in range(4):
        data.write_row(3 + i, 12, ["k%d" % i, i * 10])
    data.autofilter("M3:N7")
    for i, (formula, value) in enumerate(REPORT):
        report.write_formula(i, 0, "=" + formula, None, value)
    wb.close()


if __name__ == "__main__":
    main()
