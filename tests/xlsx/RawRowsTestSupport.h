#pragma once
// A package read both ways the reader takes rows (straight from the bytes,
// or through the model), for comparing what each leaves.

#include <string>
#include <vector>

#include "tests/xlsx/ReadXLSXTestSupport.h"
#include "tests/xlsx/RowsDump.h"

namespace xls::test {

// RowsDump, and the formula texts as the reader's tests print them.
inline std::vector<std::string> ExactRowsDump(TXlsxBook& ABook) {
  std::vector<std::string> out = RowsDump(ABook.Manager, ABook.Messages);
  for (int32_t s = 0; s < ABook.Manager.Worksheets().Count(); ++s)
    for (std::string& line : DumpSheet(ABook, s, s)) out.push_back(std::move(line));
  return out;
}

// Reads the package both ways; the dump of each, or the error it raised.
struct TRawRowsReads {
  std::vector<std::string> Raw, Model;
  int64_t RawRowsTaken = 0;
};

inline std::vector<std::string> ReadOneWay(TXlsxBook& ABook, const std::string& ABytes, bool ARaw) {
  ABook.RawRows = ARaw;
  ABook.Errors.SetIgnoreXMLWarnings(false);  // the unknown names reported count too
  try {
    ABook.ReadBytes(ABytes);
  } catch (const EXLSException& e) {
    return {std::string("error ") + e.what()};
  }
  return ExactRowsDump(ABook);
}

inline TRawRowsReads ReadBothWays(const std::string& ABytes) {
  TRawRowsReads reads;
  TXlsxBook raw, model;
  reads.Raw = ReadOneWay(raw, ABytes, true);
  reads.RawRowsTaken = raw.RawRowsTaken;
  reads.Model = ReadOneWay(model, ABytes, false);
  return reads;
}

}  // namespace xls::test
