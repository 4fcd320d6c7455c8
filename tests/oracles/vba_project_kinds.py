"""The kinds of a macro project's modules as its "PROJECT" stream names
them, read with olefile:

  vba_project_kinds.py FILE

FILE is an .xls workbook (its storage _VBA_PROJECT_CUR) or an .xlsm
package (its part xl/vbaProject.bin). One line per module line of
"PROJECT", in order: the module's name and its kind, separated by a tab:
standard (Module=), document (Document=NAME/&H...), class (Class=) or form
(BaseClass=). Names are decoded as cp1252.
"""
import io
import re
import sys
import zipfile

import olefile

KINDS = {"module": "standard", "document": "document", "class": "class", "baseclass": "form"}


def main():
    path = sys.argv[1]
    if path.lower().endswith((".xlsm", ".xlsx", ".zip")):
        ole = olefile.OleFileIO(io.BytesIO(zipfile.ZipFile(path).read("xl/vbaProject.bin")))
        text = ole.openstream("PROJECT").read()
    else:
        ole = olefile.OleFileIO(path)
        text = ole.openstream("_VBA_PROJECT_CUR/PROJECT").read()
    for line in re.split(rb"\r\n|\r|\n", text):
        if line.startswith(b"["):
            break  # the workspace section that follows names windows, not modules
        key, eq, value = line.decode("cp1252").partition("=")
        kind = KINDS.get(key.strip().lower())
        if eq and kind:
            print("%s\t%s" % (value.split("/")[0] if kind == "document" else value, kind))
    return 0


if __name__ == "__main__":
    sys.exit(main())
