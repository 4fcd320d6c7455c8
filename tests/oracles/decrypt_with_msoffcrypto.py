"""Decrypts each triple of arguments SOURCE TARGET PASSWORD with msoffcrypto;
prints "OK" or "FAIL <exception>" for each.
"""
import sys, msoffcrypto
args = sys.argv[1:]
for i in range(0, len(args), 3):
    src, dst, pw = args[i:i + 3]
    try:
        f = msoffcrypto.OfficeFile(open(src, "rb"))
        f.load_key(password=pw)
        with open(dst, "wb") as out:
            f.decrypt(out)
        print("OK")
    except Exception as e:
        print("FAIL", type(e).__name__)
