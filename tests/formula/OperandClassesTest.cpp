// How a formula hands its operands to functions: a value, a reference or an
// array. The cases are those where a desktop program's cached results
// showed the engine taking an operand in the wrong form: IF outside array
// formulas, a single value as a lookup table, the arguments of one
// SUMPRODUCT cut alike, and LOG's base in an array formula.

#include <gtest/gtest.h>

#include "FormulaCaseFixture.h"
#include "FormulaTestContext.h"

namespace xls {
namespace {

// Sheet1: E1:E7 1, 1, 2, 3, 5, 5, 5 (FREQUENCY of them against themselves
// gives 2, 0, 1, 1, 3, 0, 0, 0); F1:F3 0.54, -0.03, 8 and G1:G3 2, 3, 2;
// H1:H5 10 to 50; I1 2, J1 3, K1:K3 5, 6, 7, I2 8, J2 9 (MMULT's matrices);
// C1 FALSE, C2 TRUE; L1:M4 "a" to "d" with 3 to 6; N1:N7 3, 3, 3, 5, 5,
// 5, 5 (FREQUENCY of them against themselves gives 3, 0, 0, 4, 0, 0, 0, 0).
// Sheet2: A1:A5 "x", "y", "x", "z", "x"; B1:B5 1 to 5.
struct TOperandClasses : test::TFormulaCaseFixture {
  TOperandClasses() {
    const double e[] = {1, 1, 2, 3, 5, 5, 5};
    for (int32_t i = 0; i < 7; ++i) Book.Num(Cell(u"E", i), e[i]);
    const double f[] = {0.54, -0.03, 8}, g[] = {2, 3, 2};
    for (int32_t i = 0; i < 3; ++i) {
      Book.Num(Cell(u"F", i), f[i]);
      Book.Num(Cell(u"G", i), g[i]);
    }
    const char16_t* a[] = {u"x", u"y", u"x", u"z", u"x"};
    for (int32_t i = 0; i < 5; ++i) {
      Book.Num(Cell(u"H", i), 10.0 * (i + 1));
      Book.Str(Cell(u"A", i), a[i], 1);
      Book.Num(Cell(u"B", i), i + 1, 1);
    }
    Book.Num(u"I1", 2);
    Book.Num(u"J1", 3);
    Book.Num(u"K1", 5);
    Book.Num(u"K2", 6);
    Book.Num(u"K3", 7);
    Book.Num(u"I2", 8);
    Book.Num(u"J2", 9);
    Book.Bool(u"C1", false);
    Book.Bool(u"C2", true);
    const char16_t* keys[] = {u"a", u"b", u"c", u"d"};
    for (int32_t i = 0; i < 4; ++i) {
      Book.Str(Cell(u"L", i), keys[i]);
      Book.Num(Cell(u"M", i), 3 + i);
    }
    const double n[] = {3, 3, 3, 5, 5, 5, 5};
    for (int32_t i = 0; i < 7; ++i) Book.Num(Cell(u"N", i), n[i]);
  }
  static std::u16string Cell(const char16_t* ACol, int32_t ARow) {
    return ACol + std::u16string(1, static_cast<char16_t>(u'1' + ARow));
  }
  // The value of the 97 format's tokens (hexadecimal, after the wrapper
  // code) at a cell.
  std::string Eval97(std::string_view AHex, const char16_t* ACell) { return EvalCode("FF " + std::string(AHex), ACell); }
  // The same for code with its wrapper: FE, the size of the array constants
  // that end it, then the tokens.
  std::string EvalCode(const std::string& AHex, const char16_t* ACell) {
    int32_t col = 0, row = 0;
    test::TEvalTestWorkbook::Pos(ACell, col, row);
    const std::vector<uint8_t> code = test::BytesOf(AHex);
    return test::CachedValueText(
        Handler.EvaluateFormula(0, col, row, code.data(), static_cast<int32_t>(code.size())));
  }
};

TEST_F(TOperandClasses, IfDecidesByOneValueOutsideArrayFormulas) {
  Check({
      // The condition is FREQUENCY's array: its first element decides
      // (2 - 1 > 0), where taking every element would average 2 ones among
      // 8 results.
      {u"AVERAGE(ABS(IF((FREQUENCY(E1:E7,E1:E7)-1)>0,1)))", u"A20", "1"},
      {u"SUM(IF({0,1,1},1,2))", u"A20", "2"},
      // The argument IF picks is taken whole inside an argument that takes
      // arrays: MMULT of K1:K3 (3 x 1) by I2:K2 (1 x 3) starts with
      // K1 * I2, and of I1:J1 by K1:K2 is 2 * 5 + 3 * 6.
      {u"MMULT(IF(C1,I1:J1,K1:K3),IF(C1,K1:K2,I2:K2))", u"A20", "40"},
      {u"MMULT(IF(C2,I1:J1,K1:K3),IF(C2,K1:K2,I2:K2))", u"A20", "28"},
      {u"SUMPRODUCT(IF(C2,H1:H5,0)*2)", u"A20", "300"},
  });
  // An array formula takes IF element by element.
  EXPECT_EQ(EvalArray(u"AVERAGE(ABS(IF((FREQUENCY(E1:E7,E1:E7)-1)>0,1)))", 0, 19, 19),
            std::vector<std::string>{"0.25"});
  EXPECT_EQ(EvalArray(u"IF({0;1;1},1,2)", 0, 19, 21), (std::vector<std::string>{"2", "1", "1"}));
}

TEST_F(TOperandClasses, ArgumentsOfOneSumproductAreCutAlike) {
  Check({
      // Computed arrays and a range given alone, all past the last row
      // any sheet uses.
      {u"SUMPRODUCT((Sheet2!A1:A20=\"x\")*(Sheet2!B1:B20>1),H1:H20)", u"A20", "80"},
      {u"SUMPRODUCT((Sheet2!A:A=\"q\")*(Sheet2!B:B>1),H:H)", u"A20", "0"},
      {u"SUMPRODUCT(H1:H20,(Sheet2!A1:A20=\"x\")*1)", u"A20", "90"},
      // Ranges of different sizes stay an error.
      {u"SUMPRODUCT((Sheet2!A1:A5=\"x\")*1,H1:H4)", u"A20", "#VALUE!"},
  });
}

// SUM((E1:E5>1)*H1:H5) as a 97 file holds it, with the two areas of array
// class (as the file's writer gives them where it wants every value) or of
// value class (one value each, the cell in the formula's row).
TEST_F(TOperandClasses, ArrayClassOfTheFilesReferencesIsHonoured) {
  const auto sum = [](const char* AClass) {
    return std::string(AClass) + " 00 00 04 00 04 C0 04 C0 1E 01 00 0D 15 " + AClass + " 00 00 04 00 07 C0 07 C0 05 42 01 04 00";
  };
  EXPECT_EQ(Eval97(sum("65"), u"A20"), "120");
  EXPECT_EQ(Eval97(sum("65"), u"A3"), "120");
  EXPECT_EQ(Eval97(sum("45"), u"A20"), "#VALUE!");
  EXPECT_EQ(Eval97(sum("45"), u"A3"), "30");
  EXPECT_EQ(Eval97(sum("25"), u"A3"), "30");
  // One area of array class is enough: the whole argument is computed as
  // an array, as its code is.
  EXPECT_EQ(Eval97("65 00 00 04 00 04 C0 04 C0 1E 01 00 0D 15 45 00 00 04 00 07 C0 07 C0 05 42 01 04 00", u"A20"),
            "120");
}

// Cell formulas as a desktop program writes them in a 97 file, whose cached
// values show how the classes of its tokens decide: IF standing directly in
// AVERAGE's or SUM's argument has reference class and takes FREQUENCY's
// array element by element (0.25 and 2, where LibreOffice agrees and
// Gnumeric answers 1 and 1); IF of value class decides by the array's first
// element. An array constant of value class is its first element, so
// VLOOKUP looks up "a" alone and MODE of one value is #N/A (LibreOffice
// answers 4, Gnumeric #N/A); of array class it is looked up whole.
TEST_F(TOperandClasses, ClassesOfTheFilesFunctionsAndConstantsDecide) {
  // FREQUENCY(N1:N7,N1:N7)>0 with IF's jumps, then IF of class AIfClass.
  const auto ifFrequency = [](const char* AAreaClass, const char* AIfClass) {
    const std::string area = std::string(AAreaClass) + " 00 00 06 00 0D C0 0D C0 ";
    return area + area + "61 FC 00 1E 00 00 0D 19 02 07 00 1E 01 00 19 08 0A 00 1E 00 00 19 08 03 00 " + AIfClass +
           " 03 01 00 ";
  };
  struct TCase {
    std::string Code;
    const char* Expected;
  } cases[] = {
      {ifFrequency("25", "22") + "42 01 05 00", "0.25"},  // AVERAGE
      {ifFrequency("25", "22") + "42 01 04 00", "2"},     // SUM
      {ifFrequency("65", "62") + "42 01 04 00", "2"},
      {ifFrequency("25", "42") + "42 01 05 00", "1"},
      {ifFrequency("25", "42") + "42 01 04 00", "1"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Eval97(c.Code, u"A20"), c.Expected) << c.Code;

  // MODE(VLOOKUP({"a","b","b"},L1:M4,2)), the constant of class AClass.
  const auto modeLookup = [this](const char* AClass) {
    return EvalCode(std::string("FE 12 00 ") + AClass +
                        " 00 00 00 00 00 00 00 25 00 00 03 00 0B C0 0C C0 1E 02 00 42 03 66 00 42 01 4A 01 "
                        "02 00 00 02 01 00 00 61 02 01 00 00 62 02 01 00 00 62",
                    u"A20");
  };
  EXPECT_EQ(modeLookup("40"), "#N/A");
  EXPECT_EQ(modeLookup("60"), "4");
}

TEST_F(TOperandClasses, ValueArgumentsOfArrayFormulasGoElementByElement) {
  // LOG's base, DOLLAR's decimals and BETAINV's bounds are values: each
  // cell of the formula gets its own, wherever the formula stands.
  EXPECT_EQ(EvalArray(u"LOG(F1:F3,G1:G3)", 0, 9, 11),
            (std::vector<std::string>{"-0.8889686876112561", "#NUM!", "3"}));
  EXPECT_EQ(EvalArray(u"ROUND(LOG(8,{2;4}),6)", 0, 9, 10), (std::vector<std::string>{"3", "1.5"}));
  EXPECT_EQ(EvalArray(u"DOLLAR(1.5,G1:G2)", 0, 9, 10), (std::vector<std::string>{"\"$1.50\"", "\"$1.500\""}));
  EXPECT_EQ(EvalArray(u"ROUND(BETAINV(0.5,2,2,0,H1:H2),6)", 0, 9, 10), (std::vector<std::string>{"5", "10"}));
}

}  // namespace
}  // namespace xls
