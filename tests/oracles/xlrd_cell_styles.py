#!/usr/bin/env python3
# The formatting of named cells of the first sheet of an .xls file as read
# by xlrd with formatting_info, one fact a line: "B2 font.name=Arial".
# Colours are the palette's "RRGGBB" or "None" (automatic / system).
import sys

import xlrd


def cell_ref(ref):
    col, row = 0, 0
    i = 0
    while i < len(ref) and ref[i].isalpha():
        col = col * 26 + ord(ref[i].upper()) - 64
        i += 1
    return int(ref[i:]) - 1, col - 1


def main(path, *refs):
    book = xlrd.open_workbook(path, formatting_info=True)
    sh = book.sheet_by_index(0)

    def colour(index):
        rgb = book.colour_map.get(index)
        return '%02X%02X%02X' % rgb if rgb else 'None'

    for ref in refs:
        r, c = cell_ref(ref)
        if r >= sh.nrows or c >= sh.ncols:
            print('%s missing=True' % ref)
            continue
        xf = book.xf_list[sh.cell_xf_index(r, c)]
        f = book.font_list[xf.font_index]
        b, a, p, bg = xf.border, xf.alignment, xf.protection, xf.background
        facts = {
            'font.name': f.name, 'font.height': f.height, 'font.weight': f.weight,
            'font.italic': bool(f.italic), 'font.underline': f.underline_type,
            'font.escapement': f.escapement, 'font.color': colour(f.colour_index),
            'fill.pattern': bg.fill_pattern, 'fill.fg': colour(bg.pattern_colour_index),
            'numfmt': book.format_map[xf.format_key].format_str,
            'align.h': a.hor_align, 'align.v': a.vert_align, 'align.wrap': bool(a.text_wrapped),
            'align.shrink': bool(a.shrink_to_fit), 'align.indent': a.indent_level, 'align.rotation': a.rotation,
            'prot.locked': bool(p.cell_locked), 'prot.hidden': bool(p.formula_hidden),
        }
        for side in ('top', 'left', 'right', 'bottom', 'diag'):
            facts['border.%s' % side] = getattr(b, '%s_line_style' % side)
            facts['border.%s.color' % side] = colour(getattr(b, '%s_colour_index' % side))
        facts['border.diagUp'] = bool(b.diag_up)
        facts['border.diagDown'] = bool(b.diag_down)
        for k, v in facts.items():
            print('%s %s=%s' % (ref, k, v))


if __name__ == '__main__':
    main(*sys.argv[1:])
