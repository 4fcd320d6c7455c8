// The statistical functions, the order statistics, SUBTOTAL and AGGREGATE:
// formula text compiled and evaluated through the formula service over a
// small workbook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaCaseFixture.h"
#include "workbook/formula/XLSFormulaHandler.h"

namespace xls {
namespace {

// Sheet1: A1:A10 1, 2, 3, 4, "x", TRUE, the text "5", blank (formatted),
// missing, a formula whose result is 10 (numbers 1, 2, 3, 4, 10).
// B1:B4 5, #DIV/0!, 7, #N/A. C1 a formula whose result is the empty text,
// C2 missing, C3 0. D8:D12 1 … 5 with row 10 hidden. E1:E4 1, 2, a formula
// SUBTOTAL(9,E1:E2) whose result is 3, 4. Z1:Z5 nothing.
struct TStatisticsFunctions : test::TFormulaCaseFixture {
  TStatisticsFunctions() {
    Book.Num(u"A1", 1);
    Book.Num(u"A2", 2);
    Book.Num(u"A3", 3);
    Book.Num(u"A4", 4);
    Book.Str(u"A5", u"x");
    Book.Bool(u"A6", true);
    Book.Str(u"A7", u"5");
    Book.Blank(u"A8");
    Book.FormulaNum(u"A10", 10);
    Book.Num(u"B1", 5);
    Book.Err(u"B2", errDiv0);
    Book.Num(u"B3", 7);
    Book.Err(u"B4", errNA);
    Book.FormulaStr(u"C1", u"");
    Book.Num(u"C3", 0);
    Book.Num(u"D8", 1);
    Book.Num(u"D9", 2);
    Book.Num(u"D10", 3);
    Book.Num(u"D11", 4);
    Book.Num(u"D12", 5);
    Book.HideRow(9);  // row 10
    Book.Num(u"E1", 1);
    Book.Num(u"E2", 2);
    Book.FormulaPtgs(u"E3", Compile(u"SUBTOTAL(9,E1:E2)", 4, 2), 3);
    Book.Num(u"E4", 4);
  }
};

TEST_F(TStatisticsFunctions, CountingFunctions) {
  Check({
      // Written in: numbers, Booleans and texts that read as numbers count.
      {u"COUNT(1,\"2\",TRUE,\"x\")", u"F1", "3"},
      // In a range or an array only numbers count; errors never answer.
      {u"COUNT(A1:A10)", u"F1", "5"},
      {u"COUNT(A6,A7)", u"F1", "0"},
      {u"COUNT({1,2,\"3\";TRUE,#N/A,4})", u"F1", "3"},
      {u"COUNT(B1:B4)", u"F1", "2"},
      {u"COUNTA(A1:A10)", u"F1", "8"},
      {u"COUNTA(B1:B4,1,\"\")", u"F1", "6"},
      {u"COUNTA(C1:C3)", u"F1", "2"},
      // Missing cells and empty texts are blank; 0 is not.
      {u"COUNTBLANK(A1:A10)", u"F1", "2"},
      {u"COUNTBLANK(C1:C3)", u"F1", "2"},
      // Positions beyond the cells that exist count as blank as well.
      {u"COUNTBLANK(A1:A20)", u"F1", "12"},
  });
}

TEST_F(TStatisticsFunctions, AveragesAndBounds) {
  Check({
      {u"AVERAGE(A1:A10)", u"F1", "4"},
      // Booleans and number texts count when written in, not in cells.
      {u"AVERAGE(TRUE,3)", u"F1", "2"},
      {u"AVERAGE(A6,3)", u"F1", "3"},
      {u"AVERAGE(\"4\",2)", u"F1", "3"},
      {u"AVERAGE(\"x\",1)", u"F1", "#VALUE!"},
      {u"AVERAGE({1,TRUE,\"3\",5})", u"F1", "3"},
      // The A forms take a cell's Boolean as 1 and any text as 0.
      {u"AVERAGEA(A1:A10)", u"F1", "2.625"},
      {u"AVERAGEA({2,\"4\",TRUE})", u"F1", "1"},
      // Written in, a text that is no number is #VALUE! in the A forms too.
      {u"AVERAGEA(\"TRUE\",1)", u"F1", "#VALUE!"},
      {u"STDEVA(\"red\",1,2)", u"F1", "#VALUE!"},
      {u"AVERAGEA(\"3\",1)", u"F1", "2"},
      {u"MIN(A1:A10)", u"F1", "1"},
      {u"MAX(A1:A10)", u"F1", "10"},
      {u"MAX(-5,-3)", u"F1", "-3"},
      {u"MAX(A5:A7)", u"F1", "0"},
      {u"MAXA(FALSE,-1)", u"F1", "0"},
      {u"MINA(A5:A7)", u"F1", "0"},
      {u"MAXA(A5:A7)", u"F1", "1"},
  });
}

TEST_F(TStatisticsFunctions, SpreadShapeAndMeans) {
  Check({
      {u"VAR(1,2,3,4)", u"F1", "1.6666666666666667"},
      {u"VAR.S(1,2,3,4)", u"F1", "1.6666666666666667"},
      {u"VARP(1,2,3,4)", u"F1", "1.25"},
      {u"VAR.P(1,2,3,4)", u"F1", "1.25"},
      {u"STDEV(1,2,3,4)", u"F1", "1.2909944487358056"},
      {u"STDEV.S(A1:A4)", u"F1", "1.2909944487358056"},
      {u"STDEVP(1,2,3,4)", u"F1", "1.118033988749895"},
      {u"STDEV.P(1,2,3,4)", u"F1", "1.118033988749895"},
      // A single number: no sample spread, a population spread of 0.
      {u"VAR(7)", u"F1", "#DIV/0!"},
      {u"STDEV(7)", u"F1", "#DIV/0!"},
      {u"VARP(5)", u"F1", "0"},
      {u"STDEVP(5)", u"F1", "0"},
      // A single-cell reference to TRUE is passed over by STDEV, counted by
      // STDEVA.
      {u"STDEV(A6,3)", u"F1", "#DIV/0!"},
      {u"STDEVA(A6,3)", u"F1", "1.4142135623730951"},
      {u"VARA(A5:A7)", u"F1", "0.3333333333333333"},
      {u"VARPA(A6,3)", u"F1", "1"},
      {u"STDEVPA(A6,3)", u"F1", "1"},
      {u"AVEDEV(1,2,3,4)", u"F1", "1"},
      {u"DEVSQ(1,2,3,4)", u"F1", "5"},
      {u"KURT(1,2,3,4)", u"F1", "-1.1999999999999975"},
      {u"KURT(1,2,3)", u"F1", "#DIV/0!"},
      {u"KURT(2,2,2,2)", u"F1", "#DIV/0!"},
      {u"SKEW(1,2,3,10)", u"F1", "1.7636326148038879"},
      {u"SKEW(1,2)", u"F1", "#DIV/0!"},
      {u"GEOMEAN(1,2,4)", u"F1", "2"},
      {u"GEOMEAN(2,0)", u"F1", "#NUM!"},
      {u"HARMEAN(1,2,4)", u"F1", "1.7142857142857142"},
      {u"HARMEAN(1,-1)", u"F1", "#NUM!"},
  });
}

TEST_F(TStatisticsFunctions, ScalarFunctions) {
  Check({
      {u"STANDARDIZE(5,3,2)", u"F1", "1"},
      {u"STANDARDIZE(1,0,-1)", u"F1", "#NUM!"},
      {u"STANDARDIZE(1,0,0)", u"F1", "#NUM!"},
      {u"STANDARDIZE(\"x\",0,1)", u"F1", "#VALUE!"},
      {u"PERMUT(5,2)", u"F1", "20"},
      {u"PERMUT(3,0)", u"F1", "1"},
      {u"PERMUT(0,0)", u"F1", "1"},
      {u"PERMUT(5.9,2.2)", u"F1", "20"},
      {u"PERMUT(171,1)", u"F1", "171"},
      {u"PERMUT(2,3)", u"F1", "#NUM!"},
      {u"PERMUT(-1,0)", u"F1", "#NUM!"},
      // Beyond the largest number, and a count of factors far too large to
      // multiply out.
      {u"PERMUT(1000,1000)", u"F1", "#NUM!"},
      {u"PERMUT(2E9,2E9)", u"F1", "#NUM!"},
  });
}

TEST_F(TStatisticsFunctions, TheFirstErrorInTheWrittenOrderIsTheAnswer) {
  Check({
      {u"AVERAGE(B1:B4)", u"F1", "#DIV/0!"},
      {u"MIN(#N/A,1)", u"F1", "#N/A"},
      {u"MAX(B3:B4,B1:B2)", u"F1", "#N/A"},
      {u"STDEV(B1:B2,B4)", u"F1", "#DIV/0!"},
      {u"MODE(\"1\",1,#DIV/0!,2,3)", u"F1", "#VALUE!"},
      {u"MEDIAN(B1:B4)", u"F1", "#DIV/0!"},
      {u"LARGE(B1:B4,1)", u"F1", "#DIV/0!"},
      {u"RANK(5,B1:B4)", u"F1", "#DIV/0!"},
      {u"FREQUENCY(B1:B4,{1})", u"F1", "#DIV/0!"},
      {u"FREQUENCY({1,2},B1:B4)", u"F1", "#N/A"},
      // The counting functions never answer an error of their arguments.
      {u"COUNT(B1:B4,#N/A)", u"F1", "2"},
  });
}

TEST_F(TStatisticsFunctions, MediansModesAndRanks) {
  Check({
      {u"MEDIAN(3,1,2)", u"F1", "2"},
      {u"MEDIAN(4,1,3,2)", u"F1", "2.5"},
      {u"MEDIAN(A1:A10)", u"F1", "3"},
      {u"MODE(1,2,3,3)", u"F1", "3"},
      {u"MODE(2,2,1,1)", u"F1", "2"},
      {u"MODE(1,1,2,2)", u"F1", "1"},
      // Written in, or in a single cell, a value must be a number.
      {u"MODE(A1,A1,\"1\")", u"F1", "#VALUE!"},
      {u"MODE(A1,A1,A6)", u"F1", "#VALUE!"},
      {u"MODE(A1,A1,A9)", u"F1", "#VALUE!"},
      {u"MODE(A1:A10,A1)", u"F1", "1"},
      {u"MODE(1,2,3)", u"F1", "#N/A"},
      {u"MODE.SNGL(A1:A4,4)", u"F1", "4"},
      // MODE.MULT: a column of n div 2 rows, the modes first, #N/A after.
      {u"MODE.MULT(2,2,1,1,3)", u"F1", "2"},
      {u"SUM(MODE.MULT(1,1,2,2,3))", u"F1", "3"},
      {u"COUNT(MODE.MULT(3,3,1,2,4,5))", u"F1", "1"},
      {u"SUM(MODE.MULT(3,3,1,2,4,5))", u"F1", "#N/A"},
      {u"MODE.MULT(1,2,3)", u"F1", "#N/A"},
      {u"LARGE({5,1,3},1)", u"F1", "5"},
      {u"LARGE(A1:A10,2)", u"F1", "4"},
      // k is rounded up; below 1 or beyond the count it is #NUM!.
      {u"LARGE({5,1,3},1.5)", u"F1", "3"},
      {u"SMALL({5,1,3},4)", u"F1", "#NUM!"},
      {u"SMALL({5,1,3},0)", u"F1", "#NUM!"},
      {u"SMALL(A1:A10,5)", u"F1", "10"},
      // An array of k: one answer per element.
      {u"LARGE(A1:A10,{2,1})", u"F1", "4"},
      {u"SUM(LARGE(A1:A10,{1,2,3}))", u"F1", "17"},
      {u"COUNT(SMALL(A1:A10,{1,9,\"x\"}))", u"F1", "1"},
      // Tied numbers share the best rank; texts and blanks of the range are
      // passed over.
      {u"RANK(2,{1,2,2,3})", u"F1", "2"},
      {u"RANK(2,{1,2,2,3},1)", u"F1", "2"},
      {u"RANK.EQ(3,{1,2,2,3},1)", u"F1", "4"},
      {u"RANK(2.5,{1,2,3})", u"F1", "#N/A"},
      {u"RANK(4,A1:A10)", u"F1", "2"},
      {u"RANK(2,A1:A10,1)", u"F1", "2"},
  });
}

// The functions that gather numbers into a list share the lists of the
// stack: a call nested in another's arguments, one that met an error or
// found nothing, must leave nothing behind for the next. Each answer
// differs from what the numbers of the call before added to the list
// would give.
TEST_F(TStatisticsFunctions, GatheringFunctionsInOneFormulaKeepTheirNumbersApart) {
  Check({
      // 1, 2, 3, 4, 10, 100, 53.
      {u"MEDIAN(A1:A10,100,MEDIAN(D8:D12)+50)", u"F1", "4"},
      // k = 2 of 1, 2, 3, 4, 10.
      {u"LARGE(A1:A10,MEDIAN({5,1,2}))", u"F1", "4"},
      {u"PERCENTILE(A1:A10,MEDIAN({0.1,0.5,0.9}))", u"F1", "3"},
      // The median of {10, 4, 3}.
      {u"MEDIAN(LARGE(A1:A10,{1,2,3}))", u"F1", "4"},
      {u"MEDIAN(SMALL(A1:A10,{1,2}),QUARTILE({7,9,11},4))", u"F1", "2"},
      // B1 is read before the error of B2 ends the call.
      {u"IFERROR(MEDIAN(B1:B4),0)+MEDIAN(E1:E4)", u"F1", "2.5"},
      {u"MEDIAN(A1:A10)+MEDIAN(Z1:Z5)", u"F1", "#NUM!"},
      // Odd then even counts.
      {u"MEDIAN(A1:A10)*100+MEDIAN(A1:A4)", u"F1", "302.5"},
      // Bins and data gathered at once: 1, 2 | 3, 4 | 10.
      {u"SUM(FREQUENCY(A1:A10,{2,4})*{1;10;100})", u"F1", "122"},
      {u"RANK(MEDIAN(E1:E4)+0.5,A1:A10)", u"F1", "3"},
  });
}

TEST_F(TStatisticsFunctions, PercentilesQuartilesAndTrimmedMeans) {
  Check({
      {u"PERCENTILE({1,2,3,4},0.5)", u"F1", "2.5"},
      {u"PERCENTILE({1,2,3,4},1.5)", u"F1", "#NUM!"},
      {u"PERCENTILE.INC(A1:A10,0.25)", u"F1", "2"},
      {u"PERCENTILE.INC(A1:A10,0.9)", u"F1", "7.6000000000000005"},
      {u"PERCENTILE.EXC({1,2,3,4},0.5)", u"F1", "2.5"},
      {u"PERCENTILE.EXC({1,2,3,4},0.1)", u"F1", "#NUM!"},
      {u"PERCENTILE.EXC({1,2,3,4,5,6,7,8,9},0.25)", u"F1", "2.5"},
      {u"QUARTILE({1,2,3,4,5},1)", u"F1", "2"},
      {u"QUARTILE.INC({1,2,3,4,5},3.9)", u"F1", "4"},
      {u"QUARTILE({1,2,3,4,5},5)", u"F1", "#NUM!"},
      {u"QUARTILE.EXC({1,2,3,4,5,6,7,8,9,10,11},1)", u"F1", "3"},
      {u"QUARTILE.EXC({1,2,3},0)", u"F1", "#NUM!"},
      // Cut, not rounded, to three digits unless told otherwise.
      {u"PERCENTRANK({1,2,3,4},2)", u"F1", "0.333"},
      {u"PERCENTRANK({1,2,3,4},2,5)", u"F1", "0.33333"},
      {u"PERCENTRANK.INC({1,2,3,4},2.5)", u"F1", "0.5"},
      {u"PERCENTRANK({1,2,3},0)", u"F1", "#N/A"},
      {u"PERCENTRANK({1,2,3},2,0)", u"F1", "#NUM!"},
      {u"PERCENTRANK({5},5)", u"F1", "1"},
      // Beyond the digits a number holds nothing is cut.
      {u"PERCENTRANK({1,2,3,4},2,20)", u"F1", "0.3333333333333333"},
      {u"PERCENTRANK.EXC({1,2,3,4},2)", u"F1", "0.4"},
      {u"PERCENTRANK.EXC({1,2,3,4},2.5)", u"F1", "0.5"},
      {u"TRIMMEAN({1,2,3,4,100},0.4)", u"F1", "3"},
      {u"TRIMMEAN({1,2,3,4,100},0.3)", u"F1", "22"},
      {u"TRIMMEAN({1,2,3,4,100},1)", u"F1", "#NUM!"},
  });
}

TEST_F(TStatisticsFunctions, Frequency) {
  Check({
      // Sorted bins: a count in every row, the last for numbers above all.
      {u"FREQUENCY({1,2,3,4},{2,3})", u"F1", "2"},
      {u"SUM(FREQUENCY({1,2,3,4},{2,3}))", u"F1", "4"},
      {u"MAX(FREQUENCY({1,2,3,4,9,9},{2,3,8}))", u"F1", "2"},
      {u"COUNT(FREQUENCY({1,2,3,4},{2,2.5,3}))", u"F1", "4"},
      // Bins out of order: a number counts for the smallest bin at or above
      // it, in that bin's row.
      {u"FREQUENCY({1,2,3,4},{3,2})", u"F1", "1"},
      {u"SUM(FREQUENCY({1,2,3,4},{3,2}))", u"F1", "4"},
      {u"MAX(FREQUENCY({1,2,3,4},{3,2}))", u"F1", "2"},
      {u"FREQUENCY({1,2,3,4},{2,3,2})", u"F1", "2"},
      {u"COUNT(FREQUENCY({1,2,3,4},{2,3,2}))", u"F1", "4"},
  });
}

TEST_F(TStatisticsFunctions, SubtotalLeavesOutHiddenRowsAndOtherSubtotals) {
  Check({
      {u"SUBTOTAL(9,D8:D12)", u"F1", "15"},
      {u"SUBTOTAL(109,D8:D12)", u"F1", "12"},
      {u"SUBTOTAL(1,D8:D12)", u"F1", "3"},
      {u"SUBTOTAL(101,D8:D12)", u"F1", "3"},
      {u"SUBTOTAL(2,D8:D12)", u"F1", "5"},
      {u"SUBTOTAL(102,D8:D12)", u"F1", "4"},
      {u"SUBTOTAL(3,B1:B4)", u"F1", "4"},
      {u"SUBTOTAL(104,D8:D12)", u"F1", "5"},
      {u"SUBTOTAL(105,D8:D10)", u"F1", "1"},
      {u"SUBTOTAL(6,D8:D12)", u"F1", "120"},
      {u"SUBTOTAL(106,D8:D12)", u"F1", "40"},
      {u"SUBTOTAL(7,D8:D12)", u"F1", "1.5811388300841898"},
      {u"SUBTOTAL(8,D8:D12)", u"F1", "1.4142135623730951"},
      {u"SUBTOTAL(10,D8:D12)", u"F1", "2.5"},
      {u"SUBTOTAL(111,D8:D12)", u"F1", "2.5"},
      {u"SUBTOTAL(109,D10)", u"F1", "0"},
      {u"SUBTOTAL(9.7,D8:D9)", u"F1", "3"},
      // A subtotal inside the range is not counted again.
      {u"SUBTOTAL(9,E1:E4)", u"F1", "7"},
      {u"SUBTOTAL(3,E1:E4)", u"F1", "3"},
      {u"SUM(E1:E4)", u"F1", "10"},
      {u"SUBTOTAL(9,B1:B4)", u"F1", "#DIV/0!"},
      {u"SUBTOTAL(12,D8)", u"F1", "#VALUE!"},
      {u"SUBTOTAL(0,D8)", u"F1", "#VALUE!"},
      {u"SUBTOTAL(\"x\",D8)", u"F1", "#VALUE!"},
      {u"SUBTOTAL(#N/A,D8)", u"F1", "#N/A"},
  });
}

TEST_F(TStatisticsFunctions, AggregateOptions) {
  Check({
      {u"AGGREGATE(9,6,B1:B4)", u"F1", "12"},
      {u"AGGREGATE(9,2,B1:B4)", u"F1", "12"},
      {u"AGGREGATE(9,4,B1:B4)", u"F1", "#DIV/0!"},
      {u"AGGREGATE(9,5,D8:D12)", u"F1", "12"},
      {u"AGGREGATE(9,4,D8:D12)", u"F1", "15"},
      {u"AGGREGATE(1,3,D8:D12,B1:B4)", u"F1", "4"},
      // Options 0 to 3 leave other subtotals out, 4 to 7 do not.
      {u"AGGREGATE(9,0,E1:E4)", u"F1", "7"},
      {u"AGGREGATE(9,4,E1:E4)", u"F1", "10"},
      {u"AGGREGATE(2,6,B1:B4)", u"F1", "2"},
      {u"AGGREGATE(3,6,B1:B4)", u"F1", "2"},
      {u"AGGREGATE(6,6,B1:B4)", u"F1", "35"},
      {u"AGGREGATE(12,6,B1:B4)", u"F1", "6"},
      {u"AGGREGATE(13,0,{1,2,2})", u"F1", "2"},
      // 14 to 19 take an array and k, the last two arguments.
      {u"AGGREGATE(14,0,A1:A10)", u"F1", "#VALUE!"},
      {u"AGGREGATE(14,0,A1:A10,2)", u"F1", "4"},
      {u"AGGREGATE(15,6,B1:B4,1)", u"F1", "5"},
      {u"AGGREGATE(16,6,B1:B4,0.5)", u"F1", "6"},
      {u"AGGREGATE(17,0,{1,2,3,4,5},1)", u"F1", "2"},
      {u"AGGREGATE(18,0,{1,2,3,4},0.5)", u"F1", "2.5"},
      {u"AGGREGATE(19,0,{1,2,3,4,5,6,7,8,9,10,11},1)", u"F1", "3"},
      {u"AGGREGATE(9,6,{1,#N/A,3})", u"F1", "4"},
      {u"AGGREGATE(20,0,A1)", u"F1", "#VALUE!"},
      {u"AGGREGATE(9,99,A1)", u"F1", "#VALUE!"},
      {u"AGGREGATE(9,-1,A1)", u"F1", "#VALUE!"},
      // An empty option is 0.
      {u"AGGREGATE(9,,A1)", u"F1", "1"},
      {u"AGGREGATE(9,Z1,A1)", u"F1", "1"},
  });
}

// Sheet2: a filter over A1:A6 (headings in row 1) hides row 3; row 8,
// outside it, is hidden by hand. A2:A8 hold 1 … 7.
struct TSubtotalsUnderAFilter : test::TFormulaCaseFixture {
  TSubtotalsUnderAFilter() {
    for (int i = 2; i <= 8; ++i) Book.Num(u"A" + std::u16string(1, static_cast<char16_t>(u'0' + i)), i - 1, 1);
    Book.HideRow(2, 1);
    Book.HideRow(7, 1);
    Book.Manager.Worksheets().Items(1)->Autofilter().SetRef(MakeCellArea(0, 0, 0, 5));
  }
};

TEST_F(TSubtotalsUnderAFilter, RowsTheFilterHidesNeverCount) {
  Check({
      // 1 … 7 less 2 (filtered); 7 hidden by hand counts for 9, not for 109.
      {u"SUBTOTAL(9,Sheet2!A1:A8)", u"F1", "26"},
      {u"SUBTOTAL(109,Sheet2!A1:A8)", u"F1", "19"},
      {u"SUBTOTAL(2,Sheet2!A1:A8)", u"F1", "6"},
      // AGGREGATE leaves hidden rows out by its options only.
      {u"AGGREGATE(9,4,Sheet2!A1:A8)", u"F1", "28"},
      {u"AGGREGATE(9,5,Sheet2!A1:A8)", u"F1", "19"},
      {u"SUM(Sheet2!A1:A8)", u"F1", "28"},
  });
}

// Every function's answer for a list without numbers, in one place.
TEST_F(TStatisticsFunctions, AnswersForAListWithoutNumbers) {
  Check({
      {u"AVERAGE(Z1:Z5)", u"F1", "#DIV/0!"},   {u"AVERAGEA(Z1:Z5)", u"F1", "#DIV/0!"},
      {u"DEVSQ(Z1:Z5)", u"F1", "#NUM!"},     {u"STDEV(Z1:Z5)", u"F1", "#DIV/0!"},
      {u"STDEVA(Z1:Z5)", u"F1", "#DIV/0!"},    {u"STDEVP(Z1:Z5)", u"F1", "#DIV/0!"},
      {u"STDEVPA(Z1:Z5)", u"F1", "#DIV/0!"},   {u"STDEV.S(Z1:Z5)", u"F1", "#DIV/0!"},
      {u"STDEV.P(Z1:Z5)", u"F1", "#DIV/0!"},   {u"VAR(Z1:Z5)", u"F1", "#DIV/0!"},
      {u"VARA(Z1:Z5)", u"F1", "#DIV/0!"},      {u"VARP(Z1:Z5)", u"F1", "#DIV/0!"},
      {u"VARPA(Z1:Z5)", u"F1", "#DIV/0!"},     {u"VAR.S(Z1:Z5)", u"F1", "#DIV/0!"},
      {u"VAR.P(Z1:Z5)", u"F1", "#DIV/0!"},     {u"AVEDEV(Z1:Z5)", u"F1", "#NUM!"},
      {u"GEOMEAN(Z1:Z5)", u"F1", "#NUM!"},     {u"HARMEAN(Z1:Z5)", u"F1", "#NUM!"},
      {u"KURT(Z1:Z5)", u"F1", "#DIV/0!"},         {u"SKEW(Z1:Z5)", u"F1", "#DIV/0!"},
      {u"MIN(Z1:Z5)", u"F1", "0"},             {u"MINA(Z1:Z5)", u"F1", "0"},
      {u"MAX(Z1:Z5)", u"F1", "0"},             {u"MAXA(Z1:Z5)", u"F1", "0"},
      {u"COUNT(Z1:Z5)", u"F1", "0"},           {u"COUNTA(Z1:Z5)", u"F1", "0"},
      {u"COUNTBLANK(Z1:Z5)", u"F1", "5"},      {u"MEDIAN(Z1:Z5)", u"F1", "#NUM!"},
      {u"MODE(Z1:Z5)", u"F1", "#N/A"},        {u"MODE.SNGL(Z1:Z5)", u"F1", "#N/A"},
      {u"MODE.MULT(Z1:Z5)", u"F1", "#N/A"},    {u"LARGE(Z1:Z5,1)", u"F1", "#NUM!"},
      {u"SMALL(Z1:Z5,1)", u"F1", "#NUM!"},     {u"PERCENTILE(Z1:Z5,0.5)", u"F1", "#NUM!"},
      {u"PERCENTILE.EXC(Z1:Z5,0.5)", u"F1", "#NUM!"}, {u"QUARTILE(Z1:Z5,1)", u"F1", "#NUM!"},
      {u"QUARTILE.EXC(Z1:Z5,1)", u"F1", "#NUM!"}, {u"PERCENTRANK(Z1:Z5,1)", u"F1", "#NUM!"},
      {u"PERCENTRANK.EXC(Z1:Z5,1)", u"F1", "#NUM!"}, {u"TRIMMEAN(Z1:Z5,0.1)", u"F1", "#NUM!"},
      {u"RANK(1,Z1:Z5)", u"F1", "#N/A"},       {u"SUM(FREQUENCY(Z1:Z5,{1,2}))", u"F1", "0"},
      {u"SUBTOTAL(6,Z1:Z5)", u"F1", "0"},      {u"SUBTOTAL(9,Z1:Z5)", u"F1", "0"},
  });
}

// The numbers of a long column are read run by run from the store: what
// counts, which error answers and where the walk stops must not change
// with it. Sheet2!A1:A600 holds its row numbers but for a text in A300,
// TRUE in A301, a blank in A302 and #N/A in A550; B1:B5 numbers of every
// stored width: 1E10, 0.25, -3, 70000, 1.5E-5.
TEST_F(TStatisticsFunctions, MediansOverLongColumnsOfMixedCells) {
  for (int32_t row = 1; row <= 600; ++row) Book.Num(u"A" + U16(std::to_string(row)), row, 1);
  Book.Str(u"A300", u"t", 1);
  Book.Bool(u"A301", true, 1);
  Book.Blank(u"A302", 1);
  Book.Err(u"A550", errNA, 1);
  Book.Num(u"B1", 1e10, 1);
  Book.Num(u"B2", 0.25, 1);
  Book.Num(u"B3", -3, 1);
  Book.Num(u"B4", 70000, 1);
  Book.Num(u"B5", 1.5e-5, 1);
  Check({
      // 1..299 and 303..549: 546 numbers, the middle two 273 and 274.
      {u"MEDIAN(Sheet2!A1:A549)", u"F1", "273.5"},
      {u"MEDIAN(Sheet2!A1:A600)", u"F1", "#N/A"},
      // Past the used area: 551..600.
      {u"MEDIAN(Sheet2!A551:A1048576)", u"F1", "575.5"},
      {u"MEDIAN(Sheet2!C:C)", u"F1", "#NUM!"},
      {u"MEDIAN(Sheet2!B1:B5)", u"F1", "0.25"},
      // Two columns: -3, 1.5E-5, 0.25, 1, 2 | 3, 4, 5, 70000, 1E10.
      {u"MEDIAN(Sheet2!A1:B5)", u"F1", "2.5"},
      // A text, a Boolean and a blank in a range count for nothing; written
      // into the formula, a Boolean and a text of a number count.
      {u"MEDIAN(Sheet2!A300:A302)", u"F1", "#NUM!"},
      {u"MEDIAN(Sheet2!A300,Sheet2!A301)", u"F1", "#NUM!"},
      {u"MEDIAN(Sheet2!A300:A302,TRUE,\"4\")", u"F1", "2.5"},
      {u"MEDIAN(Sheet2!A300:A302,\"x\")", u"F1", "#VALUE!"},
      // Areas of two sheets: 1..4 and 551..560.
      {u"MEDIAN(A1:A4,Sheet2!A551:A560)", u"F1", "553.5"},
      // An area list: 1, 2 and 1..5.
      {u"MEDIAN((A1:A2,D8:D12))", u"F1", "2"},
      // The error of the first argument as written that holds one.
      {u"MEDIAN(B4,B2)", u"F1", "#N/A"},
      {u"MEDIAN(B2:B4)", u"F1", "#DIV/0!"},
      {u"MEDIAN(1,Sheet2!A540:A560)", u"F1", "#N/A"},
      // The other functions that read the same walk.
      {u"SUM(Sheet2!A1:A549)", u"F1", "150072"},
      {u"SUM(Sheet2!A1:A600)", u"F1", "#N/A"},
      {u"SUM(Sheet2!B3:B4)", u"F1", "69997"},
      {u"AVERAGE(Sheet2!A551:A1048576)", u"F1", "575.5"},
      {u"AVERAGEA(Sheet2!A298:A302)", u"F1", "149.5"},
      {u"COUNT(Sheet2!A1:A600)", u"F1", "596"},
      {u"MIN(Sheet2!A1:B5)", u"F1", "-3"},
      {u"MAX(Sheet2!A1:B5)", u"F1", "1e+10"},
  });
}

// Sheet2 holds four cells at the corners of the sheet, so that its used
// area is the whole sheet: every walk below would take 17 billion steps if
// it visited positions rather than the cells that exist.
struct TStatisticsOverSparseSheet : test::TFormulaCaseFixture {
  TStatisticsOverSparseSheet() {
    Book.Num(u"A1", 5, 1);
    Book.Num(u"A1048576", 7, 1);
    Book.Num(u"XFD1048576", 1, 1);
    Book.Str(u"XFD1", u"t", 1);
    Book.HideRow(1048575, 1);
  }
};

TEST_F(TStatisticsOverSparseSheet, WholeColumnsAndTheWholeSheetCostTheirCells) {
  Check({
      {u"SUM(Sheet2!A:A)", u"F1", "12"},
      {u"COUNT(Sheet2!A:A)", u"F1", "2"},
      {u"COUNT(Sheet2!A1:XFD1048576)", u"F1", "3"},
      {u"COUNTA(Sheet2!A1:XFD1048576)", u"F1", "4"},
      {u"COUNTBLANK(Sheet2!A1:XFD1048576)", u"F1", "17179869180"},
      {u"MAX(Sheet2!A1:XFD1048576)", u"F1", "7"},
      {u"MEDIAN(Sheet2!A1:XFD1048576)", u"F1", "5"},
      {u"STDEV(Sheet2!A:A)", u"F1", "1.4142135623730951"},
      {u"AVERAGEA(Sheet2!A1:XFD1048576)", u"F1", "3.25"},
      {u"SUBTOTAL(109,Sheet2!A1:XFD1048576)", u"F1", "5"},
      {u"AGGREGATE(4,5,Sheet2!A1:XFD1048576)", u"F1", "5"},
      {u"RANK(7,Sheet2!A1:XFD1048576)", u"F1", "1"},
      {u"SUM(FREQUENCY(Sheet2!A1:XFD1048576,{4,6}))", u"F1", "3"},
  });
}

}  // namespace
}  // namespace xls
