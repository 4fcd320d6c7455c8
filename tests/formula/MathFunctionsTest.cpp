// The math and trigonometry functions: formula text compiled and evaluated
// through the formula service over a small workbook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaCaseFixture.h"
#include "workbook/formula/XLSFormulaHandler.h"

namespace xls {
namespace {

// Sheet1: B1 7, B2 "text", B3 TRUE, B4 the text "3", B5 blank (formatted),
// B6 missing, B7 2.5, B8 a formula whose result is 4, B9 a formula whose
// result is TRUE; C1 #DIV/0!, C2 1, C3 #N/A. Sheet2: A1 5, A2 "9", A3 -1.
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

}  // namespace
}  // namespace xls
