#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSTokenizer.h"

namespace xls {
namespace {

// A compact picture of a token list: one word per token.
std::string Picture(const TXLSTokenList& AList) {
  std::string s;
  for (int32_t i = 0; i < AList.Count(); ++i) {
    const TXLSToken& t = AList[i];
    std::string w;
    switch (t.TokenType) {
      case xttWhitespace: w = "ws" + std::to_string(t.vInteger); break;
      case xttSpace: w = "sp" + std::to_string(t.vInteger); break;
      case xttOpISect: w = "isect" + std::to_string(t.vInteger); break;
      case xttComma: w = ","; break;
      case xttColon: w = ":"; break;
      case xttSemicolon: w = ";"; break;
      case xttExclamation: w = "!"; break;
      case xttLPar: w = "("; break;
      case xttRPar: w = ")"; break;
      case xttRSqBracket: w = "]"; break;
      case xttConstArrayBegin: w = "{"; break;
      case xttConstArrayEnd: w = "}"; break;
      case xttConstNumber: w = "num:" + U8(FloatToShortestText(t.vFloat)); break;
      case xttConstString: w = "str:" + U8(t.vStr); break;
      case xttConstLogicalTrue: w = "TRUE"; break;
      case xttConstLogicalFalse: w = "FALSE"; break;
      case xttRelCol: w = "col:" + std::to_string(t.vInteger); break;
      case xttAbsCol: w = "$col:" + std::to_string(t.vInteger); break;
      case xttRelRow: w = "row:" + std::to_string(t.vInteger); break;
      case xttAbsRow: w = "$row:" + std::to_string(t.vInteger); break;
      case xttName: w = "name:" + U8(t.vStr); break;
      case xttFuncName: w = "func:" + U8(t.vStr); break;
      case xttSheetName: w = "sheet:" + U8(t.vStr); break;
      case xttWorkbookName: w = "book:" + U8(t.vStr); break;
      case xttTable: w = "table:" + U8(t.vStr); break;
      case xttTableCol: w = "tcol:" + U8(t.vStr); break;
      case xttTableSpecial: w = "tspec:" + U8(t.vStr); break;
      case xttOpUMinus: w = "neg"; break;
      case xttOpUPlus: w = "pos"; break;
      case xttR1C1RelRow: w = "R[" + std::to_string(t.vInteger) + "]"; break;
      case xttR1C1AbsRow: w = "R" + std::to_string(t.vInteger); break;
      case xttR1C1RelCol: w = "C[" + std::to_string(t.vInteger) + "]"; break;
      case xttR1C1AbsCol: w = "C" + std::to_string(t.vInteger); break;
      default:
        if (t.TokenType >= xttConstErrNull && t.TokenType <= xttConstErrGettingData)
          w = "err" + std::to_string(t.TokenType - xttConstErrNull + 1);
        else if (IsOperatorToken(t.TokenType))
          w = "op" + std::to_string(t.TokenType);
        else
          w = "?" + std::to_string(t.TokenType);
    }
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

struct TTokenizerFixture : ::testing::Test {
  TXLSErrorManager Errors;
  TXLSTokenizer Tokenizer{Errors};

  std::string Tokens(std::u16string_view AText, bool AStrict = true) {
    Tokenizer.SetLocaleSyntax(TXLSFormulaSyntax::Locale(TFormatSettings::French()));
    Tokenizer.SetStrictMode(AStrict);
    Tokenizer.SetFormula(std::u16string(AText));
    auto list = Tokenizer.Parse();
    return list ? Picture(*list) : "<none>";
  }
  // The numbered error the text raises ("" when none).
  std::string ErrorOf(std::u16string_view AText, bool AStrict = true) {
    return test::MessageOf<EXLSErrorReport>([&] { Tokens(AText, AStrict); });
  }
};

TEST_F(TTokenizerFixture, FunctionsReferencesAndSpaces) {
  EXPECT_EQ(Tokens(u"SUM(A1:B2,3)"), "func:SUM col:0 row:0 : col:1 row:1 , num:3 )");
  EXPECT_EQ(Tokens(u"A1:B2 C1:D2"), "col:0 row:0 : col:1 row:1 isect1 col:2 row:0 : col:3 row:1");
  EXPECT_EQ(Tokens(u"A1 + B1"), "col:0 row:0 ws1 op30 ws1 col:1 row:0");
  EXPECT_EQ(Tokens(u"$10:$12"), "$row:9 : $row:11");
  EXPECT_EQ(Tokens(u"A1048576"), "col:0 row:1048575");
  EXPECT_EQ(Tokens(u"A1048577"), "name:A1048577");
  EXPECT_EQ(Tokens(u"XFD1"), "col:16383 row:0");
  EXPECT_EQ(Tokens(u"XFE1"), "name:XFE1");
  EXPECT_EQ(Tokens(u"$a$1"), "$col:0 $row:0");
  EXPECT_EQ(Tokens(u"A:C"), "col:0 : col:2");
  EXPECT_EQ(Tokens(u"SUM (A1)"), "name:SUM isect1 ( col:0 row:0 )");
  EXPECT_EQ(Tokens(u"_xlfn.STDEV.S(A1)"), "func:_xlfn.STDEV.S col:0 row:0 )");
  EXPECT_EQ(Tokens(u"_xlfn._xlws.SORT(A1)"), "func:_xlfn._xlws.SORT col:0 row:0 )");
  // A name that is also a cell, followed by "(", is the function.
  EXPECT_EQ(Tokens(u"LOG10(100)"), "func:LOG10 num:100 )");
  EXPECT_EQ(Tokens(u"  A1"), "ws2 col:0 row:0");
  EXPECT_EQ(Tokens(u"SUM(\nA1)"), "func:SUM ws1 col:0 row:0 )");
  EXPECT_EQ(Tokens(u""), "<none>");
  EXPECT_EQ(Tokens(u"   "), "<none>");
}

TEST_F(TTokenizerFixture, Constants) {
  EXPECT_EQ(Tokens(u"TRUE"), "TRUE");
  EXPECT_EQ(Tokens(u"true"), "name:true");
  EXPECT_EQ(Tokens(u"TRUEX"), "name:TRUEX");
  EXPECT_EQ(Tokens(u"TRUE()"), "func:TRUE )");
  EXPECT_EQ(Tokens(u"#N/A+#DIV/0!"), "err7 op30 err2");
  EXPECT_EQ(Tokens(u".5"), "num:0.5");
  EXPECT_EQ(Tokens(u"1.5E+3%"), "num:1500 op41");
  EXPECT_EQ(Tokens(u"\"a\"\"b\""), "str:a\"b");
  EXPECT_EQ(Tokens(u"{1,2;3,4}"), "{ num:1 , num:2 ; num:3 , num:4 }");
  EXPECT_EQ(Tokens(u"{-1,\"x\";TRUE,#N/A}"), "{ neg num:1 , str:x ; TRUE , err7 }");
  EXPECT_EQ(Tokens(u"-2^2"), "neg num:2 op27 num:2");
  EXPECT_EQ(Tokens(u"1--1"), "num:1 op31 neg num:1");
}

TEST_F(TTokenizerFixture, Prefixes) {
  EXPECT_EQ(Tokens(u"'It''s'!A1"), "sheet:It's ! col:0 row:0");
  EXPECT_EQ(Tokens(u"[1]Sheet1!A1"), "book:1 sheet:Sheet1 ! col:0 row:0");
  EXPECT_EQ(Tokens(u"'[Book 1.xlsx]My Sheet'!$B$2"), "book:Book 1.xlsx sheet:My Sheet ! $col:1 $row:1");
  EXPECT_EQ(Tokens(u"Sheet1:Sheet3!A1"), "sheet:Sheet1 : sheet:Sheet3 ! col:0 row:0");
  EXPECT_EQ(Tokens(u"'A B:C D'!A1"), "sheet:A B : sheet:C D ! col:0 row:0");
  EXPECT_EQ(Tokens(u"Paramètres!T5"), "sheet:Paramètres ! col:19 row:4");
  // A cell before ":" is no sheet: a range between two references.
  EXPECT_EQ(Tokens(u"A1:Sheet2!B2"), "col:0 row:0 : sheet:Sheet2 ! col:1 row:1");
  EXPECT_EQ(Tokens(u"Sheet1!#REF!"), "sheet:Sheet1 ! err4");
  EXPECT_EQ(Tokens(u"Sheet1!3:5"), "sheet:Sheet1 ! row:2 : row:4");
  EXPECT_EQ(Tokens(u"Sheet1!Total"), "sheet:Sheet1 ! name:Total");
}

TEST_F(TTokenizerFixture, TableReferences) {
  EXPECT_EQ(Tokens(u"Table1[[#Headers],[Qty]]"), "table:Table1 tspec:Headers , tcol:Qty ]");
  EXPECT_EQ(Tokens(u"Table1[Qty]+1"), "table:Table1 tcol:Qty ] op30 num:1");
  EXPECT_EQ(Tokens(u"Table1[[A]:[B]]"), "table:Table1 tcol:A : tcol:B ]");
  EXPECT_EQ(Tokens(u"Table1[[#This Row], [Qty]]"), "table:Table1 tspec:This Row , tcol:Qty ]");
  EXPECT_EQ(Tokens(u"\\_Prime.1[calc='#*'#]"), "table:\\_Prime.1 tcol:calc='#*'# ]");
  EXPECT_EQ(Tokens(u"Table1[]"), "table:Table1 ]");
  EXPECT_EQ(Tokens(u"[Qty]*2"), "tcol:Qty op28 num:2");
  // French: the list separator joins the bracketed items.
  EXPECT_EQ(Tokens(u"T[[#Headers];[Qty]]", false), "table:T tspec:Headers , tcol:Qty ]");
}

TEST_F(TTokenizerFixture, LocaleSeparators) {
  EXPECT_EQ(Tokens(u"SUM(1.5,2)"), "func:SUM num:1.5 , num:2 )");
  EXPECT_EQ(Tokens(u"SUM(1,5;2)", false), "func:SUM num:1.5 , num:2 )");
  EXPECT_EQ(Tokens(u"{1\\2;3,5\\4}", false), "{ num:1 , num:2 ; num:3.5 , num:4 }");
  EXPECT_EQ(Tokens(u"SUM(A1;Feuil2!B1)", false), "func:SUM col:0 row:0 , sheet:Feuil2 ! col:1 row:0 )");
  // The strict mode stays as last set.
  Tokens(u"1", false);
  Tokenizer.SetFormula(u"1,5");
  auto list = Tokenizer.Parse();
  ASSERT_TRUE(list);
  EXPECT_EQ(Picture(*list), "num:1.5");
}

TEST_F(TTokenizerFixture, NumberedErrors) {
  struct TCase {
    const char16_t* Text;
    const char* Error;
  };
  for (const TCase& c : {
           TCase{u"#n/a", "E4001: Unknown error constant \"#\""},
           TCase{u"#FOO!+1", "E4001: Unknown error constant \"#FOO!\""},
           TCase{u"1E+", "E4002: Invalid exponent value"},
           TCase{u".+1", "E4003: Invalid fractional number"},
           TCase{u"\"abc", "E4004: Missing end quote character"},
           TCase{u"{1, 2}", "E4005: Invalid array constant"},
           TCase{u"{1,2", "E4005: Invalid array constant"},
           TCase{u"{}", "E4005: Invalid array constant"},
           TCase{u"1+)", "E4006: Error in formula"},
           TCase{u"SUM(1,2", "E4007: Missing right parenthesis \"SUM(1,2\""},
           TCase{u"(-)", "E4008: Invalid use of \"-\""},
           TCase{u"A:1", "E4010: Invalid cell reference"},
           TCase{u"2:", "E4010: Invalid cell reference"},
           TCase{u"Sheet1!5", "E4010: Invalid cell reference"},
           TCase{u"0:3", "E4010: Invalid cell reference"},
           TCase{u"''!A1", "E4011: Invalid sheet name"},
           TCase{u"':B'!A1", "E4011: Invalid sheet name"},
           TCase{u"'[]S'!A1", "E4012: Invalid workbook name"},
           TCase{u"'[B]'!A1", "E4012: Invalid workbook name"},
           TCase{u"'Sheet1!A1", "E4013: Missing \"'\""},
           TCase{u"'Sheet1'A1", "E4013: Missing \"!\""},
       })
    EXPECT_EQ(ErrorOf(c.Text), c.Error) << U8(c.Text);
  EXPECT_EQ(ErrorOf(u"SUM(1;2)", false), "");
  EXPECT_EQ(ErrorOf(u"1,E", false), "E4002: Invalid exponent value");
}

TEST_F(TTokenizerFixture, ParseGoesOnWhenTheManagerDoesNotRaise) {
  Errors.SetSaveToList(true);
  Tokenizer.SetFormula(u"1+§2");
  auto list = Tokenizer.Parse();
  ASSERT_TRUE(list);
  EXPECT_TRUE(Tokenizer.ErrorReported());
  EXPECT_GE(Errors.ErrorCount(), 1);
  bool unknown = false;
  for (int32_t i = 0; i < list->Count(); ++i) unknown = unknown || (*list)[i].TokenType == xttNone;
  EXPECT_TRUE(unknown);
}

TEST_F(TTokenizerFixture, NestingIsBounded) {
  std::u16string deep(TXLSTokenizer::MaxDepth + 10, u'(');
  deep += u"1" + std::u16string(TXLSTokenizer::MaxDepth + 10, u')');
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Tokens(deep); }), "Formula is nested too deeply");
  std::u16string ok(100, u'(');
  ok += u"1" + std::u16string(100, u')');
  EXPECT_NO_THROW(Tokens(ok));
}

TEST(Tokenizer, Dump) {
  TXLSErrorManager errors;
  TXLSTokenizer tokenizer(errors);
  tokenizer.SetFormula(u"Sheet1!A1+1");
  auto list = tokenizer.Parse();
  TStringList lines;
  list->Dump(lines);
  ASSERT_EQ(lines.Count(), 6);
  EXPECT_EQ(lines[0], u"[sheet name] Sheet1");
  EXPECT_EQ(lines[4], u"[op] +");
}

}  // namespace
}  // namespace xls
