"""What xlrd reads from an .xls file, in the form each test compares:

  xlrd_dump.py formats FILE       the read check: fonts, date mode, code page,
                                  sheets, merged cells, row heights, column
                                  widths, hyperlinks and every cell's format
  xlrd_dump.py cell-formats FILE  every cell's font, colour, value and format,
                                  the number of XFs and the palette's red
  xlrd_dump.py fonts FILE         every cell with its font and number format
  xlrd_dump.py values FILE REF..  the values of cells of the first sheet
"""
import sys

import xlrd

from oracle_text import col_letters, esc, run_dump


def formats(path):
    # One line per item:
    #   B  datemode codepage           S  sheet name visibility
    #   M  sheet r1 r2 c1 c2           R  sheet row height      C  sheet col width
    #   H  sheet r1 r2 c1 c2 type address display location tooltip
    #   X  sheet cell font numfmt align border fill
    #   F  index name height (the file's fonts, xlrd numbering)
    # Colours print as #RRGGBB or auto (BIFF3/4 5-bit indexes from 24 on are
    # system colours); a number format the file did not define prints as
    # builtinN.
    book = xlrd.open_workbook(path, formatting_info=True)
    bv = book.biff_version
    cmap = book.colour_map
    small = 30 <= bv < 50

    def colour(idx, sm=False):
        if sm and idx >= 24:
            return 'auto'
        rgb = cmap.get(idx)
        return '#%02X%02X%02X' % rgb if rgb else 'auto'

    def line(style, idx):
        return '0' if style == 0 else '%d:%s' % (style, colour(idx, small))

    file_formats = {f.format_key: f.format_str for f in book.format_list}
    for f in book.font_list:
        print('F', f.font_index, esc(f.name), f.height, sep='\t')
    print('B', book.datemode, book.codepage if book.codepage is not None else '-', sep='\t')
    for si in range(book.nsheets):
        sh = book.sheet_by_index(si)
        print('S', si, esc(sh.name), sh.visibility, sep='\t')
        for (r1, r2, c1, c2) in sorted(sh.merged_cells):
            print('M', si, r1, r2 - 1, c1, c2 - 1, sep='\t')
        for r, ri in sorted(sh.rowinfo_map.items()):
            print('R', si, r, ri.height, sep='\t')
        for c, ci in sorted(sh.colinfo_map.items()):
            print('C', si, c, ci.width, sep='\t')
        for h in sh.hyperlink_list:
            url = h.url_or_path
            if isinstance(url, bytes):
                url = url.decode('cp1252', 'replace')
            print('H', si, h.frowx, h.lrowx, h.fcolx, h.lcolx, h.type, esc(url or ''), esc(h.desc or ''),
                  esc(h.textmark or ''), esc(h.quicktip or ''), sep='\t')
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                key = xf.format_key
                fmt = file_formats[key] if key in file_formats else 'builtin%d' % key
                if bv < 40 and any(ord(ch) < 32 for ch in fmt):
                    fmt = '*'  # xlrd reads a BIFF4 FORMAT record of a BIFF2/3 file with the older layout
                a = xf.alignment
                b = xf.border
                border = '|'.join([line(b.left_line_style, b.left_colour_index),
                                   line(b.right_line_style, b.right_colour_index),
                                   line(b.top_line_style, b.top_colour_index),
                                   line(b.bottom_line_style, b.bottom_colour_index)])
                bg = xf.background
                fill = '0' if bg.fill_pattern == 0 else '%d:%s:%s' % (
                    bg.fill_pattern, colour(bg.pattern_colour_index, small), colour(bg.background_colour_index, small))
                if xf.font_index < len(book.font_list):
                    font = book.font_list[xf.font_index]
                    fc = 'auto' if small and font.colour_index >= 24 else colour(font.colour_index)
                    fonttext = 'font=%s,%g,%s%s,%s' % (esc(font.name), font.height / 20,
                                                       'B' if font.bold or font.weight >= 700 else '',
                                                       'I' if font.italic else '', fc)
                else:
                    fonttext = 'font=*'  # an XF naming a font the file does not have
                print('X', si, col_letters(c) + str(r + 1), fonttext,
                      'numfmt=' + esc(fmt),
                      'align=%d,%d,%d,%d,%d,%d' % (a.hor_align, a.vert_align, a.text_wrapped, a.rotation,
                                                   a.indent_level, a.shrink_to_fit),
                      'border=' + border, 'fill=' + fill, sep='\t')


