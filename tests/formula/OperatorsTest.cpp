#include <gtest/gtest.h>

#include <string>

#include "EvalTestWorkbook.h"
#include "platform/Exception.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSValueStack.h"

namespace xls {
namespace {

using test::ArrayOf;
using test::ValueText;
using V = TXLSFormulaValue;

// Operator codes of the byte code.
enum : uint8_t {
  opAdd = 3,
  opSub,
  opMul,
  opDiv,
  opPow,
  opConcat,
  opLT,
  opLE,
  opEQ,
  opGE,
  opGT,
  opNE,
  opIsect,
  opUnion,
  opRange,
  opMinus = 19,
  opPercent,
};

struct TOperatorTest : ::testing::Test, test::TEvalStackFixture {
  TFormatSettings French = TFormatSettings::French();

  TOperatorTest() {
    Book.Num(u"A1", 1);
    Book.Num(u"A2", 2);
    Book.Str(u"A3", u"3");
    Book.Bool(u"A4", true);
    Book.Num(u"B2", 20);
    Book.Num(u"D6", 0);
  }
  // The result of one operator on the operands, which it must leave alone
  // on the stack; plain results are never empty.
  std::string Apply(const V& ALeft, uint8_t AOperator, const V* ARight) {
    const int32_t before = Stack.Count();
    Stack.Push(ALeft);
    if (ARight) Stack.Push(*ARight);
    switch (AOperator) {
      case opConcat: Stack.IsArrayRes() ? Stack.OpArrayConcat() : Stack.OpConcat(); break;
      case opIsect:
      case opUnion:
      case opRange: Stack.OpArea(AOperator); break;
      case opMinus:
      case opPercent:
        Stack.IsArrayRes() ? Stack.OpArrayUnary(AOperator) : Stack.OpUnary(AOperator);
        break;
      default:
        if (AOperator >= opLT)
          Stack.IsArrayRes() ? Stack.OpArrayBoolean(AOperator) : Stack.OpBoolean(AOperator);
        else
          Stack.IsArrayRes() ? Stack.OpArrayFloat(AOperator) : Stack.OpFloat(AOperator);
    }
    EXPECT_EQ(Stack.Count(), before + 1);
    const V result = Stack.Pop();
    EXPECT_FALSE(result.RefType == xfrtNone && result.Empty);
    return ValueText(result);
  }
  std::string Binary(const V& ALeft, uint8_t AOperator, const V& ARight) { return Apply(ALeft, AOperator, &ARight); }
  std::string Unary(uint8_t AOperator, const V& AValue) { return Apply(AValue, AOperator, nullptr); }
};

struct TOperatorCase {
  V Left;
  uint8_t Op;
  V Right;  // ignored by the unary operators
  std::string Invariant;
  std::string French;  // empty: as Invariant
};

TEST_F(TOperatorTest, ScalarOperatorsInBothLocales) {
  const V empty = Ref(u"Z9");  // a missing cell
  const std::u16string long20k(20000, u'x');
  const TOperatorCase cases[] = {
      // Arithmetic.
      {V::Float(1), opDiv, V::Float(0), "#DIV/0!", ""},
      {V::Float(7), opDiv, V::Float(2), "3.5", ""},
      {V::Float(-8), opPow, V::Float(1.0 / 3), "#NUM!", ""},
      {V::Float(-2), opPow, V::Float(2), "4", ""},
      {V::Float(-2), opPow, V::Float(3), "-8", ""},
      {V::Float(0), opPow, V::Float(0), "1", ""},
      {V::Float(0), opPow, V::Float(-1), "#DIV/0!", ""},
      {V::Float(10), opPow, V::Float(400), "#NUM!", ""},
      {V::Float(1e308), opMul, V::Float(10), "#NUM!", ""},
      {V::Float(-1e308), opSub, V::Float(1e308), "#NUM!", ""},
      {V::String(u"3"), opAdd, V::Float(2), "5", ""},
      {V::String(u" 3 "), opAdd, V::Float(2), "5", ""},
      {V::String(u"abc"), opAdd, V::Float(2), "#VALUE!", ""},
      {V::String(u"1,5"), opAdd, V::Float(1), "#VALUE!", "2.5"},
      {V::String(u"1.5"), opAdd, V::Float(1), "2.5", "#VALUE!"},
      {V::Boolean(true), opAdd, V::Float(1), "2", ""},
      {empty, opAdd, V::Float(1), "1", ""},
      {V(), opSub, V(), "0", ""},
      {V::String(u"1/2/2024"), opAdd, V::Float(1), "45294", "45324"},
      {V::String(u"12:00"), opMul, V::Float(2), "1", ""},
      {V::Error(errNA), opAdd, V::Error(errDiv0), "#N/A", ""},
      {V::Float(1), opAdd, V::Error(errDiv0), "#DIV/0!", ""},
      {V::String(u"x"), opMul, V::Error(errRef), "#VALUE!", ""},
      {Ref(u"A3"), opMul, Ref(u"A2"), "6", ""},  // a numeric text in a cell converts here
      {Ref(u"A4"), opAdd, V::Float(1), "2", ""},
      {Area(u"A1:A4"), opAdd, V::Float(1), "3", ""},  // the cell of the formula's row (2)
      {Area(u"A5:A9"), opAdd, V::Float(1), "#VALUE!", ""},
      {Array({{V::Float(5), V::Float(6)}}), opAdd, V::Float(1), "6", ""},
      // Concatenation.
      {V::Float(1), opConcat, V::Float(2), "\"12\"", ""},
      {V::Float(1.5), opConcat, V::String(u""), "\"1.5\"", "\"1,5\""},
      {V::Float(1e-7), opConcat, V(), "\"1E-07\"", ""},
      {V::Boolean(true), opConcat, V::String(u"x"), "\"TRUEx\"", ""},
      {empty, opConcat, V::String(u"a"), "\"a\"", ""},
      {V::Error(errNA), opConcat, V::Error(errRef), "#N/A", ""},
      {V::String(u"a"), opConcat, V::Error(errRef), "#REF!", ""},
      {V::String(long20k), opConcat, V::String(long20k), "#VALUE!", ""},
      // Comparison.
      {V::Float(5), opLT, V::String(u"a"), "TRUE", ""},
      {V::Boolean(true), opGT, V::Float(99999), "TRUE", ""},
      {V::Boolean(true), opEQ, V::String(u"x"), "FALSE", ""},
      {V::String(u"x"), opLT, V::Boolean(false), "TRUE", ""},
      {empty, opEQ, V::String(u""), "TRUE", ""},
      {empty, opLT, V::String(u"a"), "TRUE", ""},
      {empty, opEQ, empty, "TRUE", ""},
      {empty, opNE, empty, "FALSE", ""},
      {empty, opEQ, V::Boolean(false), "TRUE", ""},
      {empty, opEQ, V::Float(0), "TRUE", ""},
      {empty, opLT, V::Float(-1), "FALSE", ""},
      {V::String(u"Abc"), opEQ, V::String(u"aBC"), "TRUE", ""},
      {V::String(u"a"), opLT, V::String(u"B"), "TRUE", ""},
      {V::String(u"b"), opGE, V::String(u"B"), "TRUE", ""},
      {V::Float(0.1 + 0.2), opEQ, V::Float(0.3), "TRUE", ""},
      {V::Float(1), opNE, V::Float(1.0000001), "TRUE", ""},
      {V::Float(2), opLE, V::Float(2), "TRUE", ""},
      {V::Float(3), opGT, V::Float(2), "TRUE", ""},
      {V::Float(1), opEQ, V::String(u"1"), "FALSE", ""},
      {V::Float(1), opEQ, V::Error(errNA), "#N/A", ""},
      {V::Error(errDiv0), opEQ, V::Error(errNA), "#DIV/0!", ""},
      {Area(u"A1:A4"), opEQ, V::Float(2), "TRUE", ""},
      // Rows and columns: the cell in the formula's place (C2, empty), or none.
      {Area(u"B1:D9"), opEQ, V::Float(0), "TRUE", ""},
      {Area(u"D1:E9"), opEQ, V::Float(2), "#VALUE!", ""},
      // Unary operators.
      {V::String(u"abc"), opMinus, V(), "#VALUE!", ""},
      {V::String(u"1,5"), opMinus, V(), "#VALUE!", "-1.5"},
      {V::Float(50), opPercent, V(), "0.5", ""},
      {V::Float(7), opPercent, V(), "0.07", ""},
      {empty, opMinus, V(), "0", ""},
      {V::Boolean(true), opMinus, V(), "-1", ""},
      {V::Error(errNum), opPercent, V(), "#NUM!", ""},
  };
  for (const bool french : {false, true}) {
    Stack.SetFormat(french ? &French : nullptr);
    for (const TOperatorCase& c : cases) {
      SCOPED_TRACE(ValueText(c.Left) + " op" + std::to_string(c.Op) + " " + ValueText(c.Right) +
                   (french ? " French" : " invariant"));
      At(u"C2");
      const std::string got = c.Op >= opMinus ? Unary(c.Op, c.Left) : Binary(c.Left, c.Op, c.Right);
      EXPECT_EQ(got, french && !c.French.empty() ? c.French : c.Invariant);
    }
  }
}

TEST_F(TOperatorTest, ReferenceOperators) {
  Book.Num(u"C3", 33);
  Book.Num(u"A1", 1, 1);
  At(u"H1");
  struct TAreaCase {
    V Left;
    uint8_t Op;
    V Right;
    std::string Expected;
  };
  const TAreaCase cases[] = {
      {Area(u"A1:B2"), opIsect, Area(u"A2:C3"), "A2:B2"},
      {Area(u"A1:B2"), opIsect, Area(u"B2:C3"), "B2:20"},
      {Area(u"A1:B2"), opIsect, Area(u"C5:D6"), "#NULL!"},
      {Area(u"A1:A1"), opIsect, Ref(u"B1"), "#NULL!"},
      {Area(u"A1:B2"), opIsect, Area(u"A1:B2", 1), "#NULL!"},  // two sheets share no cell
      {Area(u"A1:B2"), opIsect, V::Float(1), "#VALUE!"},
      {Area(u"A1:B2"), opRange, Area(u"B2:C3"), "A1:C3"},
      {Ref(u"C3"), opRange, Ref(u"C3"), "C3:33"},
      {Ref(u"A2"), opRange, Ref(u"C1"), "A1:C2"},
      {Area(u"A1:B2"), opRange, Area(u"C3:D4", 1), "#VALUE!"},
      {V::String(u"A1"), opRange, Ref(u"C1"), "#VALUE!"},
      {Area(u"A1:A5"), opUnion, Ref(u"C1"), "(A1:A5,C1)"},
      {V::Float(1), opUnion, Ref(u"C1"), "#VALUE!"},
  };
  for (const TAreaCase& c : cases) {
    SCOPED_TRACE(ValueText(c.Left) + " op" + std::to_string(c.Op) + " " + ValueText(c.Right));
    EXPECT_EQ(Binary(c.Left, c.Op, c.Right), c.Expected);
  }
  // Unions of unions keep the order of the formula; each area keeps its
  // sheet.
  Stack.Push(Area(u"A1:A2"));
  Stack.Push(Ref(u"B1"));
  Stack.OpArea(opUnion);
  Stack.Push(Area(u"C1:C2", 1));
  Stack.OpArea(opUnion);
  EXPECT_EQ(ValueText(Stack.Peek(0)), "(A1:A2,B1,C1:C2)");
  EXPECT_EQ(Stack.Peek(0).AreaList()->Items(2)->Obj(), &Book.Cells(1));
  Stack.Push(Ref(u"D1"));
  Stack.Push(Ref(u"E1"));
  Stack.Push(Ref(u"F1"));
  Stack.OpArea(opUnion);
  Stack.OpArea(opUnion);  // D1,(E1,F1)
  EXPECT_EQ(ValueText(Stack.Peek(0)), "(D1,E1,F1)");
  Stack.OpArea(opUnion);  // two lists
  EXPECT_EQ(ValueText(Stack.Peek(0)), "(A1:A2,B1,C1:C2,D1,E1,F1)");
  Stack.Push(1.0);
  Stack.OpArea(opUnion);
  EXPECT_EQ(ValueText(Stack.Pop()), "#NULL!");
  Stack.Push(u"x");
  Stack.PushArea(0, 0, 0, 0);
  Stack.Push(Ref(u"B1"));
  Stack.OpArea(opUnion);
  Stack.OpArea(opUnion);  // a text and a list
  EXPECT_EQ(ValueText(Stack.Pop()), "#NULL!");
}

TEST_F(TOperatorTest, MissingOperands) {
  At(u"B7");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Stack.OpFloat(opAdd); }), "Missing operand in expression in cell B7");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Stack.OpUnary(opMinus); }),
            "Missing operand in expression in cell B7");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Stack.OpArrayBoolean(opEQ); }),
            "Missing operand in expression in cell B7");
  Stack.Push(1.0);
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Stack.OpConcat(); }), "Empty stack");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Stack.OpArea(opUnion); }), "Empty stack");
}

