// The conditional aggregates COUNTIF(S), SUMIF(S) and AVERAGEIF(S): formula
// text compiled and evaluated through the formula service over a small
// workbook. The expected values of the tables are those LibreOffice
// calculates for the same cells, unless a comment says otherwise (where the
// cached values of the desktop program's own files differ, they decide).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FormulaCaseFixture.h"
#include "support/CachedValues.h"
#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSRangeIndexes.h"
#include "workbook/formula/XLSValueStack.h"

namespace xls {
namespace {

using TCase = test::TFormulaCase;

// Sheet1: A1 10, A2 the text "10", A3 missing, A4 a formula whose result is
// "", A5 "apple", A6 #N/A, A7 45293 (2 January 2024), A8 the text
// "1/2/2024"; B1:B8 1 to 8. D1 1, D2 2, D3 "x", D4 #DIV/0!; E1:E4 "x", "x",
// "y", "x". Criteria cells: G1 ">5", G2 10, G3 missing, G4 "=apple"; H1 0;
// L2 #VALUE!.
// Sheet2: A1 3, A500000 "b", A1000000 4. Sheet3: A1 1 and XFD1048576 2, so
// that its used area is the whole sheet.
struct TConditionalFunctions : test::TFormulaCaseFixture {
  TConditionalFunctions() : test::TFormulaCaseFixture(3) {
    Book.Num(u"A1", 10);
    Book.Str(u"A2", u"10");
    Book.FormulaStr(u"A4", u"");
    Book.Str(u"A5", u"apple");
    Book.Err(u"A6", errNA);
    Book.Num(u"A7", 45293);
    Book.Str(u"A8", u"1/2/2024");
    for (int i = 1; i <= 8; ++i) Book.Num(u"B" + U16(std::to_string(i)), i);
    Book.Num(u"D1", 1);
    Book.Num(u"D2", 2);
    Book.Str(u"D3", u"x");
    Book.Err(u"D4", errDiv0);
    Book.Str(u"E1", u"x");
    Book.Str(u"E2", u"x");
    Book.Str(u"E3", u"y");
    Book.Str(u"E4", u"x");
    Book.Str(u"G1", u">5");
    Book.Num(u"G2", 10);
    Book.Str(u"G4", u"=apple");
    Book.Num(u"H1", 0);
    Book.Err(u"L2", errValue);
    Book.Num(u"A1", 3, 1);
    Book.Str(u"A500000", u"b", 1);
    Book.Num(u"A1000000", 4, 1);
    Book.Num(u"A1", 1, 2);
    Book.Num(u"XFD1048576", 2, 2);
  }

