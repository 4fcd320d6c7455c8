"""encrypted_copy_check.py SOURCE ENCRYPTED DECRYPTED PASSWORD PLAIN: the
encrypted copy decrypts with msoffcrypto to exactly the plain stream, and
the decrypted file holds the same sheets and cells for xlrd as the source.
"""
import sys, msoffcrypto, olefile, xlrd
src, enc, dec, pw, plain = sys.argv[1:6]
f = msoffcrypto.OfficeFile(open(enc, "rb"))
f.load_key(password=pw)
with open(dec, "wb") as out:
    f.decrypt(out)
got = olefile.OleFileIO(dec).openstream("Workbook").read()
want = open(plain, "rb").read()
print("STREAM", "SAME" if got == want else "DIFF")
def cells(path):
    b = xlrd.open_workbook(path, formatting_info=False)
    out = []
    for sh in b.sheets():
        out.append(sh.name)
        for r in range(sh.nrows):
            out.append(repr(sh.row_values(r)))
    return out
print("CELLS", "SAME" if cells(src) == cells(dec) else "DIFF")
