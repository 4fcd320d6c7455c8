r"""One line per selection of every sheet view, "<label>\t<sheet>\t<pane>
\t<active cell>\t<sqref>", for each pair of label and file given.
"""
import posixpath, sys, zipfile
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id'
P = '{http://schemas.openxmlformats.org/package/2006/relationships}'
args = sys.argv[1:]
for label, path in zip(args[0::2], args[1::2]):
    try:
        z = zipfile.ZipFile(path)
        names = {n.lower(): n for n in z.namelist()}
        rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read(names['xl/_rels/workbook.xml.rels'])).iter(P + 'Relationship')}
        sheets = [(s.get('name'), rels[s.get(R)]) for s in ET.fromstring(z.read(names['xl/workbook.xml'])).iter(M + 'sheet')]
    except Exception:
        print('%s\tERROR' % label)
        continue
    for title, target in sheets:
        part = target.lstrip('/') if target.startswith('/') else posixpath.normpath(posixpath.join('xl', target))
        if part.lower() not in names or 'worksheets/' not in part:
            continue
        # The views come before the cells: stop at the cells.
        for event, el in ET.iterparse(z.open(names[part.lower()]), events=('start',)):
            if el.tag == M + 'sheetData':
                break
            if el.tag == M + 'selection':
                # topLeft is the pane of a selection that names none, A1 its
                # area
                print('%s\t%s\t%s\t%s\t%s' % (label, title, el.get('pane') or 'topLeft', el.get('activeCell'),
                                              el.get('sqref') or 'A1'))
