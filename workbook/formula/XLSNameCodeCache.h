#pragma once
// The byte code of names that hold only their text (as packages give
// names), compiled once per text and sheet for the evaluator.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "workbook/formula/XLSPtgs.h"

namespace xls {

class TXLSFormulaContext;

class TXLSNameCodeCache {
public:
  // AContext compiles the texts; without one no name gets code.
  explicit TXLSNameCodeCache(TXLSFormulaContext* AContext) : FContext(AContext) {}

  // The code of the name at AIndex for AText seen from ALocalSheet, compiled
  // again when either changed; empty when the text does not compile.
  const std::vector<TXLSPtgs>& Code(int32_t AIndex, const std::u16string& AText, int32_t ALocalSheet);

private:
  // The text and sheet a name was compiled for, and the code.
  struct TEntry {
    std::u16string Text;
    int32_t LocalSheet;
    std::vector<TXLSPtgs> Code;
  };
  TXLSFormulaContext* FContext;
  std::unordered_map<int32_t, TEntry> FEntries;
};

}  // namespace xls