  // An array formula over rows ARow1..ARow2 of column ACol: the values of
  // its cells.
  std::vector<std::string> EvalArray(const char16_t* AFormula, int32_t ACol, int32_t ARow1, int32_t ARow2) {
    const std::vector<TXLSPtgs> code = Compile(AFormula, ACol, ARow1);
    const TXLSFormulaArea area{static_cast<uint16_t>(ACol), ARow1, static_cast<uint16_t>(ACol), ARow2};
    std::vector<std::string> values{test::CachedValueText(
        Handler.EvaluateFormula(0, ACol, ARow1, code.data(), static_cast<int32_t>(code.size()), &area))};
    for (int32_t row = ARow1 + 1; row <= ARow2; ++row) {
      TXLSFormulaValue v;
      ReadCellValue(&Book.Cells(), ACol, row, v);
      values.push_back(test::CachedValueText(v));
    }
    return values;
  }
};

TEST_F(TConditionalFunctions, CountifOperatorsNumbersAndDatesAsText) {
  Check({
      // A number, or a number written as text, finds the numbers equal to it
      // and the texts that are its text (LibreOffice finds no text for the
      // number 10: 1).
      {u"COUNTIF(A1:A8,10)", u"J1", "2"},
      {u"COUNTIF(B1:B8,\"2\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"10\")", u"J1", "2"},
      {u"COUNTIF(A1:A8,\"=10\")", u"J1", "2"},
      {u"COUNTIF(A1:A8,\"<>10\")", u"J1", "6"},
      {u"COUNTIF(A1:A8,\" 10\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"5\")", u"J1", "0"},
      // The orderings compare numbers with numbers and texts with texts.
      {u"COUNTIF(A1:A8,\">5\")", u"J1", "2"},
      {u"COUNTIF(A1:A8,\">=10\")", u"J1", "2"},
      {u"COUNTIF(A1:A8,\"<b\")", u"J1", "4"},
      {u"COUNTIF(B1:B4,\">2\")", u"J1", "2"},
      {u"COUNTIF(B1:B8,\"<=3\")", u"J1", "3"},
      // A date written as text is its serial, and finds that text too.
      {u"COUNTIF(A1:A8,\"1/2/2024\")", u"J1", "2"},
      {u"COUNTIF(A1:A8,\"=1/2/2024\")", u"J1", "2"},
      {u"COUNTIF(A1:A8,\">=1/2/2024\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,45293)", u"J1", "1"},
      {u"COUNTIF(A1:A8,10.0)", u"J1", "2"},
      {u"COUNTIF(A1:A8,\"45293\")", u"J1", "1"},
      // Errors are found by their text, with or without "=".
      {u"COUNTIF(A1:A8,\"#N/A\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"=#N/A\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"<>#N/A\")", u"J1", "7"},
      {u"COUNTIF(A1:A8,\"=#VALUE!\")", u"J1", "0"},
      {u"COUNTIF(A1:A8,NA())", u"J1", "1"},
      {u"COUNTIF(D1:D4,\"#DIV/0!\")", u"J1", "1"},
      // Booleans only match Booleans.
      {u"COUNTIF(A1:A8,TRUE)", u"J1", "0"},
      {u"COUNTIF(A1:A8,\"TRUE\")", u"J1", "0"},
  });
}

TEST_F(TConditionalFunctions, CountifWildcardsAndEmptyCriteria) {
  Check({
      {u"COUNTIF(A1:A8,\"a*\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"=a*\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"A?P*\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"?\")", u"J1", "0"},
      {u"COUNTIF(A1:A8,\"?????\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"<>a*\")", u"J1", "7"},
      {u"COUNTIF(A1:A8,\"a\")", u"J1", "0"},
      {u"COUNTIF(A1:A8,\"=apple\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"a~*\")", u"J1", "0"},
      // "*" finds every text, the empty one included, and no number
      // (LibreOffice also matches numbers by their text: 7).
      {u"COUNTIF(A1:A8,\"*\")", u"J1", "4"},
      {u"COUNTIF(A1:A8,\"*/*\")", u"J1", "1"},
      // "" finds the empty cells and the empty text, "=" the empty cells
      // alone, "<>" every cell that is not empty (the empty text too).
      {u"COUNTIF(A1:A8,\"\")", u"J1", "2"},
      {u"COUNTIF(A1:A8,\"=\")", u"J1", "1"},
      {u"COUNTIF(A1:A8,\"<>\")", u"J1", "7"},
      {u"COUNTIF(A1:A10,\"\")", u"J1", "4"},
      {u"COUNTIF(A1:A10,\"<>10\")", u"J1", "8"},
      // An operator alone compares with nothing: ">" and ">=" find the texts
      // that are not empty, "<" and "<=" nothing.
      {u"COUNTIF(A1:A8,\">\")", u"J1", "3"},
      {u"COUNTIF(A1:A8,\">=\")", u"J1", "3"},
      {u"COUNTIF(A1:A8,\"<\")", u"J1", "0"},
      {u"COUNTIF(A1:A8,\"<=\")", u"J1", "0"},
      // An empty cell never equals a number.
      {u"COUNTIF(A1:A10,0)", u"J1", "0"},
      {u"COUNTIF(A1:A10,\"<1\")", u"J1", "0"},
  });
}

TEST_F(TConditionalFunctions, WildcardCharactersInData) {
  Book.Str(u"K1", u"a*c");
  Book.Str(u"K2", u"abc");
  Book.Str(u"K3", u"what?");
  Book.Str(u"K4", u"a~b");
  Check({
      {u"COUNTIF(K1:K4,\"a*c\")", u"J1", "2"},
      {u"COUNTIF(K1:K4,\"a~*c\")", u"J1", "1"},
      {u"COUNTIF(K1:K4,\"*~?\")", u"J1", "1"},
      {u"COUNTIF(K1:K4,\"a~~b\")", u"J1", "1"},
      {u"COUNTIF(K1:K4,\"<>*~?\")", u"J1", "3"},
  });
}

// A calculation indexes a range of constants that COUNTIF searches again
// and again: every criterion counts what the walk over the cells counts.
// A range holding a formula is walked as before.
TEST_F(TConditionalFunctions, IndexedRangesCountAsTheWalkDoes) {
  const std::vector<std::pair<const char16_t*, std::u16string>> texts = {
      {u"M1", u"10"}, {u"M2", u"Apple"}, {u"M3", u"apple"}, {u"M4", u""}, {u"M6", u"1/2/2024"},
      {u"M7", u"a*c"}, {u"M8", u"abc"}, {u"M9", u"what?"}, {u"M10", u"TRUE"}};
  for (const auto& [cell, text] : texts) Book.Str(cell, text);
  Book.Num(u"M11", 10);
  Book.Num(u"M12", 2.5);
  Book.Num(u"M13", 45293);
  Book.Num(u"M14", 10 + 1e-15);
  Book.Num(u"M15", -3);
  Book.Bool(u"M16", true);
  Book.Bool(u"M17", false);
  Book.Err(u"M18", errNA);
  Book.Err(u"M19", errNA);  // M5 and M20 stay missing
  const std::vector<const char16_t*> criteria = {
      u"10", u"\"10\"", u"\"=10\"", u"\"<>10\"", u"\">5\"", u"\">=10\"", u"\"<10\"", u"\"<=2.5\"",
      u"-3", u"\"1/2/2024\"", u"\">=1/2/2024\"", u"\"apple\"", u"\"APPLE\"", u"\"<>apple\"", u"\"<b\"",
      u"\">A\"", u"\"a*\"", u"\"a*c\"", u"\"a~*c\"", u"\"*~?\"", u"\"<>a*\"", u"\"?????\"", u"\"*\"",
      u"\"\"", u"\"=\"", u"\"<>\"", u"\">\"", u"\"<\"", u"0", u"\"<1\"", u"TRUE", u"FALSE", u"\"TRUE\"",
      u"\"<>TRUE\"", u"\"#N/A\"", u"\"<>#N/A\"", u"NA()", u"M5", u"{10,\"apple\"}"};
  TValueStack& stack = Handler.Evaluator().Stack();
  for (const char16_t* range : {u"M1:M20", u"M1:M1048576", u"A1:A8"}) {
    for (const char16_t* criterion : criteria) {
      const std::u16string formula = u"COUNTIF(" + std::u16string(range) + u"," + criterion + u")";
      stack.SetRangeIndexing(false);
      const std::string walked = Eval(formula.c_str(), u"J1");
      stack.SetRangeIndexing(true);
      Eval(formula.c_str(), u"J1");  // the first search only notes the range
      EXPECT_EQ(Eval(formula.c_str(), u"J1"), walked) << U8(formula);
    }
  }
  // Each criterion above started a new cache: the range is indexed when
  // asked for the second time, unless it holds a formula.
  stack.SetRangeIndexing(false);
  stack.SetRangeIndexing(true);
  TXLSRangeIndexes& cache = *stack.RangeIndexes();
  EXPECT_EQ(cache.Find(&Book.Cells(), 12, 0, 12, 19), nullptr);
  const TXLSRangeIndex* index = cache.Find(&Book.Cells(), 12, 0, 12, 19);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->NonEmpty, 18);
  EXPECT_EQ(index->Rows * index->Cols, 19);  // what a walk reads: the rows the sheet stores
  EXPECT_EQ(index->Numbers, (std::vector<double>{-3, 2.5, 10, 10 + 1e-15, 45293}));
  EXPECT_EQ(cache.Find(&Book.Cells(), 0, 0, 0, 7), nullptr);
  EXPECT_EQ(cache.Find(&Book.Cells(), 0, 0, 0, 7), nullptr);  // A4 holds a formula
  stack.SetRangeIndexing(false);
  EXPECT_EQ(stack.RangeIndexes(), nullptr);
}

// Ranges of numbers a calculation reads again are read from their kept
// numbers (the second time they are asked for) when every cell of each
// holds a number; the answers must be the walk's, bit for bit.
// Rows 1..3000 of Sheet1: P the row modulo 10, Q numbers with halves, R
// quarters in rows 1..2000 only, S numbers with a text in S1500, T 10,
// 10+1E-15 and 45293 in turn (equal within the last bits counts), U:V and
// W:X two columns of numbers.
TEST_F(TConditionalFunctions, KeptRangesSumAndCountAsTheWalkDoes) {
  for (int32_t row = 1; row <= 3000; ++row) {
    const std::u16string at = U16(std::to_string(row));
    Book.Num(u"P" + at, row % 10);
    Book.Num(u"Q" + at, (row * 7) % 100 + 0.5);
    if (row <= 2000) Book.Num(u"R" + at, row * 0.25);
    Book.Num(u"S" + at, row % 6);
    Book.Num(u"T" + at, row % 3 == 0 ? 10 : row % 3 == 1 ? 10 + 1e-15 : 45293);
    Book.Num(u"U" + at, row % 17);
    Book.Num(u"V" + at, row % 19 + 0.125);
    Book.Num(u"W" + at, row % 23);
    Book.Num(u"X" + at, row % 29);
  }
  Book.Str(u"S1500", u"x");
  const char16_t* formulas[] = {
      u"SUMIFS(Q1:Q3000,P1:P3000,3,Q1:Q3000,\">50\")",
      u"COUNTIFS(P1:P3000,\"<5\",T1:T3000,10)",
      u"AVERAGEIFS(Q1:Q3000,T1:T3000,\"<>10\")",
      u"SUMIFS(Q1:Q3000,P1:P3000,\"apple\")",
      u"SUMIFS(Q1:Q3000,P1:P3000,\"<>apple\")",
      u"SUMIFS(Q1:Q3000,P1:P3000,TRUE)",
      u"SUMIFS(Q1:Q3000,P1:P3000,\"#N/A\")",
      u"SUMIFS(Q1:Q3000,P1:P3000,\"*\")",
      u"SUMIFS(Q1:Q3000,P1:P3000,\">=1/1/1900\")",
      // R ends at row 2000: past it its range holds no cell.
      u"AVERAGEIFS(R1:R3000,P1:P3000,\">=7\")",
      u"SUMIFS(Q1:Q3000,R1:R3000,\"\")",
      u"COUNTIFS(R1:R5000,\"=\",P1:P5000,\"<>\")",
      u"COUNTIFS(R1:R5000,\"<>\",P1:P5000,\"<>3\")",
      u"SUMIFS(R1:R3000,Q1:Q3000,\">20\")",
      // One criterion: SUMIF, AVERAGEIF (COUNTIF has its index), the sum
      // range taking the criteria range's shape.
      u"SUMIF(P1:P3000,\">4\",Q1:Q3000)",
      u"SUMIF(P1:P3000,\">4\")",
      u"SUMIF(P1:P3000,3,Q5:Q5)",
      u"AVERAGEIF(T1:T3000,10,Q1:Q3000)",
      // Arrays of criteria, two columns a range, whole columns, a range
      // with a text (walked).
      u"SUM(SUMIFS(Q1:Q3000,P1:P3000,{1,2,3}))",
      u"SUMIFS(U1:V3000,W1:X3000,\">10\")",
      u"SUMIFS(Q:Q,P:P,2)",
      u"SUMIFS(Q1:Q3000,S1:S3000,0)",
      u"COUNTIFS(S1:S3000,\"<1\")",
  };
  TValueStack& stack = Handler.Evaluator().Stack();
  for (const char16_t* formula : formulas) {
    stack.SetRangeIndexing(false);
    const TXLSFormulaValue walked = Handler.EvaluateFormula(0, 9, 0, Compile(formula, 9, 0).data(),
                                                            static_cast<int32_t>(Compile(formula, 9, 0).size()));
    stack.SetRangeIndexing(true);
    Eval(formula, u"J1");  // the first read only notes the ranges
    const std::vector<TXLSPtgs> code = Compile(formula, 9, 0);
    const TXLSFormulaValue kept = Handler.EvaluateFormula(0, 9, 0, code.data(), static_cast<int32_t>(code.size()));
    EXPECT_EQ(test::CachedValueText(kept), test::CachedValueText(walked)) << U8(formula);
    if (kept.ValType == xfvtFloat && walked.ValType == xfvtFloat) {
      EXPECT_EQ(std::bit_cast<uint64_t>(kept.vFloat), std::bit_cast<uint64_t>(walked.vFloat)) << U8(formula);
    }
  }
  // The second read laid the ranges out; a range with a text is not dense.
  stack.SetRangeIndexing(false);
  stack.SetRangeIndexing(true);
  TXLSRangeIndexes& cache = *stack.RangeIndexes();
  EXPECT_EQ(cache.FindNumbers(&Book.Cells(), 15, 0, 15, 2999, false), nullptr);
  const TXLSAreaNumbers* p = cache.FindNumbers(&Book.Cells(), 15, 0, 15, 2999, false);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Dense);
  EXPECT_EQ(p->Filled, 3000u);
  const TXLSAreaNumbers* s = cache.FindNumbers(&Book.Cells(), 18, 0, 18, 2999);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->Dense);
  const TXLSAreaNumbers* r = cache.FindNumbers(&Book.Cells(), 17, 0, 17, 4999);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Dense);
  EXPECT_EQ(r->Filled, 2000u);
  stack.SetRangeIndexing(false);
}

