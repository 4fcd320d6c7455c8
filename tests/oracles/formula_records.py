"""The FORMULA records of the workbook stream of an .xls file, in file order,
one line each:

  formula_records.py FILE          the cell, its format and the formula's
                                   tokens (everything but the stored result
                                   and its flags, which a calculation
                                   rewrites): "row col xf hex-of-tokens"
  formula_records.py options FILE  the record's option word
"""
import struct
import sys

import olefile

options = len(sys.argv) > 2 and sys.argv[1] == 'options'
data = olefile.OleFileIO(sys.argv[-1]).openstream('Workbook').read()
pos = 0
while pos + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, pos)
    body = data[pos + 4:pos + 4 + size]
    if rid == 0x0006:
        if options:
            print(struct.unpack_from('<H', data, pos + 4 + 14)[0])
        else:
            row, col, xf = struct.unpack_from('<HHH', body, 0)
            print(row, col, xf, body[20:].hex())
    pos += 4 + size
