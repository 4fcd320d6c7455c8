#!/usr/bin/python3
"""A package whose sheet drawings hold what desktop programs write and the
simpler writers do not: anchors wrapped in alternate content, and a picture
whose shape properties have no transform.

  make_wrapped_drawings.py OUT.xlsx
  make_wrapped_drawings.py --list PACKAGE

openpyxl makes the workbook (three sheets, each with a cell and pictures,
so that the drawing parts, their relationships to the PNG parts and the
content types are openpyxl's own); then the drawing parts are written anew
with zipfile, keeping openpyxl's relationships:

  sheet "Controls", drawing with rId1 (red PNG) and rId2 (blue PNG):
    0  twoCellAnchor B2   picture rId1
    1  mc:AlternateContent: mc:Choice Requires="a14" with a two-cell anchor
       (editAs oneCell, D2) holding a form control's hidden shape (a14
       compatExt), mc:Fallback empty, as form controls are written
    2  mc:AlternateContent: mc:Choice Requires="a14" with a two-cell anchor
       (F2) holding a picture rId2 with an a14 cameraTool extension,
       mc:Fallback with the same anchor and a plain picture rId2
    3  twoCellAnchor H2   shape (rect)
  sheet "Form", drawing with rId1 (yellow PNG), nothing but alternate
  content, as a sheet of form controls alone is written:
    0  as Controls' 1, at B2
    1  as Controls' 2, at D2, picture rId1
  sheet "Pictures", drawing with rId1 (green PNG):
    0  twoCellAnchor B2   picture rId1 whose xdr:spPr holds only a:prstGeom
    1  oneCellAnchor D2   picture rId1 with a transform

--list prints one line per child of each sheet drawing's document element
(sheets in workbook order, children in document order), apart by tabs:

  SHEET  INDEX  NAME  CONTENT

NAME the child's local name. CONTENT of an anchor: its from-cell and its
object's local name; of alternate content: its branches in order, each as
"Choice(REQUIRES)" or "Fallback" with the anchors it holds, then a digest
of the whole block's infoset (names by namespace, not prefix; attributes
in any order), which is the same only for the block as it was written.
"""
import hashlib
import io
import sys
import zipfile
import xml.etree.ElementTree as ET

from openpyxl import Workbook
from openpyxl.drawing.image import Image
from PIL import Image as PILImage

from oracle_text import col_letters
from package_rels import sheet_drawings

XDR_NS = 'http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing'
A_NS = 'http://schemas.openxmlformats.org/drawingml/2006/main'
R_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
MC_NS = 'http://schemas.openxmlformats.org/markup-compatibility/2006'
A14_NS = 'http://schemas.microsoft.com/office/drawing/2010/main'


def png(rgb):
    out = io.BytesIO()
    PILImage.new('RGB', (4, 3), rgb).save(out, format='PNG')
    out.seek(0)
    return Image(out)


def marker(tag, col, row, col_off=0, row_off=0):
    return ('<xdr:%s><xdr:col>%d</xdr:col><xdr:colOff>%d</xdr:colOff>'
            '<xdr:row>%d</xdr:row><xdr:rowOff>%d</xdr:rowOff></xdr:%s>' % (tag, col, col_off, row, row_off, tag))


def corners(col, row):
    return marker('from', col, row) + marker('to', col + 1, row + 3, 190500, 47625)


def xfrm():
    return '<a:xfrm><a:off x="0" y="0"/><a:ext cx="1219200" cy="609600"/></a:xfrm>'


def picture(pid, name, rid, with_xfrm=True, extra_pr=''):
    return ('<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="%d" name="%s"/><xdr:cNvPicPr>'
            '<a:picLocks noChangeAspect="1"/>%s</xdr:cNvPicPr></xdr:nvPicPr>'
            '<xdr:blipFill><a:blip xmlns:r="%s" r:embed="%s"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>'
            '<xdr:spPr>%s<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>'
            % (pid, name, extra_pr, R_NS, rid, xfrm() if with_xfrm else ''))


def two_cell(col, row, content, edit_as=None, client='<xdr:clientData/>'):
    attr = ' editAs="%s"' % edit_as if edit_as else ''
    return '<xdr:twoCellAnchor%s>%s%s%s</xdr:twoCellAnchor>' % (attr, corners(col, row), content, client)


def drawing(anchors):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<xdr:wsDr xmlns:xdr="%s" xmlns:a="%s">%s</xdr:wsDr>' % (XDR_NS, A_NS, ''.join(anchors)))


CONTROL = (
    '<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="1025" name="Check Box 1" hidden="1">'
    '<a:extLst><a:ext uri="{63B3BB69-23CF-44E3-9099-C40C66FF867C}"><a14:compatExt spid="_x0000_s1025"/>'
    '</a:ext></a:extLst></xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr>'
    '<xdr:spPr bwMode="auto">' + xfrm() + '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/>'
    '<a:ln><a:noFill/></a:ln></xdr:spPr>'
    '<xdr:txBody><a:bodyPr vertOverflow="clip" wrap="square" lIns="27432" tIns="18288" rIns="0" bIns="18288" '
    'anchor="ctr" upright="1"/><a:lstStyle/><a:p><a:pPr algn="l" rtl="0"><a:defRPr sz="1000"/></a:pPr>'
    '<a:r><a:rPr lang="en-US" sz="800" b="0" i="0" u="none" strike="noStrike" baseline="0">'
    '<a:solidFill><a:srgbClr val="000000"/></a:solidFill><a:latin typeface="Segoe UI"/></a:rPr>'
    '<a:t>Check Box 1</a:t></a:r></a:p></xdr:txBody></xdr:sp>')
