"""The shapes of the sheet drawings of a BIFF8 .xls file, read with olefile
and a walker of its own (independent of the engine):

  escher_walk.py [--anchors] FILE

For every sheet with a drawing, in sheet order:
  sheet<TAB><sheet index><TAB><shape count>
then one line per shape, depth first, the patriarch left out:
  <sheet index><TAB><depth><TAB><spid><TAB><shape type><TAB><ot or -><TAB><group|shape>
depth 0 is a child of the patriarch, 1 a child of a top-level group, ...;
the shape type is the instance of the shape's FSP record; ot is the object
type of the OBJ record that follows the shape's client data (- when the
shape has none). A BIFF5 file has no such drawings and prints nothing.
On a file it cannot walk: error<TAB><reason>, exit status 1; a sheet whose
drawing it cannot walk prints error<TAB>sheet <index>: <reason> in place of
its lines, the other sheets print as usual, and the exit status is 1.
With --anchors each shape line ends with the shape's client anchor:
col1,dx1,row1,dy1,col2,dx2,row2,dy2 (- when it has no 18-byte one).
Every client data must be followed by an OBJ record and every OBJ record
must follow a client data.

The sheet index is the place of the sheet's BOUNDSHEET record (the one that
gives the position of its BOF); a substream no BOUNDSHEET points at counts
the substreams after the globals in order (worksheets, chart sheets, macro
sheets alike). An embedded chart's substream (after its OBJ) belongs to
its sheet and is skipped, and so is IMDATA with its CONTINUE records.

A sheet's drawing is the bodies of its MSODRAWING records joined into one
OfficeArt byte sequence, with the CONTINUE records that carry drawing
data: those after an MSODRAWING, and, once a drawing has grown long, those
after an OBJ, or after a TXO once the TXO's text and formatting runs are
complete.
"""
import struct
import sys

import olefile

BOF, EOF, CONTINUE, BOUNDSHEET = 0x0809, 0x000A, 0x003C, 0x0085
MSODRAWING, OBJ, TXO = 0x00EC, 0x005D, 0x01B6

DG_CONTAINER, SPGR_CONTAINER, SP_CONTAINER = 0xF002, 0xF003, 0xF004
FSP, CLIENT_ANCHOR, CLIENT_DATA = 0xF00A, 0xF010, 0xF011
FSP_GROUP, FSP_PATRIARCH = 0x0001, 0x0004

MAX_DEPTH = 200


class WalkError(Exception):
    pass


def records(data):
    """(position, type, body) of every BIFF record of the stream."""
    pos = 0
    while pos + 4 <= len(data):
        rt, size = struct.unpack_from('<HH', data, pos)
        body = data[pos + 4:pos + 4 + size]
        if len(body) != size:
            raise WalkError('record 0x%04X at %d runs past the stream' % (rt, pos))
        yield pos, rt, body
        pos += 4 + size


class Sheet:
    def __init__(self, index):
        self.index = index
        self.drawing = bytearray()
        self.objs = {}  # offset in the drawing where an OBJ came -> its ot
        self.paired = set()
        self.second_obj = None  # where an OBJ followed another OBJ
        self.anchors = {}  # spid -> the fields of its client anchor


def read_sheets(data):
    """The sheets that have a drawing; None for a BIFF5 (or older) file."""
    sheets = []
    count = -1      # substreams opened so far; -1 before the globals
    sheet = None    # the open sheet, None in the globals or between substreams
    nested = 0      # depth inside an embedded chart's substream
    last = None     # the last record that was no CONTINUE
    txo = [0, 0]    # characters and format bytes the last TXO still awaits
    positions = []  # BOUNDSHEET: where each sheet's BOF is
    for pos, rt, body in records(data):
        if rt == BOUNDSHEET and count == 0 and len(body) >= 4:
            positions.append(struct.unpack_from('<I', body)[0])
        if rt == BOF:
            if len(body) < 4:
                raise WalkError('short BOF')
            if sheet is not None:
                nested += 1
                continue
            elif count == -1 and struct.unpack_from('<H', body)[0] != 0x0600:
                return None
            else:
                if count >= 0:
                    sheet = Sheet(positions.index(pos) if pos in positions else count)
                    sheets.append(sheet)
                count += 1
            last = rt
            continue
        if count == -1:
            raise WalkError('stream does not begin with BOF')
        if nested:
            nested -= rt == EOF
            continue
        if rt == EOF:
            sheet = None
        elif sheet is None:
            pass
        elif rt == CONTINUE and last == TXO and (txo[0] or txo[1]):
            txo_piece(txo, body)
        elif rt == MSODRAWING or (rt == CONTINUE and last in (MSODRAWING, OBJ, TXO)):
            # Once a drawing is long, its later pieces come as CONTINUE
            # records after an OBJ or after a TXO's own pieces.
            sheet.drawing += body
        elif rt == TXO:
            txo[:] = struct.unpack_from('<HH', body, 10) if len(body) >= 14 else (0, 0)
        elif rt == OBJ:
            ot = None
            if len(body) >= 6 and struct.unpack_from('<H', body)[0] == 0x0015:
                ot = struct.unpack_from('<H', body, 4)[0]
            if len(sheet.drawing) in sheet.objs:
                sheet.second_obj = len(sheet.drawing)
            sheet.objs.setdefault(len(sheet.drawing), ot)
        if rt != CONTINUE:
            last = rt
    return sorted((s for s in sheets if s.drawing), key=lambda s: s.index)


