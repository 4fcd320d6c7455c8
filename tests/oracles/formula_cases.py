"""extract: one record per line, texts as hex of their UTF-8 bytes.
  F path | S sheet | N local name | T sheet name ref header totals col,col
  X file sheet,sheet | C kind sheet cell formula normalised
  H sheet master child formula translated-normalised
normalise FILE: "key<TAB>hex" lines in, "key<TAB>hex" normalised out.
"""
import os, re, sys, zipfile, warnings, posixpath
import xml.etree.ElementTree as ET
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_rels import sheet_entries
warnings.simplefilter('ignore')
import openpyxl
from openpyxl.formula.tokenizer import Tokenizer, Token
from openpyxl.formula.translate import Translator
from openpyxl.utils.cell import range_boundaries
from openpyxl.worksheet import _reader
# Merged ranges play no part in formulas; formatting them is most of the
# time openpyxl spends on some of these workbooks.
_reader.WorksheetReader.bind_merged_cells = lambda self: None

def hx(s): return s.encode('utf-8').hex()

def looks_like_ref(up):
    if up in ('TRUE', 'FALSE'): return True
    if re.fullmatch(r'[A-Z]{1,3}[0-9]+', up): return True
    return bool(re.fullmatch(r'R[0-9]*|R?[0-9]*C[0-9]*', up)) and up != ''

def quote(name):
    if re.fullmatch(r'[A-Za-z][A-Za-z0-9]*', name) and not looks_like_ref(name.upper()):
        return name
    return "'" + name.replace("'", "''") + "'"

def split_prefix(v):
    # The sheet prefix ends at the last "!" outside quotes and brackets.
    depth, quoted, cut = 0, False, -1
    for i, c in enumerate(v):
        if c == "'": quoted = not quoted
        elif not quoted and c == '[': depth += 1
        elif not quoted and c == ']': depth -= 1
        elif not quoted and depth == 0 and c == '!': cut = i
    if cut < 0: return None, v
    return v[:cut], v[cut + 1:]

def norm_prefix(p):
    book = None
    if p.startswith("'") and p.endswith("'"): p = p[1:-1].replace("''", "'")
    if p.startswith('['):
        book, p = p[1:p.index(']')], p[p.index(']') + 1:]
    sheets = p.split(':')
    if book is None:
        if len(sheets) == 1: return quote(sheets[0])
        if all(quote(s) == s for s in sheets): return ':'.join(sheets)
        return "'" + ':'.join(s.replace("'", "''") for s in sheets) + "'"
    return '[' + book + ']' + ':'.join(sheets)

CELL = r'(\$?)([A-Za-z]{1,3})(\$?)([0-9]+)'
def norm_ref(r):
    m = re.fullmatch(r'(\$?)([A-Za-z]{1,3}):(\$?)([A-Za-z]{1,3})', r)
    if m: return '%s%s1:%s%s1048576' % (m[1], m[2], m[3], m[4])
    m = re.fullmatch(r'(\$?)([0-9]+):(\$?)([0-9]+)', r)
    if m: return 'A%s%s:XFD%s%s' % (m[1], m[2], m[3], m[4])
    r = re.sub(r'\[\s*\[', '[[', r)
    r = re.sub(r'\]\s*([,:;])\s*\[', r']\1[', r)
    r = re.sub(r'\]\s*\]', ']]', r)
    if r.endswith('[]'): r = r[:-2]
    return r

def normalise(f):
    f = f.replace('\r', ' ').replace('\n', ' ')
    try:
        items = Tokenizer('=' + f).items
    except Exception as e:
        return '<untokenizable>'
    out = []
    for i, t in enumerate(items):
        nxt = items[i + 1] if i + 1 < len(items) else None
        v = t.value
        if t.type == Token.WSPACE:
            if nxt is None or nxt.type == Token.SEP or nxt.subtype == Token.CLOSE: continue
            out.append(' ' * min(len(v), 255)); continue
        if t.type == Token.OPERAND and t.subtype == Token.NUMBER:
            out.append(repr(float(v))); continue
        if t.type == Token.OPERAND and t.subtype == Token.TEXT:
            out.append(v); continue
        if t.type == Token.OPERAND and t.subtype == Token.RANGE:
            p, r = split_prefix(v)
            v = (norm_prefix(p) + '!' if p is not None else '') + norm_ref(r)
        if t.type == Token.FUNC and t.subtype == Token.OPEN:
            v = re.sub(r'(?i)^_xlfn\.', '', v)
        out.append(v)
    # Letter case does not matter outside string constants.
    return ''.join(s if s.startswith('"') else s.upper() for s in out)

