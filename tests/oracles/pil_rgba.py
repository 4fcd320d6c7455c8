"""The pixels of picture files as Pillow decodes them, for comparing the
engine's bitmaps with an independent decoder:

  pil_rgba.py OUTDIR FILE...

For the n-th FILE (from 0) writes OUTDIR/<n>.rgba: the line "W H\\n", then
the picture's rows top first as R, G, B, A bytes (Pillow's conversion to
RGBA: no gamma, 16-bit samples cut to their high byte). Prints one line per
file, "<n> W H", or "<n> error <text>" when Pillow cannot decode it.
"""
import os
import sys

from PIL import Image


def main():
    outdir = sys.argv[1]
    for n, path in enumerate(sys.argv[2:]):
        try:
            with Image.open(path) as im:
                im.load()
                rgba = im.convert("RGBA")
        except Exception as e:  # any failure is the answer for that file
            print("%d error %s" % (n, str(e).replace("\n", " ")))
            continue
        with open(os.path.join(outdir, "%d.rgba" % n), "wb") as f:
            f.write(b"%d %d\n" % rgba.size)
            f.write(rgba.tobytes())
        print("%d %d %d" % (n, rgba.size[0], rgba.size[1]))


if __name__ == "__main__":
    main()
