"""The drawing group of .xls workbooks read with olefile and a walker of its
own (independent of the engine):

  escher_group_pictures.py OUTDIR FILE...

For each FILE (numbered from 0): "FILE i" (or "FILE i NONE" without a
drawing group), then per blip store entry "BSE i k type cRef has-blip",
writing the picture bytes of each blip to OUTDIR/i_k.bin (a metafile
inflated when stored deflated), then the shape ids of its sheet drawings.
"""
import olefile, os, struct, sys, zlib
out = sys.argv[1]
def children(buf, start, end):
    p = start
    while p + 8 <= end:
        vi, fbt, ln = struct.unpack_from('<HHI', buf, p)
        yield vi, fbt, ln, p + 8
        p += 8 + ln
for i, path in enumerate(sys.argv[2:]):
    try:
        ole = olefile.OleFileIO(path)
        names = [n for n in ('Workbook', 'Book') if ole.exists(n)]
        data = ole.openstream(names[0]).read()
    except Exception as e:
        print('FILE %d NONE' % i); continue
    pos, grp = 0, None
    while pos + 4 <= len(data):
        rid, ln = struct.unpack_from('<HH', data, pos)
        if rid in (0x2F, 0x0A): break          # encrypted, or end of the globals
        if rid == 0xEB:
            grp = bytearray(data[pos + 4:pos + 4 + ln]); p = pos + 4 + ln
            while p + 4 <= len(data):
                r2, l2 = struct.unpack_from('<HH', data, p)
                if r2 not in (0x3C, 0xEB): break
                grp += data[p + 4:p + 4 + l2]; p += 4 + l2
            break
        pos += 4 + ln
    if grp is None:
        print('FILE %d NONE' % i); continue
    print('FILE %d' % i)
    vi, fbt, ln = struct.unpack_from('<HHI', grp, 0)
    for vi, fbt, ln, at in children(grp, 8, 8 + ln):
        if fbt != 0xF001: continue
        k = 0
        for vi2, fbt2, ln2, at2 in children(grp, at, at + ln):
            if fbt2 != 0xF007: continue
            bt = grp[at2]; cref = struct.unpack_from('<i', grp, at2 + 24)[0]; cbname = grp[at2 + 33]
            b = at2 + 36 + cbname
            has = 0
            if b + 8 <= at2 + ln2:
                bvi, bfbt, bln = struct.unpack_from('<HHI', grp, b)
                if 0xF018 <= bfbt <= 0xF117:
                    has = 1
                    blip = bytes(grp[b + 8:b + 8 + bln])
                    uid = 32 if (bvi >> 4) & 1 else 16
                    if bfbt - 0xF018 in (2, 3, 4):
                        cbsave = struct.unpack_from('<I', blip, uid + 28)[0]
                        pic = blip[uid + 34:uid + 34 + cbsave]
                        if blip[uid + 32] == 0: pic = zlib.decompress(pic)
                    else:
                        pic = blip[uid + 1:]
                    with open(os.path.join(out, '%d_%d.bin' % (i, k)), 'wb') as f: f.write(pic)
            print('BSE %d %d %d %d %d' % (i, k, bt, cref, has))
            k += 1
    drawings, cur, pos = {}, None, 0
    while pos + 4 <= len(data):
        rid, ln = struct.unpack_from('<HH', data, pos)
        if rid == 0xEC:
            body = data[pos + 4:pos + 4 + ln]; p = 0
            while p + 8 <= len(body):
                vi, fbt, l = struct.unpack_from('<HHI', body, p)
                if fbt == 0xF008: cur = vi >> 4; drawings.setdefault(cur, [])
                if fbt == 0xF00A and p + 12 <= len(body) and cur is not None:
                    drawings[cur].append(struct.unpack_from('<I', body, p + 8)[0])
                p += 8 if vi & 0xF == 0xF else 8 + l
        pos += 4 + ln
    for dg, ids in drawings.items():
        print('DG %d %d %s' % (i, dg, ' '.join(map(str, ids))))
