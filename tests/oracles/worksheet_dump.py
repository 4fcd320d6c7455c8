"""What openpyxl reads from the sheets of workbooks, as one JSON line per
workbook given on the command line ("ERROR ..." when it cannot read one):
cells (value, type, format, hyperlink), merged ranges, column and row
dimensions, views, formats, print settings, protection, validations,
conditional formats, autofilter, tables and chart sheets.

The settings are compared by meaning: an attribute at the default that the
schema gives it is left out, and so is an element that is then empty, so
that a file that spells out defaults and one that leaves them out read the
same. Formats are the indexes of their parts (font, fill, border, number
format, ...), which do not depend on the order openpyxl meets them in."""
import json
import sys
import warnings
import xml.etree.ElementTree as ET

import openpyxl
from openpyxl.xml.functions import tostring

F, T = "0", "1"
# The schema defaults of the attributes of the settings compared.
DEFAULTS = {
    "sheetFormatPr": dict(baseColWidth="8", customHeight=F, zeroHeight=F, thickTop=F, thickBottom=F,
                          outlineLevelRow="0", outlineLevelCol="0"),
    "printOptions": dict(horizontalCentered=F, verticalCentered=F, headings=F, gridLines=F, gridLinesSet=T),
    "pageSetup": dict(paperSize="1", scale="100", firstPageNumber="1", fitToWidth="1", fitToHeight="1",
                      pageOrder="downThenOver", orientation="default", usePrinterDefaults=T, blackAndWhite=F,
                      draft=F, cellComments="none", useFirstPageNumber=F, errors="displayed", horizontalDpi="600",
                      verticalDpi="600", copies="1"),
    "headerFooter": dict(differentOddEven=F, differentFirst=F, scaleWithDoc=T, alignWithMargins=T),
    "sheetPr": dict(syncHorizontal=F, syncVertical=F, transitionEvaluation=F, transitionEntry=F, published=T,
                    filterMode=F, enableFormatConditionsCalculation=T),
    "outlinePr": dict(applyStyles=F, summaryBelow=T, summaryRight=T, showOutlineSymbols=T),
    "pageSetUpPr": dict(autoPageBreaks=T, fitToPage=F),
    "sheetView": dict(windowProtection=F, showFormulas=F, showGridLines=T, showRowColHeaders=T, showZeros=T,
                      rightToLeft=F, tabSelected=F, showRuler=T, showOutlineSymbols=T, defaultGridColor=T,
                      showWhiteSpace=T, view="normal", colorId="64", zoomScale="100", zoomScaleNormal="0",
                      zoomScaleSheetLayoutView="0", zoomScalePageLayoutView="0", zoomToFit=F),
    "selection": dict(pane="topLeft", activeCellId="0", sqref="A1"),
    "pane": dict(xSplit="0", ySplit="0", activePane="topLeft", state="split"),
    "sheetProtection": dict(sheet=F, objects=F, scenarios=F, formatCells=T, formatColumns=T, formatRows=T,
                            insertColumns=T, insertRows=T, insertHyperlinks=T, deleteColumns=T, deleteRows=T,
                            selectLockedCells=F, sort=T, autoFilter=T, pivotTables=T, selectUnlockedCells=F,
                            content=F),
    "rowBreaks": dict(count="0", manualBreakCount="0"),
    "colBreaks": dict(count="0", manualBreakCount="0"),
    "brk": dict(id="0", min="0", max="0", man=F, pt=F),
    "dataValidations": dict(disablePrompts=F, xWindow="0", yWindow="0", count="0"),
    "dataValidation": dict(type="none", errorStyle="stop", imeMode="noControl", operator="between", allowBlank=F,
                           showDropDown=F, showInputMessage=F, showErrorMessage=F),
    "cfRule": dict(stopIfTrue=F, aboveAverage=T, percent=F, bottom=F, equalAverage=F, rank="0", stdDev="0"),
    "dataBar": dict(minLength="10", maxLength="90", showValue=T),
    "iconSet": dict(iconSet="3TrafficLights1", showValue=T, percent=T, reverse=F),
    "cfvo": dict(gte=T),
    "filterColumn": dict(hiddenButton=F, showButton=T),
    "filters": dict(blank=F, calendarType="none"),
    "sortState": dict(columnSort=F, caseSensitive=F, sortMethod="none"),
    "sortCondition": dict(descending=F, sortBy="value"),
}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def normalise(e):
    """Drops defaults and empty texts, then empty elements; answers None for
    an element left empty. Password hashes are hexadecimal in any case."""
    defaults = DEFAULTS.get(local(e.tag), {})
    for k in list(e.attrib):
        v = e.attrib[k]
        if v in ("true", "false"):
            v = T if v == "true" else F
        if local(k) == "password":
            v = v.upper()
        e.attrib[k] = v
        if v == "" or defaults.get(local(k)) == v:
            del e.attrib[k]
    for c in list(e):
        if normalise(c) is None:
            e.remove(c)
    if not e.attrib and len(e) == 0 and not (e.text or "").strip():
        return None
    return e


