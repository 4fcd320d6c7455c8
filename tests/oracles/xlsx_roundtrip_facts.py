"""What openpyxl reads from a workbook, as sorted lines of facts, for
comparing a package with the same workbook read and written again:
sheet names, defined names, and per worksheet the cells (value and type,
cached value of formulas, number format, font, fill), column widths, row
heights (a height that is the sheet's default counts as none), merged cells, hyperlinks and comments.

Formats are compared by content, not by index, so that a writer may number
them as it likes. A cell without a value whose format is the default one is
left out (such cells may come and go with the formats that are no longer
used). Formula texts are compared without blanks, letter case and the
"_xlfn." prefixes, which writers spell differently. Texts (cell values,
cached values of formulas, comments) are compared with the _xHHHH_
escapes of the format decoded, since openpyxl leaves some of them as they
stand and a writer may write a character either way; numbers are compared
as floats.

Usage: xlsx_roundtrip_facts.py FILE -> one fact per line, or "ERROR ..."."""
import re
import sys
import warnings

import openpyxl


def color(c):
    if c is None:
        return None
    value = c.value
    if c.type == "rgb" and isinstance(value, str):
        value = value.upper()[-6:]  # the alpha byte is not compared
    tint = round(c.tint or 0, 6)
    return "%s:%s:%s" % (c.type, value, tint)


def font(f):
    return "%s|%s|%s|%s|%s|%s|%s|%s" % (f.name, f.sz and float(f.sz), bool(f.b), bool(f.i), f.u or "none",
                                         bool(f.strike), f.vertAlign or "", color(f.color))


def fill(f):
    pattern = getattr(f, "patternType", None)
    if pattern is None:
        return "gradient" if getattr(f, "stop", None) else "none"
    fg = color(f.fgColor) if pattern not in (None, "none") else None
    bg = color(f.bgColor) if pattern not in (None, "none", "solid") else None
    return "%s|%s|%s" % (pattern, fg, bg)


def unescape(value):
    """A text with the _xHHHH_ escapes of the format decoded, as the format's
    own application reads it (openpyxl keeps them literally)."""
    if not isinstance(value, str):
        return value
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)


def number(value):
    """A number as a float: openpyxl reads "1" as an int and "1.0" as a
    float, and a writer may spell a whole number either way."""
    if isinstance(value, int) and not isinstance(value, bool):
        return float(value)
    return value


def formula_text(text):
    text = text.replace("_xlfn.", "").replace("_xlws.", "").replace("'", "")
    return re.sub(r"\s+", "", text).upper()


def facts(path):
    out = []
    wb = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    out.append("sheets\t" + "|".join(wb.sheetnames))
    for dn in wb.defined_names.definedName:
        out.append("name\t%s\t%s\t%s" % (dn.localSheetId, dn.name, formula_text(dn.attr_text or "")))
    for ws in wb.worksheets:
        if ws.print_area:
            out.append("printarea\t%s\t%s" % (ws.title, formula_text(str(ws.print_area))))
        if ws.print_title_rows or ws.print_title_cols:
            out.append("printtitles\t%s\t%s\t%s" % (ws.title, ws.print_title_rows, ws.print_title_cols))
    for ws in wb.worksheets:
        t = ws.title
        default = None
        cached = values[t]
        for (row, col), c in sorted(ws._cells.items()):
            style = "%s\t%s\t%s" % (c.number_format, font(c.font), fill(c.fill))
            if default is None:
                default = "%s\t%s\t%s" % ("General", font(wb._fonts[0]), fill(wb._fills[0]))
            if c.value is None and style == default:
                continue
            value = number(unescape(c.value))
            if c.data_type == "f":
                value = formula_text(str(value)) if isinstance(value, str) else type(value).__name__
                out.append("cached\t%s\t%s\t%r" % (t, c.coordinate, number(unescape(cached.cell(row, col).value))))
            out.append("cell\t%s\t%s\t%s\t%r\t%s" % (t, c.coordinate, c.data_type, value, style))
            if c.hyperlink is not None:
                h = c.hyperlink
                out.append("link\t%s\t%s\t%s\t%s\t%s\t%s" % (t, c.coordinate, h.target, h.location, h.display,
                                                              h.tooltip))
            if c.comment is not None:
                out.append("comment\t%s\t%s\t%r\t%r" % (t, c.coordinate, unescape(c.comment.text), c.comment.author))
        for key, d in sorted(ws.column_dimensions.items()):
            if d.width or d.hidden:
                out.append("col\t%s\t%s:%s\t%s\t%s" % (t, d.min, d.max, round(d.width or 0, 6), bool(d.hidden)))
        default_height = ws.sheet_format.defaultRowHeight
        for key, d in sorted(ws.row_dimensions.items()):
            ht = d.ht
            # A height that is the sheet's default is no height: a writer
            # may leave it out (openpyxl does not tell a height set by hand).
            if ht is not None and default_height is not None and abs(float(ht) - float(default_height)) < 1e-9:
                ht = None
            if ht is not None or d.hidden:
                out.append("row\t%s\t%s\t%s\t%s" % (t, key, ht, bool(d.hidden)))
        for rng in sorted(str(r) for r in ws.merged_cells.ranges):
            out.append("merged\t%s\t%s" % (t, rng))
    return sorted(out)


def main():
    warnings.simplefilter("ignore")
    try:
        for line in facts(sys.argv[1]):
            print(line)
    except Exception as e:
        print("ERROR %s: %s" % (type(e).__name__, e))


main()
