"""The records a user's additions to a sheet leave (pictures, notes,
validations, merged and frozen areas, formulas), counted per sheet from
the dump tool's listing: kept_records_count.py BIFFDUMP FILE."""
import collections, subprocess, sys
kept = {'MSODRAWING', 'MSODRAWINGGROUP', 'OBJ', 'TXO', 'NOTE', 'DV', 'DVAL', 'MERGEDCELLS', 'PANE', 'FORMULA',
        'IMDATA', 'BOUNDSHEET'}
out = subprocess.run([sys.argv[1], sys.argv[2]], capture_output=True, text=True).stdout
n = collections.Counter()
for line in out.splitlines():
    f = line.split('\t')
    if len(f) > 3 and f[3] in kept:
        n[f[0] + ' ' + f[3]] += 1
print('\n'.join('%s %d' % kv for kv in sorted(n.items())))
