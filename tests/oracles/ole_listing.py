"""Prints, for each file given after the output folder:
  FILE <index>
  ERROR <message>                      when olefile refuses the file
  WARN <count>                         defects olefile logged and tolerated
  ROOT <clsid> <state bits> <ctime> <mtime> <name as hex of UTF-16LE>
  E <type> <mini> <size> <clsid> <state> <ctime> <mtime> <data file or -> <path>
  TREE <ok or the broken rule>         with --tree
A path is its names as hex of UTF-16LE joined by '/'. With --strict every
defect is an error. Streams are read through the entry itself, not by name.
"""
import logging, os, sys
import olefile

args = sys.argv[1:]
strict = '--strict' in args
tree = '--tree' in args
args = [a for a in args if not a.startswith('--')]
outdir, files = args[0], args[1:]

class Counter(logging.Handler):
    def __init__(self):
        super().__init__(logging.WARNING); self.count = 0
    def emit(self, record): self.count += 1

log = logging.getLogger('olefile')
log.setLevel(logging.WARNING)
log.propagate = False
olefile.enable_logging()
log.handlers = []
counter = Counter()
log.addHandler(counter)

def unit_upper(u):
    c = chr(u)
    up = c.upper()
    if len(up) != 1:
        t = c.title()
        up = t if len(t) == 1 else c
    return ord(up) if ord(up) <= 0xFFFF else u

def key(entry):
    raw = entry.name_utf16
    units = [raw[i] | raw[i + 1] << 8 for i in range(0, len(raw) - 1, 2)]
    return (len(units), [unit_upper(u) for u in units])

def check_tree(ole, sid, lo, hi, depth):
    """Black height of the subtree at sid; raises on a broken rule."""
    if sid == olefile.NOSTREAM:
        return 1
    e = ole.direntries[sid]
    k = key(e)
    if (lo is not None and not k > lo) or (hi is not None and not k < hi):
        raise ValueError('order broken at entry %d' % sid)
    red = e.color == 0
    for child in (e.sid_left, e.sid_right):
        if red and child != olefile.NOSTREAM and ole.direntries[child].color == 0:
            raise ValueError('red entry %d has a red child' % sid)
    left = check_tree(ole, e.sid_left, lo, k, depth + 1)
    right = check_tree(ole, e.sid_right, k, hi, depth + 1)
    if left != right:
        raise ValueError('black heights differ below entry %d' % sid)
    return left + (0 if red else 1)

def check_storage(ole, entry):
    if entry.sid_child != olefile.NOSTREAM:
        if ole.direntries[entry.sid_child].color == 0:
            raise ValueError('red tree root below entry %d' % entry.sid)
        check_tree(ole, entry.sid_child, None, None, 0)
    for kid in entry.kids:
        if kid.entry_type == olefile.STGTY_STORAGE:
            check_storage(ole, kid)

out = []
for index, path in enumerate(files):
    out.append('FILE %d' % index)
    counter.count = 0
    try:
        ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_UNSURE if strict else olefile.DEFECT_FATAL)
        r = ole.root
        out.append('ROOT %s %d %d %d %s' % (r.clsid or '-', r.dwUserFlags, r.createTime, r.modifyTime, r.name_utf16.hex()))
        number = 0
        def walk(entry, prefix):
            global number
            for kid in entry.kids:
                p = prefix + [kid.name_utf16.hex()]
                data = '-'
                if kid.entry_type == olefile.STGTY_STREAM:
                    data = os.path.join(outdir, '%d_%d.bin' % (index, number))
                    number += 1
                    with open(data, 'wb') as f:
                        f.write(ole._open(kid.isectStart, kid.size).read())
                out.append('E %d %d %d %s %d %d %d %s %s' % (kid.entry_type, 1 if kid.is_minifat else 0, kid.size,
                           kid.clsid or '-', kid.dwUserFlags, kid.createTime, kid.modifyTime, data, '/'.join(p)))
                if kid.entry_type == olefile.STGTY_STORAGE:
                    walk(kid, p)
        walk(r, [])
        if tree:
            try:
                check_storage(ole, r)
                out.append('TREE ok')
            except ValueError as exc:
                out.append('TREE ' + str(exc))
    except Exception as exc:
        out.append('ERROR ' + (str(exc).replace('\n', ' ') or type(exc).__name__))
    out.append('WARN %d' % counter.count)
print('\n'.join(out))
