r"""The layout of the first sheet of a workbook as an independent reader
sees it, one fact a line: openpyxl for an .xlsx file, xlrd for an .xls one.

  merged A1:B2
  row 3 level=1 hidden=True        (rows with a level or hidden; 1-based)
  col C level=2 hidden=False       (columns with a level or hidden)
  pane frozen x=1 y=2 topleft=B3   (frozen: columns and rows; split: twips)
  link B2 http://example.com/ tip=Tip
  value B2 'text'
  hidden-rows 3,5                  (every hidden row, 1-based)

  sheet_layout.py BOOK
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oracle_text import col_letters as col_name  # noqa: E402


def cell_name(c, r):
    return '%s%d' % (col_name(c), r + 1)


def xlsx(path):
    import openpyxl
    from openpyxl.utils import column_index_from_string
    ws = openpyxl.load_workbook(path).worksheets[0]
    for m in sorted(str(r) for r in ws.merged_cells.ranges):
        print('merged %s' % m)
    hidden = []
    for r, dim in sorted(ws.row_dimensions.items()):
        if dim.outline_level or dim.hidden:
            print('row %d level=%d hidden=%s' % (r, dim.outline_level or 0, bool(dim.hidden)))
        if dim.hidden:
            hidden.append(r)
    for key, dim in sorted(ws.column_dimensions.items(), key=lambda kv: column_index_from_string(kv[0])):
        lo, hi = dim.min or column_index_from_string(key), dim.max or column_index_from_string(key)
        for c in range(lo, hi + 1):
            if dim.outline_level or dim.hidden:
                print('col %s level=%d hidden=%s' % (col_name(c - 1), dim.outline_level or 0, bool(dim.hidden)))
    pane = ws.sheet_view.pane
    if pane is not None:
        print('pane %s x=%g y=%g topleft=%s active=%s' % (pane.state, pane.xSplit or 0, pane.ySplit or 0,
                                                          pane.topLeftCell, pane.activePane))
    for row in ws.iter_rows():
        for c in row:
            if c.hyperlink is not None:
                print('link %s %s tip=%s' % (c.coordinate, c.hyperlink.target, c.hyperlink.tooltip))
                print('value %s %s' % (c.coordinate, ascii(c.value)))
                print('font %s color=%s underline=%s' % (c.coordinate, c.font.color.rgb if c.font.color else None,
                                                         c.font.underline))
    print('hidden-rows %s' % ','.join(str(r) for r in hidden))


def xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sh = book.sheet_by_index(0)
    for r1, r2, c1, c2 in sorted(sh.merged_cells):
        print('merged %s:%s' % (cell_name(c1, r1), cell_name(c2 - 1, r2 - 1)))
    hidden = []
    for r in sorted(sh.rowinfo_map):
        info = sh.rowinfo_map[r]
        if info.outline_level or info.hidden:
            print('row %d level=%d hidden=%s' % (r + 1, info.outline_level, bool(info.hidden)))
        if info.hidden:
            hidden.append(r + 1)
    for c in sorted(sh.colinfo_map):
        info = sh.colinfo_map[c]
        if info.outline_level or info.hidden:
            print('col %s level=%d hidden=%s' % (col_name(c), info.outline_level, bool(info.hidden)))
    if sh.panes_are_frozen or sh.vert_split_pos or sh.horz_split_pos:
        actives = {0: 'bottomRight', 1: 'topRight', 2: 'bottomLeft', 3: 'topLeft'}
        top = sh.horz_split_first_visible or 0
        left = sh.vert_split_first_visible or 0
        print('pane %s x=%g y=%g topleft=%s active=%s' % (
            'frozen' if sh.panes_are_frozen else 'split', sh.vert_split_pos, sh.horz_split_pos,
            cell_name(left, top), actives.get(sh.split_active_pane)))
    for link in sh.hyperlink_list:
        name = cell_name(link.fcolx, link.frowx)
        print('link %s %s tip=%s' % (name, link.url_or_path, link.quicktip))
        print('value %s %s' % (name, ascii(sh.cell_value(link.frowx, link.fcolx))))
        xf = book.xf_list[sh.cell_xf_index(link.frowx, link.fcolx)]
        font = book.font_list[xf.font_index]
        rgb = book.colour_map.get(font.colour_index)
        print('font %s color=%s underline=%s' % (name, '%02X%02X%02X' % rgb if rgb else None,
                                                 font.underline_type))
    print('hidden-rows %s' % ','.join(str(r) for r in hidden))


path = sys.argv[1]
(xls if path.lower().endswith('.xls') else xlsx)(path)
