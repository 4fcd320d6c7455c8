"""Opens an encrypted workbook in LibreOffice headless with a password and
prints its non-empty cells as SHEET!A1=text lines, or "not opened":

  lo_open_encrypted.py FILE PASSWORD PROFILE_DIR [ODS]

Given ODS, the opened document is also saved there as an OpenDocument
spreadsheet (what LibreOffice's command line cannot do for an encrypted
file, since it takes no password).

The document is loaded through UNO with the "Password" property; the
private profile PROFILE_DIR keeps parallel runs apart.
"""
import sys

import lo_uno
from oracle_text import col_letters


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit("usage: lo_open_encrypted.py FILE PASSWORD PROFILE_DIR [ODS]")
    path, password, profile = sys.argv[1:4]
    with lo_uno.Office(profile) as desktop:
        doc = lo_uno.load(desktop, path, password)
        if doc is None:
            print("not opened")
            return 0
        try:
            for sheet in doc.Sheets:
                cursor = sheet.createCursor()
                cursor.gotoEndOfUsedArea(False)
                end = cursor.getRangeAddress()
                for r in range(end.EndRow + 1):
                    for c in range(end.EndColumn + 1):
                        text = sheet.getCellByPosition(c, r).getString()
                        if text:
                            print("%s!%s%d=%s" % (sheet.Name, col_letters(c), r + 1, text))
            if len(sys.argv) == 5:
                lo_uno.store(doc, sys.argv[4], "calc8")
        finally:
            doc.close(True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
