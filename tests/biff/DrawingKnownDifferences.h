#pragma once
// The one committed list of the known differences of the corpus drawings
// from the oracles (drawing-known-differences.tsv).

#include "support/KnownDifferences.h"

namespace xls::test {

// Keyed by file name ("*": every file) and what differs (read, shapes,
// notes, reread, rewrite, bytes, notes-oracle, lo-media-<extension>,
// lo-column-offsets, lo-media:TYPE+N); the reason last.
inline TKnownDifferences DrawingKnownDifferences() {
  return TKnownDifferences("tests/biff/drawing-known-differences.tsv", 2);
}

}  // namespace xls::test
