"""Writes small pictures of every kind the bitmap decoders take, made by
Pillow and ImageMagick (independent of the engine):

  make_bitmap_fixtures.py OUTDIR

One picture per JPEG process and colour space and per PNG colour type, bit
depth and interlacing, 37 x 23 pixels (sizes that fill no whole JPEG block
or PNG byte), of gradients with noise and, where the kind has alpha, a
varying alpha. Prints the file names written, one a line.
"""
import os
import random
import subprocess
import sys

from PIL import Image

W, H = 37, 23


def pattern():
    rnd = random.Random(76)
    im = Image.new("RGBA", (W, H))
    im.putdata([((x * 7 + rnd.randrange(24)) % 256, (y * 11 + rnd.randrange(24)) % 256,
                 ((x + y) * 5) % 256, (x * y * 3 + 16) % 256) for y in range(H) for x in range(W)])
    return im


def main():
    out = sys.argv[1]
    base = pattern()
    rgb = base.convert("RGB")
    names = []

    def save(name, image, **options):
        image.save(os.path.join(out, name), **options)
        names.append(name)

    save("rgb444.jpg", rgb, quality=92, subsampling=0)
    save("rgb420.jpg", rgb, quality=75, subsampling=2)
    save("grey.jpg", rgb.convert("L"), quality=90)
    save("cmyk.jpg", rgb.convert("CMYK"), quality=90)
    save("progressive.jpg", rgb, quality=85, progressive=True)
    save("rgb.png", rgb)
    save("rgba.png", base)
    save("grey.png", rgb.convert("L"))
    save("greyalpha.png", base.convert("LA"))
    save("palette.png", rgb.convert("P", palette=Image.ADAPTIVE, colors=200))
    palette = rgb.convert("P", palette=Image.ADAPTIVE, colors=16)
    save("palette4bit.png", palette, bits=4)
    save("palettetrns.png", palette, transparency=3)
    save("bilevel.png", rgb.convert("1"))
    # What Pillow does not write: 16-bit samples and interlacing.
    src = os.path.join(out, "rgba.png")
    for name, args in (("rgb48.png", ["PNG48:"]), ("rgba64.png", ["PNG64:"]),
                       ("interlaced.png", ["-interlace", "PNG", "PNG32:"])):
        target = os.path.join(out, name)
        cmd = ["convert", src, "-depth", "16" if "48" in args[-1] or "64" in args[-1] else "8"]
        cmd += args[:-1] + [args[-1] + target]
        subprocess.run(cmd, check=True)
        names.append(name)
    for n in names:
        print(n)


if __name__ == "__main__":
    main()
