"""Where LibreOffice draws each chart of a spreadsheet on its printed pages,
and what it draws there (independent of the engine):

  lo_chart_pages.py ODS PDF [DPI]

ODS and PDF are LibreOffice's .ods and .pdf of the same workbook, each
sheet printing on one page of its own (the test makes them so: a sheet
with cells or objects on it prints, the others do not). The PDF's pages are
rendered with pdftoppm at DPI dots per inch (40 unless given). For every
chart frame of the .ods (a draw:frame whose object is a chart), in
document order, one line:

  TABLE  PAGE  BOX  INK  COLOURED  BBOX  HASH

PAGE is the 1-based PDF page of the frame's table; BOX the frame's place on
that page in inches, "x0,y0,x1,y1": the page style's left and top margins
(and the header's height when the page shows a header) plus the frame's
svg:x, svg:y, svg:width and svg:height; INK the pixels inside BOX that are
not white, COLOURED those among them that are not grey (a channel spread
of 60 or more: the series' fills and lines, not the axes, gridlines and
text); BBOX the bounding box of the page's non-white pixels in inches
("-" on a white page); HASH the first 16 hex digits of the SHA-256 of
BOX's pixels, so that two charts drawn alike have the same hash.

Exit status 2, with a message, when the PDF has not one page per printing
table, or a tool fails.
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zipfile
import xml.dom.minidom as minidom

TABLE = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
DRAW = 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0'
STYLE = 'urn:oasis:names:tc:opendocument:xmlns:style:1.0'
FO = 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'
SVG = 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'
XLINK = 'http://www.w3.org/1999/xlink'
MAX_MEMBER = 64 * 1024 * 1024  # bytes of one XML member read
MAX_PAGES = 500
UNITS = {'in': 1.0, 'cm': 1 / 2.54, 'mm': 1 / 25.4, 'pt': 1 / 72.0, 'pc': 1 / 6.0, 'px': 1 / 96.0}


def inches(text):
    """A length attribute ("0.7in", "2cm") in inches; 0 when absent."""
    m = re.fullmatch(r'\s*(-?[0-9.]+)\s*([a-z]*)\s*', text or '')
    if not m:
        return 0.0
    return float(m.group(1)) * UNITS.get(m.group(2) or 'in', 0.0)


def read_xml(package, name):
    if package.getinfo(name).file_size > MAX_MEMBER:
        raise ValueError('%s is too large' % name)
    return minidom.parseString(package.read(name))


def is_chart(package, href):
    member = href[2:] if href.startswith('./') else href
    if not member or member.startswith('/') or '..' in member:
        return False
    try:
        return b'<chart:chart' in package.read(member + '/content.xml')
    except KeyError:
        return False


def page_origins(package):
    """Per master page name, the top-left corner of its printing area in
    inches: the margins, below a shown header."""
    styles = read_xml(package, 'styles.xml')
    layouts = {}
    for layout in styles.getElementsByTagNameNS(STYLE, 'page-layout'):
        props = layout.getElementsByTagNameNS(STYLE, 'page-layout-properties')
        header = 0.0
        for hs in layout.getElementsByTagNameNS(STYLE, 'header-style'):
            for hp in hs.getElementsByTagNameNS(STYLE, 'header-footer-properties'):
                header = inches(hp.getAttributeNS(FO, 'min-height')) + inches(hp.getAttributeNS(FO, 'margin-bottom'))
        if props:
            layouts[layout.getAttributeNS(STYLE, 'name')] = (inches(props[0].getAttributeNS(FO, 'margin-left')),
                                                             inches(props[0].getAttributeNS(FO, 'margin-top')), header)
    origins = {}
    for master in styles.getElementsByTagNameNS(STYLE, 'master-page'):
        left, top, header = layouts.get(master.getAttributeNS(STYLE, 'page-layout-name'), (0.0, 0.0, 0.0))
        shown = any(h.getAttributeNS(STYLE, 'display') != 'false'
                    for h in master.getElementsByTagNameNS(STYLE, 'header'))
        origins[master.getAttributeNS(STYLE, 'name')] = (left, top + (header if shown else 0.0))
    return origins


def charts_by_table(path):
    """[(table name, prints, [(x0, y0, x1, y1) of its chart frames])] in
    document order; a table prints when it has a cell with content or a
    drawing object."""
    with zipfile.ZipFile(path) as package:
        origins = page_origins(package)
        doc = read_xml(package, 'content.xml')
        masters = {}
        for style in doc.getElementsByTagNameNS(STYLE, 'style'):
            if style.getAttributeNS(STYLE, 'family') == 'table':
                masters[style.getAttributeNS(STYLE, 'name')] = style.getAttributeNS(STYLE, 'master-page-name')
        tables = []
        for table in doc.getElementsByTagNameNS(TABLE, 'table'):
            left, top = origins.get(masters.get(table.getAttributeNS(TABLE, 'style-name'), ''), (0.0, 0.0))
            frames = []
            for frame in table.getElementsByTagNameNS(DRAW, 'frame'):
                if not any(is_chart(package, o.getAttributeNS(XLINK, 'href'))
                           for o in frame.getElementsByTagNameNS(DRAW, 'object')):
                    continue
                x = left + inches(frame.getAttributeNS(SVG, 'x'))
                y = top + inches(frame.getAttributeNS(SVG, 'y'))
                frames.append((x, y, x + inches(frame.getAttributeNS(SVG, 'width')),
                               y + inches(frame.getAttributeNS(SVG, 'height'))))
            shapes = table.getElementsByTagNameNS(TABLE, 'shapes') or table.getElementsByTagNameNS(DRAW, 'frame')
            texts = [p for p in table.getElementsByTagNameNS('urn:oasis:names:tc:opendocument:xmlns:text:1.0', 'p')
                     if p.firstChild is not None]
            tables.append((table.getAttributeNS(TABLE, 'name'), bool(shapes or texts), frames))
        return tables


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    m = re.match(rb'P6\s+(\d+)\s+(\d+)\s+(\d+)\s', data)
    if not m or m.group(3) != b'255':
        raise ValueError('%s is no 8-bit PPM image' % path)
    width, height = int(m.group(1)), int(m.group(2))
    pixels = data[m.end():m.end() + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError('%s is truncated' % path)
    return width, height, pixels


def page_facts(ppm, box, dpi):
    width, height, pixels = read_ppm(ppm)
    stride = width * 3
    white = b'\xff' * stride
    x0 = max(0, int(box[0] * dpi))
    y0 = max(0, int(box[1] * dpi))
    x1 = min(width, int(round(box[2] * dpi)))
    y1 = min(height, int(round(box[3] * dpi)))
    ink = coloured = 0
    digest = hashlib.sha256()
    for y in range(y0, y1):
        row = pixels[y * stride + x0 * 3:y * stride + x1 * 3]
        digest.update(row)
        if row == white[:len(row)]:
            continue
        for i in range(0, len(row), 3):
            r, g, b = row[i], row[i + 1], row[i + 2]
            if r == g == b == 255:
                continue
            ink += 1
            if max(r, g, b) - min(r, g, b) >= 60:
                coloured += 1
    left, top, right, bottom = width, height, -1, -1
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        if row == white:
            continue
        first = (len(row) - len(row.lstrip(b'\xff'))) // 3
        last = (len(row.rstrip(b'\xff')) - 1) // 3
        left, right = min(left, first), max(right, last)
        top, bottom = min(top, y), y
    bbox = '-' if right < 0 else '%.2f,%.2f,%.2f,%.2f' % (left / dpi, top / dpi, (right + 1) / dpi, (bottom + 1) / dpi)
    return ink, coloured, bbox, digest.hexdigest()[:16]


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit('usage: lo_chart_pages.py ODS PDF [DPI]')
    ods, pdf = sys.argv[1], sys.argv[2]
    dpi = int(sys.argv[3]) if len(sys.argv) == 4 else 40
    if not 10 <= dpi <= 300:
        sys.exit('DPI out of range')
    tables = [t for t in charts_by_table(ods) if t[1]]
    with tempfile.TemporaryDirectory() as tmp:
        r = subprocess.run(['pdftoppm', '-r', str(dpi), '-l', str(MAX_PAGES), pdf, os.path.join(tmp, 'p')],
                           capture_output=True, text=True)
        if r.returncode != 0:
            print('pdftoppm failed: ' + r.stderr.strip(), file=sys.stderr)
            sys.exit(2)
        pages = sorted((f for f in os.listdir(tmp) if f.endswith('.ppm')),
                       key=lambda f: int(re.search(r'(\d+)\.ppm$', f).group(1)))
        if len(pages) != len(tables):
            print('%d pages for %d printing sheets' % (len(pages), len(tables)), file=sys.stderr)
            sys.exit(2)
        for number, ((name, _, frames), page) in enumerate(zip(tables, pages), 1):
            for box in frames:
                ink, coloured, bbox, digest = page_facts(os.path.join(tmp, page), box, dpi)
                print('\t'.join([name, str(number), '%.2f,%.2f,%.2f,%.2f' % box, str(ink), str(coloured), bbox,
                                 digest]))


if __name__ == '__main__':
    main()
