// The tokenizer and the encoder on arbitrary text (UTF-8 after one byte of
// options): never a crash, a hang or an exception other than EXLSException.
// What encodes must decode, and its decoded text must be a fixed point:
// encoding and decoding it again gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "workbook/formula/XLSFormulaHandler.h"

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
  return 0;
}