TEST_F(TConditionalFunctions, CriteriaFromCellsAreasAndArrays) {
  Check({
      // A criterion in a cell behaves as the same criterion written in.
      {u"COUNTIF(A1:A8,G1)", u"J1", "2"},
      {u"COUNTIF(A1:A8,G2)", u"J1", "2"},
      {u"COUNTIF(A1:A8,G4)", u"J1", "1"},
      // An empty criterion cell, or a missing criterion, looks for 0.
      {u"COUNTIF(H1:H3,G3)", u"J1", "1"},
      {u"COUNTIF(H1:H3,)", u"J1", "1"},
      // An area stands for its cell in the formula's row; without one the
      // criterion is #VALUE!, which finds the cells holding that error
      // (LibreOffice gives #VALUE! as the result).
      {u"COUNTIF(A1:A8,G1:G4)", u"J2", "2"},
      {u"COUNTIF(A1:A8,G1:G4)", u"J4", "1"},
      {u"COUNTIF(A1:A8,G1:G4)", u"J9", "0"},
      {u"COUNTIF(A1:A8,G2:H2)", u"J9", "0"},
      {u"SUMIF(L1:L3,G2:H2,B1:B3)", u"J9", "2"},
      {u"COUNTIF(A1:A8,(G1,G2))", u"J1", "#VALUE!"},
      // An array of criteria gives an array of counts.
      {u"SUM(COUNTIF(A1:A8,{\"10\";\"apple\"}))", u"J1", "3"},
      {u"SUM(COUNTIF(A1:A8,{\">5\",\"<>\",\"=\"}))", u"J1", "10"},
      {u"SUM(SUMIF(D1:D4,{1,2,\"x\"}))", u"J1", "3"},
      // Arrays of criteria in several pairs combine element by element: a
      // row against a column gives a table.
      {u"SUM(COUNTIFS(D1:D4,{\">0\",\">1\"},E1:E4,{\"x\";\"y\"}))", u"J1", "3"},
      {u"SUM(COUNTIFS(D1:D4,{\">0\",\">1\",\">5\"},E1:E4,{\"x\",\"x\"}))", u"J1", "#N/A"},
  });
  // In an array formula every cell of an area is a criterion.
  const int32_t col = 9;  // J
  EXPECT_EQ(EvalArray(u"COUNTIF(A1:A8,G1:G4)", col, 0, 3), (std::vector<std::string>{"2", "2", "0", "1"}));
  EXPECT_EQ(EvalArray(u"COUNTIF(A1:A8,{\"10\";\"a*\";\"\"})", col, 0, 2),
            (std::vector<std::string>{"2", "1", "2"}));
  EXPECT_EQ(EvalArray(u"SUMIF(E1:E4,{\"x\";\"y\"},D1:D4)", col, 0, 1), (std::vector<std::string>{"#DIV/0!", "0"}));
  EXPECT_EQ(EvalArray(u"AVERAGEIFS(B1:B8,A1:A8,{\"10\";\">0\"})", col, 0, 1),
            (std::vector<std::string>{"1.5", "4"}));
}