def txo_piece(txo, body):
    """Counts off a CONTINUE of a TXO: text first (a flag byte, then 8- or
    16-bit characters), then the formatting runs."""
    if txo[0]:
        if not body:
            raise WalkError('empty TXO text piece')
        width = 2 if body[0] & 1 else 1
        txo[0] = max(0, txo[0] - (len(body) - 1) // width)
    else:
        txo[1] = max(0, txo[1] - len(body))


def header(buf, pos, end):
    if pos + 8 > end:
        raise WalkError('OfficeArt record header at %d runs past its container' % pos)
    vi, rt, size = struct.unpack_from('<HHI', buf, pos)
    if pos + 8 + size > end:
        raise WalkError('OfficeArt record 0x%04X at %d (length %d) runs past its container' % (rt, pos, size))
    return vi & 0x000F, vi >> 4, rt, size


def children(buf, start, end):
    """(ver, instance, type, body start, body end) of each record in buf[start:end]."""
    pos = start
    while pos < end:
        ver, inst, rt, size = header(buf, pos, end)
        yield ver, inst, rt, pos + 8, pos + 8 + size
        pos += 8 + size


def shape_of(sheet, start, end):
    """(spid, shape type, flags, ot) of the SpContainer body buf[start:end]."""
    fsp = None
    ot = '-'
    anchor = None
    for ver, inst, rt, b, e in children(sheet.drawing, start, end):
        if rt == CLIENT_ANCHOR and e - b == 18:
            anchor = struct.unpack_from('<8H', sheet.drawing, b + 2)
        elif rt == FSP:
            if e - b < 8:
                raise WalkError('short FSP at %d' % (b - 8))
            spid, flags = struct.unpack_from('<II', sheet.drawing, b)
            fsp = (spid, inst, flags)
        elif rt == CLIENT_DATA:
            if e not in sheet.objs:
                raise WalkError('the client data at %d is not followed by an OBJ record' % b)
            sheet.paired.add(e)
            o = sheet.objs[e]
            ot = '-' if o is None else str(o)
    if fsp is None:
        raise WalkError('shape container at %d without FSP' % (start - 8))
    if anchor is not None:
        sheet.anchors[fsp[0]] = anchor
    return fsp + (ot,)


def walk_group(sheet, start, end, depth, top, out):
    """The shapes of the SpgrContainer body buf[start:end]: its first
    SpContainer is the group's own shape (the patriarch at the top)."""
    if depth > MAX_DEPTH:
        raise WalkError('groups nested deeper than %d' % MAX_DEPTH)
    first = True
    for ver, inst, rt, b, e in children(sheet.drawing, start, end):
        if rt == SP_CONTAINER:
            spid, stype, flags, ot = shape_of(sheet, b, e)
            if first and top:
                if not flags & FSP_PATRIARCH:
                    raise WalkError('first shape %d of the top group is no patriarch' % spid)
            elif first:
                out.append((depth - 1, spid, stype, ot, 'group'))
            else:
                out.append((depth, spid, stype, ot, 'shape'))
        elif rt == SPGR_CONTAINER:
            if first:
                raise WalkError('group at %d begins with a group' % (b - 8))
            walk_group(sheet, b, e, depth + 1, False, out)
        first = False


def walk_sheet(sheet):
    buf = sheet.drawing
    ver, inst, rt, size = header(buf, 0, len(buf))
    if rt != DG_CONTAINER:
        raise WalkError('the drawing begins with 0x%04X, no DgContainer' % rt)
    if 8 + size != len(buf):
        raise WalkError('%d bytes follow the DgContainer' % (len(buf) - 8 - size))
    out = []
    top_seen = False
    for ver, inst, rt, b, e in children(buf, 8, 8 + size):
        if rt == SPGR_CONTAINER and not top_seen:
            top_seen = True
            walk_group(sheet, b, e, 0, True, out)
        elif rt == SPGR_CONTAINER:
            walk_group(sheet, b, e, 1, False, out)
        elif rt == SP_CONTAINER:
            spid, stype, flags, ot = shape_of(sheet, b, e)
            out.append((0, spid, stype, ot, 'group' if flags & FSP_GROUP else 'shape'))
    if sheet.second_obj is not None:
        raise WalkError('two OBJ records follow the drawing offset %d' % sheet.second_obj)
    lone = sorted(set(sheet.objs) - sheet.paired)
    if lone:
        raise WalkError('the OBJ record at drawing offset %d follows no shape\'s client data' % lone[0])
    return out


def main(path, anchors=False):
    ole = olefile.OleFileIO(path)
    name = 'Workbook' if ole.exists('Workbook') else 'Book'
    if not ole.exists(name):
        raise WalkError('no Workbook or Book stream')
    sheets = read_sheets(ole.openstream(name).read())
    failed = False
    for sheet in sheets or []:
        try:
            shapes = walk_sheet(sheet)
        except (WalkError, struct.error) as e:
            print('error', 'sheet %d: %s' % (sheet.index, e), sep='\t')
            failed = True
            continue
        print('sheet', sheet.index, len(shapes), sep='\t')
        for depth, spid, stype, ot, kind in shapes:
            line = [sheet.index, depth, spid, stype, ot, kind]
            if anchors:
                a = sheet.anchors.get(spid)
                line.append(','.join(map(str, a)) if a else '-')
            print(*line, sep='\t')
    return failed


if __name__ == '__main__':
    args = sys.argv[1:]
    with_anchors = args[:1] == ['--anchors']
    if with_anchors:
        args = args[1:]
    if len(args) != 1:
        sys.exit('usage: escher_walk.py [--anchors] FILE')
    try:
        if main(args[0], with_anchors):
            sys.exit(1)
    except (WalkError, OSError, struct.error) as e:
        print('error', e, sep='\t')
        sys.exit(1)
