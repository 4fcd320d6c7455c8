"""LibreOffice's view of the conditional formats of a workbook: the
background colour each cell is painted with (independent of the engine):

  lo_cf_colors.py IN CELLS OUTDIR

Opens IN headless, exports it to PDF with its first sheet on one large page
without headers, renders that page with pdftoppm and reads the colour of every cell
named in CELLS (A1 references separated by commas) near the top of the
cell, where a bottom-aligned text does not reach (the most frequent colour
along a line across the cell). LibreOffice paints the
result of the cell rules, expressions, top/bottom, average, duplicate,
text and date rules (their fill) and of the colour scales into the cell's
background, so the colour read is LibreOffice's evaluation. Prints one line
"REF<TAB>RRGGBB" per cell, in the order given; prints why not and exits 1
when the office or the renderer fails. The office runs with the private
profile OUTDIR/.lo-profile.
"""
import os
import shutil
import subprocess
import sys

import lo_uno

DPI = 96
HUNDREDTH_MM_PER_INCH = 2540.0


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # P6 <w> <h> <max>\n<bytes>; no comments in pdftoppm's output
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    if fields[0] != b"P6":
        raise ValueError("not a P6 picture")
    return int(fields[1]), int(fields[2]), data[pos:]


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: lo_cf_colors.py IN CELLS OUTDIR")
    source, cells, outdir = sys.argv[1], sys.argv[2].split(","), sys.argv[3]
    os.makedirs(outdir, exist_ok=True)
    # A copy is opened, so that a lock file an aborted office leaves behind
    # stays in OUTDIR and never stops a later run on IN.
    copy = os.path.join(outdir, "cf_colors_input" + os.path.splitext(source)[1])
    shutil.copyfile(source, copy)
    pdf = os.path.join(outdir, "cf_colors.pdf")
    places = []
    with lo_uno.Office(os.path.join(outdir, ".lo-profile")) as desktop:
        doc = lo_uno.load(desktop, copy)
        if doc is None:
            print("not opened")
            return 1
        try:
            sheet = doc.Sheets.getByIndex(0)
            style = doc.StyleFamilies.getByName("PageStyles").getByName(sheet.PageStyle)
            style.HeaderIsOn = False
            style.FooterIsOn = False
            style.LeftMargin = 1000
            style.TopMargin = 1000
            style.Width = 80000
            style.Height = 80000
            style.PageScale = 100
            style.PrintGrid = False
            style.CenterHorizontally = False
            style.CenterVertically = False
            left, top = style.LeftMargin, style.TopMargin
            scale = DPI / HUNDREDTH_MM_PER_INCH
            for ref in cells:
                cell = sheet.getCellRangeByName(ref)
                pos, size = cell.Position, cell.Size
                # a line across the cell a fifth below its top, its ends
                # kept off the neighbours
                y = int((top + pos.Y + size.Height / 5.0) * scale)
                x1 = int((left + pos.X + size.Width * 0.1) * scale)
                x2 = int((left + pos.X + size.Width * 0.9) * scale)
                places.append((ref, x1, x2, y))
            lo_uno.store(doc, pdf, "calc_pdf_Export")
        finally:
            doc.close(True)
    base = os.path.join(outdir, "cf_colors")
    r = subprocess.run(["pdftoppm", "-r", str(DPI), "-f", "1", "-l", "1", pdf, base],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    pictures = sorted(p for p in os.listdir(outdir) if p.startswith("cf_colors") and p.endswith(".ppm"))
    if r.returncode != 0 or not pictures:
        print("pdftoppm failed: %s" % r.stderr.decode(errors="replace").strip())
        return 1
    width, height, pixels = read_ppm(os.path.join(outdir, pictures[0]))
    for ref, x1, x2, y in places:
        if not (0 <= x1 <= x2 < width and 0 <= y < height):
            print("%s\toutside" % ref)
            continue
        # the most frequent colour along the line: a glyph that reaches it
        # covers a few pixels only
        counts = {}
        for x in range(x1, x2 + 1):
            i = (y * width + x) * 3
            rgb = (pixels[i], pixels[i + 1], pixels[i + 2])
            counts[rgb] = counts.get(rgb, 0) + 1
        rgb = max(counts, key=counts.get)
        print("%s\t%02X%02X%02X" % (ref, rgb[0], rgb[1], rgb[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
