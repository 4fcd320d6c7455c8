// The math and trigonometry functions: formula text compiled and evaluated
// through the formula service over a small workbook.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "FormulaCaseFixture.h"
#include "support/CachedValues.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSValueStack.h"

namespace xls {
namespace {

// Sheet1: B1 7, B2 "text", B3 TRUE, B4 the text "3", B5 blank (formatted),
// B6 missing, B7 2.5, B8 a formula whose result is 4, B9 a formula whose
// result is TRUE; C1 #DIV/0!, C2 1, C3 #N/A; the matrix H1:I2 {1,2;3,4},
// J1:J2 {5;6}, H3 missing, I3 "x", K1:L2 the singular {1,2;2,4}. Sheet2:
// A1 5, A2 "9", A3 -1.
struct TMathFunctions : test::TFormulaCaseFixture {
  TMathFunctions() {
    Book.Num(u"B1", 7);
    Book.Str(u"B2", u"text");
    Book.Bool(u"B3", true);
    Book.Str(u"B4", u"3");
    Book.Blank(u"B5");
    Book.Num(u"B7", 2.5);
    Book.FormulaNum(u"B8", 4);
    Book.FormulaBool(u"B9", true);
    Book.Err(u"C1", errDiv0);
    Book.Num(u"C2", 1);
    Book.Err(u"C3", errNA);
    Book.Num(u"H1", 1);
    Book.Num(u"I1", 2);
    Book.Num(u"H2", 3);
    Book.Num(u"I2", 4);
    Book.Num(u"J1", 5);
    Book.Num(u"J2", 6);
    Book.Str(u"I3", u"x");
    Book.Num(u"K1", 1);
    Book.Num(u"L1", 2);
    Book.Num(u"K2", 2);
    Book.Num(u"L2", 4);
    Book.Num(u"A1", 5, 1);
    Book.Str(u"A2", u"9", 1);
    Book.Num(u"A3", -1, 1);
  }
};

TEST_F(TMathFunctions, SumOfValuesWrittenIntoTheFormula) {
  Check({
      {u"SUM(1,2,3)", u"F1", "6"},
      {u"SUM(-1.5,0.25)", u"F1", "-1.25"},
      // Booleans and texts that read as numbers count when written in (or
      // computed); other texts are #VALUE!; a missing argument adds 0.
      {u"SUM(TRUE,1)", u"F1", "2"},
      {u"SUM(1=1,FALSE)", u"F1", "1"},
      {u"SUM(\"3\",1)", u"F1", "4"},
      {u"SUM(\" 2.5 \")", u"F1", "2.5"},
      {u"SUM(\"x\",1)", u"F1", "#VALUE!"},
      {u"SUM(,1)", u"F1", "1"},
      {u"SUM(\"\")", u"F1", "#VALUE!"},
      {u"SUM(#N/A,1)", u"F1", "#N/A"},
      {u"SUM(1/0)", u"F1", "#DIV/0!"},
      // A sum beyond the largest number is #NUM!.
      {u"SUM(1E308,1E308)", u"F1", "#NUM!"},
  });
}

TEST_F(TMathFunctions, SumOfReferencesAreasAndArrays) {
  Check({
      // In a cell, an area or an array only numbers count (a formula cell
      // by its result): Booleans, texts (also "3") and empty cells do not.
      {u"SUM(B1:B9)", u"F1", "13.5"},
      {u"SUM(B1)", u"F1", "7"},
      {u"SUM(B3)", u"F1", "0"},
      {u"SUM(B4)", u"F1", "0"},
      {u"SUM(B5,B6)", u"F1", "0"},
      {u"SUM(B8,B9)", u"F1", "4"},
      {u"SUM({1,TRUE,\"3\";4,5,6})", u"F1", "16"},
      {u"SUM(E1:E1048576)", u"F1", "0"},
      {u"SUM(B:B)", u"F1", "13.5"},
      // A list of areas, on the same sheet and across sheets.
      {u"SUM((B1,B7,C2))", u"F1", "10.5"},
      {u"SUM(Sheet1:Sheet2!A1:B1)", u"F1", "12"},
      {u"SUM(Sheet2!A1:A3,B1)", u"F1", "11"},
      // The intersection of two areas is summed, not the formula cell's
      // part of it.
      {u"SUM(B1:B9 B7:C9)", u"F1", "6.5"},
  });
}

TEST_F(TMathFunctions, SumGivesTheFirstErrorMetFromTheLastArgument) {
  Check({
      {u"SUM(C1:C3)", u"F1", "#DIV/0!"},
      {u"SUM(C2:C3)", u"F1", "#N/A"},
      // The arguments are taken from the last: its error comes first.
      {u"SUM(C1,C3)", u"F1", "#N/A"},
      {u"SUM(C3,C1)", u"F1", "#DIV/0!"},
      {u"SUM(C1,\"x\")", u"F1", "#VALUE!"},
      {u"SUM({1,#REF!},B1)", u"F1", "#REF!"},
      // An error cell outside the summed part does not matter.
      {u"SUM(C2)", u"F1", "1"},
  });
}

TEST_F(TMathFunctions, SumWithinOtherFormulas) {
  Check({
      {u"SUM(B1:B9)*2", u"F1", "27"},
      {u"IF(SUM(C2,B1)>5,\"big\",\"small\")", u"F1", "\"big\""},
      {u"SUM(SUM(B1),SUM(B7))", u"F1", "9.5"},
      {u"IFERROR(SUM(C1:C3),-1)", u"F1", "-1"},
  });
}

TEST_F(TMathFunctions, FunctionsOfOneNumber) {
  Check({
      {u"SIN(PI()/2)", u"F1", "1"},
      {u"COS(0)", u"F1", "1"},
      {u"TAN(0)", u"F1", "0"},
      {u"ATAN(1)*4", u"F1", "3.141592653589793"},
      {u"SQRT(B1*B1)", u"F1", "7"},
      {u"EXP(0)", u"F1", "1"},
      {u"LN(EXP(2))", u"F1", "2"},
      {u"LOG10(1000)", u"F1", "3"},
      {u"ABS(-2.5)", u"F1", "2.5"},
      {u"SIGN(-0.1)", u"F1", "-1"},
      {u"SIGN(0)", u"F1", "0"},
      {u"ASIN(1)*2", u"F1", "3.141592653589793"},
      {u"ACOS(1)", u"F1", "0"},
      {u"SINH(0)", u"F1", "0"},
      {u"COSH(0)", u"F1", "1"},
      {u"TANH(30)", u"F1", "1"},
      {u"ASINH(0)", u"F1", "0"},
      {u"ACOSH(1)", u"F1", "0"},
      {u"ATANH(0)", u"F1", "0"},
      {u"RADIANS(180)", u"F1", "3.141592653589793"},
      {u"DEGREES(PI())", u"F1", "180"},
      {u"PI()", u"F1", "3.141592653589793"},
      // Arguments read as numbers: a text that is one, a Boolean, a
      // reference through its cell, an empty cell as 0.
      {u"ABS(\"-3\")", u"F1", "3"},
      {u"ABS(B4)", u"F1", "3"},
      {u"ABS(B3)", u"F1", "1"},
      {u"COS(B6)", u"F1", "1"},
      {u"ABS(B2)", u"F1", "#VALUE!"},
      {u"ABS(C3)", u"F1", "#N/A"},
      // An area stands for its cell in the formula's row.
      {u"ABS(B1:B9)", u"F7", "2.5"},
      {u"ABS(B1:B9)", u"F20", "#VALUE!"},
  });
}

TEST_F(TMathFunctions, DomainErrorsAreErrorValues) {
  Check({
      {u"SQRT(-4)", u"F1", "#NUM!"},
      {u"LN(0)", u"F1", "#NUM!"},
      {u"LN(-1)", u"F1", "#NUM!"},
      {u"LOG10(0)", u"F1", "#NUM!"},
      {u"ASIN(2)", u"F1", "#NUM!"},
      {u"ACOS(-1.5)", u"F1", "#NUM!"},
      {u"ACOSH(0.5)", u"F1", "#NUM!"},
      {u"ATANH(1)", u"F1", "#NUM!"},
      {u"ATANH(-1)", u"F1", "#NUM!"},
      {u"EXP(1000)", u"F1", "#NUM!"},
      {u"SINH(1000)", u"F1", "#NUM!"},
      {u"COSH(-1000)", u"F1", "#NUM!"},
      {u"LOG(8,2)", u"F1", "3"},
      {u"LOG(100)", u"F1", "2"},
      {u"LOG(0,2)", u"F1", "#NUM!"},
      {u"LOG(8,-2)", u"F1", "#NUM!"},
      {u"LOG(8,1)", u"F1", "#DIV/0!"},
      {u"POWER(2,10)", u"F1", "1024"},
      {u"POWER(2,-2)", u"F1", "0.25"},
      {u"POWER(4,0.5)", u"F1", "2"},
      {u"POWER(0,0)", u"F1", "1"},
      {u"POWER(0,-1)", u"F1", "#NUM!"},
      {u"POWER(-8,1/3)", u"F1", "#NUM!"},
      {u"POWER(10,400)", u"F1", "#NUM!"},
      {u"ATAN2(1,1)*4", u"F1", "3.141592653589793"},
      {u"ATAN2(-1,0)", u"F1", "3.141592653589793"},
      {u"ATAN2(0,0)", u"F1", "#DIV/0!"},
      // The last argument is read first: its error wins.
      // Unlike other functions, the first argument's error comes first.
      {u"ATAN2(#N/A,#NULL!)", u"F1", "#N/A"},
      {u"ATAN2(1,#NULL!)", u"F1", "#NULL!"},
      // Angles past 2^27 radians have lost their fraction of a turn.
      {u"SIN(1.4E+154)", u"F1", "#NUM!"},
      {u"COS(-2^27)", u"F1", "#NUM!"},
      {u"TAN(2^27-1)", u"F1", "3.258456425636783"},
  });
}

TEST_F(TMathFunctions, IntegerDivision) {
  Check({
      // INT rounds down, MOD takes the divisor's sign.
      {u"INT(2.7)", u"F1", "2"},
      {u"INT(-2.5)", u"F1", "-3"},
      {u"INT(-2)", u"F1", "-2"},
      {u"MOD(5,3)", u"F1", "2"},
      {u"MOD(-3,2)", u"F1", "1"},
      {u"MOD(3,-2)", u"F1", "-1"},
      {u"MOD(-3,-2)", u"F1", "-1"},
      {u"MOD(11.25,2.5)", u"F1", "1.25"},
      {u"MOD(5,0)", u"F1", "#DIV/0!"},
      // A remainder lost in the last digits of the quotient is 0, never a
      // near-divisor.
      {u"MOD(0.3,0.1)", u"F1", "0"},
      {u"MOD(26^15,77)", u"F1", "0"},
      // Whole numbers divide exactly, however close to the last digit.
      {u"MOD(3^31-1,14)", u"F1", "2"},
      {u"MOD(2035101521297910,2)", u"F1", "0"},
      {u"MOD(-508775380324475,2)", u"F1", "1"},
      {u"QUOTIENT(7,2)", u"F1", "3"},
      {u"QUOTIENT(-10,3)", u"F1", "-3"},
      {u"QUOTIENT(7,0)", u"F1", "#DIV/0!"},
      {u"QUOTIENT(\"a\",1)", u"F1", "#VALUE!"},
  });
}

TEST_F(TMathFunctions, RoundingOnTheShownDecimals) {
  Check({
      // Ties round away from zero on the decimal number shown, not on the
      // binary value a little below it.
      {u"ROUND(2.5,0)", u"F1", "3"},
      {u"ROUND(-2.5,0)", u"F1", "-3"},
      {u"ROUND(0.125,2)", u"F1", "0.13"},
      {u"ROUND(2.675,2)", u"F1", "2.68"},
      {u"ROUND(-1.475,2)", u"F1", "-1.48"},
      {u"ROUND(1234.5678,2)", u"F1", "1234.57"},
      {u"ROUND(1250,-2)", u"F1", "1300"},
      {u"ROUND(626.3,-3)", u"F1", "1000"},
      {u"ROUND(1.98,-1)", u"F1", "0"},
      {u"ROUND(2.348,)", u"F1", "2"},
      // Digit counts are truncated and may be any size.
      {u"ROUND(2.567,1.9)", u"F1", "2.6"},
      {u"ROUND(1,21)", u"F1", "1"},
      {u"ROUND(6E-27,30)", u"F1", "6e-27"},
      {u"ROUND(123,-400)", u"F1", "0"},
      {u"ROUND(1E308,2)", u"F1", "1e+308"},
      {u"TRUNC(1.9E-8,8)", u"F1", "1e-08"},
      {u"TRUNC(123,16)", u"F1", "123"},
      {u"TRUNC(-8.9)", u"F1", "-8"},
      {u"TRUNC(987.65,-2)", u"F1", "900"},
      {u"ROUNDDOWN(-1.99,1)", u"F1", "-1.9"},
      {u"ROUNDDOWN(8.94-8,2)", u"F1", "0.94"},
      {u"ROUNDUP(1.01,1)", u"F1", "1.1"},
      {u"ROUNDUP(-1.01,0)", u"F1", "-2"},
      {u"ROUNDUP(0.1+0.2,1)", u"F1", "0.3"},
      {u"ROUNDUP(0.001,-2)", u"F1", "100"},
      {u"ROUNDUP(3E9,-9)", u"F1", "3e+09"},
      {u"ROUNDUP(3.2E9,-9)", u"F1", "4e+09"},
      {u"ROUND(\"x\",1)", u"F1", "#VALUE!"},
      {u"ROUND(1,C1)", u"F1", "#DIV/0!"},
  });
}

TEST_F(TMathFunctions, CeilingFloorEvenOdd) {
  Check({
      {u"CEILING(2.5,1)", u"F1", "3"},
      {u"CEILING(2.0625,1)", u"F1", "3"},
      {u"CEILING(-2.5,1)", u"F1", "-2"},
      {u"CEILING(-2.5,-2)", u"F1", "-4"},
      {u"CEILING(1.5,0.1)", u"F1", "1.5"},
      {u"CEILING(0.234,0.01)", u"F1", "0.24"},
      {u"CEILING(5,0)", u"F1", "0"},
      {u"CEILING(5,-1)", u"F1", "#NUM!"},
      {u"FLOOR(2.5,1)", u"F1", "2"},
      {u"FLOOR(2.9375,1)", u"F1", "2"},
      {u"FLOOR(-2.5,1)", u"F1", "-3"},
      {u"FLOOR(-2.5,-2)", u"F1", "-2"},
      {u"FLOOR(5,-1)", u"F1", "#NUM!"},
      {u"FLOOR(5,0)", u"F1", "#DIV/0!"},
      {u"FLOOR(0,0)", u"F1", "0"},
      {u"CEILING.PRECISE(4.3)", u"F1", "5"},
      {u"CEILING.PRECISE(-4.3,-2)", u"F1", "-4"},
      {u"CEILING.PRECISE(5,0)", u"F1", "0"},
      {u"ISO.CEILING(-2.5,2)", u"F1", "-2"},
      {u"FLOOR.PRECISE(-4.3)", u"F1", "-5"},
      {u"FLOOR.PRECISE(4.3,-2)", u"F1", "4"},
      {u"EVEN(1.5)", u"F1", "2"},
      {u"EVEN(3)", u"F1", "4"},
      {u"EVEN(-1)", u"F1", "-2"},
      {u"EVEN(0)", u"F1", "0"},
      {u"ODD(1.5)", u"F1", "3"},
      {u"ODD(2)", u"F1", "3"},
      {u"ODD(2.5)", u"F1", "3"},
      {u"ODD(3)", u"F1", "3"},
      {u"ODD(0)", u"F1", "1"},
      {u"ODD(-0.5)", u"F1", "-1"},
      {u"ODD(-2)", u"F1", "-3"},
      // Beyond the 32-bit integers.
      {u"ODD(5E9)", u"F1", "5000000001"},
      {u"EVEN(-5E9-1)", u"F1", "-5000000002"},
  });
}

TEST_F(TMathFunctions, FactorialsCombinationsAndRomanNumerals) {
  Check({
      {u"FACT(0)", u"F1", "1"},
      {u"FACT(5.9)", u"F1", "120"},
      {u"FACT(170)", u"F1", "7.257415615307999e+306"},
      {u"FACT(50)", u"F1", "3.0414093201713376e+64"},
      {u"FACT(171)", u"F1", "#NUM!"},
      {u"FACT(-1)", u"F1", "#NUM!"},
      {u"FACT(\"x\")", u"F1", "#VALUE!"},
      {u"FACT(#N/A)", u"F1", "#N/A"},
      {u"FACT(B6)", u"F1", "1"},
      {u"COMBIN(4,2)", u"F1", "6"},
      {u"COMBIN(12.5,2)", u"F1", "66"},
      {u"COMBIN(12,0)", u"F1", "1"},
      {u"COMBIN(200,2)", u"F1", "19900"},
      {u"COMBIN(1030,515)", u"F1", "#NUM!"},
      {u"COMBIN(1E15,1E14)", u"F1", "#NUM!"},
      {u"COMBIN(2,4)", u"F1", "#NUM!"},
      {u"COMBIN(-8,2)", u"F1", "#NUM!"},
      {u"ROMAN(1999)", u"F1", "\"MCMXCIX\""},
      {u"ROMAN(499)", u"F1", "\"CDXCIX\""},
      {u"ROMAN(499,1)", u"F1", "\"LDVLIV\""},
      {u"ROMAN(499,2)", u"F1", "\"XDIX\""},
      {u"ROMAN(499,4)", u"F1", "\"ID\""},
      {u"ROMAN(499,TRUE)", u"F1", "\"CDXCIX\""},
      {u"ROMAN(499,FALSE)", u"F1", "\"ID\""},
      {u"ROMAN(3999)", u"F1", "\"MMMCMXCIX\""},
      {u"ROMAN(0)", u"F1", "\"\""},
      {u"ROMAN(4000)", u"F1", "#VALUE!"},
      {u"ROMAN(-1)", u"F1", "#VALUE!"},
      {u"ROMAN(10,5)", u"F1", "#VALUE!"},
  });
}

TEST_F(TMathFunctions, RandomNumbersStayWithinZeroAndOne) {
  for (int i = 0; i < 200; ++i) {
    const std::string text = Eval(u"RAND()");
    const double r = std::stod(text);
    ASSERT_GE(r, 0.0) << text;
    ASSERT_LE(r, 1.0) << text;
  }
  EXPECT_NE(Eval(u"RAND()"), Eval(u"RAND()"));
}

// RAND draws from its workbook's generator: a workbook made after another
// drew its numbers draws the same ones.
TEST_F(TMathFunctions, EveryWorkbookDrawsItsOwnRandomNumbers) {
  struct TOther : TMathFunctions {
    void TestBody() override {}
  };
  std::vector<std::string> drawn, again;
  for (int i = 0; i < 3; ++i) drawn.push_back(Eval(u"RAND()"));
  TOther other;
  for (int i = 0; i < 3; ++i) again.push_back(other.Eval(u"RAND()"));
  EXPECT_EQ(again, drawn);
  EXPECT_NE(Eval(u"RAND()"), drawn[0]);
}

TEST_F(TMathFunctions, RandFillsALargeArrayFormula) {
  // RAND entered as one array formula over 100,000 cells of column F.
  const std::vector<TXLSPtgs> code = Compile(u"RAND()", 5, 0);
  const TXLSFormulaArea area{5, 0, 5, 99999};
  const std::string first = test::CachedValueText(
      Handler.EvaluateFormula(0, 5, 0, code.data(), static_cast<int32_t>(code.size()), &area));
  const double r = std::stod(first);
  EXPECT_GE(r, 0.0);
  EXPECT_LE(r, 1.0);
}

TEST_F(TMathFunctions, ProductAndSumOfSquares) {
  Check({
      {u"PRODUCT(2,3,4)", u"F1", "24"},
      {u"PRODUCT(2,{2,3})", u"F1", "12"},
      // SUM's rules: typed values convert, cells count only as numbers.
      {u"PRODUCT(\"2\",TRUE,B1)", u"F1", "14"},
      {u"PRODUCT(B1:B9)", u"F1", "70"},
      {u"PRODUCT(B1:B9,C1)", u"F1", "#DIV/0!"},
      {u"PRODUCT(\"x\")", u"F1", "#VALUE!"},
      // Without any number the product is 0, not 1.
      {u"PRODUCT(E1:E5)", u"F1", "0"},
      {u"PRODUCT(B2:B3)", u"F1", "0"},
      {u"SUMSQ(3,4)", u"F1", "25"},
      {u"SUMSQ(B1:B9,{1,2})", u"F1", "76.25"},
      {u"SUMSQ(TRUE,\"2\")", u"F1", "5"},
      {u"SUMSQ(E1:E5)", u"F1", "0"},
      {u"SUMSQ(C1:C3)", u"F1", "#DIV/0!"},
      {u"SUMSQ(B:B)", u"F1", "71.25"},
  });
}

TEST_F(TMathFunctions, SumProduct) {
  Check({
      {u"SUMPRODUCT(H1:I2,H1:I2)", u"F1", "30"},
      {u"SUMPRODUCT(H1:H2,J1:J2)", u"F1", "23"},
      {u"SUMPRODUCT(H1:H2,J1:J2,{2;10})", u"F1", "190"},
      {u"SUMPRODUCT(H1:I2)", u"F1", "10"},
      // Arrays and single values take part; elements that are not numbers
      // count as 0.
      {u"SUMPRODUCT({1,2,3},{4,5,6})", u"F1", "32"},
      {u"SUMPRODUCT(3,B1)", u"F1", "21"},
      // Single values that are texts do not count as 0.
      {u"SUMPRODUCT(B4,B1)", u"F1", "#VALUE!"},
      {u"SUMPRODUCT(B3,B1)", u"F1", "0"},
      {u"SUMPRODUCT(B1:B4,B1:B4)", u"F1", "49"},
      {u"SUMPRODUCT(B1:B2,C1:C2)", u"F1", "#DIV/0!"},
      // Sizes must match, shape included.
      {u"SUMPRODUCT(H1:H2,H1:I1)", u"F1", "#VALUE!"},
      {u"SUMPRODUCT(H1:I2,J1:J2)", u"F1", "#VALUE!"},
      {u"SUMPRODUCT((B1,B7))", u"F1", "#VALUE!"},
      // Whole columns walk only the cells that exist.
      {u"SUMPRODUCT(H:H,J:J)", u"F1", "23"},
      {u"SUMPRODUCT(A:XFD,A:XFD)", u"F1", "#DIV/0!"},
  });
}

// SUMPRODUCT of plain areas of one shape reads the cells run by run; given
// anything else it goes element by element. Both must give one result:
// each case is checked as written and with a trailing array of ones of its
// shape (which sends it element by element without changing a product; the
// areas then lie within the rows the sheet uses, since beside a computed
// array an area is cut to them).
// Sheet1: A1:A6 1E+20, 2.5, "t", TRUE, blank, a formula whose result is 4;
// B1:B6 1, 4, 3, 2, 7, 0.5; C1:C6 1; D1:E2 {1E+20,1;-1E+20,1}, F1:G2 1;
// H1:H3 1, #N/A, 2; I1:I3 #DIV/0!, 1, 1; K1365:M1366 {1E+20,1,0;-1E+20,1,0}
// and N1365:P1366 1 (they straddle the rows read at once for three
// columns). Sheet2: A1:A3 2, "x", 3; B1:B3 5, 7, FALSE.
struct TSumProductOfAreas : test::TFormulaCaseFixture {
  TSumProductOfAreas() {
    Book.Num(u"A1", 1e20);
    Book.Num(u"A2", 2.5);
    Book.Str(u"A3", u"t");
    Book.Bool(u"A4", true);
    Book.Blank(u"A5");
    Book.FormulaNum(u"A6", 4);
    const double b[] = {1, 4, 3, 2, 7, 0.5};
    for (int32_t i = 0; i < 6; ++i) {
      const std::u16string row(1, static_cast<char16_t>(u'1' + i));
      Book.Num(u"B" + row, b[i]);
      Book.Num(u"C" + row, 1);
    }
    for (const char16_t* at : {u"D", u"K"}) {
      const std::u16string col(at), top = at[0] == u'D' ? u"1" : u"1365", next = at[0] == u'D' ? u"2" : u"1366";
      const std::u16string right(1, static_cast<char16_t>(at[0] + 1));
      Book.Num(col + top, 1e20);
      Book.Num(right + top, 1);
      Book.Num(col + next, -1e20);
      Book.Num(right + next, 1);
    }
    Book.Num(u"M1365", 0);
    Book.Num(u"M1366", 0);
    for (const char16_t* cell : {u"F1", u"G1", u"F2", u"G2", u"N1365", u"O1365", u"P1365", u"N1366", u"O1366", u"P1366"})
      Book.Num(cell, 1);
    Book.Num(u"H1", 1);
    Book.Err(u"H2", errNA);
    Book.Num(u"H3", 2);
    Book.Err(u"I1", errDiv0);
    Book.Num(u"I2", 1);
    Book.Num(u"I3", 1);
    Book.Num(u"A1", 2, 1);
    Book.Str(u"A2", u"x", 1);
    Book.Num(u"A3", 3, 1);
    Book.Num(u"B1", 5, 1);
    Book.Num(u"B2", 7, 1);
    Book.Bool(u"B3", false, 1);
  }
};

TEST_F(TSumProductOfAreas, AreasGiveWhatElementByElementGives) {
  struct TCase {
    const char16_t* Args;
    const char16_t* Shape;  // an area of the arguments' shape
    const char* Expected;
  };
  const TCase cases[] = {
      // Texts, Booleans, blanks and missing cells count as 0; a formula's
      // result counts.
      {u"A2:A6,B2:B6", u"A2:A6", "12"},
      {u"A2:A6,B2:B6,C2:C6", u"A2:A6", "12"},
      {u"B1:B6", u"B1:B6", "17.5"},
      // Added in reading order, row by row: 1E+20+1-1E+20+1.
      {u"D1:E2,F1:G2", u"D1:E2", "1"},
      {u"K1:M1366,N1:P1366", u"K1:M1366", "1"},
      {u"F1:G2,D1:E2", u"F1:G2", "1"},
      // The first error in reading order is the result, whichever argument
      // holds it.
      {u"H1:H3,I1:I3", u"H1:H3", "#DIV/0!"},
      {u"I2:I3,H2:H3", u"I2:I3", "#N/A"},
      {u"B1:B3,H1:H3", u"B1:B3", "#N/A"},
      // Sizes and shapes must match.
      {u"A1:A6,B1:B5", u"A1:A6", "#VALUE!"},
      {u"D1:E2,B1:B4", u"D1:E2", "#VALUE!"},
      // Areas past the cells the sheet holds, in part or whole; another
      // sheet's cells.
      {u"B1:B1000,C1:C1000", u"B1:B1000", "17.5"},
      {u"B100:B200,C100:C200", u"B100:B200", "0"},
      {u"B5:B10,C5:C10", u"B5:B10", "7.5"},
      {u"Sheet2!A1:A3,Sheet2!B1:B3", u"A1:A3", "10"},
      {u"Sheet2!A1:B3,B1:C3", u"A1:B3", "23"},
  };
  for (const TCase& c : cases) {
    const std::u16string areas = u"SUMPRODUCT(" + std::u16string(c.Args) + u")";
    const std::u16string shape(c.Shape);
    const std::u16string general =
        u"SUMPRODUCT(" + std::u16string(c.Args) + u",ROW(" + shape + u")*0+COLUMN(" + shape + u")*0+1)";
    EXPECT_EQ(Eval(areas.c_str()), c.Expected) << U8(areas);
    EXPECT_EQ(Eval(general.c_str()), c.Expected) << U8(general);
  }
  // Areas past the rows the sheet uses, whole columns and single cells.
  Check({
      {u"SUMPRODUCT(K1:M2000,N1:P2000)", u"F9", "1"},
      {u"SUMPRODUCT(B:B,C:C)", u"F9", "17.5"},
      {u"SUMPRODUCT(A:A,B:B)", u"F9", "1e+20"},
      {u"SUMPRODUCT(H:I,H:I)", u"F9", "#DIV/0!"},
      {u"SUMPRODUCT(A3,B3)", u"F9", "#VALUE!"},
      {u"SUMPRODUCT(A4,B4)", u"F9", "0"},
  });
}

// SUMPRODUCT over areas of a block or more, inside a calculation, reads
// each area of constants from its numbers laid out for the calculation;
// areas holding a formula or an error are walked. Either way the sum must
// be the walk's, bit for bit.
// Rows 1..6000: P numbers with a text (P100), TRUE (P200), a blank (P300)
// and no cell (P400); Q numbers; R numbers in rows 1..5000 only; Y numbers
// with #N/A (Y3000) before #DIV/0! (Y4000); Z numbers with a formula whose
// result is 4 (Z10). S1:U2000 ±1E+20, 1, the row, V1:X2000 1 (reading
// order matters). Sheet2 A1:A6000 numbers.
struct TKeptSumProductAreas : test::TFormulaCaseFixture {
  TKeptSumProductAreas() {
    for (int32_t row = 1; row <= 6000; ++row) {
      const std::u16string at = U16(std::to_string(row));
      if (row != 400) Book.Num(u"P" + at, static_cast<double>((row * 37) % 101 - 50) / 4.0);
      Book.Num(u"Q" + at, row % 7 + 0.25);
      if (row <= 5000) Book.Num(u"R" + at, row % 3 + 0.1);
      Book.Num(u"Y" + at, row % 5);
      Book.Num(u"Z" + at, row % 11 - 5);
      Book.Num(u"A" + at, row % 13 * 0.5, 1);
      if (row <= 2000) {
        Book.Num(u"S" + at, row % 2 ? 1e20 : -1e20);
        Book.Num(u"T" + at, 1);
        Book.Num(u"U" + at, row);
        for (const char16_t* col : {u"V", u"W", u"X"}) Book.Num(col + at, 1);
      }
    }
    Book.Str(u"P100", u"t");
    Book.Bool(u"P200", true);
    Book.Blank(u"P300");
    Book.Err(u"Y3000", errNA);
    Book.Err(u"Y4000", errDiv0);
    Book.FormulaNum(u"Z10", 4);
  }

