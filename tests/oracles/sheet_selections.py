r"""One line per selection of every sheet view, "<label>\t<sheet>\t<pane>
\t<active cell>\t<sqref>", for each pair of label and file given.
"""
import os, sys, zipfile
import xml.etree.ElementTree as ET
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_rels import sheet_entries
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
args = sys.argv[1:]
for label, path in zip(args[0::2], args[1::2]):
    try:
        z = zipfile.ZipFile(path)
        names = {n.lower(): n for n in z.namelist()}
        sheets = [(s.get('name'), part) for _, s, part, _ in sheet_entries(z)]
    except Exception:
        print('%s\tERROR' % label)
        continue
    for title, part in sheets:
        if part is None or part.lower() not in names or 'worksheets/' not in part:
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
