#pragma once
// The one committed list of the known differences of the corpus drawings
// from the oracles (drawing-known-differences.tsv).

#include <filesystem>
#include <map>
#include <string>

#include "support/TestSupport.h"

namespace xls::test {

// Keyed by file name and what differs (read, shapes, notes, reread,
// rewrite, bytes, notes-oracle, lo-media:TYPE+N): why.
inline std::map<std::string, std::string> DrawingKnownDifferences() {
  return KnownDifferencesList("tests/biff/drawing-known-differences.tsv");
}

}  // namespace xls::test
