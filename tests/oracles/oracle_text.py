"""Text helpers the oracle dumpers share: every dump prints the same
canonical forms as the tests' own dumps."""
import re
import sys


def esc(v):
    """A field on one line: backslash, tab and line ends escaped."""
    return str(v).replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')


def unesc(v):
    """The _xHHHH_ escapes of the package format decoded (openpyxl keeps them)."""
    if not isinstance(v, str):
        return v
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), v)


def col_letters(c):
    """The letters of the zero-based column c."""
    s = ''
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def run_dump(dumps):
    """argv: the name of one of dumps, the file, that dump's own arguments."""
    if len(sys.argv) < 3 or sys.argv[1] not in dumps:
        sys.exit('usage: %s {%s} FILE [ARG...]' % (sys.argv[0], '|'.join(dumps)))
    dumps[sys.argv[1]](sys.argv[2], *sys.argv[3:])
