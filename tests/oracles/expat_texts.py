r"""The values of the attribute v and the texts of every element t, as
pyexpat reads them with the _xHHHH_ escapes decoded: "V text" and
"T text", characters outside printable ASCII as \uXXXX."""
import re, sys, pyexpat
UX = re.compile(r'_x([0-9A-Fa-f]{4})_')
def show(kind, s):
    b = UX.sub(lambda m: chr(int(m.group(1), 16)), s).encode('utf-16-le', 'surrogatepass')
    print(kind + ' ' + ''.join(chr(u) if 0x20 <= u < 0x7f and u != 0x5c else '\\u%04x' % u
                               for u in (b[i] | (b[i + 1] << 8) for i in range(0, len(b), 2))))
text = []
def start(name, attrs):
    if name == 't':
        show('V', attrs['v'])
        text.clear()
def end(name):
    if name == 't':
        show('T', ''.join(text))
p = pyexpat.ParserCreate()
p.StartElementHandler = start
p.EndElementHandler = end
p.CharacterDataHandler = text.append
p.Parse(open(sys.argv[1], 'rb').read(), True)
