// The order statistics (MEDIAN, LARGE, SMALL, PERCENTILE, QUARTILE,
// PERCENTRANK, TRIMMEAN, RANK) of a range of constants that a calculation
// reads again answer from the range's numbers kept sorted for the
// calculation, and the sort of long lists of numbers those use.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "FormulaCaseFixture.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSNumberSort.h"
#include "workbook/formula/XLSRangeIndexes.h"
#include "workbook/formula/XLSValueStack.h"

namespace xls {
namespace kept_order_stats_test {

// A1:A13 5, "x", TRUE, -2, blank (formatted), missing, 3.5, 5, the text "7",
// 0, 100, FALSE, -0.5: the numbers -2, -0.5, 0, 3.5, 5, 5, 100.
// B1:B5 1, #N/A, 2, #DIV/0!, 3; C1 #VALUE!, C2 4.
// D1:D3 1, a formula whose result is 50, 2. G and H: see below.
struct TKeptOrderStatistics : test::TFormulaCaseFixture {
  TKeptOrderStatistics() {
    Book.Num(u"A1", 5);
    Book.Str(u"A2", u"x");
    Book.Bool(u"A3", true);
    Book.Num(u"A4", -2);
    Book.Blank(u"A5");
    Book.Num(u"A7", 3.5);
    Book.Num(u"A8", 5);
    Book.Str(u"A9", u"7");
    Book.Num(u"A10", 0);
    Book.Num(u"A11", 100);
    Book.Bool(u"A12", false);
    Book.Num(u"A13", -0.5);
    Book.Num(u"B1", 1);
    Book.Err(u"B2", errNA);
    Book.Num(u"B3", 2);
    Book.Err(u"B4", errDiv0);
    Book.Num(u"B5", 3);
    Book.Err(u"C1", errValue);
    Book.Num(u"C2", 4);
    Book.Num(u"D1", 1);
    Book.FormulaNum(u"D2", 50);
    Book.Num(u"D3", 2);
    // Lists long enough for the sort by bits: G1:G5000 numbers of both
    // signs with a text among them, H1:H5000 the same with #N/A in H4000.
    for (int32_t row = 1; row <= 5000; ++row) {
      const std::u16string at = U16(std::to_string(row));
      const double number = static_cast<double>((row * 7919) % 10007 - 5000) / 8.0;
      Book.Num(u"G" + at, number);
      Book.Num(u"H" + at, number);
    }
    Book.Str(u"G2500", u"x");
    Book.Err(u"H4000", errNA);
  }

  TValueStack& Stack() { return Handler.Evaluator().Stack(); }

  // The answer of a walk over the cells, without a cache.
  std::string Walked(const std::u16string& AFormula) {
    Stack().SetRangeIndexing(false);
    return Eval(AFormula.c_str(), u"J1");
  }

