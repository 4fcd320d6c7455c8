// The decoder, the walker and the reference adjustment on arbitrary byte
// code: never a crash, a hang or an exception other than EXLSException, and
// the adjustment never changes the size of the code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSFormulaHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace xls;
  if (ASize > 70000) return 0;
  test::TTestFormulaContext context({u"Sheet1", u"Sheet 2", u"It's"});
  context.AddTable(0, u"Table1", MakeCellArea(1, 1, 3, 9), {u"Item", u"Qty"});
  context.AddTable(1, u"Table2", MakeCellArea(0, 0, 1, 1), {u"A", u"B"});
  context.AddDefinedName(u"Rate");
  context.AddDefinedName(u"Local", 1);
  context.Books.push_back({u"Book.xlsx", {u"Jan", u"Feb"}});
  // The context has sheets 0 to 2, so the last pair points outside it.
  context.Xtis = {{0, 0}, {1, 2}, {7, 7}};
  TXLSFormulaHandler handler(context, TFormatSettings::French());
  handler.SetOnDecodeBIFFFormula([](const TXLSPtgs*, int32_t, int32_t, char16_t) { return std::u16string(u"97"); });
  // A copy, because the adjustments write into the code and the fuzzer's input is const.
  std::vector<TXLSPtgs> code(AData, AData + ASize);
  const int32_t size = static_cast<int32_t>(code.size());
  // Each notation has its own try block, so an exception in the first does not skip the second.
  for (bool file : {true, false}) {
    try {
      handler.DecodeFormula(nullptr, 0, code.data(), size, file);
    } catch (const EXLSException&) {
    }
  }
  TXLS3dCellArea area;
  // Called outside a try block: here even an EXLSException would end the run as a failure.
  PtgsToSimpleName(context, code.data(), size, area);
  // The steps work in place on the same buffer, so each one takes what the previous left,
  // including code half adjusted when an exception cut a step short.
  auto adjust = [&](auto AStep) {
    try {
      AStep();
    } catch (const EXLSException&) {
    }
    if (static_cast<int32_t>(code.size()) != size) std::abort();
  };
  std::vector<int32_t> names;
  adjust([&] { handler.CollectNames(names, code.data(), size); });
  adjust([&] { handler.AdjustCell(code.data(), size, -3, 5, true); });
  adjust([&] { handler.AdjustCellColsChanged(code.data(), size, 0, 1, -2); });
  adjust([&] { handler.AdjustCellRowsChanged1d(code.data(), size, 1, 0, 4); });
  adjust([&] { handler.AdjustSheetIndex(code.data(), size, 1, 300); });
  // Code that has been adjusted must still decode or raise EXLSException, this time seen from the
  // second sheet.
  try {
    handler.DecodeFormula(nullptr, 1, code.data(), size, true);
  } catch (const EXLSException&) {
  }
  return 0;
}
