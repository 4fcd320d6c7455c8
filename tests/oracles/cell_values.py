"""Oracle of cell contents: every sheet of each workbook named on the
command line read with openpyxl (cached values of formulas), one line per
workbook: its path, a tab and the sheets as JSON, or "ERROR" and the
message."""
import datetime
import json
import sys
import warnings

import openpyxl

warnings.simplefilter("ignore")


def value(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
        return str(v)
    if isinstance(v, float) and v != v:
        return "NaN"
    return v


for path in sys.argv[1:]:
    try:
        wb = openpyxl.load_workbook(path, data_only=True, read_only=True)
        sheets = []
        for ws in wb.worksheets:
            if not hasattr(ws, "iter_rows"):
                continue  # a chart sheet
            rows = [[value(c) for c in row] for row in ws.iter_rows(values_only=True)]
            sheets.append([ws.title, rows])
        print("%s\t%s" % (path, json.dumps(sheets, default=str)))
    except Exception as e:
        print("%s\tERROR %s" % (path, type(e).__name__))
