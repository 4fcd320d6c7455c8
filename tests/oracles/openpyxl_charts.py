"""The charts openpyxl reads of a package: its chart kinds and the cell
references of its series.

  openpyxl_charts.py [--classes] [--kinds] FILE

One line per chart, sheets in workbook order (chart sheets among them),
charts in the order openpyxl lists them:

    <sheet>\t<n>\t<kinds>\t<references>

<kinds> are the chart groups of the plot area by their element names
(barChart, lineChart, ...), apart by spaces; <references> every series'
references (title, categories, values, x and y values, bubble sizes) as
"f" texts, apart by spaces ("-" for one a series lacks).

With --classes <kinds> are openpyxl's classes of the chart groups instead
(BarChart3D, ProjectedPieChart, ...), and the number of series of all the
groups follows them as a field of its own:

    <sheet>\t<n>\t<classes>\t<series>\t<references>

In that form a chart openpyxl refuses does not stop the others: openpyxl's
drawing reader is run chart by chart, and a chart it cannot read is listed
in its place as "unreadable: <openpyxl's message>" with 0 series and "-".

With --kinds (after --classes, if given) each reference is preceded by
the kind openpyxl read it as, "str:", "num:" or "multi:", and a text
reference is followed by the texts of its cache, "[North|South]" ("[]"
with an empty cache, nothing without one).
"""
import sys
import warnings

import openpyxl
import openpyxl.reader.excel
from openpyxl.chart.chartspace import ChartSpace
from openpyxl.chart.reader import read_chart
from openpyxl.drawing.spreadsheet_drawing import SpreadsheetDrawing
from openpyxl.packaging.relationship import get_dependents, get_rel, get_rels_path
from openpyxl.xml.functions import fromstring


class Unreadable:
    """A chart openpyxl could not read, in its place."""

    def __init__(self, message):
        self.message = message


def charts_one_by_one(archive, path):
    """openpyxl's find_images for charts only, each chart read apart."""
    drawing = SpreadsheetDrawing.from_tree(fromstring(archive.read(path)))
    rels_path = get_rels_path(path)
    deps = get_dependents(archive, rels_path) if rels_path in archive.namelist() else []
    charts = []
    for rel in drawing._chart_rels:
        try:
            chart = read_chart(get_rel(archive, deps, rel.id, ChartSpace))
        except (ValueError, TypeError, KeyError) as e:
            chart = Unreadable(str(e).replace("\t", " ").replace("\n", " "))
        chart.anchor = rel.anchor
        charts.append(chart)
    return charts, []


KIND_TAGS = {"strRef": "str:", "numRef": "num:", "multiLvlStrRef": "multi:"}


def cache_texts(ref):
    cache = getattr(ref, "strCache", None)
    if cache is None:
        return ""
    return "[" + "|".join(str(pt.v) for pt in cache.pt) + "]"


def refs(series, kinds=False):
    out = []
    for name in ("tx", "cat", "val", "xVal", "yVal", "bubbleSize"):
        holder = getattr(series, name, None)
        text = "-"
        if holder is not None:
            for kind in ("strRef", "numRef", "multiLvlStrRef"):
                ref = getattr(holder, kind, None)
                if ref is not None and getattr(ref, "f", None):
                    text = ref.f
                    if kinds:
                        text = KIND_TAGS[kind] + text + (cache_texts(ref) if kind == "strRef" else "")
                    break
        out.append(text)
    return ",".join(out)


def main():
    warnings.simplefilter("ignore")
    args = sys.argv[1:]
    classes = bool(args) and args[0] == "--classes"
    if classes:
        args = args[1:]
    ref_kinds = bool(args) and args[0] == "--kinds"
    if ref_kinds:
        args = args[1:]
    if len(args) != 1:
        sys.exit("usage: openpyxl_charts.py [--classes] [--kinds] FILE")
    if classes:
        openpyxl.reader.excel.find_images = charts_one_by_one
    book = openpyxl.load_workbook(args[0])
    for sheet in book._sheets:
        for n, chart in enumerate(getattr(sheet, "_charts", []), 1):
            if isinstance(chart, Unreadable):
                print("\t".join([sheet.title, str(n), "unreadable: " + chart.message, "0", "-"]))
                continue
            groups = getattr(chart, "_charts", None) or [chart]
            every = [s for g in groups for s in g.series]
            series = " ".join(refs(s, ref_kinds) for s in every)
            if classes:
                kinds = " ".join(type(g).__name__ for g in groups)
                print("\t".join([sheet.title, str(n), kinds, str(len(every)), series or "-"]))
            else:
                kinds = " ".join(g.tagname for g in groups)
                print("\t".join([sheet.title, str(n), kinds, series or "-"]))


main()
