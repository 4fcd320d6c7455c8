#pragma once
// Tables of worksheet-function cases: formula text compiled and evaluated
// through the formula service over a small workbook, at a chosen cell, and
// compared with the expected value as test::CachedValueText writes it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EvalTestWorkbook.h"
#include "platform/Unicode.h"
#include "support/CachedValues.h"
#include "workbook/formula/XLSFormulaHandler.h"

namespace xls::test {

// Puts the formula AText into ACell of the first sheet, compiled with no
// cached value, for a calculation to compute.
inline void PutFormula(TEvalTestWorkbook& ABook, TXLSFormulaHandler& AHandler, const char16_t* ACell,
                       const char16_t* AText) {
  std::vector<TXLSPtgs> code;
  ASSERT_GT(AHandler.EncodeFormula(AText, code, 0, -1, -1, true), 0) << U8(AText);
  ABook.FormulaPtgs(ACell, code, 0);
}

struct TFormulaCase {
  const char16_t* Formula;
  const char16_t* Cell;  // where the formula stands
  const char* Expected;  // as test::CachedValueText writes it
};

struct TFormulaCaseFixture : ::testing::Test {
  explicit TFormulaCaseFixture(int32_t ASheetCount = 2, const TFormatSettings& AFormat = TFormatSettings::Invariant())
      : Book(ASheetCount, AFormat) {}

  TEvalTestWorkbook Book;
  TXLSFormulaHandler Handler{Book.Manager};

  std::vector<TXLSPtgs> Compile(const char16_t* AFormula, int32_t ACol, int32_t ARow) {
    std::vector<TXLSPtgs> code;
    Handler.EncodeFormula(AFormula, code, 0, ACol, ARow, true);
    return code;
  }

  std::string Eval(const char16_t* AFormula, const char16_t* ACell = u"F1") {
    int32_t col = 0, row = 0;
    TEvalTestWorkbook::Pos(ACell, col, row);
    const std::vector<TXLSPtgs> code = Compile(AFormula, col, row);
    if (code.empty()) return "(not compiled)";
    return CachedValueText(Handler.EvaluateFormula(0, col, row, code.data(), static_cast<int32_t>(code.size())));
  }

  // An array formula over rows ARow1..ARow2 of column ACol: the values of its
  // cells.
  std::vector<std::string> EvalArray(const char16_t* AFormula, int32_t ACol, int32_t ARow1, int32_t ARow2) {
    const std::vector<TXLSPtgs> code = Compile(AFormula, ACol, ARow1);
    const TXLSFormulaArea area{static_cast<uint16_t>(ACol), ARow1, static_cast<uint16_t>(ACol), ARow2};
    std::vector<std::string> values{
        CachedValueText(Handler.EvaluateFormula(0, ACol, ARow1, code.data(), static_cast<int32_t>(code.size()), &area))};
    for (int32_t row = ARow1 + 1; row <= ARow2; ++row) {
      TXLSFormulaValue v;
      ReadCellValue(&Book.Cells(), ACol, row, v);
      values.push_back(CachedValueText(v));
    }
    return values;
  }

  void Check(const std::vector<TFormulaCase>& ACases) {
    for (const TFormulaCase& c : ACases)
      EXPECT_EQ(Eval(c.Formula, c.Cell), c.Expected) << U8(c.Formula) << " in " << U8(c.Cell);
  }
};

}  // namespace xls::test
