// The text functions: formula text compiled and evaluated through the
// formula service over a small workbook.

#include <gtest/gtest.h>

#include <string>

#include "FormulaCaseFixture.h"
#include "workbook/formula/XLSFuncText.h"

namespace xls {
namespace {

using TCase = test::TFormulaCase;

// Sheet1: B1 "abc", B2 12, B3 TRUE, B4 #DIV/0!, B5 missing, B6 " 1,234 ",
// B7 the text "A"; C1:D2 1, 2, 3, 4.
struct TTextFunctions : test::TFormulaCaseFixture {
  TTextFunctions() {
    Book.Str(u"B1", u"abc");
    Book.Num(u"B2", 12);
    Book.Bool(u"B3", true);
    Book.Err(u"B4", errDiv0);
    Book.Str(u"B6", u" 1,234 ");
    Book.Str(u"B7", u"A");
    Book.Num(u"C1", 1);
    Book.Num(u"D1", 2);
    Book.Num(u"C2", 3);
    Book.Num(u"D2", 4);
  }
};

TEST_F(TTextFunctions, LengthsAndPieces) {
  Check({
      {u"LEN(\"\")", u"F1", "0"},
      {u"LEN(B5)", u"F1", "0"},
      {u"LEN(TRUE)", u"F1", "4"},
      {u"LEN(1/3)", u"F1", "17"},
      {u"LENB(\"abc\")", u"F1", "3"},
      {u"LEN(B4)", u"F1", "#DIV/0!"},
      {u"LEFT(\"abc\")", u"F1", "\"a\""},
      {u"LEFT(\"abc\",0)", u"F1", "\"\""},
      {u"LEFT(\"abc\",2.9)", u"F1", "\"ab\""},
      {u"LEFT(\"abc\",-1)", u"F1", "#VALUE!"},
      {u"LEFT(\"abc\",1E+300)", u"F1", "\"abc\""},
      {u"LEFTB(\"abc\",2)", u"F1", "\"ab\""},
      {u"RIGHT(\"abc\",2)", u"F1", "\"bc\""},
      {u"RIGHT(\"abc\",10)", u"F1", "\"abc\""},
      {u"RIGHT(\"abc\",-2)", u"F1", "#VALUE!"},
      {u"RIGHTB(12345,2)", u"F1", "\"45\""},
      {u"MID(\"abcdef\",2,3)", u"F1", "\"bcd\""},
      {u"MID(\"abc\",5,1)", u"F1", "\"\""},
      {u"MID(\"abc\",2,1E+300)", u"F1", "\"bc\""},
      {u"MID(\"abc\",1E+300,1)", u"F1", "\"\""},
      {u"MID(\"abc\",0,1)", u"F1", "#VALUE!"},
      {u"MID(\"abc\",2,-1)", u"F1", "#VALUE!"},
      {u"MIDB(\"abc\",3,5)", u"F1", "\"c\""},
      // The count converts as a number: a numeric text counts, another not.
      {u"LEFT(\"abc\",\"2\")", u"F1", "\"ab\""},
      {u"LEFT(\"abc\",\"x\")", u"F1", "#VALUE!"},
  });
}

TEST_F(TTextFunctions, ReptStopsAtTheLongestCellText) {
  Check({
      {u"REPT(\"ab\",2.9)", u"F1", "\"abab\""},
      {u"REPT(\"ab\",0)", u"F1", "\"\""},
      {u"REPT(\"\",1E+300)", u"F1", "\"\""},
      {u"REPT(\"ab\",-1)", u"F1", "#VALUE!"},
      {u"LEN(REPT(\"a\",32767))", u"F1", "32767"},
      {u"REPT(\"a\",32768)", u"F1", "#VALUE!"},
      {u"REPT(\"ab\",16384)", u"F1", "#VALUE!"},
      {u"REPT(\"ab\",1E+300)", u"F1", "#VALUE!"},
      // Joins are held to the same length.
      {u"LEN(CONCATENATE(REPT(\"a\",32767),\"\"))", u"F1", "32767"},
      {u"CONCATENATE(REPT(\"a\",32767),\"b\")", u"F1", "#VALUE!"},
      {u"SUBSTITUTE(REPT(\"a\",30000),\"a\",\"bb\")", u"F1", "#VALUE!"},
      {u"REPLACE(REPT(\"a\",32767),1,0,\"b\")", u"F1", "#VALUE!"},
  });
}

TEST_F(TTextFunctions, CharactersAndCase) {
  Check({
      {u"CHAR(65.7)", u"F1", "\"A\""},
      {u"CHAR(1)", u"F1", "\"\\u0001\""},
      {u"CHAR(128)", u"F1", "\"\u20AC\""},
      {u"CHAR(255)", u"F1", "\"\u00FF\""},
      {u"CHAR(0)", u"F1", "#VALUE!"},
      {u"CHAR(256)", u"F1", "#VALUE!"},
      {u"CHAR(-1)", u"F1", "#VALUE!"},
      {u"CHAR(\"x\")", u"F1", "#VALUE!"},
      {u"CODE(\"ABC\")", u"F1", "65"},
      {u"CODE(CHAR(128))", u"F1", "128"},
      {u"CODE(CHAR(233))", u"F1", "233"},
      // A character the code page lacks is "?".
      {u"CODE(\"\u0416\")", u"F1", "63"},
      {u"CODE(\"\")", u"F1", "#VALUE!"},
      {u"CODE(B5)", u"F1", "#VALUE!"},
      {u"CODE(5)", u"F1", "53"},
      {u"UPPER(\"\u00E9t\u00E9 \u0161\u00FF\")", u"F1", "\"\u00C9T\u00C9 \u0160\u0178\""},
      {u"LOWER(\"\u00C9T\u00C9 \u0416\")", u"F1", "\"\u00E9t\u00E9 \u0436\""},
      {u"UPPER(B3)", u"F1", "\"TRUE\""},
      {u"PROPER(\"this is a TITLE\")", u"F1", "\"This Is A Title\""},
      {u"PROPER(\"2-way street\")", u"F1", "\"2-Way Street\""},
      {u"PROPER(\"76BudGet\")", u"F1", "\"76Budget\""},
      {u"PROPER(\"don't \u00E9t\u00C9\")", u"F1", "\"Don'T \u00C9t\u00E9\""},
      {u"EXACT(\"a\",\"A\")", u"F1", "FALSE"},
      {u"EXACT(1,\"1\")", u"F1", "TRUE"},
      {u"EXACT(B5,\"\")", u"F1", "TRUE"},
      {u"TRIM(\"  a   b  \")", u"F1", "\"a b\""},
      {u"TRIM(CHAR(9)&\" a \")", u"F1", "\"\\u0009 a\""},
      {u"CLEAN(CHAR(9)&\"a b\"&CHAR(10))", u"F1", "\"a b\""},
      // C1 controls and noncharacters go too, a character beyond the first
      // plane stays whole.
      {u"CLEAN(\"a\u007F\u0085\uFDD0\uFFFEb\U0001FFFF\U0001F602\")", u"F1", "\"ab\U0001F602\""},
      {u"T(\"x\")", u"F1", "\"x\""},
      {u"T(B1)", u"F1", "\"abc\""},
      {u"T(5)", u"F1", "\"\""},
      {u"T(B3)", u"F1", "\"\""},
      {u"T(B4)", u"F1", "#DIV/0!"},
      // Of an area, its first cell wherever the formula stands.
      {u"T(B1:B3)", u"F3", "\"abc\""},
      {u"T(B2:B7)", u"F7", "\"\""},
      {u"T(B1:C1)", u"F9", "\"abc\""},
      {u"T(#N/A)", u"F1", "#N/A"},
      {u"PHONETIC(B1)", u"F1", "#N/A"},
  });
}

TEST_F(TTextFunctions, JoiningAndReplacing) {
  Check({
      {u"CONCATENATE(\"a\",1,TRUE,B5,\"b\")", u"F1", "\"a1TRUEb\""},
      {u"CONCATENATE(\"a\",B4,1/0)", u"F1", "#DIV/0!"},
      {u"CONCATENATE(\"a\",#N/A,1/0)", u"F1", "#N/A"},
      // An area stands for its cell in the formula's row.
      {u"CONCATENATE(\"x\",C1:C2)", u"F2", "\"x3\""},
      {u"CONCATENATE(\"x\",C1:D2)", u"F2", "#VALUE!"},
      {u"REPLACE(\"abcdef\",2,3,\"X\")", u"F1", "\"aXef\""},
      {u"REPLACE(\"abc\",2,0,\"X\")", u"F1", "\"aXbc\""},
      {u"REPLACE(\"abc\",9,1,\"X\")", u"F1", "\"abcX\""},
      {u"REPLACE(\"abc\",2,99,\"X\")", u"F1", "\"aX\""},
      {u"REPLACE(\"abc\",0,1,\"X\")", u"F1", "#VALUE!"},
      {u"REPLACE(\"abc\",1,-1,\"X\")", u"F1", "#VALUE!"},
      {u"REPLACEB(\"abc\",1,1,\"X\")", u"F1", "\"Xbc\""},
      {u"SUBSTITUTE(\"a-b-c\",\"-\",\"+\")", u"F1", "\"a+b+c\""},
      {u"SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", u"F1", "\"a-b+c\""},
      {u"SUBSTITUTE(\"a-b\",\"-\",\"+\",3)", u"F1", "\"a-b\""},
      {u"SUBSTITUTE(\"aaaa\",\"aa\",\"x\")", u"F1", "\"xx\""},
      // Instances are counted without overlapping, as they are replaced.
      {u"SUBSTITUTE(\"aaa\",\"aa\",\"x\",2)", u"F1", "\"aaa\""},
      {u"SUBSTITUTE(\"aAa\",\"a\",\"x\")", u"F1", "\"xAx\""},
      {u"SUBSTITUTE(\"abc\",\"\",\"x\")", u"F1", "\"abc\""},
      {u"SUBSTITUTE(\"abc\",\"\",\"x\",2)", u"F1", "\"abc\""},
      {u"SUBSTITUTE(\"\",\"a\",\"x\")", u"F1", "\"\""},
      {u"SUBSTITUTE(\"a\",\"a\",\"b\",0)", u"F1", "#VALUE!"},
      {u"SUBSTITUTE(\"abcabc\",\"bc\",\"\",2)", u"F1", "\"abca\""},
  });
}

TEST_F(TTextFunctions, FindAndSearch) {
  Check({
      {u"FIND(\"b\",\"abcb\",3)", u"F1", "4"},
      {u"FIND(\"B\",\"abc\")", u"F1", "#VALUE!"},
      {u"FIND(\"\",\"abc\")", u"F1", "1"},
      {u"FIND(\"\",\"abc\",3)", u"F1", "3"},
      {u"FIND(\"\",\"abc\",4)", u"F1", "#VALUE!"},
      {u"FIND(\"\",\"\")", u"F1", "#VALUE!"},
      {u"FIND(\"\",\"abc\",5)", u"F1", "#VALUE!"},
      {u"FIND(\"c\",\"abc\",9)", u"F1", "#VALUE!"},
      {u"FIND(\"a\",\"abc\",0)", u"F1", "#VALUE!"},
      {u"FIND(\"a*\",\"abc\")", u"F1", "#VALUE!"},
      {u"FIND(\"a*\",\"xa*\")", u"F1", "2"},
      {u"FINDB(\"c\",\"abc\")", u"F1", "3"},
      {u"SEARCH(\"B\",\"abc\")", u"F1", "2"},
      {u"SEARCH(\"\u00C9\",\"t\u00E9\")", u"F1", "2"},
      {u"SEARCH(\"a\",\"abc\",0)", u"F1", "#VALUE!"},
      {u"SEARCH(\"b?d\",\"abcd\")", u"F1", "2"},
      {u"SEARCH(\"c*\",\"abcd\")", u"F1", "3"},
      {u"SEARCH(\"*\",\"abc\",2)", u"F1", "2"},
      {u"SEARCH(\"~*\",\"a*b\")", u"F1", "2"},
      {u"SEARCH(\"~?\",\"ab\")", u"F1", "#VALUE!"},
      {u"SEARCH(\"b~\",\"ab~\")", u"F1", "2"},
      {u"SEARCH(\"b~\",\"ab\")", u"F1", "#VALUE!"},
      {u"SEARCHB(\"C\",\"abc\")", u"F1", "3"},
      {u"SEARCH(\"x\",B4)", u"F1", "#DIV/0!"},
  });
}

TEST_F(TTextFunctions, ValueReadsNumbersAmountsAndDates) {
  Check({
      {u"VALUE(\"12\")", u"F1", "12"},
      {u"VALUE(B6)", u"F1", "1234"},
      {u"VALUE(\"$1,234.50\")", u"F1", "1234.5"},
      {u"VALUE(\"(12)\")", u"F1", "-12"},
      {u"VALUE(\"3%\")", u"F1", "0.03"},
      {u"VALUE(\"1/2/2024\")", u"F1", "45293"},
      {u"VALUE(\"18-Jan-2019\")", u"F1", "43483"},
      {u"VALUE(\"12:00\")", u"F1", "0.5"},
      {u"VALUE(\"1900-01-15\")", u"F1", "15"},
      {u"VALUE(B2)", u"F1", "12"},
      {u"VALUE(B5)", u"F1", "0"},
      {u"VALUE(\"\")", u"F1", "#VALUE!"},
      {u"VALUE(\"abc\")", u"F1", "#VALUE!"},
      {u"VALUE(\"1,23\")", u"F1", "#VALUE!"},
      {u"VALUE(TRUE)", u"F1", "#VALUE!"},
      {u"VALUE(1/0)", u"F1", "#DIV/0!"},
      // The same reading wherever a text is taken as a number: the date
      // functions and the operators agree on early dates.
      {u"YEAR(\"1900-01-15\")&\"-\"&DAY(\"1900-01-15\")", u"F1", "\"1900-15\""},
      {u"DATEVALUE(\"1900-01-15\")=\"1900-01-15\"+0", u"F1", "TRUE"},
      {u"\"$1,000\"*2", u"F1", "2000"},
      {u"\"50%\"+0", u"F1", "0.5"},
  });
}

TEST_F(TTextFunctions, TextFormatsThroughTheNumberFormat) {
  Check({
      {u"TEXT(1234.567,\"#,##0.00\")", u"F1", "\"1,234.57\""},
      {u"TEXT(0.25,\"0%\")", u"F1", "\"25%\""},
      {u"TEXT(45292,\"yyyy-mm-dd\")", u"F1", "\"2024-01-01\""},
      {u"TEXT(-5,\"0;(0)\")", u"F1", "\"(5)\""},
      {u"TEXT(\"12\",\"0.0\")", u"F1", "\"12.0\""},
      {u"TEXT(\"abc\",\"0.0\")", u"F1", "\"abc\""},
      {u"TEXT(B4,\"0\")", u"F1", "#DIV/0!"},
      {u"TEXT(1,B4)", u"F1", "#DIV/0!"},
      // A format longer than a number format may be is an error, no failure.
      {u"TEXT(1,REPT(\"0\",10000))", u"F1", "#VALUE!"},
      {u"TEXT(1,REPT(\"0\",256))", u"F1", "#VALUE!"},
      {u"LEN(TEXT(1E+308,\"0\"))", u"F1", "309"},
      {u"LEFT(TEXT(1E+308,\"0\"),3)", u"F1", "\"100\""},
  });
}

TEST_F(TTextFunctions, FixedAndDollar) {
  Check({
      {u"FIXED(1234.567,1)", u"F1", "\"1,234.6\""},
      {u"FIXED(1234.567,1,TRUE)", u"F1", "\"1234.6\""},
      {u"FIXED(1234.567)", u"F1", "\"1,234.57\""},
      {u"FIXED(2.5,0)", u"F1", "\"3\""},
      {u"FIXED(-2.5,0)", u"F1", "\"-3\""},
      {u"FIXED(1234.567,2.9)", u"F1", "\"1,234.57\""},
      {u"FIXED(1234.567,-2)", u"F1", "\"1,200\""},
      {u"FIXED(-0.001,2)", u"F1", "\"0.00\""},
      {u"FIXED(999.996,2)", u"F1", "\"1,000.00\""},
      {u"FIXED(B5)", u"F1", "\"0.00\""},
      {u"FIXED(0.1+0.2,17)", u"F1", "\"0.30000000000000000\""},
      {u"FIXED(1E+20,0)", u"F1", "\"100,000,000,000,000,000,000\""},
      {u"FIXED(1,128)", u"F1", "#VALUE!"},
      {u"FIXED(\"x\")", u"F1", "#VALUE!"},
      {u"FIXED(1,2,\"x\")", u"F1", "#VALUE!"},
      {u"DOLLAR(1234.567)", u"F1", "\"$1,234.57\""},
      {u"DOLLAR(-1234.567)", u"F1", "\"($1,234.57)\""},
      {u"DOLLAR(1234.567,-2)", u"F1", "\"$1,200\""},
      {u"DOLLAR(0.5,0)", u"F1", "\"$1\""},
  });
}

// The same functions under French settings for the values: "," decimals,
// no-break space thousands, the euro after the amount and "-1 €" for
// negative amounts (the formulas are written in the neutral syntax).
struct TFrenchTextFunctions : test::TFormulaCaseFixture {
  TFrenchTextFunctions() : test::TFormulaCaseFixture(2, TFormatSettings::French()) {}
};

TEST_F(TFrenchTextFunctions, AmountsFollowTheSettings) {
  Check({
      {u"FIXED(1234.567,1)", u"F1", "\"1\u00A0234,6\""},
      {u"FIXED(1234.567,1,TRUE)", u"F1", "\"1234,6\""},
      {u"DOLLAR(1234.5)", u"F1", "\"1\u00A0234,50 \u20AC\""},
      {u"DOLLAR(-1234.5)", u"F1", "\"-1\u00A0234,50 \u20AC\""},
      {u"VALUE(\"1 234,5\")", u"F1", "1234.5"},
      {u"VALUE(\"12,5 %\")", u"F1", "0.125"},
      {u"VALUE(\"12 \u20AC\")", u"F1", "12"},
      {u"VALUE(\"$12\")", u"F1", "#VALUE!"},
      {u"VALUE(\"1,234.5\")", u"F1", "#VALUE!"},
      {u"VALUE(\"18/01/2019\")", u"F1", "43483"},
  });
}

TEST(TextHelpers, FixedTextRoundsTheFifteenDigitsHalfAwayFromZero) {
  EXPECT_EQ(FixedText(0.125, 2, u'.', u','), u"0.13");
  EXPECT_EQ(FixedText(-0.125, 2, u'.', 0), u"-0.13");
  EXPECT_EQ(FixedText(1.005, 2, u'.', 0), u"1.01");  // 1.00499999999999989 in binary
  EXPECT_EQ(FixedText(0.4, 0, u'.', 0), u"0");
  EXPECT_EQ(FixedText(0.06, -1, u'.', 0), u"0");
  EXPECT_EQ(FixedText(5, -1, u'.', 0), u"10");
  EXPECT_EQ(FixedText(1234567.891, 2, u',', u'\u00A0'), u"1\u00A0234\u00A0567,89");
  EXPECT_EQ(FixedText(0, 3, u'.', u','), u"0.000");
}

TEST(TextHelpers, SearchTextMatchesAtTheFirstPossiblePosition) {
  EXPECT_EQ(SearchText(u"a*c", u"xxabcabc", 0), 2u);
  EXPECT_EQ(SearchText(u"a*c", u"xxabcabc", 3), 5u);
  EXPECT_EQ(SearchText(u"?", u"", 0), std::u16string_view::npos);
  EXPECT_EQ(SearchText(u"ABC", u"xabc", 0), 1u);
  EXPECT_EQ(SearchText(u"b", u"abc", 9), std::u16string_view::npos);
  EXPECT_EQ(SearchText(u"b?d*f", u"abcdbxdyf", 0), 1u);
  EXPECT_EQ(SearchText(u"b?d*g", u"abcdbxdyf", 0), std::u16string_view::npos);
  EXPECT_EQ(SearchText(u"~?*", u"ab?c", 0), 2u);
  EXPECT_EQ(SearchText(u"\uFFFF", u"a?\uFFFF", 0), 2u);
  // A long text that matches nowhere is searched in one pass, not once per
  // position.
  const std::u16string as(32767, u'a');
  EXPECT_EQ(SearchText(u"a*b", as, 0), std::u16string_view::npos);
  EXPECT_EQ(SearchText(u"*a*b", as, 0), std::u16string_view::npos);
}

}  // namespace
}  // namespace xls