TEST_F(TConditionalFunctions, SumifAndAverageif) {
  Check({
      {u"SUMIF(A1:A8,\">0\")", u"J1", "45303"},
      {u"SUMIF(A1:A8,\"10\",B1:B8)", u"J1", "3"},
      {u"SUMIF(D1:D4,\">1\")", u"J1", "2"},
      {u"SUMIF(E1:E4,\"y\",D1:D4)", u"J1", "0"},
      {u"SUMIF(B1:B8,\"<0\")", u"J1", "0"},
      {u"AVERAGEIF(D1:D4,\">0\")", u"J1", "1.5"},
      {u"AVERAGEIF(B1:B8,\">4\")", u"J1", "6.5"},
      {u"AVERAGEIF(A1:A8,\"apple\",B1:B8)", u"J1", "5"},
      // Texts at the matching positions are neither added nor counted:
      // without a number the average is #DIV/0!.
      {u"AVERAGEIF(E1:E4,\"y\",D1:D4)", u"J1", "#DIV/0!"},
      {u"AVERAGEIF(A1:A8,\"*\")", u"J1", "#DIV/0!"},
      {u"AVERAGEIF(B1:B8,\">8\")", u"J1", "#DIV/0!"},
  });
}

TEST_F(TConditionalFunctions, SumRangeTakesTheShapeOfTheCriteriaRange) {
  Check({
      // The top-left cell of the sum range with the criteria range's shape:
      // B1 stands for B1:B8, B3:B4 for B3:B10, B1:C1 for B1:B4.
      {u"AVERAGEIF(A1:A8,\">0\",B1)", u"J1", "4"},
      {u"SUMIF(A1:A8,\">0\",B1:B2)", u"J1", "8"},
      {u"SUMIF(A1:A8,\">0\",B3:B4)", u"J1", "3"},
      {u"SUMIF(D1:D4,\"x\",B1:C1)", u"J1", "3"},
      {u"SUMIF(E1:E2,\"x\",D2)", u"J1", "2"},
      // Beyond the last row of the sheet the cells are empty.
      {u"SUMIF(A1:A1048576,\">0\",B5)", u"J1", "5"},
      {u"SUMIF(A:A,\">0\",B5)", u"J1", "5"},
      // A value that is no range is refused.
      {u"SUMIF(A1:A8,\">0\",5)", u"J1", "#VALUE!"},
      {u"AVERAGEIF(A1:A8,\">0\",(B1,B2))", u"J1", "#VALUE!"},
  });
}