CAMERA = ('<a:extLst><a:ext uri="{84589F7E-364E-4C9E-8A38-B11213B215E9}">'
          '<a14:cameraTool cellRange="$A$1:$B$2" spid="_x0000_s1026"/></a:ext></a:extLst>')


def wrapped(choice, fallback=''):
    return ('<mc:AlternateContent xmlns:mc="%s"><mc:Choice xmlns:a14="%s" Requires="a14">%s</mc:Choice>'
            % (MC_NS, A14_NS, choice) +
            ('<mc:Fallback>%s</mc:Fallback>' % fallback if fallback else '<mc:Fallback/>') + '</mc:AlternateContent>')


def wrapped_control(col):
    """A form control's shape: the choice alone holds it."""
    return wrapped(two_cell(col, 1, CONTROL, 'oneCell', '<xdr:clientData fPrintsWithSheet="0"/>'))


def wrapped_picture(col, rid):
    """A picture of a cell range: the choice with the camera's extension,
    the fallback a plain picture of the same part."""
    return wrapped(two_cell(col, 1, picture(3, 'Picture 2', rid, extra_pr=CAMERA)),
                   two_cell(col, 1, picture(3, 'Picture 2', rid)))


def controls_drawing():
    shape = ('<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="4" name="Rectangle 3"/><xdr:cNvSpPr/>'
             '</xdr:nvSpPr><xdr:spPr>' + xfrm() + '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>')
    return drawing([two_cell(1, 1, picture(2, 'Picture 1', 'rId1')), wrapped_control(3), wrapped_picture(5, 'rId2'),
                    two_cell(7, 1, shape)])


def form_drawing():
    return drawing([wrapped_control(1), wrapped_picture(3, 'rId1')])


def pictures_drawing():
    one_cell = ('<xdr:oneCellAnchor>' + marker('from', 3, 1) + '<xdr:ext cx="1219200" cy="609600"/>' +
                picture(3, 'Picture 2', 'rId1') + '<xdr:clientData/></xdr:oneCellAnchor>')
    return drawing([two_cell(1, 1, picture(2, 'Picture 1', 'rId1', with_xfrm=False)), one_cell])


def local(tag):
    return tag.split('}')[-1]


def infoset(element, out):
    out.append('<%s %s>%s' % (element.tag, sorted(element.attrib.items()), (element.text or '').strip()))
    for child in element:
        infoset(child, out)
        out.append((child.tail or '').strip())
    out.append('</>')


def listing(path):
    archive = zipfile.ZipFile(path)

    def anchors_of(parent):
        shown = []
        for anchor in parent:
            frm = next((c for c in anchor if local(c.tag) == 'from'), None)
            cell = '-'
            if frm is not None:
                values = {local(c.tag): (c.text or '').strip() for c in frm}
                cell = col_letters(int(values['col'])) + str(int(values['row']) + 1)
            objects = [local(c.tag) for c in anchor if local(c.tag) not in ('from', 'to', 'ext', 'pos', 'clientData')]
            shown.append('%s %s %s' % (local(anchor.tag), cell, '+'.join(objects)))
        return shown

    for _, sheet, _, drawing_part, _ in sheet_drawings(archive):
        root = ET.fromstring(archive.read(drawing_part))
        for index, child in enumerate(root):
            if local(child.tag) == 'AlternateContent':
                branches = []
                for branch in child:
                    name = local(branch.tag)
                    if name == 'Choice':
                        name += '(%s)' % branch.get('Requires', '')
                    branches.append(' '.join([name + ':'] + anchors_of(branch)))
                out = []
                infoset(child, out)
                content = ' | '.join(branches) + '\t' + hashlib.sha1('\n'.join(out).encode()).hexdigest()[:12]
            else:
                content = anchors_of([child])[0].split(' ', 1)[1]
            print('%s\t%d\t%s\t%s' % (sheet.get('name'), index, local(child.tag), content))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--list':
        listing(sys.argv[2])
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    wb = Workbook()
    controls = wb.active
    controls.title = 'Controls'
    controls['A1'] = 1
    controls.add_image(png((255, 0, 0)), 'B2')
    controls.add_image(png((0, 0, 255)), 'F2')
    form = wb.create_sheet('Form')
    form['A1'] = 3
    form.add_image(png((255, 255, 0)), 'D2')
    pictures = wb.create_sheet('Pictures')
    pictures['A1'] = 2
    pictures.add_image(png((0, 128, 0)), 'B2')
    made = io.BytesIO()
    wb.save(made)

    drawings = {}
    with zipfile.ZipFile(made) as src:
        for sheet, make in (('xl/worksheets/sheet1.xml', controls_drawing), ('xl/worksheets/sheet2.xml', form_drawing),
                            ('xl/worksheets/sheet3.xml', pictures_drawing)):
            rels = src.read(sheet.replace('worksheets/', 'worksheets/_rels/') + '.rels').decode()
            target = rels.split('/drawings/')[1].split('"')[0]
            drawings['xl/drawings/' + target] = make()
        with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as dst:
            for info in src.infolist():
                data = drawings[info.filename].encode() if info.filename in drawings else src.read(info.filename)
                dst.writestr(info.filename, data)
    print(out)


if __name__ == '__main__':
    main()
