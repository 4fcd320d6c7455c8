"""The streams of a compound file below one storage, as olefile reads them:

  ole_stream_digests.py FILE [STORAGE]

One line per stream below STORAGE ("_VBA_PROJECT_CUR"; the root when left
out), sorted: its path below STORAGE with '/' between names, its size and
the MD5 of its bytes, separated by tabs. FILE may also be a zip package:
then its member xl/vbaProject.bin is the compound file read. Exit status 1
when STORAGE does not exist.
"""
import hashlib
import io
import sys
import zipfile

import olefile


def main():
    path = sys.argv[1]
    storage = sys.argv[2] if len(sys.argv) > 2 else ""
    if path.lower().endswith((".xlsm", ".xlsx", ".zip")):
        data = zipfile.ZipFile(path).read("xl/vbaProject.bin")
        ole = olefile.OleFileIO(io.BytesIO(data))
    else:
        ole = olefile.OleFileIO(path)
    prefix = [storage] if storage else []
    if storage and ole.get_type(storage) != olefile.STGTY_STORAGE:
        print("no storage " + storage, file=sys.stderr)
        return 1
    lines = []
    for entry in ole.listdir(streams=True, storages=False):
        if entry[: len(prefix)] != prefix:
            continue
        data = ole.openstream(entry).read()
        lines.append("%s\t%d\t%s" % ("/".join(entry[len(prefix):]), len(data), hashlib.md5(data).hexdigest()))
    for line in sorted(lines):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
