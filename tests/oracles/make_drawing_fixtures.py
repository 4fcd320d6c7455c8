#!/usr/bin/python3
"""Writes the drawing fixtures the corpus lacks (.xls, and one .xlsx) into OUTDIR.

  make_drawing_fixtures.py OUTDIR
  make_drawing_fixtures.py --check FILE...   what LibreOffice reads back

Made by LibreOffice (headless, a private profile, through python3-uno),
saved as "MS Excel 97":
  controls.xls        one sheet with form controls: a list box and a
                      drop-down (source range and linked cell), a scroll bar
                      (linked cell), a check box, an option button, a button
  many_shapes.xls     one sheet with 1,500 small rectangles
  notes_pictures.xls  two sheets: notes (one shown, one on several lines, one
                      with non-Latin text), a PNG and a JPEG picture, a group
                      of a rectangle and an ellipse
Made by LibreOffice, saved as "Calc MS Excel 2007 XML":
  shared_picture.xlsx one sheet showing one PNG twice: LibreOffice stores the
                      picture once and relates its drawing to it under two
                      ids, one per picture
Made from notes_pictures.xls by rewriting records of its workbook stream:
  second_uid_blip.xls the PNG's BLIP says (by its instance) it carries a
                      second UID, and does (16 more bytes after the first)
  mixed_txo.xls       the non-Latin note's text comes as an 8-bit piece
                      followed by a 16-bit one
Prints one line per file written.
"""
import bisect
import os
import shutil
import struct
import sys
import tempfile
import uuid
import zlib

import olefile

# ---------------------------------------------------------------- pictures


