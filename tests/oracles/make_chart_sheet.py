"""A chart sheet between two worksheets."""
import sys, openpyxl
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook()
ws = wb.active; ws.title = 'Data'
for r in range(1, 6):
    ws.cell(r, 1, 'k%d' % r); ws.cell(r, 2, r * 10)
cs = wb.create_chartsheet('Chart')
ch = BarChart(); ch.add_data(Reference(ws, min_col=2, min_row=1, max_row=5)); cs.add_chart(ch)
ws2 = wb.create_sheet('After'); ws2['A1'] = 'after the chart'
wb.save(sys.argv[1])
