// The logical and information functions: formula text compiled and
// evaluated through the formula service over a small workbook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaCaseFixture.h"
#include "platform/Unicode.h"
#include "support/CachedValues.h"
#include "workbook/formula/XLSFormulaHandler.h"

namespace xls {
namespace {

using TCase = test::TFormulaCase;

// Sheet1: B1 7, B2 "text", B3 TRUE, B4 #DIV/0!, B5 blank (formatted), B6
// missing, B7 #N/A, B8 a formula whose result is "", B9 the text "TRUE",
// B10 #GETTING_DATA; C1 TRUE, C2 missing, C3 TRUE; D1 FALSE, D2 "x", D3
// FALSE. Sheet2: A1 5.
struct TLogicalFunctions : test::TFormulaCaseFixture {
  TLogicalFunctions() {
    Book.Num(u"B1", 7);
    Book.Str(u"B2", u"text");
    Book.Bool(u"B3", true);
    Book.Err(u"B4", errDiv0);
    Book.Blank(u"B5");
    Book.Err(u"B7", errNA);
    Book.FormulaStr(u"B8", u"");
    Book.Str(u"B9", u"TRUE");
    Book.Err(u"B10", errGettingData);
    Book.Bool(u"C1", true);
    Book.Bool(u"C3", true);
    Book.Bool(u"D1", false);
    Book.Str(u"D2", u"x");
    Book.Bool(u"D3", false);
    Book.Num(u"A1", 5, 1);
  }
};

TEST_F(TLogicalFunctions, If) {
  Check({
      {u"IF(0,1)", u"F1", "FALSE"},
      {u"IF(\"true\",1,2)", u"F1", "1"},
      {u"IF(\"yes\",1,2)", u"F1", "#VALUE!"},
      {u"IF(#N/A,1,2)", u"F1", "#N/A"},
      {u"IF(B1>5,\"big\",\"small\")", u"F1", "\"big\""},
      {u"IF(B2,1,2)", u"F1", "#VALUE!"},
      // The test through the area's cell in the formula's row.
      {u"IF(B1:B3,1,2)", u"F3", "1"},
      {u"IF(B1:B3,1,2)", u"F20", "#VALUE!"},
      // The chosen value is handed on as it was given: a reference stays one.
      {u"ISREF(IF(TRUE,B1:B3,0))", u"F1", "TRUE"},
      {u"ISREF(IF(FALSE,B1:B3,0))", u"F1", "FALSE"},
  });
}

TEST_F(TLogicalFunctions, AndOr) {
  Check({
      {u"AND(TRUE,1,-1)", u"F1", "TRUE"},
      {u"AND(\"true\",1)", u"F1", "TRUE"},
      // Written into the formula, a text must be TRUE or FALSE; a number as
      // text does not count.
      {u"AND(TRUE,\"x\")", u"F1", "#VALUE!"},
      {u"AND(\"1\",1)", u"F1", "#VALUE!"},
      // In references, empty cells and texts (even "TRUE") are passed over;
      // with nothing left the result is #VALUE!.
      {u"AND(C1:C3)", u"F1", "TRUE"},
      {u"AND(TRUE,B6)", u"F1", "TRUE"},
      {u"AND(TRUE,B2)", u"F1", "TRUE"},
      {u"AND(B6)", u"F1", "#VALUE!"},
      {u"AND(B9)", u"F1", "#VALUE!"},
      {u"AND(E1:E1048576)", u"F1", "#VALUE!"},
      {u"OR(D1:D3)", u"F1", "FALSE"},
      {u"OR(D2)", u"F1", "#VALUE!"},
      {u"OR(B1:B3)", u"F1", "TRUE"},
      {u"OR(Sheet2!A1:A3)", u"F1", "TRUE"},
      // In arrays too.
      {u"AND({TRUE,\"x\",1})", u"F1", "TRUE"},
      {u"OR({\"x\"})", u"F1", "#VALUE!"},
      // A missing argument counts as FALSE.
      {u"AND(,TRUE)", u"F1", "FALSE"},
      {u"OR(,TRUE)", u"F1", "TRUE"},
      {u"OR(FALSE,0)", u"F1", "FALSE"},
      // Errors: AND gives the first error it meets, the arguments taken
      // from the last; OR ends at a TRUE met before any error.
      {u"AND(B1:B4)", u"F1", "#DIV/0!"},
      {u"AND(FALSE,#N/A)", u"F1", "#N/A"},
      {u"AND(#N/A,FALSE)", u"F1", "#N/A"},
      {u"AND(#DIV/0!,#N/A)", u"F1", "#N/A"},
      {u"OR(TRUE,#N/A)", u"F1", "#N/A"},
      {u"OR(#N/A,TRUE)", u"F1", "TRUE"},
  });
}

TEST_F(TLogicalFunctions, NotTrueFalseNaIferror) {
  Check({
      {u"NOT(#DIV/0!)", u"F1", "#DIV/0!"},
      {u"NOT(\"abc\")", u"F1", "#VALUE!"},
      {u"NOT(0)", u"F1", "TRUE"},
      {u"NOT(B1)", u"F1", "FALSE"},
      {u"NOT(B6)", u"F1", "TRUE"},
      {u"TRUE()", u"F1", "TRUE"},
      {u"FALSE()", u"F1", "FALSE"},
      {u"NA()", u"F1", "#N/A"},
      {u"IFERROR(1/0,\"x\")", u"F1", "\"x\""},
      {u"IFERROR(B4,0)", u"F1", "0"},
      {u"IFERROR(B7,\"na\")", u"F1", "\"na\""},
      {u"IFERROR(B1,0)", u"F1", "7"},
      {u"ISREF(IFERROR(B1:B2,0))", u"F1", "TRUE"},
  });
}

TEST_F(TLogicalFunctions, IsFunctions) {
  Check({
      // ISERR: every error but #N/A.
      {u"ISERR(#N/A)", u"F1", "FALSE"},
      {u"ISERR(B7)", u"F1", "FALSE"},
      {u"ISERR(B4)", u"F1", "TRUE"},
      {u"ISERR(1)", u"F1", "FALSE"},
      // ISNA and ISERROR look through an area to its cell in the formula's
      // row or column; an area without one counts as #VALUE!.
      {u"ISNA(B6:B8)", u"F7", "TRUE"},
      {u"ISNA(B6:B8)", u"F6", "FALSE"},
      {u"ISNA(B1:C2)", u"F1", "FALSE"},
      {u"ISERROR(B1:C2)", u"F1", "TRUE"},
      {u"ISERROR(#N/A)", u"F1", "TRUE"},
      {u"ISERROR(1)", u"F1", "FALSE"},
      // The kind tests look at the value itself: an area is none of them.
      {u"ISTEXT(B1:B3)", u"F2", "FALSE"},
      {u"ISTEXT(B2)", u"F1", "TRUE"},
      {u"ISTEXT(B8)", u"F1", "TRUE"},
      {u"ISNUMBER(B1)", u"F1", "TRUE"},
      {u"ISNUMBER(\"1\")", u"F1", "FALSE"},
      {u"ISNUMBER(TRUE)", u"F1", "FALSE"},
      {u"ISLOGICAL(B3)", u"F1", "TRUE"},
      {u"ISLOGICAL(B9)", u"F1", "FALSE"},
      {u"ISNONTEXT(B2)", u"F1", "FALSE"},
      {u"ISNONTEXT(B6)", u"F1", "TRUE"},
      {u"ISNONTEXT(\"\")", u"F1", "FALSE"},
      {u"ISNONTEXT(B1:C2)", u"F1", "TRUE"},
      // ISBLANK: a missing or valueless cell; a text, even empty, is not.
      {u"ISBLANK(B5)", u"F1", "TRUE"},
      {u"ISBLANK(B6)", u"F1", "TRUE"},
      {u"ISBLANK(B8)", u"F1", "FALSE"},
      {u"ISBLANK(\"\")", u"F1", "FALSE"},
      {u"ISBLANK(B1:B6)", u"F6", "TRUE"},
      {u"ISBLANK(B1:B6)", u"F1", "FALSE"},
      // An area without a cell in the formula's row or column is no blank
      // cell, whatever its first cell holds.
      {u"ISBLANK(C2:D3)", u"F20", "FALSE"},
      {u"ISREF(B1:C2)", u"F1", "TRUE"},
      {u"ISREF(B1)", u"F1", "TRUE"},
      {u"ISREF(Sheet2!A1)", u"F1", "TRUE"},
      {u"ISREF(1)", u"F1", "FALSE"},
      {u"ISREF({1})", u"F1", "FALSE"},
      // No implementation: the dispatch's #N/A.
      {u"ISHYPERLINK(B1)", u"F1", "#N/A"},
  });
}

TEST_F(TLogicalFunctions, NTypeErrorType) {
  Check({
      {u"N(B1)", u"F1", "7"},
      {u"N(\"5\")", u"F1", "0"},
      {u"N(TRUE)", u"F1", "1"},
      {u"N(B3)", u"F1", "1"},
      {u"N(D1)", u"F1", "0"},
      {u"N(B2)", u"F1", "0"},
      {u"N(B6)", u"F1", "0"},
      {u"N(B4)", u"F1", "#DIV/0!"},
      {u"N(NA())", u"F1", "#N/A"},
      // An area gives its cell in the formula's row; none is #VALUE!.
      {u"N(B1:B3)", u"F1", "7"},
      {u"N(B1:B3)", u"F7", "#VALUE!"},
      {u"TYPE(B1)", u"F1", "1"},
      {u"TYPE(B6)", u"F1", "1"},
      {u"TYPE(\"a\")", u"F1", "2"},
      {u"TYPE(TRUE)", u"F1", "4"},
      {u"TYPE(B4)", u"F1", "16"},
      {u"TYPE({1,2})", u"F1", "64"},
      {u"TYPE(B1:B3)", u"F2", "2"},
      {u"TYPE(B1:C2)", u"F1", "16"},
      {u"ERROR.TYPE(#NULL!)", u"F1", "1"},
      {u"ERROR.TYPE(B4)", u"F1", "2"},
      {u"ERROR.TYPE(B7)", u"F1", "7"},
      {u"ERROR.TYPE(B10)", u"F1", "8"},
      {u"ERROR.TYPE(1)", u"F1", "#N/A"},
      {u"ERROR.TYPE(B4:B5)", u"F4", "#N/A"},
  });
}

TEST_F(TLogicalFunctions, CellAndInfo) {
  Check({
      {u"CELL(\"ROW\",C5)", u"F1", "5"},
      {u"CELL(\"col\",C5)", u"F1", "3"},
      {u"CELL(\"address\",C5)", u"F1", "\"$C$5\""},
      {u"CELL(\"address\",C5:D9)", u"F1", "\"$C$5\""},
      {u"CELL(\"width\",C5)", u"F1", "0"},
      {u"CELL(\"format\",B1)", u"F1", "\"\""},
      {u"CELL(\"type\",C5)", u"F1", "\"b\""},
      {u"CELL(\"type\",B5)", u"F1", "\"b\""},
      {u"CELL(\"type\",B2)", u"F1", "\"v\""},
      {u"CELL(\"row\")", u"F9", "1"},
      {u"CELL(\"contents\",C5)", u"F1", "#VALUE!"},
      {u"CELL(\"\",C5)", u"F1", "#VALUE!"},
      {u"CELL(\"row\",5)", u"F1", "#VALUE!"},
      {u"CELL(\"row\",#N/A)", u"F1", "#N/A"},
      // A workbook never saved has no file name.
      {u"CELL(\"filename\",A1)", u"F1", "\"\""},
      {u"INFO(\"PIG\")", u"F1", "\"Oink!\""},
      {u"INFO(\"osversion\")", u"F1", "#N/A"},
      {u"INFO(\"\")", u"F1", "#VALUE!"},
  });
  Book.Manager.SetFilename(u"C:\\Data\\Book.xls");
  Check({
      {u"CELL(\"filename\",A1)", u"F1", "\"C:\\Data\\[Book.xls]Sheet1\""},
      {u"CELL(\"filename\",Sheet2!A1)", u"F1", "\"C:\\Data\\[Book.xls]Sheet2\""},
      {u"CELL(\"filename\")", u"F1", "\"C:\\Data\\[Book.xls]Sheet1\""},
  });
}

// Each function leaves one value, so that the rest of the formula goes on.
TEST_F(TLogicalFunctions, ResultsTakePartInTheFormula) {
  Check({
      {u"ISBLANK(B6)+1", u"F1", "2"},
      {u"1+AND(B1:B4)", u"F1", "#DIV/0!"},
      {u"CELL(\"row\",C5)*2", u"F1", "10"},
      {u"IF(ISERR(B7),1,2)&N(B1)", u"F1", "\"27\""},
  });
}

// In an array formula the functions that take an area whole answer for
// each of its cells; ISBLANK is handed the cells one by one.
TEST_F(TLogicalFunctions, ArrayFormulas) {
  const int32_t col = 5;  // F
  EXPECT_EQ(EvalArray(u"ISNUMBER(B1:B3)", col, 0, 2), (std::vector<std::string>{"TRUE", "FALSE", "FALSE"}));
  EXPECT_EQ(EvalArray(u"ISERROR(B3:B5)", col, 0, 2), (std::vector<std::string>{"FALSE", "TRUE", "FALSE"}));
  EXPECT_EQ(EvalArray(u"ISBLANK(B4:B6)", col, 0, 2), (std::vector<std::string>{"FALSE", "TRUE", "TRUE"}));
  EXPECT_EQ(EvalArray(u"IFERROR(B3:B5,\"e\")", col, 0, 2), (std::vector<std::string>{"TRUE", "\"e\"", "0"}));
  // A single value answers for every cell; an array shorter than the area
  // leaves #N/A.
  EXPECT_EQ(EvalArray(u"ISERR(B4)", col, 0, 1), (std::vector<std::string>{"TRUE", "TRUE"}));
  EXPECT_EQ(EvalArray(u"ISTEXT({1;\"a\"})", col, 0, 2), (std::vector<std::string>{"FALSE", "TRUE", "#N/A"}));
}

}  // namespace
}  // namespace xls
