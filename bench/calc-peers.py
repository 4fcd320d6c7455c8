#!/usr/bin/python3
"""Times workbook calculation in the engine, LibreOffice and HyperFormula
on the same workbooks, and prints the ratios.

  bench/calc-peers.py [BUILD_DIR] [--runs N] [--aggregate | --financial | --distributions]

The workbooks are those of bench/CalcBench.cpp: a chain of 100,000 formulas
A(n)=A(n-1)+1, 200,000 independent formulas =B(n)*C(n)+D(n), 10,000
exact-match lookups =VLOOKUP(C(n),$A$1:$B$10000,2,FALSE) into a table whose
keys are in no order, and poi/FormulaEvalTestData_Copy.xlsx from
../shared/corpus (left out when absent). openpyxl writes the first three as
.xlsx into a temporary folder.
With --aggregate they are those of bench/AggregateBench.cpp instead
(SUMIFS, COUNTIF, SUMPRODUCT and MEDIAN over large ranges); with --financial
that of bench/FinancialBench.cpp (ten IRR of 10,000 cash flows); with
--distributions those of bench/DistributionBench.cpp (NORM.INV, T.DIST and
BINOM.DIST of 1,000,000 cells, LINEST of 100,000 x 5). These sets are
compared with LibreOffice only.

- The engine: build/bin/bench_calc (Google Benchmark, JSON output).
- LibreOffice (soffice headless, private profile): with its Python bridge
  (uno) the workbook is loaded once and calculateAll() is timed, the best
  of the runs. Without the bridge each workbook is saved once by LibreOffice
  so that it holds calculated values, then converted to .xlsx with
  "recalculate on load" set to always and to never; the difference of the
  two times is the calculation (coarse: start-up and loading vary by more
  than a small calculation takes).
- HyperFormula: installed by npm into the temporary folder; the same
  contents go to HyperFormula.buildFromArray (parsing, dependency graph and
  evaluation together), and rebuildAndRecalculate() times a second full
  calculation. The corpus workbook reaches it as its cells' values and
  formula texts, read by openpyxl (functions it lacks give errors there but
  are still parsed and evaluated).
Prints one line per workbook and tool, then the ratios.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
CORPUS = os.path.join(os.path.dirname(TOP), "shared", "corpus", "poi", "FormulaEvalTestData_Copy.xlsx")
CHAIN = 100000
INDEPENDENT = 200000
LOOKUPS = 10000
KEY_STEP = 7919

RECALC_XCU = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>%d</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>%d</value></prop></item>
</oor:items>
"""


def chain_rows():
    return [[1]] + [["=A%d+1" % r] for r in range(1, CHAIN)]


def independent_rows():
    return [["=B%d*C%d+D%d" % (r, r, r), (r - 1) % 97, 1.5, r - 1] for r in range(1, INDEPENDENT + 1)]


def lookup_rows():
    table = "$A$1:$B$%d" % LOOKUPS
    return [[r * KEY_STEP % LOOKUPS, r, r, "=VLOOKUP(C%d,%s,2,FALSE)" % (r + 1, table)] for r in range(LOOKUPS)]


# The workbooks of bench/AggregateBench.cpp, row by row.
MILLION = 1000000


def sumifs_rows():
    rows = [[r % 10, (r * 7) % 100, r % 1000] for r in range(MILLION)]
    for k in range(10):
        rows[k] += [None, '=SUMIFS(C1:C1000000,A1:A1000000,%d,B1:B1000000,">50")' % k]
    return rows


def countif_rows():
    rows = [[(r * 7919) % 10000] for r in range(100000)]
    for r in range(10000):
        rows[r] += [r, "=COUNTIF(A$1:A$100000,B%d)" % (r + 1)]
    return rows


def sumproduct_rows():
    rows = [[r % 100, 0.5] for r in range(MILLION)]
    for k in range(10):
        rows[k] += [None, "=SUMPRODUCT(A1:A1000000,B1:B1000000)"]
    return rows


