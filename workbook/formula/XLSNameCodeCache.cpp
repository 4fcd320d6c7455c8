#include "workbook/formula/XLSNameCodeCache.h"

#include <memory>

#include "platform/Exception.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSTokenizer.h"
#include "workbook/model/XLSErrorManager.h"

namespace xls {

const std::vector<TXLSPtgs>& TXLSNameCodeCache::Code(int32_t AIndex, const std::u16string& AText, int32_t ALocalSheet) {
  TEntry& entry = FEntries[AIndex];
  if (entry.Text == AText && entry.LocalSheet == ALocalSheet) return entry.Code;
  entry = TEntry{AText, ALocalSheet, {}};
  if (!FContext) return entry.Code;
  // Text that does not compile leaves the name without code (#NAME?); the
  // problem belongs to the name, not to the formula that uses it.
  TXLSErrorManager quiet;
  try {
    TXLSTokenizer tokenizer(quiet);
    tokenizer.SetFormula(AText);
    const std::unique_ptr<TXLSTokenList> tokens = tokenizer.Parse();
    if (!tokens || tokenizer.ErrorReported()) return entry.Code;
    TXLSFormulaEncoder encoder(*FContext, quiet);
    encoder.Encode(*tokens, entry.Code, ALocalSheet, -1, -1);
    if (encoder.ErrorReported()) entry.Code.clear();
  } catch (const EXLSException&) {
    entry.Code.clear();
  }
  return entry.Code;
}

}  // namespace xls
