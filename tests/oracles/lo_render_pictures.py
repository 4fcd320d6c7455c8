"""Pictures rendered by LibreOffice (its graphic filters, independent of the
engine), for comparing the engine's bitmaps of metafiles with them:

  lo_render_pictures.py PROFILE OUTDIR FILE...

Each FILE is loaded as a graphic and stored as a PNG at its own pixel size,
OUTDIR/<n>.png for the n-th FILE (from 0). Prints one line per file,
"<n> W H" (its size in pixels), or "<n> error <text>"; ends as lo_uno does
when LibreOffice does not start or goes down. PROFILE is the office's private profile.
"""
import os
import sys

import lo_uno
import uno
from lo_uno import prop


def main():
    profile, outdir = sys.argv[1:3]
    office = lo_uno.Office(profile)
    with office as desktop:
        ctx = office.context
        provider = ctx.ServiceManager.createInstanceWithContext("com.sun.star.graphic.GraphicProvider", ctx)
        for n, path in enumerate(sys.argv[3:]):
            try:
                url = uno.systemPathToFileUrl(os.path.abspath(path))
                graphic = provider.queryGraphic((prop("URL", url),))
                out = uno.systemPathToFileUrl(os.path.abspath(os.path.join(outdir, "%d.png" % n)))
                provider.storeGraphic(graphic, (prop("URL", out), prop("MimeType", "image/png")))
                print("%d %d %d" % (n, graphic.SizePixel.Width, graphic.SizePixel.Height))
            except Exception as e:  # any failure but the office's going is the answer for that file
                if office.gone(e):
                    raise
                print("%d error %s" % (n, str(e).replace("\n", " ")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
