"""argv: the .xlsx, our lines, "all" or "rules". Both sides are put in one
form first: areas as the canonical bands of the cells they cover (writers
split the same cells differently; rows past 1000 are left out, as the
converter cuts areas reaching the last row down to its used rows), and
the row numbers of A1 references taken modulo the 65536 rows of the
format (the converter's grid is larger, so relative references near the
end wrap differently).
"""
import sys, json, re, openpyxl
from openpyxl.utils import range_boundaries
TWO = ('whole', 'decimal', 'date', 'time', 'textLength')
def col(s):
    n = 0
    for ch in s: n = n * 26 + ord(ch) - 64
    return n
def bands(refs):
    areas = []
    for ref in refs:
        m = re.fullmatch(r'([A-Z]+)(\d+)(?::([A-Z]+)(\d+))?', ref)
        c1, r1 = col(m.group(1)), int(m.group(2))
        c2, r2 = (col(m.group(3)), int(m.group(4))) if m.group(3) else (c1, r1)
        if r1 <= 1000: areas.append((c1, r1, c2, min(r2, 1000)))
    cuts = sorted({a[1] for a in areas} | {a[3] + 1 for a in areas})
    out = []
    for lo, hi in zip(cuts, cuts[1:]):
        spans = sorted((a[0], a[2]) for a in areas if a[1] <= lo and a[3] >= hi - 1)
        merged = []
        for c1, c2 in spans:
            if merged and c1 <= merged[-1][1] + 1: merged[-1][1] = max(merged[-1][1], c2)
            else: merged.append([c1, c2])
        if not merged: continue
        if out and out[-1][2] == merged and out[-1][1] == lo - 1: out[-1][1] = hi - 1
        else: out.append([lo, hi - 1, merged])
    return out
def rows(text):
    return re.sub(r'(\$?[A-Z]{1,3}\$?)(\d+)', lambda m: m.group(1) + str((int(m.group(2)) - 1) % 65536 + 1), text)
def number(text):
    try: return repr(float(text))
    except ValueError: return text
def canon(rule):
    rule = list(rule)
    if rule[0] == 'DV':
        rule[9] = bands(rule[9]); rule[14] = rows(rule[14]); rule[15] = rows(rule[15])
    elif rule[0] == 'CF':
        rule[2] = bands(rule[2]); rule[5] = [rows(f) for f in rule[5]]
    elif rule[0] == 'AF':
        rule[4] = [[op, number(v)] for op, v in rule[4]]
    elif rule[0] == 'MC':
        rule[2] = sorted(rule[2])
    return json.dumps(rule, ensure_ascii=False)
everything = sys.argv[3] == 'all'
theirs = []
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for dv in ws.data_validations.dataValidation:
        t = dv.type or 'none'
        op = dv.operator or 'between'
        f2 = dv.formula2 if t in TWO and op in ('between', 'notBetween') else ''
        # A rule for any value has no formula (the converter writes 0), and
        # the converter drops the prompt flag of a rule without a prompt.
        f1 = '' if t == 'none' else dv.formula1
        prompt = bool(dv.showInputMessage) or not (dv.prompt or dv.promptTitle)
        theirs.append(['DV', ws.title, t, op, dv.errorStyle or 'stop', bool(dv.allow_blank), bool(dv.showDropDown),
                       prompt, bool(dv.showErrorMessage), str(dv.sqref).split(), dv.promptTitle or '',
                       dv.prompt or '', dv.errorTitle or '', dv.error or '', f1 or '', f2 or ''])
    for cf in ws.conditional_formatting:
        for r in cf.rules:
            theirs.append(['CF', ws.title, str(cf.sqref).split(), r.type, r.operator or 'none', list(r.formula)])
    if not everything: continue
    af = ws.auto_filter
    if af.ref:
        c1, r1, c2, r2 = range_boundaries(af.ref)
        theirs.append(['AFINFO', ws.title, c2 - c1 + 1])
    for fc in af.filterColumn:
        conds = [[c.operator or 'equal', c.val] for c in fc.customFilters.customFilter] if fc.customFilters else []
        join = '-' if len(conds) < 2 else ('and' if fc.customFilters._and else 'or')
        theirs.append(['AF', ws.title, fc.colId, join, conds])
    if ws.merged_cells.ranges:
        theirs.append(['MC', ws.title, [str(r) for r in ws.merged_cells.ranges]])
ours = [json.loads(line) for line in open(sys.argv[2], encoding='utf-8') if line.strip()]
a = sorted(canon(r) for r in ours)
b = sorted(canon(r) for r in theirs)
for line in a:
    if line in b: b.remove(line)
    else: print('only ours:   ' + line)
for line in b: print('only theirs: ' + line)
print('compared %d' % len(ours))
