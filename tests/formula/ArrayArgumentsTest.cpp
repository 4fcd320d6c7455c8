// Arrays inside ordinary formulas: the arguments that take arrays
// (SUMPRODUCT's, LOOKUP's vectors, INDEX's array, MMULT's, FREQUENCY's) are
// computed element by element, areas included; an array given where a value
// is taken makes the function answer element by element; everywhere else an
// area still stands for its cell in the formula's row or column.

#include <gtest/gtest.h>

#include "FormulaCaseFixture.h"

namespace xls {
namespace {

// Sheet1: A1:A5 1, 2, 3, -4, 5; B1:B5 10, 20, 30, 40, 50; C1:C5 "x", "y",
// "x", "x", "z"; D1:D3 1, "t", 3; E1:E3 1, #DIV/0!, 3; K1:M1 1, 2, 3;
// K2:M2 "a", "b", "c". Sheet2: B1:B3 1, 1, 1.
struct TArrayArguments : test::TFormulaCaseFixture {
  TArrayArguments() {
    const double a[] = {1, 2, 3, -4, 5};
    const char16_t* c[] = {u"x", u"y", u"x", u"x", u"z"};
    for (int32_t i = 0; i < 5; ++i) {
      const std::u16string row = std::u16string(1, static_cast<char16_t>(u'1' + i));
      Book.Num((u"A" + row).c_str(), a[i]);
      Book.Num((u"B" + row).c_str(), 10.0 * (i + 1));
      Book.Str((u"C" + row).c_str(), c[i]);
    }
    Book.Num(u"D1", 1);
    Book.Str(u"D2", u"t");
    Book.Num(u"D3", 3);
    Book.Num(u"E1", 1);
    Book.Err(u"E2", errDiv0);
    Book.Num(u"E3", 3);
    Book.Num(u"K1", 1);
    Book.Num(u"L1", 2);
    Book.Num(u"M1", 3);
    Book.Str(u"K2", u"a");
    Book.Str(u"L2", u"b");
    Book.Str(u"M2", u"c");
    for (const char16_t* cell : {u"B1", u"B2", u"B3"}) Book.Num(cell, 1, 1);
  }
};

TEST_F(TArrayArguments, OperatorsInsideArgumentsThatTakeArrays) {
  Check({
      {u"SUMPRODUCT(A1:A5*B1:B5)", u"G9", "230"},
      {u"SUMPRODUCT((A1:A5>0)*1)", u"G9", "4"},
      {u"SUMPRODUCT(2*A1:A5)", u"G9", "14"},
      {u"SUMPRODUCT(A1:A5+1)", u"G9", "12"},
      {u"SUMPRODUCT(-A1:A5)", u"G9", "-7"},
      // Nested: the comparison, the double negation and the product.
      {u"SUMPRODUCT(--(C1:C5=\"x\"),B1:B5)", u"G9", "80"},
      {u"SUMPRODUCT((A1:A5>0)*(C1:C5=\"x\")*B1:B5)", u"G9", "40"},
      {u"SUMPRODUCT(SUMPRODUCT(A1:A5*1)*{1,2})", u"G9", "21"},
      // The vectors of LOOKUP, the array of INDEX, MMULT's matrices.
      {u"LOOKUP(4,K1:M1*2,K2:M2)", u"G9", "\"b\""},
      {u"LOOKUP(5,K1:M1*2,K1:M1/2)", u"G9", "1"},
      {u"INDEX(A1:A5*2,3)", u"G9", "6"},
      {u"INDEX(B1:B5/10,5,1)", u"G9", "5"},
      {u"MMULT(K1:M1*2,{1;1;1})", u"G9", "12"},
      {u"SUMPRODUCT(MMULT(A1:B2*1,{1;1}))", u"G9", "33"},
      {u"SUMX2MY2(A1:A3*2,A1:A3)", u"G9", "42"},
      // Functions inside them answer per element: ROW for each cell,
      // IFERROR for each cell, COUNTIF for each criterion.
      {u"SUMPRODUCT(ROW(A1:A3)*1)", u"G9", "6"},
      {u"SUMPRODUCT(IFERROR(E1:E3,0))", u"G9", "4"},
      {u"SUMPRODUCT(ABS(A1:A5))", u"G9", "15"},
      {u"SUMPRODUCT(COUNTIF(C1:C5,C1:C2))", u"G9", "4"},
      {u"SUMPRODUCT((C1:C5&\"b\"=\"xb\")*B1:B5)", u"G9", "80"},
  });
}

TEST_F(TArrayArguments, NamesAndReferencesInsideArrayArguments) {
  // A name's formula runs element by element inside such an argument too.
  Book.Manager.Workbook().DefinedNames().Add(u"Doubled", -1)->SetContent(u"Sheet1!$A$1:$A$5*2");
  Book.Manager.Workbook().DefinedNames().Add(u"Column", -1)->SetContent(u"Sheet1!$B$1:$B$5");
  Check({
      {u"SUMPRODUCT(Doubled)", u"G9", "14"},
      {u"SUMPRODUCT(Doubled,Column)", u"G9", "460"},
      {u"SUMPRODUCT((Column>15)*Column)", u"G9", "140"},
      // A function's reference stays whole where its values are single
      // elements of arrays: OFFSET's row comes from -A1+1, an array of one
      // element here.
      {u"SUMPRODUCT(OFFSET(B1,-A1+1,0,3,1))", u"G9", "60"},
      {u"SUMPRODUCT(OFFSET(B1,-A1+1,0,3,1),OFFSET(A1,-A1+1,0,3,1))", u"G9", "140"},
  });
}

TEST_F(TArrayArguments, ErrorsAndSizes) {
  Check({
      // A text or an error element of the product gives its error.
      {u"SUMPRODUCT(A1:A3*D1:D3)", u"G9", "#VALUE!"},
      {u"SUMPRODUCT(2*D1:D3)", u"G9", "#VALUE!"},
      {u"SUMPRODUCT(A1:A3*E1:E3)", u"G9", "#DIV/0!"},
      // Arrays of different sizes.
      {u"SUMPRODUCT(A1:A5*1,B1:B4*1)", u"G9", "#VALUE!"},
      {u"SUMPRODUCT(A1:A5*1,K1:M1*1)", u"G9", "#VALUE!"},
  });
}

TEST_F(TArrayArguments, ArraysGivenForValues) {
  Check({
      // An array constant or an array result is taken apart where a value
      // is taken, and the enclosing function sees every result.
      {u"SUM(ABS({-1,2,-3}))", u"G9", "6"},
      {u"SUM({1,2,3}*2)", u"G9", "12"},
      {u"SUM(-{1,2,3})", u"G9", "-6"},
      {u"SUM(SIGN({-1,2,-3,4,5}))", u"G9", "1"},
      {u"SUM(ABS(FREQUENCY(A1:A5,{0,2})))", u"G9", "5"},
      {u"MAX(FREQUENCY(ROW(A1:A5),(A1:A5>0)*ROW(A1:A5)))", u"G9", "2"},
      // In a single cell the first element is the answer.
      {u"ABS({-1,2,-3})", u"G9", "1"},
      {u"{1,2,3}*2", u"G9", "2"},
  });
}

TEST_F(TArrayArguments, ImplicitIntersectionElsewhere) {
  Check({
      // An area outside an argument that takes arrays stands for its cell
      // in the formula's row, and without one is #VALUE!.
      {u"A1:A5*2", u"G2", "4"},
      {u"A1:A5*2", u"G9", "#VALUE!"},
      {u"SUM(A1:A5*2)", u"G3", "6"},
      {u"SUM(ABS(A1:A5))", u"G4", "4"},
      {u"A1:A5*{1,2}", u"G2", "2"},
  });
}

TEST_F(TArrayArguments, WholeColumnsCostTheUsedRows) {
  Check({
      {u"SUMPRODUCT((A:A>0)*B:B)", u"G9", "110"},
      {u"SUMPRODUCT((A:A>0)*Sheet2!B:B)", u"G9", "3"},
      {u"SUMPRODUCT(--(C:C=\"x\"))", u"G9", "3"},
      {u"INDEX(A:A*2,3)", u"G9", "6"},
      // A text compares above every number.
      {u"SUMPRODUCT((1:1>0)*1)", u"G9", "8"},
  });
}

TEST_F(TArrayArguments, FunctionsNewToArrayFormulas) {
  EXPECT_EQ(EvalArray(u"QUOTIENT(B1:B3,A1:A3*4)", 6, 0, 2), (std::vector<std::string>{"2", "2", "2"}));
  EXPECT_EQ(EvalArray(u"HYPERLINK(C1:C3)", 7, 0, 2), (std::vector<std::string>{"\"x\"", "\"y\"", "\"x\""}));
}

TEST_F(TArrayArguments, DoubleFactorial) {
  Check({
      {u"FACTDOUBLE(6)", u"G9", "48"},
      {u"FACTDOUBLE(7)", u"G9", "105"},
      {u"FACTDOUBLE(7.9)", u"G9", "105"},
      {u"FACTDOUBLE(0)", u"G9", "1"},
      {u"FACTDOUBLE(-1)", u"G9", "1"},
      {u"FACTDOUBLE(-1.5)", u"G9", "1"},
      {u"FACTDOUBLE(-2)", u"G9", "#NUM!"},
      {u"FACTDOUBLE(300)", u"G9", "8.154414069380594e+307"},
      {u"FACTDOUBLE(301)", u"G9", "#NUM!"},
      {u"FACTDOUBLE(1E300)", u"G9", "#NUM!"},
      {u"FACTDOUBLE(\"x\")", u"G9", "#VALUE!"},
      {u"FACTDOUBLE(E2)", u"G9", "#DIV/0!"},
      {u"SUMPRODUCT(FACTDOUBLE(A1:A3))", u"G9", "6"},
  });
}

}  // namespace
}  // namespace xls

namespace xls {
namespace {
// Text functions work element by element inside arguments that take arrays;
// a comparison's Booleans are no numbers to SUMPRODUCT until converted.
TEST_F(TArrayArguments, TextFunctionsInsideArgumentsThatTakeArrays) {
  Check({
      {u"SUMPRODUCT(LEFT(C1:C5,1)=\"x\",B1:B5)", u"G9", "0"},
      {u"SUMPRODUCT(--(LEFT(C1:C5,1)=\"x\"),B1:B5)", u"G9", "80"},
      {u"SUMPRODUCT((LEFT(C1:C5,1)=\"x\")*B1:B5)", u"G9", "80"},
      {u"SUMPRODUCT(--(LEN(C1:C5)=1))", u"G9", "5"},
  });
}
}  // namespace
}  // namespace xls
