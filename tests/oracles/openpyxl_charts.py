"""The charts openpyxl reads of a package: its chart kinds and the cell
references of its series.

  openpyxl_charts.py [--classes] FILE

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
"""
import sys
import warnings

import openpyxl


def refs(series):
    out = []
    for name in ("tx", "cat", "val", "xVal", "yVal", "bubbleSize"):
        holder = getattr(series, name, None)
        text = "-"
        if holder is not None:
            for kind in ("strRef", "numRef", "multiLvlStrRef"):
                ref = getattr(holder, kind, None)
                if ref is not None and getattr(ref, "f", None):
                    text = ref.f
                    break
        out.append(text)
    return ",".join(out)


def main():
    warnings.simplefilter("ignore")
    args = sys.argv[1:]
    classes = bool(args) and args[0] == "--classes"
    if classes:
        args = args[1:]
    if len(args) != 1:
        sys.exit("usage: openpyxl_charts.py [--classes] FILE")
    book = openpyxl.load_workbook(args[0])
    for sheet in book._sheets:
        for n, chart in enumerate(getattr(sheet, "_charts", []), 1):
            groups = getattr(chart, "_charts", None) or [chart]
            every = [s for g in groups for s in g.series]
            series = " ".join(refs(s) for s in every)
            if classes:
                kinds = " ".join(type(g).__name__ for g in groups)
                print("\t".join([sheet.title, str(n), kinds, str(len(every)), series or "-"]))
            else:
                kinds = " ".join(g.tagname for g in groups)
                print("\t".join([sheet.title, str(n), kinds, series or "-"]))


main()
