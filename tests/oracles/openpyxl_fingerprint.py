# What openpyxl reads from a workbook's styles, strings, comments, workbook
# and table parts, as text lines: argv[1] = the .xlsx file.
import sys

import openpyxl


def color(c):
    if c is None:
        return "-"
    return "%s/%s/%s" % (c.type, c.value, round(c.tint or 0, 6))


# An absent attribute and its default read alike: a side without style or
# colour is no side, and Boolean flags are compared as truth values.
def side(s):
    if s is None or (s.style is None and s.color is None):
        return "-"
    return "%s:%s" % (s.style, color(s.color))


def font(f):
    return "font(%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s)" % (
        f.name, f.sz, f.b, f.i, f.u, f.strike, f.vertAlign, color(f.color), f.charset, f.family, f.scheme,
        f.outline, f.shadow)


def fill(f):
    if f.tagname == "patternFill":
        return "pattern(%s,%s,%s)" % (f.patternType, color(f.fgColor), color(f.bgColor))
    return "gradient(%s,%s,%s,%s,%s,%s,%s)" % (
        f.type, f.degree, f.left, f.right, f.top, f.bottom,
        ";".join("%s@%s" % (color(s.color), s.position) for s in f.stop))


def border(b):
    return "border(%s,%s,%s,%s,%s,%s,%s)" % (side(b.left), side(b.right), side(b.top), side(b.bottom),
                                             side(b.diagonal), b.diagonalUp, b.diagonalDown)


def alignment(a):
    return "align(%s,%s,%s,%s,%s,%s,%s,%s)" % (a.horizontal, a.vertical, a.textRotation, bool(a.wrapText), a.indent,
                                               bool(a.shrinkToFit), bool(a.justifyLastLine), a.readingOrder)


def style_name(cell):
    # openpyxl fails on cell styles it cannot match to a name (LibreOffice
    # writes some).
    try:
        return cell.style
    except IndexError:
        return "?"


wb = openpyxl.load_workbook(sys.argv[1])
print("sheets", [(ws.title, ws.sheet_state) for ws in wb.worksheets], "active", wb.index(wb.active))
s = wb.security
security = s and (s.workbookPassword, bool(s.lockStructure), bool(s.lockWindows), s.revisionsPassword)
print("epoch", wb.epoch, "security", security if security and any(security) else None)
# calcId is left out: a calcPr without one is written with the model's
# default calculation id.
c = wb.calculation
print("calc", c.calcMode, bool(c.fullCalcOnLoad), bool(c.iterate), c.iterateCount or 100, c.iterateDelta,
      c.fullPrecision is not False)
for v in wb.views:
    print("view", v.activeTab, v.firstSheet or 0, v.xWindow or 0, v.yWindow or 0, v.windowWidth, v.windowHeight,
          v.tabRatio, v.visibility)
for name in sorted(wb.defined_names.definedName, key=lambda d: (d.name, d.localSheetId or -1)):
    print("name", name.name, name.localSheetId, bool(name.hidden), name.attr_text)
print("named styles", sorted(wb.named_styles))
for ws in wb.worksheets:
    print("sheet", ws.title)
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is None and not cell.has_style:
                continue
            print(" ", cell.coordinate, repr(cell.value), font(cell.font), fill(cell.fill), border(cell.border),
                  alignment(cell.alignment), cell.protection.locked, cell.protection.hidden, cell.number_format,
                  style_name(cell), cell.comment and (cell.comment.text, cell.comment.author))
    for cf in ws.conditional_formatting:
        for rule in cf.rules:
            d = rule.dxf
            print("  cf", cf.sqref, rule.type, rule.priority, d and d.font and font(d.font),
                  d and d.fill and fill(d.fill))
    for t in ws.tables.values():
        print("  table", t.id, t.name, t.displayName, t.ref, t.headerRowCount, t.totalsRowCount or 0,
              t.totalsRowShown is not False,
              t.tableStyleInfo and (t.tableStyleInfo.name, bool(t.tableStyleInfo.showRowStripes),
                                    bool(t.tableStyleInfo.showColumnStripes),
                                    bool(t.tableStyleInfo.showFirstColumn), bool(t.tableStyleInfo.showLastColumn)),
              t.autoFilter and t.autoFilter.ref)
        for col in t.tableColumns:
            print("   column", col.id, col.name, col.totalsRowFunction, col.totalsRowLabel,
                  col.calculatedColumnFormula and col.calculatedColumnFormula.attr_text)
    if ws.auto_filter.ref:
        print("  autofilter", ws.auto_filter.ref)