TEST_F(TConditionalFunctions, ErrorsInsideRanges) {
  Check({
      // An error to add or average at a matching position is the result;
      // elsewhere it only answers an error criterion.
      {u"SUMIF(E1:E4,\"x\",D1:D4)", u"J1", "#DIV/0!"},
      {u"SUMIF(E1:E4,\"x\",D3:D6)", u"J1", "#DIV/0!"},
      {u"AVERAGEIF(E1:E4,\"*\",D1:D4)", u"J1", "#DIV/0!"},
      {u"SUMIF(D1:D4,\"#DIV/0!\")", u"J1", "#DIV/0!"},
      {u"SUMIF(A1:A8,\"#N/A\",B1:B8)", u"J1", "6"},
      {u"AVERAGEIFS(D1:D4,E1:E4,\"x\")", u"J1", "#DIV/0!"},
      {u"SUMIFS(D1:D4,E1:E4,\"x\",D1:D4,\"<3\")", u"J1", "3"},
      {u"COUNTIF(D1:D4,\"<>x\")", u"J1", "3"},
      {u"COUNTIF(A1:A8,\">0\")", u"J1", "2"},
      // A range that is an error (a reference gone bad) is that error.
      {u"COUNTIF(#REF!,1)", u"J1", "#REF!"},
      {u"SUMIFS(B1:B8,#NULL!,1)", u"J1", "#NULL!"},
  });
}

