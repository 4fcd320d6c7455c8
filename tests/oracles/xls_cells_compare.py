"""Compares two .xls files cell by cell (value, type and format of every
cell of every sheet). Arguments after the two files: "set:SHEET:ROW:COL:VALUE"
for each cell expected to hold a new value, "red:SHEET:ROW:COL" for each
cell expected in a red font. Prints "OK" or the differences.
"""
import sys, xlrd
orig = xlrd.open_workbook(sys.argv[1], formatting_info=True)
new = xlrd.open_workbook(sys.argv[2], formatting_info=True)
sets, reds = {}, set()
for a in sys.argv[3:]:
    parts = a.split(':', 4)
    key = (int(parts[1]), int(parts[2]), int(parts[3]))
    if parts[0] == 'set':
        sets[key] = parts[4]
    else:
        reds.add(key)
problems = []
if orig.sheet_names() != new.sheet_names():
    problems.append('sheets %r %r' % (orig.sheet_names(), new.sheet_names()))
def cell(sheet, r, c):
    if r < sheet.nrows and c < sheet.ncols:
        x = sheet.cell(r, c)
        return x.ctype, x.value, x.xf_index
    return xlrd.XL_CELL_EMPTY, '', None
def font_rgb(book, xf_index):
    font = book.font_list[book.xf_list[xf_index].font_index]
    return book.colour_map.get(font.colour_index)
def show(v):
    return repr(int(v)) if isinstance(v, float) and v == int(v) else repr(v)
for si in range(min(orig.nsheets, new.nsheets)):
    so, sn = orig.sheet_by_index(si), new.sheet_by_index(si)
    if sorted(so.merged_cells) != sorted(sn.merged_cells):
        problems.append('sheet %d merged cells differ' % si)
    notes = lambda s: sorted((k, v.text, v.author) for k, v in s.cell_note_map.items())
    if notes(so) != notes(sn):
        problems.append('sheet %d notes differ: %r %r' % (si, notes(so), notes(sn)))
    panes = lambda s: (s.panes_are_frozen, s.horz_split_pos, s.vert_split_pos)
    if panes(so) != panes(sn):
        problems.append('sheet %d panes differ: %r %r' % (si, panes(so), panes(sn)))
    for r in range(max(so.nrows, sn.nrows)):
        for c in range(max(so.ncols, sn.ncols)):
            key = (si, r, c)
            to, vo, xo = cell(so, r, c)
            tn, vn, xn = cell(sn, r, c)
            if key in sets:
                if show(vn).strip("'") != sets[key]:
                    problems.append('%r: %s, expected %s' % (key, show(vn), sets[key]))
            elif (to, vo) != (tn, vn):
                problems.append('%r changed: %s -> %s' % (key, show(vo), show(vn)))
            if key in reds:
                if font_rgb(new, xn) != (255, 0, 0):
                    problems.append('%r not red: %r' % (key, font_rgb(new, xn)))
            elif xo is not None and xn is not None and xo != xn and key not in sets:
                problems.append('%r format %d -> %d' % (key, xo, xn))
            elif key in sets and xo is not None and xn is not None and xo != xn:
                # A new value keeps the cell's format.
                problems.append('%r format %d -> %d' % (key, xo, xn))
print('\n'.join(problems) if problems else 'OK')
