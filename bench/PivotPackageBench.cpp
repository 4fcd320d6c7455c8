// Reading and writing a package whose pivot cache holds 1,000,000 records
// (a records part of 88 MB) or 150,000 (13 MB), both read into the pivot
// model's record store, of 6 fields (two shared-item fields, a date, a whole number, a fraction
// and a Boolean) with one pivot table over it, through the workbook facade,
// against python3-openpyxl's load and save of the same file in the same
// run. The file is written once by a Python script of its own (zipfile):
// the source sheet holds the header and a few rows only, so that both
// sides spend their time on the pivot parts, not on cells. Counters: see
// PackageVsOpenpyxl; "objects" is the number of records.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "PackageBenchSupport.h"

namespace {

using namespace xls;
using namespace xls::bench;


const char* const kGenerator = R"PY(
import random, sys, zipfile

RECORDS = int(sys.argv[2])
regions = ['North', 'South', 'East', 'West', 'Centre']
products = ['Product %02d' % i for i in range(50)]
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
RNS = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
CT = 'application/vnd.openxmlformats-officedocument.spreadsheetml.'
header = ['Region', 'Product', 'Day', 'Quantity', 'Price', 'Paid']

def rels(items):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">' % PKG +
            ''.join('<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % i for i in items) + '</Relationships>')

rnd = random.Random(7)
rows = []
for i in range(RECORDS):
    day = 45000 + rnd.randrange(365)
    y, m, d = 2023, 1 + (day - 45000) // 31 % 12, 1 + (day - 45000) % 28
    rows.append('<r><x v="%d"/><x v="%d"/><d v="%04d-%02d-%02dT00:00:00"/><n v="%d"/><n v="%s"/><b v="%d"/></r>' %
                (rnd.randrange(5), rnd.randrange(50), y, m, d, rnd.randrange(1, 500),
                 repr(rnd.randrange(100, 100000) / 100.0), rnd.randrange(2)))
records = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheRecords %s %s count="%d">' %
           (NS, RNS, RECORDS) + ''.join(rows) + '</pivotCacheRecords>')
fields = ('<cacheField name="Region" numFmtId="0"><sharedItems count="5">' +
          ''.join('<s v="%s"/>' % r for r in regions) + '</sharedItems></cacheField>' +
          '<cacheField name="Product" numFmtId="0"><sharedItems count="50">' +
          ''.join('<s v="%s"/>' % p for p in products) + '</sharedItems></cacheField>' +
          '<cacheField name="Day" numFmtId="14"><sharedItems containsSemiMixedTypes="0" containsNonDate="0" '
          'containsDate="1" containsString="0" minDate="2023-01-01T00:00:00" maxDate="2023-12-28T00:00:00"/></cacheField>'
          '<cacheField name="Quantity" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" '
          'containsNumber="1" containsInteger="1" minValue="1" maxValue="499"/></cacheField>'
          '<cacheField name="Price" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" '
          'containsNumber="1" minValue="1" maxValue="999.99"/></cacheField>'
          '<cacheField name="Paid" numFmtId="0"><sharedItems/></cacheField>')
definition = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheDefinition %s %s r:id="rId1" '
              'refreshedBy="bench" refreshedDate="45000.5" createdVersion="6" refreshedVersion="6" '
              'minRefreshableVersion="3" recordCount="%d"><cacheSource type="worksheet"><worksheetSource '
              'ref="A1:F%d" sheet="Data"/></cacheSource><cacheFields count="6">%s</cacheFields></pivotCacheDefinition>'
              % (NS, RNS, RECORDS, RECORDS + 1, fields))
row_items = ''.join('<i><x v="%d"/></i>' % i if i else '<i><x/></i>' for i in range(5)) + '<i t="grand"><x/></i>'
table = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotTableDefinition %s name="Sales" '
         'cacheId="1" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" '
         'applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" updatedVersion="6" '
         'minRefreshableVersion="3" createdVersion="6" indent="0" outline="1" outlineData="1"><location ref="A3:B9" '
         'firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/><pivotFields count="6"><pivotField axis="axisRow" '
         'showAll="0"><items count="6">' + ''.join('<item x="%d"/>' % i for i in range(5)) +
         '<item t="default"/></items></pivotField><pivotField showAll="0"/><pivotField numFmtId="14" showAll="0"/>'
         '<pivotField dataField="1" showAll="0"/><pivotField showAll="0"/><pivotField showAll="0"/></pivotFields>'
         '<rowFields count="1"><field x="0"/></rowFields><rowItems count="6">' + row_items + '</rowItems>'
         '<colItems count="1"><i/></colItems><dataFields count="1"><dataField name="Sum of Quantity" fld="3" '
         'baseField="0" baseItem="0"/></dataFields><pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" '
         'showColHeaders="1" showRowStripes="0" showColStripes="0" showLastColumn="1"/></pivotTableDefinition>') % NS