def cell_formats(path):
    # Every non-empty cell, one line per cell ("0!A1<TAB>font..<TAB>color=..
    # <TAB>rest"), then "XFCOUNT n" and "NEARRED #RRGGBB": the palette colour
    # closest to red, which is what a BIFF8 file can show for red (a file may
    # bring a palette without pure red). Line colours of lines without a
    # style and fill colours without a pattern are left out: they show
    # nothing.
    b = xlrd.open_workbook(path, formatting_info=True)

    def rgb(i):
        c = b.colour_map.get(i)
        return '#%02X%02X%02X' % c if c else 'auto'

    def line(style, colour):
        return '%d:%s' % (style, rgb(colour) if style else '-')

    for si in range(b.nsheets):
        sh = b.sheet_by_index(si)
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = b.xf_list[cell.xf_index]
                f = b.font_list[xf.font_index]
                bd, bg, al, pr = xf.border, xf.background, xf.alignment, xf.protection
                fmt = b.format_map[xf.format_key].format_str if xf.format_key in b.format_map else '?'
                fill = '%d:%s:%s' % (bg.fill_pattern, rgb(bg.pattern_colour_index) if bg.fill_pattern else '-',
                                     rgb(bg.background_colour_index) if bg.fill_pattern > 1 else '-')
                print('\t'.join([
                    '%d!%s' % (si, xlrd.cellname(r, c)),
                    'font=%s,%g,%d,%d,%d' % (f.name, f.height / 20.0, f.weight >= 700, f.italic, f.underline_type),
                    'color=%s' % ('#000000' if rgb(f.colour_index) == 'auto' else rgb(f.colour_index)),
                    'value=%r fmt=%s border=%s,%s,%s,%s fill=%s align=%d,%d,%d,%d,%d prot=%d,%d' % (
                        cell.value, fmt, line(bd.left_line_style, bd.left_colour_index),
                        line(bd.right_line_style, bd.right_colour_index), line(bd.top_line_style, bd.top_colour_index),
                        line(bd.bottom_line_style, bd.bottom_colour_index), fill, al.hor_align, al.vert_align,
                        al.rotation, al.text_wrapped, al.indent_level, pr.cell_locked, pr.formula_hidden)]))
    print('XFCOUNT %d' % len(b.xf_list))
    best = None
    for i in range(8, 64):
        c = b.colour_map.get(i)
        if c is None:
            continue
        d = abs(c[0] - 255) + c[1] + c[2]
        if best is None or d < best[0]:
            best = (d, '#%02X%02X%02X' % c)
    print('NEARRED %s' % (best[1] if best else '#FF0000'))


def fonts(path):
    # "sheet row col type value font-name colour-index palette-colour format"
    b = xlrd.open_workbook(path, formatting_info=True)
    for si, s in enumerate(b.sheets()):
        for r in range(s.nrows):
            for c in range(s.ncols):
                cell = s.cell(r, c)
                xf = b.xf_list[cell.xf_index]
                f = b.font_list[xf.font_index]
                fmt = b.format_map[xf.format_key].format_str
                print('%d\t%d\t%d\t%s\t%r\t%s\t%d\t%s\t%s' % (si, r, c, cell.ctype, cell.value, f.name, f.colour_index,
                      b.colour_map.get(f.colour_index), fmt))


def values(path, *refs):
    # One line, the values of the cells named ("B1" ...) between blanks:
    # TRUE/FALSE, the error's text, numbers as %g.
    s = xlrd.open_workbook(path).sheet_by_index(0)

    def v(ref):
        col = 0
        at = 0
        while ref[at].isalpha():
            col = col * 26 + ord(ref[at].upper()) - 64
            at += 1
        cell = s.cell(int(ref[at:]) - 1, col - 1)
        if cell.ctype == xlrd.XL_CELL_BOOLEAN:
            return 'TRUE' if cell.value else 'FALSE'
        if cell.ctype == xlrd.XL_CELL_ERROR:
            return xlrd.error_text_from_code[cell.value]
        if cell.ctype == xlrd.XL_CELL_NUMBER:
            return '%g' % cell.value
        return str(cell.value)

    print(' '.join(v(ref) for ref in refs))


if __name__ == '__main__':
    run_dump({'formats': formats, 'cell-formats': cell_formats, 'fonts': fonts, 'values': values})