TEST_F(TConditionalFunctions, MultipleCriteria) {
  Check({
      {u"COUNTIFS(D1:D4,\">1\",E1:E4,\"x\")", u"J1", "1"},
      {u"COUNTIFS(A1:A8,\"10\",B1:B8,\">1\")", u"J1", "1"},
      {u"COUNTIFS(A1:A8,\"\",A1:A8,\"<>1\")", u"J1", "2"},
      {u"SUMIFS(D1:D4,E1:E4,\"x\",D1:D4,\">1\")", u"J1", "2"},
      {u"SUMIFS(B1:B8,A1:A8,\"<>\",A1:A8,\"<>*\")", u"J1", "14"},
      {u"AVERAGEIFS(B1:B8,A1:A8,\"10\")", u"J1", "1.5"},
      {u"AVERAGEIFS(B1:B8,A1:A8,\"*\",B1:B8,\">4\")", u"J1", "6.5"},
      {u"AVERAGEIFS(B1:B8,A1:A8,\"none\")", u"J1", "#DIV/0!"},
      // Ranges of other shapes, even of the same cell count, are refused.
      {u"COUNTIFS(D1:D3,\">0\",E1:E2,\"x\")", u"J1", "#VALUE!"},
      {u"COUNTIFS(D1:D4,\">0\",D1:G1,\">0\")", u"J1", "#VALUE!"},
      {u"SUMIFS(D1:D3,E1:E4,\"x\")", u"J1", "#VALUE!"},
      {u"AVERAGEIFS(B1:B4,A1:A8,\">0\")", u"J1", "#VALUE!"},
      // A criterion without its range.
      {u"COUNTIFS(D1:D4,\">0\",E1:E4)", u"J1", "#VALUE!"},
      {u"AVERAGEIFS(B1:B8,A1:A8)", u"J1", "#VALUE!"},
      {u"SUMIFS(B1:B8,A1:A8,1,A1:A8)", u"J1", "#VALUE!"},
  });
}