def median_rows():
    rows = [[(r * 7919) % MILLION] for r in range(MILLION)]
    for k in range(10):
        rows[k] += [None, "=MEDIAN(A1:A1000000)"]
    return rows


# The workbook of bench/FinancialBench.cpp.
def irr_rows():
    rows = [[-1000000 if r == 0 else 100000 + (r * 37) % 1000] for r in range(10000)]
    for k in range(10):
        rows[k] += [None, "=IRR(A1:A10000)"]
    return rows


# The workbooks of bench/DistributionBench.cpp, row by row.
def column_rows(value, formula):
    return [[value(r), formula % (r + 1)] for r in range(MILLION)]


def norminv_rows():
    return column_rows(lambda r: (r + 0.5) / MILLION, "=NORM.INV(A%d,0,1)")


def tdist_rows():
    return column_rows(lambda r: (r - MILLION // 2) / 50000.0, "=T.DIST(A%d,10,TRUE)")


def binomdist_rows():
    return column_rows(lambda r: r % 101, "=BINOM.DIST(A%d,100,0.3,TRUE)")


def linest_rows():
    slopes = [2, 3, -1, 0.5, 4]
    rows = []
    for r in range(100000):
        xs = [((r + 1) * (7919 + 104729 * c)) % 1000 / 10.0 + c for c in range(5)]
        rows.append(xs + [1 + sum(m * x for m, x in zip(slopes, xs))])
    for k in range(10):
        rows[k] += [None, "=INDEX(LINEST(F1:F100000,A1:E100000,TRUE,TRUE),1,1)"]
    return rows


def write_xlsx(path, rows):
    import openpyxl
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Sheet1")
    for row in rows:
        ws.append(row)
    wb.save(path)


def corpus_sheets(path):
    """{sheet name: rows of values and formula texts} of a workbook."""
    import openpyxl
    wb = openpyxl.load_workbook(path)
    sheets = {}
    for ws in wb.worksheets:
        rows = []
        for row in ws.iter_rows():
            out = []
            for cell in row:
                v = cell.value
                if v is not None and not isinstance(v, (int, float, str, bool)):
                    v = str(v)
                out.append(v)
            rows.append(out)
        sheets[ws.title] = rows
    return sheets


# ---- The engine ---------------------------------------------------------------------------

def engine_times(build_dir, program="bench_calc"):
    exe = os.path.join(build_dir, "bin", program)
    out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median" or "error_occurred" in b:
            continue
        name = b.get("run_name", b["name"][:-len("_median")]).split("/")[0]
        unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b.get("time_unit", "ns")]
        times[name] = (b["real_time"] * unit, b)
    return times


# ---- LibreOffice ---------------------------------------------------------------------------

def soffice_convert(profile, mode, source, outdir):
    user = os.path.join(profile, "user")
    os.makedirs(user, exist_ok=True)
    with open(os.path.join(user, "registrymodifications.xcu"), "w") as f:
        f.write(RECALC_XCU % (mode, mode))
    os.makedirs(outdir, exist_ok=True)
    cmd = ["timeout", "900", "soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
           "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", outdir, source]
    t0 = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False,
                   env=dict(os.environ, HOME=profile))
    return time.perf_counter() - t0


