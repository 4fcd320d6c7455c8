"""The modules of a VBA project, read with olefile and a decompressor and a
dir walker of its own (independent of the engine):

  vba_modules.py FILE [STORAGE]

STORAGE is the project storage inside the compound file FILE
("_VBA_PROJECT_CUR" for a workbook; omitted for an .xlsm's vbaProject.bin,
whose root is the project). One line per module of "dir", in dir order:
  <module name><TAB><stream name><TAB><hex of the module's source text>
the names as UTF-8 (from their UTF-16 records when present, else from the
8-bit ones in the project's code page), the text as the bytes the module
stream's compressed container holds from the module's source offset.
On a project it cannot read: error<TAB><reason>, exit status 1.
"""
import struct
import sys

import olefile


def decompress(data, at):
    """The compressed container that starts at data[at]."""
    if at >= len(data) or data[at] != 1:
        raise ValueError("no container signature at %d" % at)
    out = bytearray()
    at += 1
    while at < len(data):
        if at + 2 > len(data):
            raise ValueError("chunk header cut short")
        header = data[at] | (data[at + 1] << 8)
        end = at + (header & 0x0FFF) + 3
        if end > len(data):
            raise ValueError("chunk runs past the stream")
        at += 2
        start = len(out)
        if not header & 0x8000:
            out += data[at:at + 4096]
            at = end
            continue
        while at < end:
            flags = data[at]
            at += 1
            for bit in range(8):
                if at >= end:
                    break
                if not flags & (1 << bit):
                    out.append(data[at])
                    at += 1
                    continue
                token = data[at] | (data[at + 1] << 8)
                at += 2
                offset_bits = max((len(out) - start - 1).bit_length(), 4)
                length = (token & (0xFFFF >> offset_bits)) + 3
                distance = (token >> (16 - offset_bits)) + 1
                for _ in range(length):
                    out.append(out[-distance])
    return bytes(out)


MAC_CODECS = {10000: "mac_roman", 10006: "mac_greek", 10007: "mac_cyrillic", 10029: "mac_latin2",
              10079: "mac_iceland", 10081: "mac_turkish"}


def codec(code_page):
    return MAC_CODECS.get(code_page, "cp%d" % code_page)


def records(data):
    at = 0
    while at + 6 <= len(data):
        rec_id, length = struct.unpack_from("<HI", data, at)
        if rec_id == 0x09:  # PROJECTVERSION: 6 bytes follow a length of 4
            length += 2
        yield rec_id, data[at + 6:at + 6 + length]
        at += 6 + length
        if rec_id == 0x10:
            return
    raise ValueError("dir without its end record")


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    prefix = [sys.argv[2]] if len(sys.argv) > 2 else []
    try:
        dir_data = decompress(ole.openstream(prefix + ["VBA", "dir"]).read(), 0)
        code_page = 1252
        modules = []
        for rec_id, body in records(dir_data):
            if rec_id == 0x03:
                code_page = struct.unpack_from("<H", body)[0]
            elif rec_id == 0x19:
                modules.append({"name": body.decode(codec(code_page), "replace")})
            elif rec_id == 0x47:
                modules[-1]["name"] = body.decode("utf-16-le")
            elif rec_id == 0x1A:
                modules[-1]["stream"] = body.decode(codec(code_page), "replace")
            elif rec_id == 0x32:
                modules[-1]["stream"] = body.decode("utf-16-le")
            elif rec_id == 0x31:
                modules[-1]["offset"] = struct.unpack_from("<I", body)[0]
        for module in modules:
            stream = ole.openstream(prefix + ["VBA", module["stream"]]).read()
            text = decompress(stream, module["offset"])
            print("%s\t%s\t%s" % (module["name"], module["stream"], text.hex()))
    except (ValueError, KeyError, OSError, LookupError, struct.error) as e:
        print("error\t%s" % e)
        sys.exit(1)


main()