TEST_F(TConditionalFunctions, WholeColumnsOverASparseSheet) {
  Check({
      // The empty cells beyond the used area count without being walked.
      {u"COUNTIF(A:A,\"\")", u"J1", "1048570"},
      {u"COUNTIF(A:A,\"<>10\")", u"J1", "1048574"},
      {u"COUNTIF(A:A,\"<>\")", u"J1", "7"},
      {u"SUMIF(A:A,\">0\",B:B)", u"J1", "8"},
      {u"COUNTIFS(A:A,\"\",B:B,\"\")", u"J1", "1048568"},
      {u"COUNTIF(Sheet2!A:A,\">0\")", u"J1", "2"},
      {u"COUNTIF(Sheet2!A:A,\"\")", u"J1", "1048573"},
      {u"SUMIFS(Sheet2!A:A,Sheet2!A:A,\">3\")", u"J1", "4"},
      {u"AVERAGEIF(Sheet2!A:A,\"<>b\")", u"J1", "3.5"},
      {u"COUNTIF(Sheet2!A1:XFD1048576,\"<>\")", u"J1", "3"},
      // The whole sheet as a range: 17,179,869,184 cells, of which the
      // stored rows are read.
      {u"COUNTIF(Sheet3!A1:XFD1048576,\">0\")", u"J1", "2"},
      {u"COUNTIF(Sheet3!A1:XFD1048576,\"\")", u"J1", "17179869182"},
      {u"SUMIFS(Sheet3!A1:XFD1048576,Sheet3!A1:XFD1048576,\"<>\")", u"J1", "3"},
  });
}