def canonical(e):
    attrs = " ".join('%s="%s"' % (k, e.attrib[k]) for k in sorted(e.attrib))
    inner = "".join(canonical(c) for c in e)
    return "<%s %s>%s%s</>" % (local(e.tag), attrs, (e.text or "").strip(), inner)


def tree(obj):
    if obj is None:
        return None
    try:
        e = ET.fromstring(tostring(obj.to_tree()))
    except Exception as ex:  # an object openpyxl cannot write back
        return "unwritable %s" % type(ex).__name__
    e = normalise(e)
    return canonical(e) if e is not None else ""


def style(obj, default):
    """The parts of a format; an element without one has the first."""
    s = getattr(obj, "_style", None)
    return list(s) if s is not None else default


def sheet(ws):
    first = list(ws.parent._cell_styles[0]) if len(ws.parent._cell_styles) else None
    cells = []
    for _, c in sorted(ws._cells.items()):  # the cells read, not every cell of the used range
        if c.value is None and not c.has_style and c.hyperlink is None:
            continue
        link = None
        if c.hyperlink is not None:
            h = c.hyperlink
            link = [h.ref, h.target, h.location, h.tooltip, h.display]
        cells.append([c.coordinate, repr(c.value), c.data_type, style(c, first), link])
    cols = [[k, d.min, d.max, d.width, d.hidden, d.outlineLevel, d.customWidth, d.bestFit, d.collapsed, style(d, first)]
            for k, d in sorted(ws.column_dimensions.items())]
    rows = [[k, d.ht, d.hidden, d.outlineLevel, d.customHeight, d.collapsed, style(d, first)]
            for k, d in sorted(ws.row_dimensions.items())]
    cf = []
    for rng in ws.conditional_formatting:
        cf.append([str(rng.sqref), [tree(r) for r in rng.rules]])
    return {
        "cells": cells,
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "cols": cols,
        "rows": rows,
        "views": tree(ws.views),
        "format": tree(ws.sheet_format),
        "properties": tree(ws.sheet_properties),
        "print": [tree(ws.print_options), tree(ws.page_margins), tree(ws.page_setup), tree(ws.HeaderFooter)],
        "breaks": [tree(ws.row_breaks), tree(ws.col_breaks)],
        "protection": tree(ws.protection),
        "validations": tree(ws.data_validations),
        "conditional": cf,
        "autofilter": tree(ws.auto_filter),
        "tables": sorted([t.name, t.ref] for t in ws.tables.values()),
        "legacy": ws.legacy_drawing,
    }


def main(paths):
    warnings.simplefilter("ignore")
    for path in paths:
        try:
            wb = openpyxl.load_workbook(path)
            out = {ws.title: sheet(ws) for ws in wb.worksheets}
            out["chartsheets"] = [tree(cs) for cs in wb.chartsheets]
            print(json.dumps(out, sort_keys=True))
        except Exception as e:
            print("ERROR %s: %s" % (type(e).__name__, e))


main(sys.argv[1:])
