// The tokenizer and the encoder on arbitrary text (UTF-8 after one byte of
// options): never a crash, a hang or an exception other than EXLSException.
// What encodes must decode, and its decoded text must be a fixed point:
// encoding and decoding it again gives the same text. What compiles in a
// workbook is evaluated too, as an ordinary and as an array formula.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "EvalTestWorkbook.h"
#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace {

// Compiles the text in a small workbook with cells, names and a second
// sheet, and evaluates it at C4 and over C4:D6 as an array formula.
void Evaluate(const std::u16string& AText, uint8_t AOptions) {
  using namespace xls;
  test::TEvalTestWorkbook book(3, (AOptions & 1) ? TFormatSettings::French() : TFormatSettings::Invariant());
  book.Num(u"A1", 2);
  book.Str(u"A2", u"x");
  book.Bool(u"B1", true);
  book.Err(u"B2", errNA);
  book.Num(u"A1", -3, 1);
  TXc12DefinedNames& names = book.Manager.Workbook().DefinedNames();
  names.Add(u"Rate", -1)->SetContent(u"Sheet2!$A$1*2");
  names.Add(u"Loop", -1)->SetContent(u"Loop+1");
  book.Errors.SetSaveToList(true);
  TXLSFormulaHandler handler(book.Manager);
  const int32_t sheet = (AOptions & 4) ? 1 : 0;
  std::vector<TXLSPtgs> code;
  try {
    if (handler.EncodeFormula(AText, code, sheet, 2, 3, !(AOptions & 1)) == 0) return;
  } catch (const EXLSException&) {
    return;
  }
  const TXLSFormulaArea area{2, 3, 3, 5};
  for (const TXLSFormulaArea* target : {static_cast<const TXLSFormulaArea*>(nullptr), &area}) {
    try {
      const TXLSFormulaValue v =
          handler.EvaluateFormula(sheet, 2, 3, code.data(), static_cast<int32_t>(code.size()), target);
      if (v.ValType == xfvtFloat && !std::isfinite(v.vFloat)) std::abort();
    } catch (const EXLSException&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace xls;
  if (ASize == 0 || ASize > 16384) return 0;
  // Options: bit 0 locale (French) text, bit 1 errors kept in a list
  // instead of raised, bit 2 the formula on the second sheet.
  const uint8_t options = AData[0];
  const std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(AData) + 1, ASize - 1));
  test::TTestFormulaContext context({u"Sheet1", u"Sheet 2", u"It's"});
  context.AddTable(0, u"Table1", MakeCellArea(1, 1, 3, 9), {u"Item", u"Qty", u"#x"}, 1, 1);
  context.AddDefinedName(u"Rate");
  context.AddDefinedName(u"Local", 1);
  context.Books.push_back({u"Book.xlsx", {u"Jan", u"Feb March"}});
  if (options & 2) context.ErrorManager.SetSaveToList(true);
  TXLSFormulaHandler handler(context, TFormatSettings::French());
  const bool strict = !(options & 1);
  const int32_t sheet = (options & 4) ? 1 : 0;
  try {
    std::vector<TXLSPtgs> first, second;
    if (handler.EncodeFormula(text, first, sheet, 2, 3, strict) == 0) return 0;
    const std::u16string back =
        handler.DecodeFormula(nullptr, sheet, first.data(), static_cast<int32_t>(first.size()), strict);
    handler.DecodeFormula(nullptr, sheet, first.data(), static_cast<int32_t>(first.size()), !strict);
    if (handler.EncodeFormula(back, second, sheet, 2, 3, strict) == 0) std::abort();
    if (handler.DecodeFormula(nullptr, sheet, second.data(), static_cast<int32_t>(second.size()), strict) != back)
      std::abort();
    const size_t size = first.size();
    handler.AdjustCell(first.data(), static_cast<int32_t>(first.size()), 1, -1, false);
    handler.AdjustCellRowsChanged(first.data(), static_cast<int32_t>(first.size()), sheet, 2, -2);
    handler.AdjustSheetIndex(first.data(), static_cast<int32_t>(first.size()), 0, -1);
    if (first.size() != size) std::abort();
    handler.DecodeFormula(nullptr, sheet, first.data(), static_cast<int32_t>(first.size()), strict);
  } catch (const EXLSException&) {
  }
  Evaluate(text, options);
  return 0;
}
