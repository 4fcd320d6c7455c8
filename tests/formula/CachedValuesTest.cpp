// The check of evaluation against cached values (tests/support/CachedValues.h)
// on a small workbook whose cached values are set by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EvalTestWorkbook.h"
#include "FormulaTestContext.h"
#include "platform/Unicode.h"
#include "support/CachedValues.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSManagerFormulaContext.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace xls {
namespace {

struct TCachedValues : ::testing::Test {
  test::TEvalTestWorkbook Book{1};
  TXLSFormulaHandler Handler{Book.Manager};

  std::vector<TXLSPtgs> Code(const char16_t* AFormula) {
    std::vector<TXLSPtgs> code;
    Handler.EncodeFormula(AFormula, code, 0, -1, -1, true);
    return code;
  }

  void Formula(const char16_t* ACell, const char16_t* AFormula, double ACached) {
    Book.FormulaPtgs(ACell, Code(AFormula), ACached);
  }

  // An array formula over ACol, rows ARow1..ARow1 + size - 1, each cell
  // with its cached Boolean.
  void ArrayFormula(int32_t ACol, int32_t ARow1, const char16_t* AFormula, const std::vector<bool>& ACached) {
    TXLSCellMMU& cells = Book.Cells();
    const std::vector<TXLSPtgs> code = Code(AFormula);
    const int32_t row2 = ARow1 + static_cast<int32_t>(ACached.size()) - 1;
    for (int32_t row = ARow1; row <= row2; ++row) {
      TXLSFormulaHelper& h = cells.FormulaHelper();
      h.Clear();
      h.SetCol(ACol);
      h.SetRow(row);
      h.SetStyle(0);
      if (row == ARow1) {
        h.SetFormulaType(xcftArray);
        h.AllocPtgs(code.data(), static_cast<int32_t>(code.size()));
        h.SetTargetRef(ACol, ARow1, ACol, row2);
        h.SetHasApply(true);
      } else {
        h.SetFormulaType(xcftArrayChild);
        h.SetParentCol(ACol);
        h.SetParentRow(ARow1);
      }
      h.SetAsBoolean(ACached[static_cast<size_t>(row - ARow1)]);
      cells.StoreFormula();
    }
    cells.CalcDimensions();
  }
};

TEST_F(TCachedValues, CountsComparesAndReportsEachCell) {
  Book.Num(u"B1", 7);
  Formula(u"C1", u"B1*2", 14);
  Formula(u"C2", u"B1+1", 9);               // the cached value is wrong
  Formula(u"C3", u"BAHTTEXT(B1)", 0);       // no implementation
  Book.FormulaNum(u"C4", 3);                // kept as text
  // B1 is a number, B2 empty: the cached D2 is wrong.
  ArrayFormula(3, 0, u"ISNUMBER(B1:B2)", {true, true});
  // C5 reads D2: it sees the file's value, not the array's new result.
  Formula(u"C5", u"IF(D2,1,0)", 1);

  const test::TCachedValueReport report = test::CompareCachedValues(Book.Manager, Handler);
  EXPECT_EQ(report.Formulas, 7);
  EXPECT_EQ(report.Compared, 5);
  EXPECT_EQ(report.Equal, 3);
  EXPECT_EQ(report.NotComparable, 1);
  EXPECT_EQ(report.NotCompiled, 1);
  EXPECT_EQ(report.MissingFunctions.at("BAHTTEXT"), 1);
  // Row by row; the cells of an array with its first cell.
  ASSERT_EQ(report.Differences.size(), 2u) << report.Text();
  EXPECT_EQ(report.Differences[0].Text(), "Sheet1!D2: ISNUMBER(B1:B2) expected TRUE, got FALSE");
  EXPECT_EQ(report.Differences[1].Text(), "Sheet1!C2: B1+1 expected 9, got 8");

  // The cached values are as they were.
  bool cached = false;
  ASSERT_TRUE(Book.Cells().GetFormulaValBoolean(3, 1, cached));
  EXPECT_TRUE(cached);

  // Only the formulas that call one of the functions asked for.
  test::TCachedValueOptions options;
  options.Functions = {XLSExcelFuncNames().FindId(u"IF")};
  const test::TCachedValueReport selected = test::CompareCachedValues(Book.Manager, Handler, options);
  EXPECT_EQ(selected.Compared, 1);
  EXPECT_EQ(selected.NotSelected, 4);
}

// A copy whose cached values are to be trusted, as the .xlsx copy of an
// .xls file whose writer stored text results as 0.
TEST_F(TCachedValues, ReferenceCopyGivesTheValuesAndItsOwnFormulasOnly) {
  test::TEvalTestWorkbook copy{1};
  TXLSFormulaHandler copyHandler{copy.Manager};
  // The formulas' texts are compared, as a workbook read from a file has them.
  Book.Cells().SetFormulaDecoder(&Handler);
  copy.Cells().SetFormulaDecoder(&copyHandler);
  const auto put = [](test::TEvalTestWorkbook& ABook, TXLSFormulaHandler& AHandler, const char16_t* ACell,
                      const char16_t* AFormula, const TXLSFormulaValue& ACached) {
    std::vector<TXLSPtgs> code;
    AHandler.EncodeFormula(AFormula, code, 0, -1, -1, true);
    ABook.FormulaPtgs(ACell, code, 0);
    int32_t col = 0, row = 0;
    test::TEvalTestWorkbook::Pos(ACell, col, row);
    if (ACached.ValType == xfvtString) ABook.Cells().AddFormulaVal(col, row, ACached.vStr);
    if (ACached.ValType == xfvtError) ABook.Cells().AddFormulaVal(col, row, ACached.vErr);
    if (ACached.ValType == xfvtFloat) ABook.Cells().AddFormulaVal(col, row, ACached.vFloat);
  };
  const auto text = [](const char16_t* AText) { return TXLSFormulaValue::String(AText); };
  Book.Num(u"B1", 3);
  copy.Num(u"B1", 3);
  // Texts stored as 0 here; C2 reads C1 and must see the copy's text.
  put(Book, Handler, u"C1", u"IF(B1>2,\"big\",\"small\")", TXLSFormulaValue::Float(0));
  put(copy, copyHandler, u"C1", u"IF(B1>2,\"big\",\"small\")", text(u"big"));
  put(Book, Handler, u"C2", u"C1&\"!\"", TXLSFormulaValue::Float(0));
  put(copy, copyHandler, u"C2", u"C1&\"!\"", text(u"big!"));
  // Another formula in the copy, none there, a text that differs in a
  // blank: not compared.
  put(Book, Handler, u"C3", u"NA()", TXLSFormulaValue::Error(errNA));
  put(copy, copyHandler, u"C3", u"1/0", TXLSFormulaValue::Error(errDiv0));
  put(Book, Handler, u"C4", u"B1+1", TXLSFormulaValue::Float(4));
  copy.Num(u"C4", 4);
  put(Book, Handler, u"C5", u"IF(TRUE,\"a b\")", text(u"a b"));
  put(copy, copyHandler, u"C5", u"IF(TRUE,\"ab\")", text(u"ab"));
  // Blanks outside quotes do not count.
  put(Book, Handler, u"C6", u"B1+2", TXLSFormulaValue::Float(5));
  put(copy, copyHandler, u"C6", u"B1 + 2", TXLSFormulaValue::Float(5));

  const test::TCachedValueReport own = test::CompareCachedValues(Book.Manager, Handler);
  EXPECT_EQ(own.Compared, 6);
  ASSERT_EQ(own.Differences.size(), 2u) << own.Text();
  EXPECT_EQ(own.Differences[0].Text(), "Sheet1!C1: IF(B1>2,\"big\",\"small\") expected 0, got \"big\"");
  EXPECT_EQ(own.Differences[1].Text(), "Sheet1!C2: C1&\"!\" expected 0, got \"0!\"");

  test::TCachedValueOptions options;
  options.Reference = &copy.Manager;
  const test::TCachedValueReport report = test::CompareCachedValues(Book.Manager, Handler, options);
  EXPECT_EQ(report.Formulas, 6);
  EXPECT_EQ(report.Compared, 3);
  EXPECT_EQ(report.Equal, 3) << report.Text();
  EXPECT_EQ(report.NotInReference, 3);
  EXPECT_NE(report.Text().find("3 held differently by the reference"), std::string::npos) << report.Text();
}

TEST(CachedValueComparison, NumbersWithinToleranceTextsExactly) {
  const test::TCachedValueOptions exact;
  test::TCachedValueOptions lenient;
  lenient.BooleanAsNumber = true;
  bool asNumber = false;
  const auto same = [&](const TXLSFormulaValue& A, const TXLSFormulaValue& B, const test::TCachedValueOptions& O) {
    return test::SameCachedValue(A, B, O, asNumber);
  };
  EXPECT_TRUE(same(TXLSFormulaValue::Float(1e6), TXLSFormulaValue::Float(1e6 * (1 + 5e-10)), exact));
  EXPECT_FALSE(same(TXLSFormulaValue::Float(1e6), TXLSFormulaValue::Float(1e6 * (1 + 5e-9)), exact));
  EXPECT_TRUE(same(TXLSFormulaValue::Float(0), TXLSFormulaValue::Float(1e-13), exact));
  EXPECT_FALSE(same(TXLSFormulaValue::Float(0), TXLSFormulaValue::Float(1e-11), exact));
  EXPECT_FALSE(same(TXLSFormulaValue::String(u"a"), TXLSFormulaValue::String(u"A"), exact));
  EXPECT_FALSE(same(TXLSFormulaValue::Error(errNA), TXLSFormulaValue::Error(errValue), exact));
  EXPECT_FALSE(same(TXLSFormulaValue::Float(1), TXLSFormulaValue::Boolean(true), exact));
  EXPECT_TRUE(same(TXLSFormulaValue::Float(1), TXLSFormulaValue::Boolean(true), lenient));
  EXPECT_TRUE(asNumber);
  EXPECT_FALSE(same(TXLSFormulaValue::Float(2), TXLSFormulaValue::Boolean(true), lenient));
  EXPECT_EQ(test::CachedValueText(TXLSFormulaValue::Float(0.1)), "0.1");
  EXPECT_EQ(test::CachedValueText(TXLSFormulaValue::String(u"x")), "\"x\"");
  EXPECT_EQ(test::CachedValueText(TXLSFormulaValue::String(u"\x01" u"a\tb\xFFFF")), "\"\\u0001a\\u0009b\\uFFFF\"");
  EXPECT_EQ(test::CachedValueText(TXLSFormulaValue::Error(errDiv0)), "#DIV/0!");
}

// Function calls are found in own byte code and in 97 tokens alike.
TEST(CachedValueComparison, MissingFunctionsInBothCodes) {
  // Own code: NA() (10, implemented) and BAHTTEXT (368, none).
  const std::vector<TXLSPtgs> own = {xptgFunc, 10, 0, xptgInt, 1, 0, 0, 0, xptgFunc, 0x70, 0x01};
  EXPECT_EQ(U8(test::MissingFunction(own.data(), static_cast<int32_t>(own.size()))), "BAHTTEXT");
  // 97 tokens: tFuncV NA (0x41 0x0A 0x00), the sum attribute (SUM has no
  // implementation here), and a function called by name (tFuncVar 255).
  const std::vector<TXLSPtgs> na97 = {xptgBIFF8, 0x41, 0x0A, 0x00};
  EXPECT_EQ(test::MissingFunction(na97.data(), static_cast<int32_t>(na97.size())), u"");
  const std::vector<TXLSPtgs> byName = {xptgBIFF8, 0x1E, 0x01, 0x00, 0x22, 0x01, 0xFF, 0x00};
  EXPECT_EQ(U8(test::MissingFunction(byName.data(), static_cast<int32_t>(byName.size()))),
            "(function called by name)");
  std::vector<int32_t> ids;
  const std::vector<TXLSPtgs> sum97 = {xptgBIFF8, 0x1E, 0x01, 0x00, 0x19, 0x10, 0x00, 0x00};
  test::ForEachFunctionCall(sum97.data(), static_cast<int32_t>(sum97.size()), [&](int32_t AId, std::u16string_view) {
    ids.push_back(AId);
    return true;
  });
  EXPECT_EQ(ids, std::vector<int32_t>{4});
}

// A call by name in the 97 format takes its function's name from its first
// operand, a defined name or an external name, wherever the arguments
// nest: the walk resolves it as the evaluator does.
TEST_F(TCachedValues, FunctionsCalledByNameAreLookedUp) {
  // External entry 3 is an add-in: 1 NOT, 2 NOSUCHFUNCTION, 3 BAHTTEXT
  // (no implementation), named as a function newer than the format.
  Handler.ManagerContext()->SetOn3dSheets([](int32_t, int32_t& AFirst, int32_t& ALast) {
    AFirst = ALast = 0xFFFE;
    return false;
  });
  Handler.ManagerContext()->SetOnExternName97([](int32_t AIndex, int32_t ANameIndex, std::u16string& AName) {
    static const char16_t* const names[] = {u"NOT", u"NOSUCHFUNCTION", u"_xlfn.BAHTTEXT"};
    if (AIndex != 3 || ANameIndex < 1 || ANameIndex > 3) return false;
    AName = names[ANameIndex - 1];
    return true;
  });
  Book.Manager.Workbook().DefinedNames().Add(u"_xlfn.IFERROR", -1);
  const test::TCallNames names{&Book.Manager, &Handler.Context()};
  const auto missing = [&](const std::string& AHex) {
    const std::vector<TXLSPtgs> code = test::BytesOf(AHex);
    return U8(test::MissingFunction(code.data(), static_cast<int32_t>(code.size()), &names));
  };
  const std::string notFalse = "39 03 00 01 00 00 00 1D 00 22 02 FF 00";  // NOT(FALSE)
  EXPECT_EQ(missing("FF " + notFalse), "");
  // IFERROR (a defined name) around 1+NOT(FALSE): the outer call finds
  // its name below its two arguments, the inner one's name in between.
  EXPECT_EQ(missing("FF 23 01 00 00 00 1E 01 00 " + notFalse + " 03 1E 05 00 22 03 FF 00"), "");
  EXPECT_EQ(missing("FF 39 03 00 02 00 00 00 1D 00 22 02 FF 00"), "NOSUCHFUNCTION");
  EXPECT_EQ(missing("FF 39 03 00 03 00 00 00 1E 01 00 22 02 FF 00"), "BAHTTEXT");
  EXPECT_EQ(missing("FF 1D 00 22 01 FF 00"), "(function called by name)");
  // Without the workbook's names the call cannot be resolved.
  const std::vector<TXLSPtgs> plain = test::BytesOf("FF " + notFalse);
  EXPECT_EQ(U8(test::MissingFunction(plain.data(), static_cast<int32_t>(plain.size()))), "(function called by name)");
}

}  // namespace
}  // namespace xls