class Office:
    """A headless LibreOffice reached through its Python bridge."""

    def __init__(self, tmp):
        import uno  # noqa: F401 (fails without the bridge)
        self.profile = os.path.join(tmp, "lo-uno-profile")
        self.pipe = "calcpeers%d" % os.getpid()
        self.proc = subprocess.Popen(
            ["soffice", "-env:UserInstallation=file://" + self.profile, "--headless", "--invisible", "--norestore",
             "--nologo", "--accept=pipe,name=%s;urp;" % self.pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, HOME=self.profile))
        self.desktop = None
        import uno
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(120):
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
                break
            except Exception:
                time.sleep(0.5)
        if self.desktop is None:
            self.close()
            raise RuntimeError("LibreOffice did not answer")

    def calc_time(self, path, runs):
        import uno
        from com.sun.star.beans import PropertyValue
        hidden = PropertyValue()
        hidden.Name, hidden.Value = "Hidden", True
        doc = self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (hidden,))
        try:
            best = None
            for _ in range(runs):
                t0 = time.perf_counter()
                doc.calculateAll()
                t = time.perf_counter() - t0
                best = t if best is None else min(best, t)
            return best
        finally:
            doc.close(True)

    def close(self):
        try:
            if self.desktop is not None:
                self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def libreoffice_calc_time(tmp, name, source, runs, office=None):
    """Seconds LibreOffice spends recalculating the workbook, or None."""
    if not shutil.which("soffice"):
        return None
    if office is not None:
        return office.calc_time(source, runs)
    profile = os.path.join(tmp, "lo-profile")
    # Once with calculation so that the file holds values; this also makes
    # the profile.
    saved = os.path.join(tmp, "lo-saved")
    soffice_convert(profile, 0, source, saved)
    stored = os.path.join(saved, os.path.basename(source))
    if not os.path.exists(stored):
        return None
    best = None
    for _ in range(runs):
        recalc = soffice_convert(profile, 0, stored, os.path.join(tmp, "lo-out"))
        keep = soffice_convert(profile, 1, stored, os.path.join(tmp, "lo-out"))
        diff = recalc - keep
        best = diff if best is None else min(best, diff)
    return best


# ---- HyperFormula ---------------------------------------------------------------------------

HF_SCRIPT = r"""
const { HyperFormula } = require('hyperformula');
const fs = require('fs');
const sheets = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const runs = Number(process.argv[3]);
let build = Infinity, recalc = Infinity, memory = 0;
for (let i = 0; i < runs; i++) {
  if (global.gc) global.gc();
  const before = process.memoryUsage().heapUsed;
  let t0 = process.hrtime.bigint();
  const hf = HyperFormula.buildFromSheets(sheets, { licenseKey: 'gpl-v3', maxRows: 1048576 });
  let t1 = process.hrtime.bigint();
  build = Math.min(build, Number(t1 - t0) / 1e9);
  memory = Math.max(memory, process.memoryUsage().heapUsed - before);
  t0 = process.hrtime.bigint();
  hf.rebuildAndRecalculate();
  t1 = process.hrtime.bigint();
  recalc = Math.min(recalc, Number(t1 - t0) / 1e9);
  hf.destroy();
}
console.log(JSON.stringify({ build, recalc, memory }));
"""