  TValueStack& Stack() { return Handler.Evaluator().Stack(); }

  TXLSFormulaValue Value(const std::u16string& AFormula) {
    const std::vector<TXLSPtgs> code = Compile(AFormula.c_str(), 0, 0);
    return Handler.EvaluateFormula(0, 0, 0, code.data(), static_cast<int32_t>(code.size()));
  }
  // The answer with the calculation's kept areas (a fresh set), and with
  // none: the walk.
  TXLSFormulaValue Kept(const std::u16string& AFormula) {
    Stack().SetRangeIndexing(false);
    Stack().SetRangeIndexing(true);
    return Value(AFormula);
  }
  TXLSFormulaValue Walked(const std::u16string& AFormula) {
    Stack().SetRangeIndexing(false);
    return Value(AFormula);
  }
};

TEST_F(TKeptSumProductAreas, KeptAreasSumAsTheWalkDoes) {
  const struct {
    const char16_t* Formula;
    const char* Expected;  // the value to 15 digits, or the error
    // The element-by-element loop checked too: only for areas within the
    // rows the sheet uses (beside a computed array an area is cut to them).
    bool Elements = true;
  } cases[] = {
      // Texts, Booleans, blanks and missing cells count as 0.
      {u"SUMPRODUCT(P1:P6000,Q1:Q6000)", nullptr},
      {u"SUMPRODUCT(P1:P6000,Q1:Q6000,Q1:Q6000)", nullptr},
      {u"SUMPRODUCT(Q1:Q6000)", nullptr},
      // A formula among the constants: that area walked, the others kept.
      {u"SUMPRODUCT(P1:P6000,Z1:Z6000,Q1:Q6000)", nullptr},
      // The first error in reading order, whichever area holds it.
      {u"SUMPRODUCT(P1:P6000,Y1:Y6000)", "#N/A"},
      {u"SUMPRODUCT(Y2:Y6000,Z1:Z5999)", "#N/A"},
      // Areas of unequal stored lengths, past the rows the sheet uses, whole
      // columns, shifted, on another sheet.
      {u"SUMPRODUCT(Q1:Q6000,R1:R6000)", nullptr},
      {u"SUMPRODUCT(R1:R9000,Q1:Q9000)", nullptr, false},
      {u"SUMPRODUCT(P:P,Q:Q)", nullptr, false},
      {u"SUMPRODUCT(Q3001:Q9000,P3001:P9000)", nullptr, false},
      {u"SUMPRODUCT(P2:P6000,Q1:Q5999)", nullptr},
      {u"SUMPRODUCT(Q1:Q6000,Sheet2!A1:A6000)", nullptr},
      // Three columns a row: ±1E+20 cancel only when added in reading order.
      {u"SUMPRODUCT(S1:U2000,V1:X2000)", "2001"},
  };
  for (const auto& c : cases) {
    const TXLSFormulaValue kept = Kept(c.Formula), walked = Walked(c.Formula);
    EXPECT_EQ(kept.ValType, walked.ValType) << U8(c.Formula);
    if (kept.ValType == xfvtFloat && walked.ValType == xfvtFloat) {
      EXPECT_EQ(std::bit_cast<uint64_t>(kept.vFloat), std::bit_cast<uint64_t>(walked.vFloat))
          << U8(c.Formula) << ": " << kept.vFloat << " against " << walked.vFloat;
    }
    if (c.Expected) {
      EXPECT_EQ(test::CachedValueText(kept), c.Expected) << U8(c.Formula);
    }
    if (!c.Elements) continue;
    // The element-by-element loop (an array of ones added) agrees.
    const std::u16string formula(c.Formula);
    const std::u16string first = formula.substr(11, formula.find_first_of(u",)", 11) - 11);
    const std::u16string general =
        formula.substr(0, formula.size() - 1) + u",ROW(" + first + u")*0+COLUMN(" + first + u")*0+1)";
    EXPECT_EQ(test::CachedValueText(Kept(general)), test::CachedValueText(kept)) << U8(general);
  }
}

// Formulas over the same areas calculated as a workbook: the constants
// edited between calculations, then a formula put into an area whose value
// changes in the calculation that reads it.
TEST(KeptSumProductAreas, CalculationsSeeTheAreasAsEdited) {
  test::TEvalTestWorkbook book;
  TXLSFormulaHandler handler(book.Manager);
  const auto formula = [&](const char16_t* ACell, const char16_t* AText) {
    test::PutFormula(book, handler, ACell, AText);
  };
  for (int32_t row = 0; row < 5000; ++row) {
    book.Cells().StoreFloat(0, row, 0, 1);
    book.Cells().StoreFloat(1, row, 0, 2);
  }
  // SUMIFS over the same areas reads them kept from its second formula.
  for (const char16_t* cell : {u"C1", u"C2", u"C3"}) formula(cell, u"SUMPRODUCT(A1:A5000,B1:B5000)");
  for (const char16_t* cell : {u"D1", u"D2", u"D3"}) formula(cell, u"SUMIFS(B1:B5000,A1:A5000,1)");
  const auto results = [&] {
    std::vector<std::string> texts;
    for (int32_t col : {2, 3})
      for (int32_t row = 0; row < 3; ++row) {
        TXLSFormulaValue v;
        ReadCellValue(&book.Cells(), col, row, v);
        texts.push_back(test::CachedValueText(v));
      }
    return texts;
  };
  const auto expect = [&](const char* ASumProduct, const char* ASumifs) {
    std::vector<std::string> texts(3, ASumProduct);
    texts.insert(texts.end(), 3, ASumifs);
    EXPECT_EQ(results(), texts);
  };
  handler.Calculate();
  expect("10000", "10000");
  book.Num(u"A10", 3);
  handler.Calculate();
  expect("10004", "9998");
  // A20 a formula, =E1*10, its stored value stale until calculated.
  book.Num(u"E1", 7);
  formula(u"A20", u"E1*10");
  handler.Calculate();
  expect("10142", "9996");
  book.Num(u"E1", 0);
  handler.Calculate();
  expect("10002", "9996");
  EXPECT_EQ(handler.Evaluator().Stack().RangeIndexes(), nullptr);
}

TEST_F(TMathFunctions, PairedSumsOfSquares) {
  Check({
      {u"SUMX2MY2(H1:H2,J1:J2)", u"F1", "-51"},
      {u"SUMX2PY2(H1:H2,J1:J2)", u"F1", "71"},
      {u"SUMXMY2(H1:H2,J1:J2)", u"F1", "25"},
      {u"SUMXMY2({1,2},{2,4})", u"F1", "5"},
      // Paired in reading order whatever the shapes.
      {u"SUMXMY2(H1:I1,J1:J2)", u"F1", "32"},
      {u"SUMXMY2(2,4)", u"F1", "4"},
      // Only positions where both are numbers count.
      {u"SUMX2PY2(B1:B3,H1:H3)", u"F1", "50"},
      {u"SUMX2MY2(B2:B3,H1:H2)", u"F1", "#DIV/0!"},
      {u"SUMX2MY2(H1:H3,J1:J2)", u"F1", "#N/A"},
      {u"SUMX2MY2(C1:C2,H1:H2)", u"F1", "#DIV/0!"},
      {u"SUMX2MY2((H1,H2),J1:J2)", u"F1", "#VALUE!"},
      {u"SUMXMY2(H:H,J:J)", u"F1", "25"},
  });
}

TEST_F(TMathFunctions, MatrixFunctions) {
  Check({
      {u"MDETERM(H1:I2)", u"F1", "-2"},
      {u"ROUND(MDETERM({3,6,1;1,1,0;3,10,2}),12)", u"F1", "1"},
      {u"MDETERM({3,6;1,1})", u"F1", "-3"},
      {u"MDETERM(5)", u"F1", "5"},
      {u"MDETERM(K1:L2)", u"F1", "0"},
      {u"MDETERM(H1:J2)", u"F1", "#VALUE!"},
      // Every element must be a number.
      {u"MDETERM(H2:I3)", u"F1", "#VALUE!"},
      {u"MDETERM({1,\"a\";2,3})", u"F1", "#VALUE!"},
      {u"MDETERM(B1:C2)", u"F1", "#VALUE!"},
      {u"MDETERM((H1,H2))", u"F1", "#VALUE!"},
      // Too large to eliminate: refused, not computed.
      {u"MDETERM(A1:BXX2000)", u"F1", "#NUM!"},
      {u"MDETERM(A:XFD)", u"F1", "#NUM!"},
      // The elements weighed by powers of ten show them all.
      {u"SUMPRODUCT(MINVERSE(H1:I2),{1,10;100,1000})", u"F1", "-342"},
      {u"SUMPRODUCT(MINVERSE({2}),1)", u"F1", "0.5"},
      {u"MINVERSE(K1:L2)", u"F1", "#NUM!"},
      {u"MINVERSE(H1:J2)", u"F1", "#VALUE!"},
      {u"SUMPRODUCT(MMULT(H1:I2,J1:J2),{1;10})", u"F1", "407"},
      {u"SUMPRODUCT(MMULT(H1:I2,H1:I2),{1,10;100,1000})", u"F1", "23607"},
      {u"SUMPRODUCT(MMULT({1,2,3},{1;2;3}),1)", u"F1", "14"},
      {u"MMULT(J1:J2,H1:I2)", u"F1", "#VALUE!"},
      {u"MMULT(H1:I2,B1:B2)", u"F1", "#VALUE!"},
      {u"SUMPRODUCT(TRANSPOSE(H1:I2),{1,10;100,1000})", u"F1", "4231"},
      {u"SUMPRODUCT(TRANSPOSE({1,2,3}),{1;10;100})", u"F1", "321"},
      {u"SUMPRODUCT(TRANSPOSE(J1:J2),{1,10})", u"F1", "65"},
      {u"TRANSPOSE((H1,H2))", u"F1", "#VALUE!"},
  });
}

// What each function of lists answers when its lists hold no number (E1:E5
// is empty, B2:B3 holds a text and a Boolean).
TEST_F(TMathFunctions, AnswersWithoutAnyNumber) {
  Check({
      {u"SUM(E1:E5)", u"F1", "0"},
      {u"PRODUCT(E1:E5)", u"F1", "0"},
      {u"PRODUCT(B2:B3)", u"F1", "0"},
      {u"SUMSQ(E1:E5)", u"F1", "0"},
      {u"SUMPRODUCT(E1:E5)", u"F1", "0"},
      {u"SUMPRODUCT(E1:E2,B2:B3)", u"F1", "0"},
      {u"SUMX2MY2(E1:E2,B2:B3)", u"F1", "#DIV/0!"},
      {u"SUMX2PY2(E1:E2,H1:H2)", u"F1", "#DIV/0!"},
      {u"SUMXMY2(E1:E5,E1:E5)", u"F1", "#DIV/0!"},
      {u"MDETERM(E1:F2)", u"F1", "#VALUE!"},
      {u"MINVERSE(E1:F2)", u"F1", "#VALUE!"},
      {u"MMULT(E1:F2,E1:F2)", u"F1", "#VALUE!"},
  });
}

// Whole sheets (17 billion cells) and whole columns give an answer at once,
// walking only the cells that exist, or are refused as #NUM!.
TEST_F(TMathFunctions, WholeSheetsAreBounded) {
  Check({
      {u"PRODUCT(A:XFD)", u"F1", "#DIV/0!"},
      {u"PRODUCT(Sheet2!A:XFD)", u"F1", "-5"},
      {u"SUMSQ(Sheet2!A:XFD)", u"F1", "26"},
      {u"SUMPRODUCT(Sheet2!A:XFD,Sheet2!A:XFD)", u"F1", "26"},
      {u"SUMX2PY2(Sheet2!A:XFD,Sheet2!A:XFD)", u"F1", "52"},
      {u"SUMXMY2(Sheet2!A:A,Sheet2!B:B)", u"F1", "#DIV/0!"},
      {u"TRANSPOSE(A:XFD)", u"F1", "#NUM!"},
      {u"MINVERSE(A:XFD)", u"F1", "#NUM!"},
      {u"MMULT(A:XFD,A:XFD)", u"F1", "#NUM!"},
      {u"MMULT(Sheet2!A1:A3,Sheet2!A:XFD)", u"F1", "#NUM!"},
  });
}

}  // namespace
}  // namespace xls