def png_bytes(width, height, rgb):
    """A plain truecolour PNG of one colour with a diagonal line."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''
    for y in range(height):
        row = bytearray(b'\0')
        for x in range(width):
            row += bytes((0, 0, 0)) if x == y else bytes(rgb)
        rows += bytes(row)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


# --------------------------------------------------------------- the office


class Office:
    """A headless LibreOffice of its own (private profile, own pipe)."""

    def __init__(self, workdir):
        import uno
        import lo_uno
        self.uno = uno
        self.lo_uno = lo_uno
        self.office = lo_uno.Office(os.path.join(workdir, 'profile'))
        self.desktop = self.office.__enter__()
        self.ctx = self.office.context
        self.smgr = self.ctx.ServiceManager
        self.set_author('Ada Tester')

    def close(self):
        self.office.__exit__(None, None, None)

    def prop(self, name, value):
        return self.lo_uno.prop(name, value)

    def named(self, name, value):
        from com.sun.star.beans import NamedValue
        n = NamedValue()
        n.Name, n.Value = name, value
        return n

    def set_author(self, name):
        """The user name LibreOffice writes as the author of new notes."""
        provider = self.smgr.createInstanceWithContext('com.sun.star.configuration.ConfigurationProvider', self.ctx)
        access = provider.createInstanceWithArguments(
            'com.sun.star.configuration.ConfigurationUpdateAccess',
            (self.prop('nodepath', '/org.openoffice.UserProfile/Data'),))
        given, _, family = name.partition(' ')
        access.setPropertyValue('givenname', given)
        access.setPropertyValue('sn', family)
        access.commitChanges()

    def new_calc(self):
        return self.desktop.loadComponentFromURL('private:factory/scalc', '_blank', 0, (self.prop('Hidden', True),))

    def save_xls(self, doc, path):
        doc.storeToURL(self.uno.systemPathToFileUrl(os.path.abspath(path)),
                       (self.prop('FilterName', 'MS Excel 97'),))
        doc.close(True)

    def save_xlsx(self, doc, path):
        doc.storeToURL(self.uno.systemPathToFileUrl(os.path.abspath(path)),
                       (self.prop('FilterName', 'Calc MS Excel 2007 XML'),))
        doc.close(True)

    def graphic(self, path):
        provider = self.smgr.createInstanceWithContext('com.sun.star.graphic.GraphicProvider', self.ctx)
        return provider.queryGraphic((self.prop('URL', self.uno.systemPathToFileUrl(os.path.abspath(path))),))

    def to_jpeg(self, png_path, jpeg_path):
        provider = self.smgr.createInstanceWithContext('com.sun.star.graphic.GraphicProvider', self.ctx)
        provider.storeGraphic(self.graphic(png_path),
                              (self.prop('URL', self.uno.systemPathToFileUrl(os.path.abspath(jpeg_path))),
                               self.prop('MimeType', 'image/jpeg')))


def point(x, y):
    from com.sun.star.awt import Point
    return Point(x, y)


def size(w, h):
    from com.sun.star.awt import Size
    return Size(w, h)


def cell_address(sheet, col, row):
    from com.sun.star.table import CellAddress
    return CellAddress(sheet, col, row)


def range_address(sheet, c1, r1, c2, r2):
    from com.sun.star.table import CellRangeAddress
    return CellRangeAddress(sheet, c1, r1, c2, r2)


def add_shape(doc, page, service, x, y, w, h):
    shape = doc.createInstance(service)
    page.add(shape)
    shape.setPosition(point(x, y))
    shape.setSize(size(w, h))
    return shape


# ------------------------------------------------------ the office's files


def make_controls(office, path):
    doc = office.new_calc()
    sheet = doc.Sheets.getByIndex(0)
    sheet.Name = 'Controls'
    for row, text in enumerate(('red', 'green', 'blue', 'yellow')):
        sheet.getCellByPosition(0, row).setString(text)
    page = sheet.DrawPage
    forms = page.Forms
    if forms.Count == 0:
        forms.insertByName('Standard', doc.createInstance('com.sun.star.form.component.Form'))
    form = forms.getByIndex(0)
    source = range_address(0, 0, 0, 0, 3)

    def control(kind, name, y, w=3000, h=600, **props):
        model = doc.createInstance('com.sun.star.form.component.' + kind)
        model.Name = name
        for k, v in props.items():
            setattr(model, k, v)
        form.insertByIndex(form.Count, model)
        shape = add_shape(doc, page, 'com.sun.star.drawing.ControlShape', 6000, y, w, h)
        shape.setControl(model)
        return model

    def bind(model, service, col, row):
        model.setValueBinding(doc.createInstanceWithArguments(
            'com.sun.star.table.' + service, (office.named('BoundCell', cell_address(0, col, row)),)))

    def list_source(model):
        model.setListEntrySource(doc.createInstanceWithArguments(
            'com.sun.star.table.CellRangeListSource', (office.named('CellRange', source),)))

    lb = control('ListBox', 'List', 500, h=2000)
    list_source(lb)
    bind(lb, 'ListPositionCellBinding', 2, 0)
    cb = control('ListBox', 'DropDown', 3000, Dropdown=True, LineCount=4)
    list_source(cb)
    bind(cb, 'ListPositionCellBinding', 2, 1)
    sb = control('ScrollBar', 'Scroll', 4000, w=3000, h=500, ScrollValueMin=0, ScrollValueMax=50,
                 LineIncrement=1, BlockIncrement=10, Orientation=0)
    bind(sb, 'CellValueBinding', 2, 2)
    ck = control('CheckBox', 'Check', 5000, Label='Check me')
    bind(ck, 'CellValueBinding', 2, 3)
    control('RadioButton', 'Option', 6000, Label='Option one')
    control('CommandButton', 'Button', 7000, Label='Press')
    office.save_xls(doc, path)


def make_many_shapes(office, path, count=1500):
    doc = office.new_calc()
    sheet = doc.Sheets.getByIndex(0)
    sheet.Name = 'Shapes'
    sheet.getCellByPosition(0, 0).setString('%d rectangles' % count)
    page = sheet.DrawPage
    for i in range(count):
        add_shape(doc, page, 'com.sun.star.drawing.RectangleShape', 3000 + (i % 30) * 600, 1000 + (i // 30) * 600,
                  400, 400)
    office.save_xls(doc, path)


NOTES = [
    # sheet, column, row, author, text, shown
    (0, 1, 1, 'Ada Tester', 'A note shown on the sheet', True),
    (0, 1, 4, 'Ada Tester', 'First line\nSecond line\nThird line', False),
    (0, 3, 2, 'Zo\u00eb \u00dcnal', 'Accents and more: \u00e9 \u00fc \u6f22', False),
    (1, 0, 0, 'Ada Tester', 'A note on the second sheet', False),
]


def make_notes_pictures(office, path, workdir):
    png = os.path.join(workdir, 'small.png')
    with open(png, 'wb') as f:
        f.write(png_bytes(12, 8, (200, 40, 40)))
    jpeg = os.path.join(workdir, 'small.jpg')
    with open(os.path.join(workdir, 'for_jpeg.png'), 'wb') as f:
        f.write(png_bytes(10, 10, (40, 90, 200)))
    office.to_jpeg(os.path.join(workdir, 'for_jpeg.png'), jpeg)

    doc = office.new_calc()
    sheets = doc.Sheets
    sheets.getByIndex(0).Name = 'Notes'
    sheets.insertNewByName('Pictures', 1)
    controller = doc.CurrentController
    dispatcher = office.smgr.createInstanceWithContext('com.sun.star.frame.DispatchHelper', office.ctx)
    for si, col, row, author, text, shown in NOTES:
        sheet = sheets.getByIndex(si)
        cell = sheet.getCellByPosition(col, row)
        cell.setString('cell %d' % (row + 1))
        # Notes inserted through the sheet's API get no author; the command does.
        controller.setActiveSheet(sheet)
        controller.select(cell)
        dispatcher.executeDispatch(controller.Frame, '.uno:InsertAnnotation', '', 0,
                                   (office.prop('Text', text), office.prop('Author', author)))
        if shown:
            cell.Annotation.IsVisible = True
    page = sheets.getByIndex(1).DrawPage
    for i, picture in enumerate((png, jpeg)):
        shape = add_shape(doc, page, 'com.sun.star.drawing.GraphicObjectShape', 2000 + i * 3000, 2000, 1200, 800)
        shape.Graphic = office.graphic(picture)
    rect = add_shape(doc, page, 'com.sun.star.drawing.RectangleShape', 2000, 5000, 2000, 1000)
    ellipse = add_shape(doc, page, 'com.sun.star.drawing.EllipseShape', 4500, 5000, 2000, 1000)
    group = office.smgr.createInstanceWithContext('com.sun.star.drawing.ShapeCollection', office.ctx)
    group.add(rect)
    group.add(ellipse)
    page.group(group)
    office.save_xls(doc, path)


def make_shared_picture(office, path, workdir):
    png = os.path.join(workdir, 'shared.png')
    with open(png, 'wb') as f:
        f.write(png_bytes(12, 8, (40, 160, 60)))
    doc = office.new_calc()
    sheet = doc.Sheets.getByIndex(0)
    sheet.Name = 'Pictures'
    sheet.getCellByPosition(0, 0).setString('one picture shown twice')
    graphic = office.graphic(png)
    for i in range(2):
        shape = add_shape(doc, sheet.DrawPage, 'com.sun.star.drawing.GraphicObjectShape', 2000 + i * 3000, 2000,
                          1200, 800)
        shape.Graphic = graphic
    office.save_xlsx(doc, path)


# ------------------------------------------------- rewriting the records

BOF, EOF, CONTINUE, BOUNDSHEET = 0x0809, 0x000A, 0x003C, 0x0085
INDEX, EXTSST, MSODRAWINGGROUP, TXO = 0x020B, 0x00FF, 0x00EB, 0x01B6
MAX_BODY = 8224


class Record:
    def __init__(self, rt, body, old=None):
        self.rt, self.body, self.old = rt, bytes(body), old


def read_records(data):
    out, pos = [], 0
    while pos + 4 <= len(data):
        rt, n = struct.unpack_from('<HH', data, pos)
        out.append(Record(rt, data[pos + 4:pos + 4 + n], pos))
        pos += 4 + n
    if pos != len(data):
        raise ValueError('the workbook stream ends inside a record')
    return out


def write_records(records):
    """The stream of the records, with the stream positions that BOUNDSHEET,
    INDEX and EXTSST hold moved to where their targets now are (a position
    inside a record keeps its distance from the record's start)."""
    starts, pos = [], 0
    for r in records:
        if len(r.body) > MAX_BODY:
            raise ValueError('record 0x%04X too long' % r.rt)
        starts.append(pos)
        pos += 4 + len(r.body)
    moved = sorted((r.old, new) for r, new in zip(records, starts) if r.old is not None)
    olds = [o for o, _ in moved]

    def move(old):
        i = bisect.bisect_right(olds, old) - 1
        if i < 0:
            raise ValueError('stream position %d before every record' % old)
        return moved[i][1] + old - moved[i][0]

    for r in records:
        b = bytearray(r.body)
        if r.rt == BOUNDSHEET:
            struct.pack_into('<I', b, 0, move(struct.unpack_from('<I', b, 0)[0]))
        elif r.rt == INDEX:
            for off in range(12, len(b) - 3, 4):
                struct.pack_into('<I', b, off, move(struct.unpack_from('<I', b, off)[0]))
        elif r.rt == EXTSST:
            for off in range(2, len(b) - 7, 8):
                struct.pack_into('<I', b, off, move(struct.unpack_from('<I', b, off)[0]))
        r.body = bytes(b)
    return b''.join(struct.pack('<HH', r.rt, len(r.body)) + r.body for r in records)


def drawing_group(records):
    """The index of the MSODRAWINGGROUP record, of the records it spans and
    their joined bodies."""
    first = next(i for i, r in enumerate(records) if r.rt == MSODRAWINGGROUP)
    last = first
    while records[last + 1].rt == CONTINUE:
        last += 1
    return first, last, b''.join(r.body for r in records[first:last + 1])


def set_drawing_group(records, first, last, data):
    pieces = [data[i:i + MAX_BODY] for i in range(0, len(data), MAX_BODY)]
    records[first:last + 1] = [Record(MSODRAWINGGROUP if i == 0 else CONTINUE, p, records[first].old if i == 0 else None)
                               for i, p in enumerate(pieces)]


def grow(buf, pos, delta):
    """Adds delta to the length of the OfficeArt record at pos."""
    struct.pack_into('<I', buf, pos + 4, struct.unpack_from('<I', buf, pos + 4)[0] + delta)


def add_second_uid(records):
    """The first PNG BLIP gets the instance of a BLIP with two UIDs and a
    second UID after its first; the lengths of the BLIP, its BSE (record
    and size field), the BLIP store and the drawing group grow by 16."""
    first, last, data = drawing_group(records)
    buf = bytearray(data)
    if struct.unpack_from('<H', buf, 2)[0] != 0xF000:
        raise ValueError('drawing group does not begin with its container')
    store = 8
    while struct.unpack_from('<H', buf, store + 2)[0] != 0xF001:
        store += 8 + struct.unpack_from('<I', buf, store + 4)[0]
    bse = store + 8
    while True:
        vi, rt, n = struct.unpack_from('<HHI', buf, bse)
        blip = bse + 8 + 36 + buf[bse + 8 + 33]  # BSE body: 36 bytes, then the name
        bvi, brt = struct.unpack_from('<HH', buf, blip)
        if rt == 0xF007 and brt == 0xF01E and bvi >> 4 == 0x6E0:
            break
        bse += 8 + n
    struct.pack_into('<H', buf, blip, (0x6E1 << 4) | (bvi & 0xF))
    second_uid = bytes(range(0xA0, 0xB0))
    buf[blip + 8 + 16:blip + 8 + 16] = second_uid
    grow(buf, blip, 16)
    grow(buf, bse, 16)
    struct.pack_into('<I', buf, bse + 8 + 20, struct.unpack_from('<I', buf, bse + 8 + 20)[0] + 16)
    grow(buf, store, 16)
    grow(buf, 0, 16)
    set_drawing_group(records, first, last, bytes(buf))


def mix_txo_pieces(records, text):
    """The TXO whose text is text: its one 16-bit text piece becomes an
    8-bit piece of the characters below U+0100 it begins with, and a 16-bit
    piece of the rest."""
    split = next(i for i, ch in enumerate(text) if ord(ch) > 0xFF)
    for i, r in enumerate(records):
        if r.rt != TXO or struct.unpack_from('<H', r.body, 10)[0] != len(text):
            continue
        piece = records[i + 1]
        if piece.rt != CONTINUE or piece.body[0] != 1 or piece.body[1:].decode('utf-16-le') != text:
            continue
        records[i + 1:i + 2] = [
            Record(CONTINUE, b'\0' + text[:split].encode('latin-1'), piece.old),
            Record(CONTINUE, b'\1' + text[split:].encode('utf-16-le'))]
        return
    raise ValueError('no TXO holds %r in one 16-bit piece' % text)


# -------------------------------------------------- writing compound files

ENDOFCHAIN, FREESECT, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def cfb_name_key(name):
    return (len(name), name.upper())


def write_compound_file(path, root_clsid, streams):
    """A version 3 compound file (512-byte sectors) whose root storage holds
    the streams [(name, data, clsid bytes)]; streams under 4,096 bytes live
    in the mini stream. The entries form a red-black tree: a balanced
    tree, black but for its incomplete last level."""
    big = [s for s in streams if len(s[1]) >= 4096]
    small = [s for s in streams if len(s[1]) < 4096]
    sectors = []  # 512-byte sectors after the header
    fat = []
    starts = {}

    def chain(data, unit, table, store):
        count = (len(data) + unit - 1) // unit
        if count == 0:
            return ENDOFCHAIN
        first = len(store)
        for k in range(count):
            store.append(data[k * unit:(k + 1) * unit].ljust(unit, b'\0'))
            table.append(first + k + 1 if k + 1 < count else ENDOFCHAIN)
        return first

    for name, data, _ in big:
        starts[name] = chain(data, 512, fat, sectors)
    minis, minifat = [], []
    for name, data, _ in small:
        starts[name] = chain(data, 64, minifat, minis)
    ministream = b''.join(minis)
    root_start = chain(ministream, 512, fat, sectors)
    minifat_bytes = b''.join(struct.pack('<I', v) for v in minifat)
    minifat_bytes += b'\xff' * (-len(minifat_bytes) % 512)
    minifat_start = chain(minifat_bytes, 512, fat, sectors)

    # Directory: root first, then the streams in tree order.
    ordered = sorted(streams, key=lambda s: cfb_name_key(s[0]))
    sid = {s[0]: i + 1 for i, s in enumerate(ordered)}
    left, right, colour = {}, {}, {}
    depth_of = {}

    def build(lo, hi, depth):
        if lo >= hi:
            return NOSTREAM
        mid = (lo + hi) // 2
        depth_of[mid] = depth
        left[mid] = build(lo, mid, depth + 1)
        right[mid] = build(mid + 1, hi, depth + 1)
        return sid[ordered[mid][0]]

    top = build(0, len(ordered), 0)
    deepest = max(depth_of.values(), default=0)
    full = len(ordered) == (1 << (deepest + 1)) - 1
    for i in depth_of:
        colour[i] = 0 if depth_of[i] == deepest and not full and deepest > 0 else 1

    def entry(name, kind, col, l, r, child, clsid, start, size_):
        raw = name.encode('utf-16-le') + b'\0\0'
        return (raw.ljust(64, b'\0') + struct.pack('<HBBIII', len(raw), kind, col, l, r, child) +
                clsid.ljust(16, b'\0') + struct.pack('<IQQII', 0, 0, 0, start, size_) + b'\0' * 4)

    dir_bytes = entry('Root Entry', 5, 1, NOSTREAM, NOSTREAM, top, root_clsid,
                      root_start, len(ministream))
    for i, (name, data, clsid) in enumerate(ordered):
        dir_bytes += entry(name, 2, colour[i], left[i], right[i], NOSTREAM, clsid, starts[name], len(data))
    empty = b'\0' * 64 + struct.pack('<HBBIII', 0, 0, 0, NOSTREAM, NOSTREAM, NOSTREAM) + b'\0' * 48
    while len(dir_bytes) % 512:
        dir_bytes += empty
    dir_start = chain(dir_bytes, 512, fat, sectors)

    # The FAT covers itself too.
    fat_count = 1
    while (len(sectors) + fat_count) > fat_count * 128:
        fat_count += 1
    if fat_count > 109:
        raise ValueError('too large for a FAT without DIFAT sectors')
    fat_first = len(sectors)
    fat += [FATSECT] * fat_count
    fat += [FREESECT] * (fat_count * 128 - len(fat))
    fat_bytes = b''.join(struct.pack('<I', v) for v in fat)
    for k in range(fat_count):
        sectors.append(fat_bytes[k * 512:(k + 1) * 512])

    header = (b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1' + b'\0' * 16 +
              struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + b'\0' * 6 +
              struct.pack('<IIIIIIIII', 0, fat_count, dir_start, 0, 4096,
                          minifat_start if minifat else ENDOFCHAIN, len(minifat_bytes) // 512 if minifat else 0,
                          ENDOFCHAIN, 0))
    header += b''.join(struct.pack('<I', fat_first + k) for k in range(fat_count))
    header += b'\xff' * (512 - len(header))
    with open(path, 'wb') as f:
        f.write(header + b''.join(sectors))


def rewrite_workbook(source, target, edit):
    """target: source whose workbook stream's records went through edit."""
    ole = olefile.OleFileIO(source)
    records = read_records(ole.openstream('Workbook').read())
    edit(records)
    data = write_records(records)
    streams = []
    for e in ole.root.kids:
        if e.entry_type != olefile.STGTY_STREAM:
            raise ValueError('%s: storages are not copied' % source)
        clsid = uuid.UUID(e.clsid).bytes_le if e.clsid else b''
        streams.append((e.name, data if e.name == 'Workbook' else ole.openstream(e.name).read(), clsid))
    root_clsid = uuid.UUID(ole.root.clsid).bytes_le if ole.root.clsid else b''
    ole.close()
    write_compound_file(target, root_clsid, streams)


def describe(office, path):
    """What LibreOffice reads from path: per sheet its notes and its shapes
    (a control with its kind, linked cell and source range; a picture with
    its type), one line each."""
    doc = office.desktop.loadComponentFromURL(self_url(office, path), '_blank', 0, (office.prop('Hidden', True),))
    lines = []
    try:
        for si in range(doc.Sheets.Count):
            sheet = doc.Sheets.getByIndex(si)
            for note in sheet.Annotations:
                a = note.Position
                lines.append('note\t%d\t%d,%d\t%s\t%d\t%s' % (si, a.Column, a.Row, note.Author, note.IsVisible,
                                                              note.String.replace('\n', '\\n')))
            page = sheet.DrawPage

            def shape_line(shape, depth):
                kind = shape.ShapeType.rsplit('.', 1)[-1]
                extra = ''
                if kind == 'ControlShape':
                    model = shape.Control
                    extra = model.ImplementationName.rsplit('.', 1)[-1]
                    binding = model.ValueBinding if hasattr(model, 'ValueBinding') else None
                    if binding is not None:
                        extra += ' cell=%s' % binding.BoundCell.Row if hasattr(binding, 'BoundCell') else ''
                    source = model.ListEntrySource if hasattr(model, 'ListEntrySource') else None
                    if source is not None:
                        extra += ' entries=%s' % '|'.join(source.getAllListEntries())
                elif kind == 'GraphicObjectShape':
                    extra = shape.Graphic.MimeType
                lines.append('shape\t%d\t%d\t%s\t%s' % (si, depth, kind, extra))
                if kind == 'GroupShape':
                    for k in range(shape.Count):
                        shape_line(shape.getByIndex(k), depth + 1)

            for k in range(page.Count):
                shape = page.getByIndex(k)
                if shape.ShapeType.endswith('CaptionShape'):
                    continue  # the shown notes' own shapes
                shape_line(shape, 0)
    finally:
        doc.close(True)
    return lines


def self_url(office, path):
    return office.uno.systemPathToFileUrl(os.path.abspath(path))


def check(paths):
    work = tempfile.mkdtemp(prefix='drawing-fixtures-')
    try:
        office = Office(work)
        try:
            for path in paths:
                print('file\t' + os.path.basename(path))
                for line in describe(office, path):
                    print(line)
        finally:
            office.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    work = tempfile.mkdtemp(prefix='drawing-fixtures-')
    try:
        office = Office(work)
        try:
            make_controls(office, os.path.join(outdir, 'controls.xls'))
            make_many_shapes(office, os.path.join(outdir, 'many_shapes.xls'))
            make_notes_pictures(office, os.path.join(outdir, 'notes_pictures.xls'), work)
            make_shared_picture(office, os.path.join(outdir, 'shared_picture.xlsx'), work)
        finally:
            office.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    made = os.path.join(outdir, 'notes_pictures.xls')
    rewrite_workbook(made, os.path.join(outdir, 'second_uid_blip.xls'), add_second_uid)
    rewrite_workbook(made, os.path.join(outdir, 'mixed_txo.xls'), lambda r: mix_txo_pieces(r, NOTES[2][4]))
    for name in ('controls.xls', 'many_shapes.xls', 'notes_pictures.xls', 'shared_picture.xlsx', 'second_uid_blip.xls',
                 'mixed_txo.xls'):
        print(os.path.join(outdir, name))


if __name__ == '__main__':
    if len(sys.argv) >= 3 and sys.argv[1] == '--check':
        check(sys.argv[2:])
    elif len(sys.argv) == 2:
        main(sys.argv[1])
    else:
        sys.exit('usage: make_drawing_fixtures.py OUTDIR | --check FILE...')
