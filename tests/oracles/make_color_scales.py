"""Colour scales, a data bar and a cell rule on three columns."""
import sys, openpyxl
from openpyxl.formatting.rule import ColorScaleRule, DataBarRule, CellIsRule
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Scores'
for r in range(1, 7):
    ws.cell(r, 1, r * 10); ws.cell(r, 2, r * 1.5); ws.cell(r, 3, 'item %d' % r)
ws['E1'] = 'after the rules'
ws.conditional_formatting.add('A1:A6', ColorScaleRule(start_type='min', start_color='FF0000',
                                                      end_type='max', end_color='00FF00'))
ws.conditional_formatting.add('B1:B6', DataBarRule(start_type='min', end_type='max', color='638EC6'))
ws.conditional_formatting.add('C1:C6', CellIsRule(operator='equal', formula=['"item 3"'], font=Font(bold=True),
                                                  fill=PatternFill('solid', start_color='FFFF00', end_color='FFFF00')))
wb.save(sys.argv[1])
