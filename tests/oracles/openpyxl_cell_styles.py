#!/usr/bin/env python3
# The formatting of named cells of the first sheet as read by openpyxl, one
# fact a line: "B2 font.name=Arial". Colours are ARGB text, or "theme:N" /
# "indexed:N"; absent sides print "None".
import sys

import openpyxl


def col(c):
    if c is None:
        return 'None'
    if c.type == 'rgb':
        return str(c.rgb)
    return '%s:%s' % (c.type, c.value)


def main(path, *refs):
    ws = openpyxl.load_workbook(path).worksheets[0]
    for ref in refs:
        c = ws[ref]
        f, fl, b, a, p = c.font, c.fill, c.border, c.alignment, c.protection
        facts = {
            'font.name': f.name, 'font.size': f.sz, 'font.bold': bool(f.b), 'font.italic': bool(f.i),
            'font.underline': f.u, 'font.vertAlign': f.vertAlign, 'font.color': col(f.color),
            'fill.type': fl.fill_type, 'fill.fg': col(fl.fgColor), 'fill.bg': col(fl.bgColor),
            'numfmt': c.number_format,
            'align.h': a.horizontal, 'align.v': a.vertical, 'align.wrap': bool(a.wrap_text),
            'align.shrink': bool(a.shrink_to_fit), 'align.indent': int(a.indent or 0),
            'align.rotation': int(a.text_rotation or 0),
            'prot.locked': bool(p.locked), 'prot.hidden': bool(p.hidden),
        }
        for name in ('left', 'right', 'top', 'bottom', 'diagonal'):
            side = getattr(b, name)
            facts['border.%s' % name] = side.style if side is not None else None
            facts['border.%s.color' % name] = col(side.color) if side is not None else 'None'
        facts['border.diagUp'] = bool(b.diagonalUp)
        facts['border.diagDown'] = bool(b.diagonalDown)
        for k, v in facts.items():
            print('%s %s=%s' % (ref, k, v))


if __name__ == '__main__':
    main(*sys.argv[1:])
