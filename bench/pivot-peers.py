#!/usr/bin/python3
"""Times LibreOffice making the pivot report of bench/PivotBuilderBench.cpp
(BM_PivotSalesMakeSave) as a DataPilot table, and saving it as a package:

  bench/pivot-peers.py [--data DIR] [--runs N]

The 1,000,000 rows (Region, Customer, Month, Amount, Units; the same seeded
generator as the benchmark's) are written once as DIR/pivot-sales.csv
(DIR: build/bench-data). Each run opens the CSV in a headless LibreOffice
(timed apart: "load"), makes the DataPilot table at H1 with rows Region
and Customer, column Month and data the sum of Amount and the average of
Units ("make"), and stores the workbook as "Calc MS Excel 2007 XML"
("save"). Prints one line per step, the best of the runs in seconds, and
the size of the table LibreOffice wrote.
"""
import os
import sys
import tempfile
import time

import uno

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "oracles"))
import lo_uno  # noqa: E402
from make_pivot_libreoffice import address, cell, field  # noqa: E402

ROWS = 1000000
CUSTOMERS = 50000
MONTHS = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")
# Comma separated, quoted by ", UTF-8, from line 1; the first three columns
# read as text (a month name is never taken for a date), the rest standard.
CSV_OPTIONS = "44,34,76,1,1/2/2/2/3/2/4/1/5/1"


def write_csv(path):
    seed = 42
    lines = ["Region,Customer,Month,Amount,Units\n"]
    for _ in range(ROWS):
        seed = (seed * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        x = seed >> 33
        customer = x % CUSTOMERS
        # Hundredths as the engine writes them: the text of the double.
        lines.append("Region %02d,C%05d,%s,%r,%d\n" % (customer % 20, customer, MONTHS[(x >> 16) % 12],
                                                     ((x >> 4) % 100000) / 100, x % 97))
    with open(path + ".part", "w") as f:
        f.writelines(lines)
    os.replace(path + ".part", path)


def add_sales_table(sheet):
    """The DataPilot table, its data fields side by side in columns as the
    engine lays them out (LibreOffice puts them in rows by default)."""
    from com.sun.star.sheet.DataPilotFieldOrientation import COLUMN, DATA, ROW
    tables = sheet.getDataPilotTables()
    desc = tables.createDataPilotDescriptor()
    desc.setSourceRange(address(0, 0, 0, 4, ROWS))
    for name, orientation in (("Region", ROW), ("Customer", ROW), ("Month", COLUMN)):
        field(desc, name).Orientation = orientation
    for name, function in (("Amount", "SUM"), ("Units", "AVERAGE")):
        f = field(desc, name)
        f.Orientation = DATA
        f.Function = uno.Enum("com.sun.star.sheet.GeneralFunction", function)
    desc.getDataLayoutField().Orientation = COLUMN
    tables.insertNewByName("Sales", cell(0, 7, 0), desc)
    return tables.getByName("Sales")


def run_once(desktop, csv, out):
    start = time.perf_counter()
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(csv), "_blank", 0,
                                       (lo_uno.prop("Hidden", True),
                                        lo_uno.prop("FilterName", "Text - txt - csv (StarCalc)"),
                                        lo_uno.prop("FilterOptions", CSV_OPTIONS)))
    loaded = time.perf_counter()
    try:
        sheet = doc.Sheets.getByIndex(0)
        table = add_sales_table(sheet)
        made = time.perf_counter()
        lo_uno.store(doc, out, "Calc MS Excel 2007 XML")
        saved = time.perf_counter()
        area = table.getOutputRange()
        size = (area.EndRow - area.StartRow + 1, area.EndColumn - area.StartColumn + 1)
    finally:
        doc.close(True)
    return loaded - start, made - loaded, saved - made, size


def main():
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 2
    data = (sys.argv[sys.argv.index("--data") + 1] if "--data" in sys.argv
            else os.path.join(os.path.dirname(HERE), "build", "bench-data"))
    os.makedirs(data, exist_ok=True)
    csv = os.path.abspath(os.path.join(data, "pivot-sales.csv"))
    if not os.path.exists(csv):
        write_csv(csv)
    with tempfile.TemporaryDirectory() as tmp, lo_uno.Office(os.path.join(tmp, "profile")) as desktop:
        if desktop is None:
            print("LibreOffice did not answer")
            return 1
        best = None
        for _ in range(runs):
            times = run_once(desktop, csv, os.path.join(tmp, "pivot-sales-lo.xlsx"))
            best = times if best is None else tuple(min(a, b) for a, b in zip(best[:3], times[:3])) + (times[3],)
        load, make, save, (rows, cols) = best
        print("load %.2f s" % load)
        print("make %.2f s" % make)
        print("save %.2f s" % save)
        print("make+save %.2f s" % (make + save))
        print("report %d rows x %d columns" % (rows, cols))
    return 0


if __name__ == "__main__":
    sys.exit(main())
