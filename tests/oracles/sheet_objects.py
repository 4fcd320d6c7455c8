r"""The merged cells, data validations and autofilter of the first sheet of a
workbook as an independent reader sees them, one fact a line: openpyxl for
an .xlsx file, xlrd for an .xls one (merged cells only: xlrd reads no
validations or filters).

  merged A1:B2
  validation list B2:B4 allow_blank=True dropdown=shown f1='"a,b,c"' f2=None
             prompt=True 'title'/'text' error=True stop 'title'/'text'
             (one line; dropdown "shown" is the file's showDropDown off)
  validation-list-length B2 255  (the length of an explicit list's text)
  autofilter A1:D20
  filter-column 1 and=True >=:'10' <:'20'
  filter-column 0 values='A','b'
  name _xlnm._FilterDatabase sheet=0 hidden=True 'Data'!$A$1:$D$20
  merged-count 65536             (with --count: only the number of merges,
                                 read from the .xlsx part without openpyxl)

  sheet_objects.py [--count] BOOK
"""
import sys


def xlsx(path, count_only):
    if count_only:
        # openpyxl takes seconds over tens of thousands of merges: the
        # count comes from the first sheet's part itself.
        import zipfile
        import xml.etree.ElementTree as ET
        with zipfile.ZipFile(path) as z:
            root = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
        tag = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}mergeCell'
        print('merged-count %d' % sum(1 for _ in root.iter(tag)))
        return
    import openpyxl
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    for m in sorted(str(r) for r in ws.merged_cells.ranges):
        print('merged %s' % m)
    for dv in ws.data_validations.dataValidation:
        f1 = dv.formula1
        if dv.type == 'list' and f1 and f1.startswith('"'):
            print('validation-list-length %s %d' % (str(dv.sqref), len(f1) - 2))
            if len(f1) > 300:
                f1 = f1[:20] + '...'
        print('validation %s %s op=%s allow_blank=%s dropdown=%s f1=%s f2=%s prompt=%s %s/%s error=%s %s %s/%s'
              % (dv.type, str(dv.sqref), dv.operator, bool(dv.allow_blank),
                 'hidden' if dv.showDropDown else 'shown', ascii(f1), ascii(dv.formula2),
                 bool(dv.showInputMessage), ascii(dv.promptTitle), ascii(dv.prompt),
                 bool(dv.showErrorMessage), dv.errorStyle, ascii(dv.errorTitle), ascii(dv.error)))
    af = ws.auto_filter
    if af.ref:
        print('autofilter %s' % af.ref)
    for fc in af.filterColumn:
        if fc.customFilters is not None:
            parts = ['%s:%s' % (cf.operator, ascii(cf.val)) for cf in fc.customFilters.customFilter]
            print('filter-column %d and=%s %s' % (fc.colId, bool(fc.customFilters._and), ' '.join(parts)))
        if fc.filters is not None and fc.filters.filter:
            print('filter-column %d values=%s' % (fc.colId, ','.join(ascii(v) for v in fc.filters.filter)))
    # openpyxl 3.0 drops the built-in filter name on reading: the names
    # come from the package's workbook part itself.
    import zipfile
    import xml.etree.ElementTree as ET
    ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read('xl/workbook.xml'))
    for dn in root.iter(ns + 'definedName'):
        print('name %s sheet=%s hidden=%s %s' % (dn.get('name'), dn.get('localSheetId'),
                                                dn.get('hidden') in ('1', 'true'), dn.text))


def xls(path, count_only):
    import xlrd
    ws = xlrd.open_workbook(path, formatting_info=True).sheet_by_index(0)
    if count_only:
        print('merged-count %d' % len(ws.merged_cells))
        return
    from xlrd.formula import cellnameabs
    for rlo, rhi, clo, chi in sorted(ws.merged_cells):
        print('merged %s:%s' % (cellnameabs(rlo, clo).replace('$', ''), cellnameabs(rhi - 1, chi - 1).replace('$', '')))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    count_only = '--count' in sys.argv[1:]
    path = args[0]
    if path.lower().endswith('.xls'):
        xls(path, count_only)
    else:
        xlsx(path, count_only)


if __name__ == '__main__':
    main()
