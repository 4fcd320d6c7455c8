// The lookup and reference functions: formula text compiled and evaluated
// through the formula service over a small workbook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaCaseFixture.h"
#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSRangeIndexes.h"
#include "workbook/formula/XLSValueStack.h"

namespace xls {
namespace {

// Sheet1: A1:A5 1 3 5 7 9 (sorted), B1:B5 their names, C1:C3 apple Banana
// cherry, D1:D3 2 5 2, E1:E5 a b c x*y xzy, A10:E10 10 .. 50 with A11:E11
// x10 .. x50 under them, H1:H3 texts of 8,000 characters (letters, a
// column and a long row number, the same in R1C1). The second sheet is
// "My Sheet" with A1:B2 1 2 3 4.
struct TLookupFunctions : test::TFormulaCaseFixture {
  TLookupFunctions() {
    const char16_t* names[] = {u"one", u"three", u"five", u"seven", u"nine"};
    for (int i = 0; i < 5; ++i) {
      const std::u16string row = Utf8ToUtf16(std::to_string(i + 1));
      Book.Num(u"A" + row, 2 * i + 1);
      Book.Str(u"B" + row, names[i]);
      const std::u16string col(1, static_cast<char16_t>(u'A' + i));
      Book.Num(col + u"10", 10 * (i + 1));
      Book.Str(col + u"11", u"x" + Utf8ToUtf16(std::to_string(10 * (i + 1))));
    }
    Book.Str(u"C1", u"apple");
    Book.Str(u"C2", u"Banana");
    Book.Str(u"C3", u"cherry");
    Book.Num(u"D1", 2);
    Book.Num(u"D2", 5);
    Book.Num(u"D3", 2);
    Book.Str(u"E1", u"a");
    Book.Str(u"E2", u"b");
    Book.Str(u"E3", u"c");
    Book.Str(u"E4", u"x*y");
    Book.Str(u"E5", u"xzy");
    Book.Str(u"H1", std::u16string(8000, u'A'));
    Book.Str(u"H2", u"A" + std::u16string(7999, u'9'));
    Book.Str(u"H3", u"R" + std::u16string(7998, u'9') + u"C");
    Book.Manager.Worksheets().Items(1)->SetName(u"My Sheet");
    Book.Num(u"A1", 1, 1);
    Book.Num(u"B1", 2, 1);
    Book.Num(u"A2", 3, 1);
    Book.Num(u"B2", 4, 1);
  }
};

TEST_F(TLookupFunctions, RowColumnRowsColumnsAreas) {
  Check({
      {u"ROW()", u"C5", "5"},
      {u"COLUMN()", u"C5", "3"},
      {u"ROW(B2:D9)", u"F1", "2"},
      {u"COLUMN(B2:D9)", u"F1", "2"},
      {u"ROW(Sheet1!K7)", u"F1", "7"},
      {u"ROW((B4:C5,A1))", u"F1", "4"},
      {u"ROW({1,2;3,4})", u"F1", "#VALUE!"},
      {u"ROWS({1,2,3;4,5,6})", u"F1", "2"},
      {u"COLUMNS({1,2,3;4,5,6})", u"F1", "3"},
      {u"ROWS(A1:C7)", u"F1", "7"},
      {u"COLUMNS(A:C)", u"F1", "3"},
      {u"ROWS(A:A)", u"F1", "1048576"},
      {u"ROWS(A1)", u"F1", "1"},
      {u"ROWS((A1,B2))", u"F1", "#REF!"},
      {u"AREAS(A1:B2)", u"F1", "1"},
      {u"AREAS((A1:B2,C3,D4:E5))", u"F1", "3"},
      {u"AREAS(1)", u"F1", "#VALUE!"},
  });
  // In an array formula each row of the area has its number.
  EXPECT_EQ(EvalArray(u"ROW(A3:A5)", 5, 0, 2), (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(EvalArray(u"ROWS(A3:B5)", 5, 0, 1), (std::vector<std::string>{"3", "3"}));
  EXPECT_EQ(EvalArray(u"ROW()", 5, 3, 5), (std::vector<std::string>{"4", "5", "6"}));
}

TEST_F(TLookupFunctions, ChooseHyperlinkAddress) {
  Check({
      {u"CHOOSE(2.9,10,20,30)", u"F1", "20"},
      {u"CHOOSE(\"3\",10,20,30)", u"F1", "30"},
      {u"CHOOSE(0,10)", u"F1", "#VALUE!"},
      {u"CHOOSE(2,10)", u"F1", "#VALUE!"},
      {u"CHOOSE(#N/A,10)", u"F1", "#N/A"},
      // The chosen reference stays a reference.
      {u"SUM(CHOOSE(2,A1:A2,A1:A5))", u"F1", "25"},
      {u"HYPERLINK(\"http://example.org\",\"site\")", u"F1", "\"site\""},
      {u"HYPERLINK(\"http://example.org\")", u"F1", "\"http://example.org\""},
      // An error as the link location is the result, as an error as the name
      // is (LibreOffice gives the same).
      {u"HYPERLINK(1/0,\"foo\")", u"F1", "#DIV/0!"},
      {u"HYPERLINK(NA(),\"x\")", u"F1", "#N/A"},
      {u"HYPERLINK(1/0,NA())", u"F1", "#DIV/0!"},
      {u"HYPERLINK(\"a\",1/0)", u"F1", "#DIV/0!"},
      {u"ADDRESS(1,1)", u"F1", "\"$A$1\""},
      {u"ADDRESS(5,28,4)", u"F1", "\"AB5\""},
      {u"ADDRESS(2,3,2)", u"F1", "\"C$2\""},
      {u"ADDRESS(2,3,3)", u"F1", "\"$C2\""},
      {u"ADDRESS(2,3,2,TRUE,\"Data\")", u"F1", "\"Data!C$2\""},
      {u"ADDRESS(1,1,1,TRUE,\"My Sheet\")", u"F1", "\"'My Sheet'!$A$1\""},
      {u"ADDRESS(2,3,3,TRUE,\"[Book1]Sheet1\")", u"F1", "\"[Book1]Sheet1!$C2\""},
      {u"ADDRESS(2,3,3,TRUE,\"[Book1]My Sheet\")", u"F1", "\"'[Book1]My Sheet'!$C2\""},
      {u"ADDRESS(2,3,1,FALSE)", u"F1", "\"R2C3\""},
      {u"ADDRESS(2,3,4,FALSE)", u"F1", "\"R[2]C[3]\""},
      {u"ADDRESS(1048576,16384)", u"F1", "\"$XFD$1048576\""},
      {u"ADDRESS(0,1)", u"F1", "#VALUE!"},
      {u"ADDRESS(1,16385)", u"F1", "#VALUE!"},
      {u"ADDRESS(1,1,5)", u"F1", "#VALUE!"},
  });
}

TEST_F(TLookupFunctions, Offset) {
  Check({
      {u"CELL(\"address\",OFFSET(A1,2,3))", u"F1", "\"$D$3\""},
      {u"ROWS(OFFSET(A1,0,0,2,3))", u"F1", "2"},
      {u"COLUMNS(OFFSET(A1,0,0,2,3))", u"F1", "3"},
      // The height is the size of the result, not an extension of the
      // reference's own.
      {u"ROWS(OFFSET(A1:B2,1,0,3))", u"F1", "3"},
      {u"ROW(OFFSET(A1:B2,1,0,3))", u"F1", "2"},
      {u"SUM(OFFSET(A1,0,0,5))", u"F1", "25"},
      {u"SUM(OFFSET(A1:A2,1,0))", u"F1", "8"},
      // A negative size extends up or left from the moved corner.
      {u"ROW(OFFSET(A5,0,0,-2))", u"F1", "4"},
      {u"ROWS(OFFSET(A5,0,0,-2))", u"F1", "2"},
      {u"SUM(OFFSET(A5,0,0,-2))", u"F1", "16"},
      {u"COLUMN(OFFSET(C1,0,0,1,-3))", u"F1", "1"},
      {u"OFFSET(A1,-1,0)", u"F1", "#REF!"},
      {u"OFFSET(A3,0,0,-4)", u"F1", "#REF!"},
      {u"OFFSET(XFD1,0,1)", u"F1", "#REF!"},
      {u"OFFSET(A1,0,0,0)", u"F1", "#REF!"},
      {u"OFFSET(A1,1E10,0)", u"F1", "#REF!"},
      {u"INDEX(A1:A5,1E10)", u"F1", "#REF!"},
      {u"OFFSET(1,1,1)", u"F1", "#VALUE!"},
      {u"OFFSET(A1,1048575,0)", u"F1", "0"},
  });
}

TEST_F(TLookupFunctions, Index) {
  Check({
      {u"CELL(\"address\",INDEX(A1:C3,2,3))", u"F1", "\"$C$2\""},
      {u"INDEX(A1:C3,2,3)", u"F1", "\"Banana\""},
      {u"ROWS(INDEX(A1:C3,0,2))", u"F1", "3"},
      {u"COLUMN(INDEX(A1:C3,0,2))", u"F1", "2"},
      {u"COLUMNS(INDEX(A1:C3,2,0))", u"F1", "3"},
      {u"INDEX(A1:A10,3)", u"F1", "5"},
      {u"INDEX(A10:E10,4)", u"F1", "40"},
      {u"INDEX(A1:A10,3,0)", u"F1", "5"},
      // A two-dimensional range needs both numbers; an empty cell is 0.
      {u"INDEX(A1:C3,2)", u"F1", "#REF!"},
      {u"SUM(INDEX(A1:A5,G1))", u"F1", "25"},
      {u"INDEX(A1:A5,B1)", u"F1", "#VALUE!"},
      {u"INDEX(A1:C3,4,1)", u"F1", "#REF!"},
      {u"INDEX(A1:C3,1,4)", u"F1", "#REF!"},
      {u"INDEX(A1:C3,-1,1)", u"F1", "#VALUE!"},
      {u"INDEX({1,2;3,4},2,1)", u"F1", "3"},
      {u"SUM(INDEX({1,2;3,4},0,2))", u"F1", "6"},
      {u"INDEX({1,2;3,4},3,1)", u"F1", "#REF!"},
      {u"INDEX((A1:B2,D1:E3),2,1,2)", u"F1", "5"},
      {u"INDEX((A1:B2,D1:E3),1,1,3)", u"F1", "#REF!"},
      {u"INDEX(A1:B2,1,1,2)", u"F1", "#REF!"},
      {u"INDEX(7,1,1)", u"F1", "7"},
      {u"INDEX(7,2)", u"F1", "#REF!"},
      {u"CELL(\"address\",INDEX(A:XFD,1048576,16384))", u"F1", "\"$XFD$1048576\""},
  });
}

TEST_F(TLookupFunctions, Match) {
  Check({
      {u"MATCH(3,{1,3,5},0)", u"F1", "2"},
      {u"MATCH(4,A1:A5)", u"F1", "2"},
      {u"MATCH(100,A1:A5,1)", u"F1", "5"},
      {u"MATCH(0,A1:A5)", u"F1", "#N/A"},
      {u"MATCH(7,{9,7,5,3},-1)", u"F1", "2"},
      {u"MATCH(6,{9,7,5,3},-1)", u"F1", "2"},
      {u"MATCH(10,{9,7,5},-1)", u"F1", "#N/A"},
      // Exact: the first match, texts ignoring case and as masks.
      {u"MATCH(2,D1:D3,0)", u"F1", "1"},
      {u"MATCH(2,D:D,0)", u"F1", "1"},
      {u"MATCH(\"b*\",C1:C3,0)", u"F1", "2"},
      {u"MATCH(\"B?NANA\",C1:C3,0)", u"F1", "2"},
      {u"MATCH(\"x~*y\",E1:E5,0)", u"F1", "4"},
      {u"MATCH(\"x?y\",E1:E5,0)", u"F1", "4"},
      {u"MATCH(\"c\",E1:E5)", u"F1", "3"},
      // A mask is matched exactly whatever the match type.
      {u"MATCH(\"*rr*\",C1:C3,1)", u"F1", "3"},
      {u"MATCH(\"a*\",C1:C3,-1)", u"F1", "1"},
      // Only values of the lookup value's kind take part.
      {u"MATCH(\"3\",A1:A5,0)", u"F1", "#N/A"},
      {u"MATCH(4,{1,\"x\",3,\"y\",5})", u"F1", "3"},
      {u"MATCH(TRUE,{1,TRUE},0)", u"F1", "2"},
      {u"MATCH(1,A1,0)", u"F1", "1"},
      {u"MATCH(5,A1:B5,0)", u"F1", "#N/A"},
      {u"MATCH(#DIV/0!,A1:A5,0)", u"F1", "#DIV/0!"},
      {u"MATCH(1,#REF!,0)", u"F1", "#REF!"},
      {u"MATCH(G1,A1:A5,0)", u"F1", "#N/A"},
  });
}

TEST_F(TLookupFunctions, LookupVlookupHlookup) {
  Check({
      {u"LOOKUP(4,{1,3,5},{10,20,30})", u"F1", "20"},
      {u"LOOKUP(0,{1,3,5})", u"F1", "#N/A"},
      {u"LOOKUP(6,A1:B5)", u"F1", "\"five\""},
      {u"LOOKUP(25,A10:E11)", u"F1", "\"x20\""},
      {u"LOOKUP(8,A1:A5,B1:B5)", u"F1", "\"seven\""},
      {u"LOOKUP(1,1)", u"F1", "1"},
      {u"LOOKUP(1,1,3)", u"F1", "3"},
      {u"LOOKUP(8,A1:A5,A1:B5)", u"F1", "#VALUE!"},
      {u"LOOKUP(\"bz\",E1:E3,A1:A3)", u"F1", "3"},
      // Exact: the first matching row.
      {u"VLOOKUP(2,D1:E3,2,FALSE)", u"F1", "\"a\""},
      {u"VLOOKUP(4,A1:B5,2)", u"F1", "\"three\""},
      {u"VLOOKUP(2.5,A1:B3,2,TRUE)", u"F1", "\"one\""},
      {u"VLOOKUP(8,A1:B5,2,FALSE)", u"F1", "#N/A"},
      {u"VLOOKUP(\"BANANA\",C1:C3,1,FALSE)", u"F1", "\"Banana\""},
      {u"VLOOKUP(\"b*\",C1:C3,1,FALSE)", u"F1", "\"Banana\""},
      {u"VLOOKUP(7,A:B,2,FALSE)", u"F1", "\"seven\""},
      {u"VLOOKUP(2,{1,\"a\";2,\"b\"},2,FALSE)", u"F1", "\"b\""},
      // Sorted searches halve between the first and last elements and stop
      // at an equal one (on unsorted data too), at the last of a run.
      {u"VLOOKUP(5,{1,\"a\";5,\"b\";1,\"c\"},2)", u"F1", "\"b\""},
      {u"MATCH(2,{1,2,2,2,3})", u"F1", "4"},
      {u"LOOKUP(\"b\",{\"b\",\"a\",\"c\",\"d\",\"e\"},{1,2,3,4,5})", u"F1", "1"},
      {u"VLOOKUP(1,A1:B5,3)", u"F1", "#REF!"},
      {u"VLOOKUP(1,A1:B5,0)", u"F1", "#VALUE!"},
      {u"VLOOKUP(#N/A,A1:B5,2)", u"F1", "#N/A"},
      // A single value as table is a table of that one value, as the
      // desktop program's cached results show (VLOOKUP(1,PI(),1) is #N/A).
      {u"VLOOKUP(1,5,1)", u"F1", "#N/A"},
      {u"VLOOKUP(1,PI(),1)", u"F1", "#N/A"},
      {u"VLOOKUP(5,5,1)", u"F1", "5"},
      {u"VLOOKUP(5,5,2)", u"F1", "#REF!"},
      {u"HLOOKUP(4,PI(),1)", u"F1", "3.141592653589793"},
      {u"VLOOKUP(1,\"a\",1)", u"F1", "#N/A"},
      {u"HLOOKUP(30,A10:E11,2,FALSE)", u"F1", "\"x30\""},
      {u"HLOOKUP(35,A10:E11,2)", u"F1", "\"x30\""},
      {u"HLOOKUP(5,A10:E11,2)", u"F1", "#N/A"},
      {u"HLOOKUP(30,A10:E11,3)", u"F1", "#REF!"},
  });
  // In an array formula each lookup value is searched for.
  EXPECT_EQ(EvalArray(u"VLOOKUP(A1:A3,A1:B5,2,FALSE)", 5, 0, 2),
            (std::vector<std::string>{"\"one\"", "\"three\"", "\"five\""}));
  EXPECT_EQ(EvalArray(u"MATCH({5;9},A1:A5,0)", 5, 0, 1), (std::vector<std::string>{"3", "5"}));
}

// An empty cell as the lookup value is looked for as the number 0, as the
// desktop program's cached values show; an empty key in the table is no 0.
TEST_F(TLookupFunctions, AnEmptyLookupValueIsZero) {
  Book.Num(u"J1", 0);
  Book.Str(u"K1", u"zero");
  Book.Str(u"K2", u"no key");
  Book.Num(u"J3", 1);
  Book.Str(u"K3", u"one");
  Book.Num(u"J6", 1);
  Book.Num(u"K6", 0);
  Book.Str(u"J7", u"one");
  Book.Str(u"K7", u"zero");
  Book.Str(u"L7", u"no key");
  Check({
      {u"VLOOKUP(Z1,J1:K3,2,FALSE)", u"F1", "\"zero\""},
      {u"VLOOKUP(Z1,J1:K3,2)", u"F1", "\"zero\""},
      {u"VLOOKUP(Z1,J2:K3,2,FALSE)", u"F1", "#N/A"},
      {u"HLOOKUP(Z1,J6:L7,2,FALSE)", u"F1", "\"zero\""},
      {u"HLOOKUP(Z1,L6:L7,2,FALSE)", u"F1", "#N/A"},
  });
}

TEST_F(TLookupFunctions, Indirect) {
  Check({
      {u"INDIRECT(\"B2\")", u"F1", "\"three\""},
      {u"INDIRECT(\"b2\")", u"F1", "\"three\""},
      {u"SUM(INDIRECT(\"A1:A3\"))", u"F1", "9"},
      {u"SUM(INDIRECT(\"'My Sheet'!A1:B2\"))", u"F1", "10"},
      {u"INDIRECT(\"'my sheet'!B2\")", u"F1", "4"},
      {u"INDIRECT(\"R[1]C\",FALSE)", u"B2", "\"five\""},
      {u"INDIRECT(\"R2C1\",FALSE)", u"F1", "3"},
      {u"INDIRECT(\"Nope!A1\")", u"F1", "#REF!"},
      {u"INDIRECT(\"'Nope'!A1\")", u"F1", "#REF!"},
      {u"INDIRECT(\"not a reference\")", u"F1", "#REF!"},
      {u"INDIRECT(H1)", u"F1", "#REF!"},
      {u"INDIRECT(H2)", u"F1", "#REF!"},
      {u"INDIRECT(H3,FALSE)", u"F1", "#REF!"},
      {u"INDIRECT(\"My Sheet!\"&H1)", u"F1", "#REF!"},
  });
}

// Searches over a long column: exact ones stop at the first match, sorted
// ones halve; both read only the used part of a whole-column range.
TEST_F(TLookupFunctions, SearchesOverLongColumns) {
  for (int32_t row = 0; row < 20000; ++row) {
    Book.Cells().StoreFloat(9, row, 0, row * 2.0);
    Book.Cells().StoreFloat(10, row, 0, row * 10.0);
  }
  Book.Cells().CalcDimensions();
  Check({
      {u"VLOOKUP(39998,J:K,2,FALSE)", u"F1", "199990"},
      {u"VLOOKUP(39999,J:K,2)", u"F1", "199990"},
      {u"VLOOKUP(-1,J:K,2)", u"F1", "#N/A"},
      {u"MATCH(20001,J1:J20000)", u"F1", "10001"},
      {u"MATCH(20000,J:J,0)", u"F1", "10001"},
      {u"MATCH(1,J:J,0)", u"F1", "#N/A"},
      {u"INDEX(K:K,MATCH(30000,J:J,0))", u"F1", "150000"},
      // Whole-sheet ranges: only the used cells of the searched row or
      // column are read.
      {u"VLOOKUP(7,A:XFD,11,FALSE)", u"F1", "30"},
      {u"HLOOKUP(30,10:1048576,2,FALSE)", u"F1", "\"x30\""},
      {u"MATCH(1,A:XFD,0)", u"F1", "#N/A"},
      {u"ROWS(INDEX(A:XFD,0,3))", u"F1", "1048576"},
  });
}

// Exact searches while a calculation runs: a row or column of constants
// searched a second time is answered by its index, which must give what
// the walk in order gives: the first of duplicates, texts without regard
// to case, a number apart from its text, numbers equal in their last bits,
// Booleans; texts with wildcards are still walked.
TEST_F(TLookupFunctions, ExactSearchesByIndexAsByTheWalk) {
  // M1:M19 the keys, N1:N19 the row numbers; M30:T30 keys across, row 31
  // the column numbers; P1:P3 keys with a formula among them.
  Book.Num(u"M1", 5);
  Book.Str(u"M2", u"Apple");
  Book.Str(u"M3", u"10");
  Book.Num(u"M4", 10);
  Book.Bool(u"M5", true);
  Book.Err(u"M6", errNA);
  Book.Str(u"M8", u"apple");
  Book.Num(u"M9", 5);
  Book.Bool(u"M10", false);
  Book.Num(u"M11", 0.3);
  Book.Blank(u"M12");
  Book.Str(u"M13", u"");
  Book.Num(u"M14", 0);
  Book.Str(u"M15", u"\u00c4rger");
  Book.Bool(u"M16", true);
  Book.Str(u"M17", u"a*c");
  Book.Str(u"M18", u"abc");
  Book.Num(u"M19", 0.1 + 0.2);
  for (int32_t row = 1; row <= 19; ++row) Book.Num(u"N" + Utf8ToUtf16(std::to_string(row)), row);
  const char16_t* across[] = {u"x", u"7", u"X", u"8"};
  for (int32_t i = 0; i < 8; ++i) {
    const std::u16string col(1, static_cast<char16_t>(u'M' + i));
    if (i % 2)
      Book.Num(col + u"30", i);
    else
      Book.Str(col + u"30", across[i / 2]);
    Book.Num(col + u"31", i + 1);
  }
  Book.Num(u"P1", 1);
  Book.FormulaNum(u"P2", 2);
  Book.Num(u"P3", 2);
  const std::vector<test::TFormulaCase> cases = {
      {u"VLOOKUP(5,M1:N19,2,FALSE)", u"F1", "1"},
      {u"VLOOKUP(\"APPLE\",M1:N19,2,FALSE)", u"F1", "2"},
      {u"VLOOKUP(\"apple\",M1:N19,2,0)", u"F1", "2"},
      {u"VLOOKUP(10,M1:N19,2,FALSE)", u"F1", "4"},
      {u"VLOOKUP(\"10\",M1:N19,2,FALSE)", u"F1", "3"},
      {u"VLOOKUP(TRUE,M1:N19,2,FALSE)", u"F1", "5"},
      {u"VLOOKUP(FALSE,M1:N19,2,FALSE)", u"F1", "10"},
      {u"VLOOKUP(0.1+0.2,M1:N19,2,FALSE)", u"F1", "11"},
      {u"VLOOKUP(0.3,M1:N19,2,FALSE)", u"F1", "11"},
      {u"VLOOKUP(0,M1:N19,2,FALSE)", u"F1", "14"},
      {u"VLOOKUP(-0,M1:N19,2,FALSE)", u"F1", "14"},
      {u"VLOOKUP(\"\",M1:N19,2,FALSE)", u"F1", "13"},
      {u"VLOOKUP(\"\u00e4RGER\",M1:N19,2,FALSE)", u"F1", "15"},
      {u"VLOOKUP(\"a?c\",M1:N19,2,FALSE)", u"F1", "17"},
      {u"VLOOKUP(\"a~*c\",M1:N19,2,FALSE)", u"F1", "17"},
      {u"VLOOKUP(\"ab*\",M1:N19,2,FALSE)", u"F1", "18"},
      {u"VLOOKUP(99,M1:N19,2,FALSE)", u"F1", "#N/A"},
      {u"VLOOKUP(\"pear\",M1:N19,2,FALSE)", u"F1", "#N/A"},
      {u"VLOOKUP(M6,M1:N19,2,FALSE)", u"F1", "#N/A"},
      {u"VLOOKUP(M7,M1:N19,2,FALSE)", u"F1", "14"},
      {u"MATCH(\"APPLE\",M1:M19,0)", u"F1", "2"},
      {u"MATCH(TRUE,M1:M19,0)", u"F1", "5"},
      {u"MATCH(5,M9:M19,0)", u"F1", "1"},
      {u"MATCH(5,M:M,0)", u"F1", "1"},
      {u"INDEX(N:N,MATCH(0.3,M:M,0))", u"F1", "11"},
      {u"HLOOKUP(\"X\",M30:T31,2,FALSE)", u"F1", "1"},
      {u"HLOOKUP(7,M30:T31,2,FALSE)", u"F1", "8"},
      {u"HLOOKUP(\"7\",M30:T31,2,FALSE)", u"F1", "3"},
      {u"MATCH(5,M30:T30,0)", u"F1", "6"},
      {u"MATCH(2,P1:P3,0)", u"F1", "2"},
      {u"VLOOKUP(2,P1:P3,1,FALSE)", u"F1", "2"},
  };
  TValueStack& stack = Handler.Evaluator().Stack();
  for (const test::TFormulaCase& c : cases) {
    stack.SetRangeIndexing(false);
    const std::string walked = Eval(c.Formula, c.Cell);
    EXPECT_EQ(walked, c.Expected) << U8(c.Formula);
    stack.SetRangeIndexing(true);
    EXPECT_EQ(Eval(c.Formula, c.Cell), walked) << U8(c.Formula);  // notes the range
    EXPECT_EQ(Eval(c.Formula, c.Cell), walked) << U8(c.Formula);  // its index answers
  }
  // The key column was indexed at its second search; a column holding a
  // formula never is.
  stack.SetRangeIndexing(false);
  stack.SetRangeIndexing(true);
  TXLSRangeIndexes& cache = *stack.RangeIndexes();
  EXPECT_EQ(cache.FindLookup(&Book.Cells(), 12, 0, 12, 18), nullptr);
  const TXLSLookupIndex* index = cache.FindLookup(&Book.Cells(), 12, 0, 12, 18);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->Cells, 16);  // all but the error, the missing and the blank cell
  EXPECT_EQ(index->Find(TXLSFormulaValue::Float(5)), 0);
  EXPECT_EQ(index->Find(TXLSFormulaValue::String(u"aPPle")), 1);
  EXPECT_EQ(index->Find(TXLSFormulaValue::Boolean(false)), 9);
  EXPECT_EQ(cache.FindLookup(&Book.Cells(), 15, 0, 15, 2), nullptr);
  EXPECT_EQ(cache.FindLookup(&Book.Cells(), 15, 0, 15, 2), nullptr);  // P2 holds a formula
  EXPECT_EQ(cache.FindLookup(&Book.Cells(), 12, 0, 13, 18), nullptr);  // not one row or column
  stack.SetRangeIndexing(false);
}

}  // namespace
}  // namespace xls
