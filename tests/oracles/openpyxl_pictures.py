"""The pictures of a package's sheet drawings as openpyxl reads them,
without Pillow (openpyxl drops every picture when Pillow is missing, so
this walks its own readers the way it does, up to the picture's bytes):

  openpyxl_pictures.py [--extents] FILE [PICTURE...]

One line per picture, in sheet order and drawing order:

    <sheet>\t<col,colOff,row,rowOff>\t<col,colOff,row,rowOff>\t<name>\t<bytes>

where <bytes> is "file:<n>" when the picture's bytes equal those of the
n-th PICTURE file given (from 1), else "sha1:<hex>". With --extents each
line ends with "\t<cx>\t<cy>", the extent in EMU that the picture's shape
properties give it (its transform; "-" and "-" without one). A last line
"duplicates: ..." names package members stored twice, when there are any.
"""
import hashlib
import sys
import zipfile

from openpyxl.drawing.spreadsheet_drawing import SpreadsheetDrawing
from openpyxl.packaging.relationship import get_dependents, get_rels_path
from openpyxl.reader.excel import ExcelReader
from openpyxl.xml.constants import IMAGE_NS
from openpyxl.xml.functions import fromstring


def corner(marker):
    return "%d,%d,%d,%d" % (marker.col, marker.colOff, marker.row, marker.rowOff)


def extent(pic):
    xfrm = pic.spPr.xfrm if pic.spPr is not None else None
    ext = xfrm.ext if xfrm is not None else None
    return [str(ext.cx), str(ext.cy)] if ext is not None else ["-", "-"]


def main():
    args = sys.argv[1:]
    extents = args[:1] == ["--extents"]
    if extents:
        args = args[1:]
    path, pictures = args[0], [open(p, "rb").read() for p in args[1:]]
    reader = ExcelReader(path)
    reader.read_manifest()
    reader.read_workbook()
    archive = reader.archive
    names = archive.namelist()
    for sheet, rel in reader.parser.find_sheets():
        rels_path = get_rels_path(rel.target)
        if rels_path not in names:
            continue
        for drawing_rel in get_dependents(archive, rels_path).find(SpreadsheetDrawing._rel_type):
            drawing_rels = get_rels_path(drawing_rel.target)
            if drawing_rels not in names:
                continue  # shapes only: no picture's bytes to reach
            drawing = SpreadsheetDrawing.from_tree(fromstring(archive.read(drawing_rel.target)))
            deps = get_dependents(archive, drawing_rels)
            for anchor in drawing.twoCellAnchor:
                pic = anchor.pic
                if pic is None:
                    continue
                dep = deps[pic.blipFill.blip.embed]
                if dep.Type != IMAGE_NS:
                    continue
                data = archive.read(dep.target)
                which = [i + 1 for i, p in enumerate(pictures) if p == data]
                shown = "file:%d" % which[0] if which else "sha1:" + hashlib.sha1(data).hexdigest()
                fields = [sheet.name, corner(anchor._from), corner(anchor.to), pic.nvPicPr.cNvPr.name, shown]
                print("\t".join(fields + (extent(pic) if extents else [])))
    twice = sorted({n for n in names if names.count(n) > 1})
    if twice:
        print("duplicates: " + " ".join(twice))


main()
