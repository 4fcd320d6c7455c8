#!/usr/bin/python3
"""Times python3-lxml on the parts of bench/DrawingMLBench.cpp, which
bench_drawingml writes to bench-data/ beside the build tree's bin/: parsing
each part into a tree (etree.fromstring) and serialising the tree back
(etree.tostring), the work the model does when it reads and writes them.

  bench/dml-peers.py BENCH_DATA_DIR [--runs N]

Prints one line per part and step: "drawing parse <ms> <MB/s>", the best
of the runs (MB/s of the part for parsing, of the output for serialising).
"""
import os
import sys
import time

from lxml import etree


def best(runs, work):
    """The fastest run of work() and its last result. The previous result
    is freed after the next run, outside the time, as the benchmark does
    with its documents."""
    result = None
    fastest = None
    for _ in range(runs):
        start = time.perf_counter()
        new = work()
        elapsed = time.perf_counter() - start
        result = new
        new = None
        fastest = elapsed if fastest is None else min(fastest, elapsed)
    return fastest, result


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 5
    for kind in ("drawing", "text", "shapes"):
        path = os.path.join(folder, "DrawingMLBench-%s.xml" % kind)
        with open(path, "rb") as f:
            data = f.read()
        seconds, tree = best(runs, lambda: etree.fromstring(data))
        print("%s parse %.1f ms %.1f MB/s" % (kind, seconds * 1000, len(data) / seconds / 1048576))
        seconds, out = best(runs, lambda: etree.tostring(tree, xml_declaration=True, encoding="UTF-8",
                                                          standalone=True))
        print("%s serialise %.1f ms %.1f MB/s" % (kind, seconds * 1000, len(out) / seconds / 1048576))
    return 0


if __name__ == "__main__":
    sys.exit(main())
