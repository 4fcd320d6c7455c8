#!/usr/bin/python3
"""Times LibreOffice sorting 1,000,000 rows by one key, the work of
bench/SortBench.cpp: column A random numbers (or texts "key N"), column B
the row number, sorted ascending by A through its Python bridge (uno).

  bench/sort-peers.py [--runs N]

The rows are put into a new document with setDataArray, then the sort of
A1:B1000000 is timed (the best of the runs; the data is put back before
each run). Prints one line per kind: "random numbers <ms>".
"""
import os
import sys
import tempfile
import time

import uno

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "oracles"))
import lo_uno  # noqa: E402

ROWS = 1000000


def rows(kind):
    seed = 42
    out = []
    for r in range(ROWS):
        seed = (seed * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        x = seed >> 33
        if kind == "random texts":
            key = "key %d" % (x % 100000)
        elif kind == "sorted numbers":
            key = float(r)
        else:
            key = (x % 1000000) / 7
        out.append((key, float(r)))
    return tuple(out)


def main():
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 3
    with tempfile.TemporaryDirectory() as tmp, lo_uno.Office(os.path.join(tmp, "profile")) as desktop:
        if desktop is None:
            print("LibreOffice did not answer")
            return 1
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (lo_uno.prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        block = sheet.getCellRangeByPosition(0, 0, 1, ROWS - 1)
        field = uno.createUnoStruct("com.sun.star.table.TableSortField")
        field.Field = 0
        field.IsAscending = True
        field.IsCaseSensitive = False
        descriptor = (lo_uno.prop("SortFields", uno.Any("[]com.sun.star.table.TableSortField", (field,))),
                      lo_uno.prop("ContainsHeader", False))
        for kind in ("random numbers", "random texts", "sorted numbers"):
            data = rows(kind)
            best = None
            for _ in range(runs):
                block.setDataArray(data)
                start = time.perf_counter()
                uno.invoke(block, "sort", (descriptor,))
                elapsed = time.perf_counter() - start
                best = elapsed if best is None else min(best, elapsed)
            print("%s %.0f ms" % (kind, best * 1000))
        doc.close(True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
