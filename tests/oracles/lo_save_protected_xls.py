"""LibreOffice's password-protected copy of a workbook, as LibreOffice
saves it (independent of the engine):

  lo_save_protected_xls.py IN OUT PASSWORD [PROFILE_DIR]

Opens IN headless and saves it to OUT in the .xls format (BIFF8), encrypted
with PASSWORD. The office runs with the private profile PROFILE_DIR, by
default .lo-profile beside OUT (where the test support's conversions into
that folder keep theirs). Prints "saved", or why not and exits 1.
"""
import sys

import lo_uno


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit("usage: lo_save_protected_xls.py IN OUT PASSWORD [PROFILE_DIR]")
    source, out, password = sys.argv[1:4]
    profile = sys.argv[4] if len(sys.argv) == 5 else lo_uno.profile_beside(out)
    with lo_uno.Office(profile) as desktop:
        doc = lo_uno.load(desktop, source)
        if doc is None:
            print("not opened")
            return 1
        try:
            lo_uno.store(doc, out, "MS Excel 97", password)
        finally:
            doc.close(True)
    print("saved")
    return 0


if __name__ == "__main__":
    sys.exit(main())
