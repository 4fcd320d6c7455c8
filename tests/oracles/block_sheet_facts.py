"""The cells, merged areas, hyperlinks and defined names of a workbook as an
independent reader sees them, for the block operation tests:

  block_sheet_facts.py FILE

An .xlsx goes through openpyxl (formula cells print their text with a
leading "="), an .xls through xlrd (formula cells print their cached value).
Lines, sorted within each sheet:
  cell<TAB>SHEET<TAB>A1<TAB>value
  merged<TAB>SHEET<TAB>A1:B2
  link<TAB>SHEET<TAB>A1
  name<TAB>NAME<TAB>definition   (openpyxl only)
Numbers print with repr of a float, dates as their serial numbers.
"""
import sys
import warnings


def value_text(v):
    import datetime
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        from openpyxl.utils.datetime import to_excel
        v = float(to_excel(v))
    if isinstance(v, bool):
        return "TRUE" if v else "FALSE"
    if isinstance(v, (int, float)):
        return repr(float(v))
    return str(v)


def xlsx(path):
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        lines = []
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    lines.append("cell\t%s\t%s\t%s" % (ws.title, c.coordinate, value_text(c.value)))
                if c.hyperlink is not None:
                    lines.append("link\t%s\t%s" % (ws.title, c.coordinate))
        for m in ws.merged_cells.ranges:
            lines.append("merged\t%s\t%s" % (ws.title, m.coord))
        print("\n".join(sorted(lines)))
    names = getattr(wb.defined_names, "definedName", None)
    items = names if names is not None else wb.defined_names.values()
    for n in items:
        print("name\t%s\t%s" % (n.name, n.attr_text))


def xls(path):
    import xlrd
    from xlrd.formula import cellname
    book = xlrd.open_workbook(path, formatting_info=True)
    for sh in book.sheets():
        lines = []
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                v = cell.value
                if cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    v = bool(v)
                lines.append("cell\t%s\t%s\t%s" % (sh.name, cellname(r, c), value_text(v)))
        for r1, r2, c1, c2 in sh.merged_cells:
            lines.append("merged\t%s\t%s:%s" % (sh.name, cellname(r1, c1), cellname(r2 - 1, c2 - 1)))
        for h in sh.hyperlink_list:
            lines.append("link\t%s\t%s" % (sh.name, cellname(h.frowx, h.fcolx)))
        print("\n".join(sorted(lines)))


def main():
    path = sys.argv[1]
    (xls if path.lower().endswith(".xls") else xlsx)(path)


if __name__ == "__main__":
    main()