def hyperformula_setup(tmp):
    if not shutil.which("npm") or not shutil.which("node"):
        return None
    folder = os.path.join(tmp, "hf")
    os.makedirs(folder, exist_ok=True)
    r = subprocess.run(["timeout", "300", "npm", "install", "--no-save", "--no-audit", "--no-fund", "--silent",
                        "hyperformula"], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if r.returncode != 0:
        return None
    with open(os.path.join(folder, "time.js"), "w") as f:
        f.write(HF_SCRIPT)
    return folder


def hyperformula_times(folder, tmp, name, sheets, runs):
    data = os.path.join(tmp, name + ".json")
    with open(data, "w") as f:
        json.dump(sheets, f)
    r = subprocess.run(["node", "--expose-gc", "--max-old-space-size=8192", "time.js", data, str(runs)],
                       cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        print("  HyperFormula failed on %s: %s" % (name, r.stderr.strip().splitlines()[-1:]))
        return None
    return json.loads(r.stdout)


# ---- Main ------------------------------------------------------------------------------------

def main():
    financial = "--financial" in sys.argv
    distributions = "--distributions" in sys.argv
    # The peer-only sets compare with LibreOffice alone, by the same path.
    aggregate = "--aggregate" in sys.argv or financial or distributions
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    runs = 3
    if "--runs" in sys.argv:
        runs = int(sys.argv[sys.argv.index("--runs") + 1])
        args = [a for a in args if a != str(runs)]
    build_dir = os.path.abspath(args[0]) if args else os.path.join(TOP, "build")
    tmp = tempfile.mkdtemp(prefix="calc-peers-")
    office = None
    try:
        engine = engine_times(build_dir, "bench_financial" if financial else
                              "bench_distribution" if distributions else
                              "bench_aggregate" if aggregate else "bench_calc")
        if financial:
            workbooks = [("irr", irr_rows(), "BM_FinancialIrr")]
        elif distributions:
            workbooks = [("norminv", norminv_rows(), "BM_DistributionNormInv"),
                         ("tdist", tdist_rows(), "BM_DistributionTDist"),
                         ("binomdist", binomdist_rows(), "BM_DistributionBinomDist"),
                         ("linest", linest_rows(), "BM_DistributionLinest")]
        elif aggregate:
            workbooks = [("sumifs", sumifs_rows(), "BM_AggregateSumifs"), ("countif", countif_rows(), "BM_AggregateCountif"),
                         ("sumproduct", sumproduct_rows(), "BM_AggregateSumproduct"),
                         ("median", median_rows(), "BM_AggregateMedian")]
        else:
            workbooks = [("chain", chain_rows(), "BM_CalcChain"), ("independent", independent_rows(), "BM_CalcIndependent"),
                         ("lookup", lookup_rows(), "BM_CalcLookup")]
        hf = None if aggregate else hyperformula_setup(tmp)
        if hf is None and not aggregate:
            print("HyperFormula: npm could not install it; left out")
        if shutil.which("soffice"):
            try:
                office = Office(tmp)
            except Exception as e:  # no bridge: the conversions measure instead
                print("LibreOffice bridge unavailable (%s); timing conversions" % e)
        results = []
        for name, rows, bench in workbooks:
            path = os.path.join(tmp, name + ".xlsx")
            write_xlsx(path, rows)
            if aggregate:
                results.append((name, path, {"Sheet1": rows}, None, bench, None))
            else:
                results.append((name, path, {"Sheet1": rows}, bench + "Build", bench + "Calculate", bench + "Order"))
        if aggregate:
            pass
        elif os.path.exists(CORPUS):
            results.append(("corpus", CORPUS, corpus_sheets(CORPUS), None, "BM_CalcCorpusWorkbook", None))
        else:
            print("corpus workbook absent (%s); left out" % CORPUS)
        for name, path, sheets, build, calc, order in results:
            e_build = engine[build][0] if build and build in engine else 0.0
            e_calc = engine[calc][0] if calc in engine else None
            lo = libreoffice_calc_time(tmp, name, path, runs, office)
            h = hyperformula_times(hf, tmp, name, sheets, runs) if hf else None
            print("%s:" % name)
            if e_calc is not None:
                extra = engine[calc][1].get("calc_bytes/formula")
                e_order = engine[order][0] if order and order in engine else None
                print("  engine: build %.2f ms,%s calculate %.2f ms%s" %
                      (e_build * 1e3, "" if e_order is None else " order alone %.2f ms," % (e_order * 1e3), e_calc * 1e3, "" if extra is None else ", %.0f bytes/formula while calculating" % extra))
            if lo is not None:
                print("  LibreOffice: calculation %.2f ms (%s)" %
                      (lo * 1e3, "calculateAll" if office else "forced recalculation less plain conversion"))
            if h:
                print("  HyperFormula: build and calculate %.2f ms, rebuildAndRecalculate %.2f ms, heap %.0f bytes/cell"
                      % (h["build"] * 1e3, h["recalc"] * 1e3, h["memory"] / max(1, sum(len(r) for s in sheets.values() for r in s))))
            if e_calc:
                if lo is not None:
                    print("  ratio LibreOffice / engine (calculation): %.1f" % (lo / e_calc))
                if h:
                    print("  ratio HyperFormula / engine (build and calculate): %.1f" % (h["build"] / (e_build + e_calc)))
                    print("  ratio HyperFormula / engine (full recalculation): %.1f" % (h["recalc"] / e_calc))
    finally:
        if office is not None:
            office.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
