#!/usr/bin/python3
"""Times LibreOffice doing what bench/BlockOpsBench.cpp times in the engine,
and prints the engine's figures beside it:

  bench/blockops-peers.py [BUILD_DIR] [--runs N]

The sheet is the benchmark's: 100,000 rows of 10 columns (numbers in A..I,
=A(n)+B(n) in J on every tenth row, the rest numbers), a merged pair
K(n):L(n) on every hundredth row. LibreOffice (soffice headless with a
private profile, through its Python bridge uno, tests/oracles/lo_uno.py)
builds it in a new document, then times Rows.insertByIndex(0, 1000) and
copyRange of A1:J10000 to A200001; the best of the runs, each on a fresh
document. The engine's times come from build/bin/bench_blockops.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "oracles"))

ROWS = 100_000
COLS = 10


def build_sheet(desktop):
    import lo_uno
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (lo_uno.prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    data = []
    for r in range(ROWS):
        row = [float(r + c) for c in range(COLS - 1)]
        row.append(float(r))
        data.append(tuple(row))
    sheet.getCellRangeByPosition(0, 0, COLS - 1, ROWS - 1).setDataArray(tuple(data))
    for r in range(0, ROWS, 10):
        sheet.getCellByPosition(COLS - 1, r).setFormula("=A%d+B%d" % (r + 1, r + 1))
    for r in range(0, ROWS, 100):
        sheet.getCellRangeByPosition(COLS, r, COLS + 1, r).merge(True)
    doc.calculateAll()
    return doc, sheet


def libreoffice(runs):
    import lo_uno
    from com.sun.star.table import CellAddress, CellRangeAddress
    best = {"insert 1,000 rows at the top": None, "copy a 100,000-cell block": None}
    with tempfile.TemporaryDirectory() as tmp:
        with lo_uno.Office(os.path.join(tmp, "profile")) as desktop:
            if desktop is None:
                return None
            for _ in range(runs):
                doc, sheet = build_sheet(desktop)
                t = time.perf_counter()
                sheet.Rows.insertByIndex(0, 1000)
                took = time.perf_counter() - t
                key = "insert 1,000 rows at the top"
                best[key] = took if best[key] is None else min(best[key], took)
                src = CellRangeAddress(0, 0, 1000, COLS - 1, 1000 + 9999)
                dest = CellAddress(0, 0, 200_000)
                t = time.perf_counter()
                sheet.copyRange(dest, src)
                took = time.perf_counter() - t
                key = "copy a 100,000-cell block"
                best[key] = took if best[key] is None else min(best[key], took)
                doc.close(True)
    return best


def engine(build):
    exe = os.path.join(build, "bin", "bench_blockops")
    out = subprocess.run([exe, "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        name = "insert 1,000 rows at the top" if "Insert" in b["name"] else "copy a 100,000-cell block"
        times[name] = b["real_time"] / 1000.0  # ms -> s
    return times


def main():
    args = sys.argv[1:]
    runs = 3
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    build = args[0] if args else os.path.join(HERE, "..", "build")
    ours = engine(build)
    lo = libreoffice(runs)
    for key in ours:
        line = "%-32s engine %8.1f ms" % (key, ours[key] * 1000)
        if lo and lo.get(key) is not None:
            line += "   LibreOffice %8.1f ms   ratio %.1fx" % (lo[key] * 1000, lo[key] / ours[key])
        print(line)


if __name__ == "__main__":
    main()