TEST_F(TOperatorTest, ElementByElementForms) {
  const V row3 = Array({{V::Float(1), V::Float(2), V::Float(3)}});
  const V col2 = Array({{V::Float(10)}, {V::Float(20)}});
  const V row2 = Array({{V::Float(1), V::Float(2)}});
  const V col3 = Array({{V::Float(1)}, {V::Float(2)}, {V::Float(3)}});
  const V square2 = Array({{V::Float(1), V::Float(2)}, {V::Float(3), V::Float(4)}});
  const V square3 = Array({{V::Float(10), V::Float(20), V::Float(30)},
                           {V::Float(40), V::Float(50), V::Float(60)},
                           {V::Float(70), V::Float(80), V::Float(90)}});
  const V mixed = Array({{V::Float(1), V::String(u"a"), V::Error(errNA), V::String(u"4"), V::Boolean(true)}});
  At(u"F1", true);
  struct TArrayCase {
    V Left;
    uint8_t Op;
    V Right;
    std::string Expected;
  };
  const TArrayCase cases[] = {
      // A row against a column spans both.
      {row3, opMul, col2, "{10,20,30;20,40,60}"},
      // Two rows of different widths: the shorter decides.
      {row2, opAdd, row3, "{2,4}"},
      {square2, opAdd, square3, "{11,22;43,54}"},
      // A single value or element repeats everywhere.
      {row3, opMul, V::Float(2), "{2,4,6}"},
      {V::Float(2), opMul, col3, "{2;4;6}"},
      {Area(u"A1:A3"), opMul, V::Float(2), "{2;4;6}"},  // A3 holds the text 3
      {Area(u"A1:A2"), opAdd, Area(u"B1:B2"), "{1;22}"},
      // A column repeats across a square, a row down it.
      {col2, opAdd, square2, "{11,12;23,24}"},
      {row2, opMul, square2, "{1,4;3,8}"},
      {Array({{V::Float(-8), V::Float(4), V::Float(-2)}}), opPow, Array({{V::Float(0.5), V::Float(0.5), V::Float(2)}}),
       "{#NUM!,2,4}"},
      {V::Float(-2), opPow, V::Float(2), "{4}"},
      {row3, opDiv, Array({{V::Float(0), V::Float(1e-320), V::Float(1)}}), "{#DIV/0!,#NUM!,3}"},
      {mixed, opAdd, V::Float(1), "{2,#VALUE!,#N/A,5,2}"},
      {Array({{V::Error(errNA)}}), opAdd, Array({{V::Error(errDiv0)}}), "{#N/A}"},
      {V::Float(1), opAdd, Array({{V::Error(errDiv0)}}), "{#DIV/0!}"},
      // Comparison and concatenation take the larger size; where an operand
      // has no element the result is #N/A.
      {row2, opEQ, row3, "{TRUE,TRUE,#N/A}"},
      {Array({{V::Float(1)}, {V::Float(2)}}), opEQ, col3, "{TRUE;TRUE;#N/A}"},
      {row3, opGT, V::Float(1), "{FALSE,TRUE,TRUE}"},
      {Array({{V::String(u"a")}}), opConcat, row2, "{\"a1\",\"a2\"}"},
      {Array({{V::Error(errNA)}}), opEQ, Array({{V::Error(errDiv0)}}), "{#N/A}"},
      {Array({{V::String(u"A"), V()}}), opEQ, Array({{V::String(u"a"), V()}}), "{TRUE,TRUE}"},
      // Unary operators keep the shape; a single number stays one element.
      {V::Float(5), opMinus, V(), "{-5}"},
      {Array({{V::Float(-3)}}), opMinus, V(), "{3}"},
      {mixed, opMinus, V(), "{-1,#VALUE!,#N/A,-4,-1}"},
      {row2, opPercent, V(), "{0.01,0.02}"},
  };
  for (const TArrayCase& c : cases) {
    SCOPED_TRACE(ValueText(c.Left) + " op" + std::to_string(c.Op) + " " + ValueText(c.Right));
    At(u"F1", true);
    const std::string got = c.Op >= opMinus ? Unary(c.Op, c.Left) : Binary(c.Left, c.Op, c.Right);
    EXPECT_EQ(got, c.Expected);
  }
  // The scalar arithmetic hands areas and arrays over in an array formula.
  At(u"F1", true);
  Stack.Push(row3);
  Stack.Push(1.0);
  Stack.OpFloat(opAdd);
  EXPECT_EQ(ValueText(Stack.Pop()), "{2,3,4}");
  Stack.Push(2.0);
  Stack.Push(3.0);
  Stack.OpFloat(opAdd);
  EXPECT_EQ(ValueText(Stack.Pop()), "5");
  // A whole-sheet operand is refused with #NUM!, not allocated.
  Stack.Push(Area(u"A1:XFD1048576"));
  Stack.Push(1.0);
  Stack.OpArrayFloat(opAdd);
  EXPECT_EQ(ValueText(Stack.Pop()), "{#NUM!}");
}

}  // namespace
}  // namespace xls