// Ranges of cells are walked over the cells they hold, in step by their
// offsets: a position where one range holds a cell and another none reads
// the other as empty, and positions none of them holds count as empty in
// all (Q1:Q6 1, missing, 1, missing, a formatted blank, 1; R1:R6 missing,
// 5, 7, #DIV/0!, missing, 100).
TEST_F(TConditionalFunctions, SparseRangesWalkInStep) {
  Book.Num(u"Q1", 1);
  Book.Num(u"Q3", 1);
  Book.Blank(u"Q5");
  Book.Num(u"Q6", 1);
  Book.Num(u"R2", 5);
  Book.Num(u"R3", 7);
  Book.Err(u"R4", errDiv0);
  Book.Num(u"R6", 100);
  Check({
      {u"SUMIFS(R1:R6,Q1:Q6,1)", u"J1", "107"},
      {u"SUMIFS(R1:R6,Q1:Q6,\"\")", u"J1", "#DIV/0!"},
      {u"SUMIFS(R1:R3,Q1:Q3,\"\")", u"J1", "5"},
      {u"COUNTIFS(Q1:Q6,\"\",R1:R6,\"\")", u"J1", "1"},
      {u"COUNTIFS(Q1:Q10,\"\",R1:R10,\"\")", u"J1", "5"},
      {u"COUNTIFS(R1:R10,\"\",Q1:Q10,\"\")", u"J1", "5"},
      {u"AVERAGEIFS(R1:R6,Q1:Q6,\"<>\")", u"J1", "53.5"},
      {u"SUMIFS(R1:R6,Q1:Q6,\">0\",R1:R6,\">6\")", u"J1", "107"},
      {u"COUNTIFS(Q1:Q6,\"<>1\",R1:R6,\"<>5\")", u"J1", "2"},
      {u"SUMIF(Q4:Q6,1,R1)", u"J1", "7"},
      {u"SUMIF(Q1:Q3,1,R4)", u"J1", "#DIV/0!"},
      {u"SUMIFS(R2:R7,Q1:Q6,1)", u"J1", "#DIV/0!"},
      {u"SUMIFS(R3:R8,Q1:Q6,1)", u"J1", "7"},
      {u"SUMIFS(B1:B8,Q1:Q8,\"\",R1:R8,\"\")", u"J1", "20"},
      // Another sheet's cells, in step with this one's.
      {u"SUMIFS(Sheet2!A1:A1000000,A1:A1000000,10)", u"J1", "3"},
      {u"COUNTIFS(Sheet2!A:A,\"\",A:A,\"\")", u"J1", "1048568"},
      {u"SUMIFS(A:A,Sheet2!A:A,\">0\")", u"J1", "10"},
  });
}

TEST_F(TConditionalFunctions, BadInputStaysBounded) {
  const int32_t col = 9;
  // A hundred thousand criteria over a column whose stored rows reach the
  // millionth: only the three stored rows are read for each.
  EXPECT_EQ(EvalArray(u"SUM(COUNTIF(Sheet2!A:A,Sheet2!A1:A100000))", col, 0, 0), (std::vector<std::string>{"1"}));
  // The same criteria over the whole of a sheet whose used area is the
  // whole sheet: more work than one formula may do is #NUM!.
  EXPECT_EQ(EvalArray(u"COUNTIF(Sheet3!A1:XFD1048576,Sheet2!A1:A100000)", col, 0, 1),
            (std::vector<std::string>{"#NUM!", "#NUM!"}));
  // Criteria from an area larger than any array: #NUM!, nothing allocated.
  EXPECT_EQ(EvalArray(u"COUNTIF(A1:A8,Sheet2!A:Z)", col, 0, 0), (std::vector<std::string>{"#NUM!"}));
}

}  // namespace
}  // namespace xls