def sheet_xml_paths(z):
    return [part or '' for _, _, part, _ in sheet_entries(z)]

def shared(path):
    z = zipfile.ZipFile(path)
    m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
    for index, part in enumerate(sheet_xml_paths(z)):
        if part not in z.namelist(): continue
        masters = {}
        for ev, el in ET.iterparse(z.open(part)):
            if el.tag != m + 'c': continue
            f = el.find(m + 'f')
            if f is not None and f.get('t') == 'shared':
                si = f.get('si')
                if f.text and f.get('ref'):
                    masters[si] = (el.get('r'), f.text)
                elif si in masters:
                    cell, text = masters[si]
                    moved = Translator('=' + text, origin=cell).translate_formula(el.get('r'))
                    print('H', index, cell, el.get('r'), hx(text), hx(normalise(moved[1:])), sep='\t')
            el.clear()

def bare(path):
    # A package openpyxl cannot load: its sheets and names from the
    # workbook part, and its shared formulas.
    try:
        z = zipfile.ZipFile(path)
        wb = ET.fromstring(z.read('xl/workbook.xml'))
    except Exception:
        return
    m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
    print('F', path, sep='\t')
    for s in wb.iter(m + 'sheet'): print('S', hx(s.get('name')), sep='\t')
    for n in wb.iter(m + 'definedName'):
        print('N', n.get('localSheetId', '-1'), hx(n.get('name')), sep='\t')
    try:
        shared(path)
    except Exception as e:
        print('E', path, 'shared:' + type(e).__name__, sep='\t')

def extract(root):
    files = []
    for dp, dn, fn in os.walk(root):
        files += [os.path.join(dp, f) for f in fn if f.lower().endswith(('.xlsx', '.xlsm'))]
    for path in sorted(files):
        try:
            wb = openpyxl.load_workbook(path)
        except Exception as e:
            print('E', path, type(e).__name__, sep='\t')
            bare(path)
            continue
        print('F', path, sep='\t')
        names = wb.sheetnames
        for s in names: print('S', hx(s), sep='\t')
        for dn in wb.defined_names.definedName:
            local = -1 if dn.localSheetId is None else int(dn.localSheetId)
            print('N', local, hx(dn.name), sep='\t')
        for link in wb._external_links:
            book = link.externalBook
            sheets = book.sheetNames.sheetName if book is not None and book.sheetNames is not None else []
            target = link.file_link.Target if link.file_link is not None else ''
            print('X', hx(target or ''), ','.join(hx(s) for s in sheets), sep='\t')
        def formula(kind, sheet, cell, text):
            if text is None: return
            text = str(text)
            if text.startswith('='): text = text[1:]
            if text.strip() == '': return
            print('C', kind, sheet, cell, hx(text), hx(normalise(text)), sep='\t')
        for dn in wb.defined_names.definedName:
            local = -1 if dn.localSheetId is None else int(dn.localSheetId)
            formula('name', local, '', dn.attr_text)
        for ws in wb.worksheets:
            for t in ws.tables.values():
                c1, r1, c2, r2 = range_boundaries(t.ref)
                cols = ','.join('%d:%s' % (c.id, hx(c.name or '')) for c in t.tableColumns)
                print('T', names.index(ws.title), hx(t.name), c1 - 1, r1 - 1, c2 - 1, r2 - 1,
                      1 if t.headerRowCount is None else t.headerRowCount, t.totalsRowCount or 0, cols, sep='\t')
        for ws in wb.worksheets:
            index = names.index(ws.title)
            for row in ws.iter_rows():
                for c in row:
                    v = c.value
                    kind = type(v).__name__
                    if kind == 'ArrayFormula': formula('array', index, c.coordinate, v.text)
                    elif isinstance(v, str) and v.startswith('=') and len(v) > 1: formula('cell', index, c.coordinate, v)
            for rng in ws.conditional_formatting:
                first = str(rng.sqref).split()[0].split(':')[0]
                for rule in rng.rules:
                    for f in rule.formula or []: formula('condfmt', index, first, f)
            for dv in ws.data_validations.dataValidation:
                first = str(dv.sqref).split()[0].split(':')[0]
                formula('validation', index, first, dv.formula1)
                formula('validation', index, first, dv.formula2)
        try:
            shared(path)
        except Exception as e:
            print('E', path, 'shared:' + type(e).__name__, sep='\t')

if sys.argv[1] == 'extract':
    extract(sys.argv[2])
else:
    for line in open(sys.argv[2]):
        key, text = line.rstrip('\n').split('\t')
        print(key, hx(normalise(bytes.fromhex(text).decode('utf-8'))), sep='\t')
