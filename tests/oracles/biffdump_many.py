"""The dump tool (its path first) run on every file named after it, loaded
as a module so that one interpreter reads every file.
"""
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("biffdump", sys.argv[1])
spec = importlib.util.spec_from_loader("biffdump", loader)
m = importlib.util.module_from_spec(spec)
loader.exec_module(m)
for p in sys.argv[2:]:
    try:
        stream, recs = m.dump(p)
    except BaseException as e:
        print("F\t%s\tFAIL\t%s" % (p, type(e).__name__))
        continue
    print("F\t%s\tOK\t%s" % (p, stream))
    for r in recs:
        print("R\t%d\t%d\t%d\t%d" % (r["id"], r["len"], r["off"], int(r["cut"])))
