#pragma once
// The one committed list of the known differences of the corpus drawings
// from the oracles (drawing-known-differences.tsv).

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/TestSupport.h"

namespace xls::test {

// Keyed by file name and what differs (read, shapes, notes, reread,
// rewrite, bytes, notes-oracle, lo-media:TYPE+N): why.
inline std::map<std::string, std::string> DrawingKnownDifferences() {
  std::map<std::string, std::string> known;
  std::ifstream in(SourceDir() / "tests/biff/drawing-known-differences.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto cols = SplitTabs(line);
    if (cols.size() >= 3) known[cols[0] + "\t" + cols[1]] = cols[2];
  }
  return known;
}

}  // namespace xls::test