def sheet(rows_xml):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet %s %s><sheetData>%s</sheetData>'
            '</worksheet>' % (NS, RNS, rows_xml))
data = '<row r="1">' + ''.join('<c r="%s1" t="inlineStr"><is><t>%s</t></is></c>' % (chr(65 + i), h)
                               for i, h in enumerate(header)) + '</row>'
for r in range(2, 12):
    data += ('<row r="%d"><c r="A%d" t="inlineStr"><is><t>North</t></is></c><c r="B%d" t="inlineStr"><is><t>'
             'Product 01</t></is></c><c r="C%d"><v>45000</v></c><c r="D%d"><v>%d</v></c><c r="E%d"><v>1.5</v></c>'
             '<c r="F%d" t="b"><v>1</v></c></row>') % (r, r, r, r, r, r, r, r)
workbook = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook %s %s><sheets>'
            '<sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Report" sheetId="2" r:id="rId2"/></sheets>'
            '<pivotCaches><pivotCache cacheId="1" r:id="rId3"/></pivotCaches></workbook>' % (NS, RNS))
styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet %s><fonts count="1"><font><sz val="11"/>'
          '<name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill>'
          '<patternFill patternType="gray125"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs '
          'count="1"><xf/></cellStyleXfs><cellXfs count="2"><xf/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs>'
          '</styleSheet>' % NS)
types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.openxmlformats.org/'
         'package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
         'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>' +
         ''.join('<Override PartName="/xl/%s" ContentType="%s%s"/>' % p for p in [
             ('workbook.xml', CT, 'sheet.main+xml'), ('worksheets/sheet1.xml', CT, 'worksheet+xml'),
             ('worksheets/sheet2.xml', CT, 'worksheet+xml'), ('styles.xml', CT, 'styles+xml'),
             ('pivotTables/pivotTable1.xml', CT, 'pivotTable+xml'),
             ('pivotCache/pivotCacheDefinition1.xml', CT, 'pivotCacheDefinition+xml'),
             ('pivotCache/pivotCacheRecords1.xml', CT, 'pivotCacheRecords+xml')]) + '</Types>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', types)
    z.writestr('_rels/.rels', rels([('rId1', REL, 'officeDocument', 'xl/workbook.xml')]))
    z.writestr('xl/workbook.xml', workbook)
    z.writestr('xl/_rels/workbook.xml.rels', rels([('rId1', REL, 'worksheet', 'worksheets/sheet1.xml'),
                                                   ('rId2', REL, 'worksheet', 'worksheets/sheet2.xml'),
                                                   ('rId3', REL, 'pivotCacheDefinition',
                                                    'pivotCache/pivotCacheDefinition1.xml'),
                                                   ('rId4', REL, 'styles', 'styles.xml')]))
    z.writestr('xl/styles.xml', styles)
    z.writestr('xl/worksheets/sheet1.xml', sheet(data))
    z.writestr('xl/worksheets/sheet2.xml', sheet(''))
    z.writestr('xl/worksheets/_rels/sheet2.xml.rels', rels([('rId1', REL, 'pivotTable', '../pivotTables/pivotTable1.xml')]))
    z.writestr('xl/pivotTables/pivotTable1.xml', table)
    z.writestr('xl/pivotTables/_rels/pivotTable1.xml.rels', rels([('rId1', REL, 'pivotCacheDefinition',
                                                                  '../pivotCache/pivotCacheDefinition1.xml')]))
    z.writestr('xl/pivotCache/pivotCacheDefinition1.xml', definition)
    z.writestr('xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels', rels([('rId1', REL, 'pivotCacheRecords',
                                                                           'pivotCacheRecords1.xml')]))
    z.writestr('xl/pivotCache/pivotCacheRecords1.xml', records)
)PY";

void BM_PivotPackageVsOpenpyxl(benchmark::State& AState) {
  const int records = static_cast<int>(AState.range(0));
  const std::string name = "PivotPackageBench" + std::to_string(records);
  const std::filesystem::path file = BenchFile((name + ".xlsx").c_str(), kGenerator, std::to_string(records));
  PackageVsOpenpyxl(AState, file, (name + "-written.xlsx").c_str(), records);
}
BENCHMARK(BM_PivotPackageVsOpenpyxl)->Arg(150000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