  // The answer of the second evaluation in a fresh cache: where the range
  // can be kept, from its kept numbers.
  std::string Kept(const std::u16string& AFormula) {
    Stack().SetRangeIndexing(false);
    Stack().SetRangeIndexing(true);
    Eval(AFormula.c_str(), u"J1");  // the first read only notes the range
    return Eval(AFormula.c_str(), u"J1");
  }
};

TEST_F(TKeptOrderStatistics, KeptNumbersAnswerAsTheWalkDoes) {
  // Each range with each function: numbers among texts, Booleans and blanks
  // (odd and even counts), none at all, errors (the first in the walk's
  // order answers, row by row), a formula among constants (walked), a
  // whole column.
  const std::vector<const char16_t*> ranges = {u"A1:A13", u"A1:A12", u"A2:A3", u"B1:B5",
                                               u"B1:C5",  u"C2:C2",  u"D1:D3", u"A:A", u"G1:G5000", u"H1:H5000"};
  const std::vector<std::pair<const char16_t*, const char16_t*>> calls = {
      {u"MEDIAN(", u")"},          {u"LARGE(", u",1)"},         {u"LARGE(", u",2)"},
      {u"SMALL(", u",3)"},         {u"SUM(SMALL(", u",{1,2}))"}, {u"PERCENTILE(", u",0.3)"},
      {u"PERCENTILE.EXC(", u",0.2)"}, {u"QUARTILE(", u",1)"},    {u"QUARTILE.EXC(", u",3)"},
      {u"PERCENTRANK(", u",3.5)"}, {u"PERCENTRANK.EXC(", u",4)"}, {u"TRIMMEAN(", u",0.3)"},
      {u"RANK(5,", u")"},          {u"RANK(5,", u",1)"},         {u"RANK(4,", u")"},
      {u"MEDIAN(7,", u")"},        {u"AGGREGATE(12,6,", u")"},   {u"AGGREGATE(12,4,", u")"}};
  for (const char16_t* range : ranges)
    for (const auto& [head, tail] : calls) {
      const std::u16string formula = head + std::u16string(range) + tail;
      EXPECT_EQ(Kept(formula), Walked(formula)) << U8(formula);
    }
  // The same answers by hand, from the kept numbers.
  const std::vector<std::pair<const char16_t*, const char*>> expected = {
      {u"MEDIAN(A1:A13)", "3.5"},
      {u"MEDIAN(A1:A12)", "4.25"},
      {u"MEDIAN(A2:A3)", "#NUM!"},
      {u"MEDIAN(B1:B5)", "#N/A"},
      {u"MEDIAN(C1:C2)", "#VALUE!"},
      {u"MEDIAN(D1:D3)", "2"},
      {u"LARGE(A1:A13,1)", "100"},
      {u"LARGE(A1:A13,2)", "5"},
      {u"SMALL(A1:A13,3)", "0"},
      {u"SMALL(A1:A13,8)", "#NUM!"},
      {u"QUARTILE(A1:A13,1)", "-0.25"},
      {u"PERCENTRANK(A1:A13,3.5)", "0.5"},
      {u"TRIMMEAN(A1:A13,0.3)", "2.6"},
      {u"RANK(5,A1:A13)", "2"},
      {u"RANK(5,A1:A13,1)", "5"},
      {u"RANK(-0.5,A1:A13,1)", "2"},
      {u"RANK(4,A1:A13)", "#N/A"},
  };
  for (const auto& [formula, value] : expected) EXPECT_EQ(Kept(formula), value) << U8(formula);
  // The second read kept the range: a third finds it kept.
  Kept(u"MEDIAN(A1:A13)");
  EXPECT_NE(Stack().RangeIndexes()->Find(&Book.Cells(), 0, 0, 0, 12), nullptr);
}

// Formulas over one range and over ranges that overlap it, calculated as
// a workbook: the constants edited between calculations, then a formula
// put into the range whose value changes in the calculation that reads it.
TEST(KeptOrderStatistics, CalculationsSeeTheRangeAsEdited) {
  test::TEvalTestWorkbook book;
  TXLSFormulaHandler handler(book.Manager);
  const auto formula = [&](const char16_t* ACell, const char16_t* AText) {
    test::PutFormula(book, handler, ACell, AText);
  };
  const double numbers[] = {4, 1, 3, 5, 2, 10};
  for (int32_t row = 0; row < 6; ++row) book.Cells().StoreFloat(0, row, 0, numbers[row]);
  // Each formula three times: the first notes the range, the second keeps
  // it, the third reads it kept.
  const char16_t* formulas[] = {u"MEDIAN(A1:A5)", u"MEDIAN(A1:A4)", u"LARGE(A1:A6,2)", u"PERCENTILE(A1:A6,0.5)"};
  const char16_t* cells[][3] = {
      {u"B1", u"B2", u"B3"}, {u"C1", u"C2", u"C3"}, {u"D1", u"D2", u"D3"}, {u"F1", u"F2", u"F3"}};
  for (size_t i = 0; i < 4; ++i)
    for (const char16_t* cell : cells[i]) formula(cell, formulas[i]);
  const auto results = [&] {
    std::vector<std::string> texts;
    for (const auto& three : cells)
      for (const char16_t* cell : three) {
        int32_t col = 0, row = 0;
        test::TEvalTestWorkbook::Pos(cell, col, row);
        TXLSFormulaValue v;
        ReadCellValue(&book.Cells(), col, row, v);
        texts.push_back(test::CachedValueText(v));
      }
    return texts;
  };
  const auto thrice = [](std::vector<std::string> AValues) {
    std::vector<std::string> all;
    for (const std::string& value : AValues) all.insert(all.end(), 3, value);
    return all;
  };
  handler.Calculate();
  EXPECT_EQ(results(), thrice({"3", "3.5", "5", "3.5"}));
  book.Num(u"A2", 9);
  handler.Calculate();
  EXPECT_EQ(results(), thrice({"4", "4.5", "9", "4.5"}));
  // A3 a formula, =E1*10, its stored value stale until calculated.
  book.Num(u"E1", 7);
  formula(u"A3", u"E1*10");
  handler.Calculate();
  EXPECT_EQ(results(), thrice({"5", "7", "10", "7"}));
  book.Num(u"E1", 0);
  handler.Calculate();
  EXPECT_EQ(results(), thrice({"4", "4.5", "9", "4.5"}));
  // Read through INDIRECT the range is no known precedent: its readers run
  // before H5's formula, then again after it, with its new value.
  for (int32_t row = 0; row < 4; ++row) book.Cells().StoreFloat(7, row, 0, row + 1);  // H1:H4 1 .. 4
  book.Num(u"E2", 5);
  formula(u"H5", u"E2*10");
  for (const char16_t* cell : {u"I1", u"I2", u"I3"}) formula(cell, u"MEDIAN(INDIRECT(\"H1:H5\"))");
  handler.Calculate();
  book.Num(u"E2", -5);
  handler.Calculate();
  for (int32_t row = 0; row < 3; ++row) {
    TXLSFormulaValue v;
    ReadCellValue(&book.Cells(), 8, row, v);
    EXPECT_EQ(test::CachedValueText(v), "2") << "I" << row + 1;  // -50, 1, 2, 3, 4
  }
  // Nothing is kept once the calculation ends.
  EXPECT_EQ(handler.Evaluator().Stack().RangeIndexes(), nullptr);
}

// The sort by bits gives std::sort's order, with -0.0 before 0.0 and the
// bits of every number kept, for short and long lists of every kind.
TEST(KeptOrderStatistics, NumbersSortAsByComparison) {
  std::mt19937_64 random(20240601);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-300, 300);
  std::uniform_int_distribution<int> small(-50, 50);
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double specials[] = {-0.0, 0.0, inf, -inf, tiny, -tiny, 1.0, -1.0};
  const auto anyNumber = [&](size_t) { return std::ldexp(unit(random), exponent(random)); };
  const std::vector<std::tuple<const char*, size_t, std::function<double(size_t)>>> lists = {
      {"empty", 0, anyNumber},
      {"short", 100, anyNumber},
      {"below the radix sort", 4095, anyNumber},
      {"every magnitude and sign", 100000, anyNumber},
      {"small integers, many equal", 50000, [&](size_t) { return double(small(random)); }},
      {"zeros of both signs, infinities, denormals", 20000, [&](size_t) { return specials[random() % 8]; }},
      {"all equal", 10000, [](size_t) { return 2.5; }},
      {"descending", 10000, [](size_t I) { return 1e6 - double(I) * 0.25; }},
  };
  // std::sort's order with -0.0 placed before 0.0.
  const auto before = [](double A, double B) { return A < B || (A == B && std::signbit(A) && !std::signbit(B)); };
  for (const auto& [name, size, make] : lists) {
    std::vector<double> values(size);
    for (size_t i = 0; i < size; ++i) values[i] = make(i);
    std::vector<double> expected = values;
    std::sort(expected.begin(), expected.end(), before);
    SortNumbers(values);
    ASSERT_EQ(values.size(), expected.size()) << name;
    size_t differ = 0;
    for (size_t i = 0; i < values.size(); ++i)
      differ += std::bit_cast<uint64_t>(values[i]) != std::bit_cast<uint64_t>(expected[i]);
    EXPECT_EQ(differ, 0u) << name;
  }
}

}  // namespace kept_order_stats_test
}  // namespace xls
