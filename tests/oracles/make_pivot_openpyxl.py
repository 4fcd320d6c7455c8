#!/usr/bin/python3
"""A package with pivot tables written by python3-openpyxl's pivot classes
(caches, records and table definitions put together by hand):

  make_pivot_openpyxl.py OUT.xlsx

  "Data"          six rows of Region, Product, Amount under a header
  "Report"        "Both" at A3: rows Region, columns Product and the data
                  pseudo-field, two data fields: one named "Sum\tof Amount"
                  (a tab), one without a name or a subtotal (named by its
                  cache field, a sum); "Pages" at H3: page field Product,
                  rows Region, data max of Amount; both on the cache of the
                  Data range, with its records
  "Sheet & more"  "Named" at A1 on a cache of the defined name "Sales"
                  without a records part; then eleven tables "T1".."T11"
                  on the first cache whose relationships the sheet lists
                  last to first (rId12 first, rId1 last), so that only
                  their ids give their order

openpyxl writes the first cache twice: the first table's own relationship
names one part, the workbook's entry of its cacheId the other (alike).
Prints nothing; exits non-zero on failure.
"""
import re
import sys
import zipfile

import openpyxl
from openpyxl.pivot.cache import CacheDefinition, CacheField, CacheSource, SharedItems, WorksheetSource
from openpyxl.pivot.fields import Index, Number, Text
from openpyxl.pivot.record import Record, RecordList
from openpyxl.pivot.table import DataField, FieldItem, Location, PageField, PivotField, RowColField, TableDefinition
from openpyxl.workbook.defined_name import DefinedName

ROWS = [('north', 'Pears', 10.0), ('south', 'Plums', 5.5), ('North', 'Pears', 2.0),
        ('east', 'Apples', 7.25), ('south', 'Pears', 1.0), ('east', 'Plums', 3.0)]
REGIONS = ['north', 'south', 'east']
PRODUCTS = ['Pears', 'Plums', 'Apples']


def cache_fields():
    return [CacheField(name='Region', sharedItems=SharedItems(_fields=[Text(v=v) for v in REGIONS], count=3)),
            CacheField(name='Product', sharedItems=SharedItems(_fields=[Text(v=v) for v in PRODUCTS], count=3)),
            CacheField(name='Amount', sharedItems=SharedItems(containsSemiMixedTypes=False, containsString=False,
                                                              containsNumber=True, minValue=1, maxValue=10))]


def records():
    out = []
    for region, product, amount in ROWS:
        out.append(Record(_fields=[Index(v=REGIONS.index(region.lower())), Index(v=PRODUCTS.index(product)),
                                   Number(v=amount)]))
    return RecordList(r=out)


def cache(source, with_records):
    c = CacheDefinition(cacheSource=CacheSource(type='worksheet', worksheetSource=source),
                        cacheFields=cache_fields(), recordCount=len(ROWS) if with_records else None,
                        refreshOnLoad=True)
    if with_records:
        c.records = records()
    return c


def axis_field(axis, count):
    items = [FieldItem(x=i) for i in range(count)] + [FieldItem(t='default')]
    return PivotField(axis=axis, showAll=False, items=items)


def data_field(fld, name, subtotal):
    d = DataField(fld=fld, name=name, subtotal=subtotal or 'sum')
    if subtotal is None:
        # openpyxl always writes its default; the attribute is left out.
        d.__dict__['subtotal'] = None
    return d


def table(name, ref, cache_def, cache_id, rows=(), cols=(), pages=(), data=()):
    """DATA: (field, name or None, subtotal or None)."""
    fields = []
    for i in range(3):
        if i in rows:
            fields.append(axis_field('axisRow', 3))
        elif i in cols:
            fields.append(axis_field('axisCol', 3))
        elif i in pages:
            fields.append(axis_field('axisPage', 3))
        else:
            fields.append(PivotField(showAll=False, dataField=any(d[0] == i for d in data) or None))
    t = TableDefinition(name=name, cacheId=cache_id, dataCaption='Values',
                        location=Location(ref=ref, firstHeaderRow=1, firstDataRow=1, firstDataCol=1),
                        pivotFields=fields, rowFields=[RowColField(x=i) for i in rows],
                        colFields=[RowColField(x=i) for i in cols],
                        pageFields=[PageField(fld=i, hier=-1) for i in pages],
                        dataFields=[data_field(*d) for d in data])
    t.cache = cache_def
    return t


def relist_backwards(path):
    """The relationships of the third sheet written last to first."""
    with zipfile.ZipFile(path) as src:
        parts = [(i, src.read(i.filename)) for i in src.infolist()]
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as dst:
        for info, data in parts:
            if info.filename == 'xl/worksheets/_rels/sheet3.xml.rels':
                text = data.decode('utf-8')
                rels = re.findall(r'<Relationship [^>]*/>', text)
                start = text.index(rels[0])
                end = text.index(rels[-1]) + len(rels[-1])
                data = (text[:start] + ''.join(reversed(rels)) + text[end:]).encode('utf-8')
            dst.writestr(info, data)


def data_book():
    """A workbook whose sheet "Data" holds the header row and ROWS."""
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = 'Data'
    data.append(['Region', 'Product', 'Amount'])
    for row in ROWS:
        data.append(list(row))
    return wb


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_pivot_openpyxl.py OUT.xlsx')
    wb = data_book()
    wb.defined_names.append(DefinedName('Sales', attr_text='Data!$A$1:$C$7'))

    main_cache = cache(WorksheetSource(ref='A1:C7', sheet='Data'), True)
    report = wb.create_sheet('Report')
    report._pivots.append(table('Both', 'A3:E9', main_cache, 1, rows=(0,), cols=(1, -2),
                                data=((2, 'Sum\tof Amount', 'sum'), (1, None, None))))
    report._pivots.append(table('Pages', 'H3:I7', main_cache, 1, rows=(0,), pages=(1,),
                                data=((2, 'Most', 'max'),)))
    more = wb.create_sheet('Sheet & more')
    named_cache = cache(WorksheetSource(name='Sales'), False)
    more._pivots.append(table('Named', 'A1:B5', named_cache, 2, rows=(1,), data=((2, None, 'average'),)))
    for i in range(1, 12):
        more._pivots.append(table('T%d' % i, 'A%d:B%d' % (10 * i, 10 * i + 4), main_cache, 1, rows=(i % 3,),
                                  data=((2, 'Sum %d' % i, None),)))
    wb.save(sys.argv[1])
    relist_backwards(sys.argv[1])


if __name__ == '__main__':
    main()
