// Hostile and absurd formula text and byte code: a numbered error or a
// clear exception, never a crash, a hang or a silent loss.
#include <gtest/gtest.h>

#include <random>

#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSFormulaHandler.h"

namespace xls {
namespace {

struct TBadInputFixture : ::testing::Test {
  test::TTestFormulaContext Context{{u"Sheet1", u"Sheet2"}};
  TXLSFormulaHandler Handler{Context, TFormatSettings::French()};

  TBadInputFixture() { Context.AddTable(0, u"Table1", MakeCellArea(0, 0, 1, 4), {u"A", u"B"}); }

  // "" when the text encodes; else the message of what it raised.
  std::string Outcome(const std::u16string& AText, bool AStrict = true) {
    std::vector<TXLSPtgs> code;
    try {
      Handler.EncodeFormula(AText, code, 0, 0, 0, AStrict);
    } catch (const EXLSException& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(TBadInputFixture, UnclosedQuotesAndBrackets) {
  struct TCase {
    const char16_t* Text;
    const char* Outcome;
  };
  for (const TCase& c : {
           TCase{u"\"abc", "E4004: Missing end quote character"},
           TCase{u"A1&\"", "E4004: Missing end quote character"},
           TCase{u"'Sheet1", "E4013: Missing \"'\""},
           TCase{u"SUM((1)", "E4007: Missing right parenthesis \"SUM((1)\""},
           TCase{u"(((", "E4007: Missing right parenthesis \"(((\""},
           TCase{u"{1,2", "E4005: Invalid array constant"},
           TCase{u"Table1[A", "E4027: Table \"Table1\" is missing end bracket\""},
           TCase{u"Table1[[A],[B]", "E4027: Table \"Table1\" is missing end bracket\""},
           TCase{u"[1]Sheet1", "E4025: Unknown table columns \"1\""},
           TCase{u":A1", "E4006: Error in formula"},
           TCase{u"1+*2", "E4006: Error in formula"},
           TCase{u")", "E4006: Error in formula"},
           TCase{u"1A", "E4006: Error in formula"},
           TCase{u"1)", "E4006: Error in formula"},
       })
    EXPECT_EQ(Outcome(c.Text), c.Outcome) << U8(c.Text);
}

TEST_F(TBadInputFixture, LongFormulas) {
  // About 8,000 characters of operators, of arguments and of text.
  std::u16string sum = u"1";
  while (sum.size() < 8000) sum += u"+A1";
  std::u16string args = u"CONCATENATE(\"x\"";
  for (int i = 0; i < 250; ++i) args += u",\"abcdefghijklmnopqrstuvwxyz\"";
  args += u")";
  const std::u16string text = u"\"" + std::u16string(7998, u'z') + u"\"";
  for (const std::u16string& f : {sum, args, text}) {
    std::vector<TXLSPtgs> first, second;
    ASSERT_GT(Handler.EncodeFormula(f, first, 0, 0, 0, true), 0);
    const std::u16string back = Handler.DecodeFormula(nullptr, 0, first.data(), static_cast<int32_t>(first.size()), true);
    EXPECT_EQ(back, f);
    Handler.EncodeFormula(back, second, 0, 0, 0, true);
    EXPECT_EQ(first, second);
  }
  // Text no byte code could hold, and text that once made every reference
  // scan to its end.
  EXPECT_EQ(Outcome(u"1+" + std::u16string(70000, u' ') + u"1"), "Formula text is too long");
  std::u16string chain = u"A1";
  while (chain.size() < 60000) chain += u":A1";
  EXPECT_EQ(Outcome(chain), "Out of memory in Encode Formula");
  std::u16string specials = u"SUM(";
  while (specials.size() < 60000) specials += u"T[#";
  EXPECT_NE(Outcome(specials), "");
  // The union of many references in parentheses.
  std::u16string uni = u"SUM((A1";
  for (int i = 0; i < 1000; ++i) uni += u",B" + U16(std::to_string(i + 1));
  EXPECT_EQ(Outcome(uni + u"))"), "");
}

TEST_F(TBadInputFixture, DeepNesting) {
  const int depth = 1000;
  std::u16string parens = std::u16string(depth, u'(') + u"1" + std::u16string(depth, u')');
  std::u16string calls;
  for (int i = 0; i < depth; ++i) calls += u"ABS(";
  calls += u"1" + std::u16string(depth, u')');
  std::u16string signs = std::u16string(depth, u'-') + u"1";
  for (const std::u16string& f : {parens, calls, signs})
    EXPECT_EQ(Outcome(f), "Formula is nested too deeply") << U8(f.substr(0, 10));
  // A reader keeps such a formula as text and warns.
  Context.ErrorManager.SetSaveToList(true);
  std::vector<TXLSPtgs> code;
  EXPECT_FALSE(Handler.EncodeFormulaOnRead(parens, code, 0, 0, 0));
  EXPECT_EQ(Context.ErrorManager.WarningCount(), 1);
  // Nesting the tokenizer accepts decodes again.
  const std::u16string ok = std::u16string(200, u'(') + u"1" + std::u16string(200, u')');
  ASSERT_GT(Handler.EncodeFormula(ok, code, 0, 0, 0, true), 0);
  EXPECT_EQ(Handler.DecodeFormula(nullptr, 0, code.data(), static_cast<int32_t>(code.size()), true), ok);
}

TEST_F(TBadInputFixture, RandomText) {
  // Text from the characters formulas are made of: it encodes or raises
  // EXLSException; what encodes decodes and encodes again to the same code.
  const std::u16string alphabet = u"AZaz019$:!'\"()[]{},;.#+-*/^&=<>% \n_@\\\u00e9TRUEFALSESUMIF#REF!Sheet1Table1";
  std::mt19937 rng(12345);
  int encoded = 0;
  for (int n = 0; n < 20000; ++n) {
    std::u16string f;
    const int len = 1 + static_cast<int>(rng() % 30);
    for (int i = 0; i < len; ++i) f += alphabet[rng() % alphabet.size()];
    for (bool strict : {true, false}) {
      std::vector<TXLSPtgs> first, second;
      try {
        if (Handler.EncodeFormula(f, first, 0, 1, 1, strict) == 0) continue;
      } catch (const EXLSException&) {
        continue;
      }
      ++encoded;
      const std::u16string back =
          Handler.DecodeFormula(nullptr, 0, first.data(), static_cast<int32_t>(first.size()), strict);
      ASSERT_NO_THROW(Handler.EncodeFormula(back, second, 0, 1, 1, strict)) << U8(f) << " -> " << U8(back);
      const std::u16string again =
          Handler.DecodeFormula(nullptr, 0, second.data(), static_cast<int32_t>(second.size()), strict);
      EXPECT_EQ(again, back) << U8(f);
    }
  }
  EXPECT_GT(encoded, 500);
}

TEST_F(TBadInputFixture, RandomPiecesOfFormulas) {
  // The same with pieces of real formulas, so that most texts get far.
  Context.Books.push_back({u"Book.xlsx", {u"Sheet1", u"S 2"}});
  const std::u16string pieces[] = {
      u"SUM(", u"A1", u"$B$2", u":", u",", u")", u"(", u"Sheet2!", u"'Sheet2'!", u"Table1[", u"[A]", u"]",
      u"[#Headers]", u"[#This Row]", u"1.5", u"\"x\"", u"+", u"-", u"*", u"%", u" ", u"{", u"}", u";", u"TRUE",
      u"#N/A", u"Table1", u"IF(", u"PI()", u"_xlfn.STDEV.S(", u"[1]Sheet1!", u"'[1]S 2'!", u"A:A", u"1:2",
      u"Nothing", u"Sheet1:Sheet2!", u"^", u"&", u"<>", u"=", u"ROUND(", u"B3:C4", u"7", u"1E+300", u"#REF!",
      u"\n", u"FOO(", u"1,5", u"'Sheet1:Sheet2'!"};
  std::mt19937 rng(777);
  int encoded = 0, regrouped = 0;
  for (int n = 0; n < 20000; ++n) {
    std::u16string f;
    const int len = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < len; ++i) f += pieces[rng() % std::size(pieces)];
    for (bool strict : {true, false}) {
      std::vector<TXLSPtgs> first, second;
      try {
        if (Handler.EncodeFormula(f, first, 0, 1, 1, strict) == 0) continue;
      } catch (const EXLSException&) {
        continue;
      }
      ++encoded;
      const std::u16string back =
          Handler.DecodeFormula(nullptr, 0, first.data(), static_cast<int32_t>(first.size()), strict);
      ASSERT_NO_THROW(Handler.EncodeFormula(back, second, 0, 1, 1, strict)) << U8(f) << " -> " << U8(back);
      // The decoded text is a fixed point; the code is the same but where
      // a range's right side is itself a range (A1:1:2 reads back as
      // A1:A1:XFD2, the same cells grouped the other way).
      EXPECT_EQ(Handler.DecodeFormula(nullptr, 0, second.data(), static_cast<int32_t>(second.size()), strict), back)
          << U8(f);
      if (first != second) ++regrouped;
    }
  }
  EXPECT_GT(encoded, 1000);
  EXPECT_LT(regrouped, encoded / 100);
}

TEST_F(TBadInputFixture, RandomByteCode) {
  // Random bytes, and random bytes after a plausible first token: decoding,
  // walking and adjusting raise EXLSException or succeed, and the code
  // keeps its size.
  std::mt19937 rng(54321);
  const uint8_t starts[] = {0x84, 0x86, 0x8A, 0x82, 0xA2, 0xBC, 0xBD, 0x80, 0xFF, 0xFE, 0xB8, 0xBA, 0xA0};
  for (int n = 0; n < 20000; ++n) {
    std::vector<TXLSPtgs> code(1 + rng() % 40);
    for (auto& b : code) b = static_cast<uint8_t>(rng());
    if (n % 2) code[0] = starts[rng() % sizeof(starts)];
    const size_t size = code.size();
    for (bool file : {true, false}) {
      try {
        Handler.DecodeFormula(nullptr, 0, code.data(), static_cast<int32_t>(code.size()), file);
      } catch (const EXLSException&) {
      }
    }
    try {
      std::vector<int32_t> names;
      Handler.CollectNames(names, code.data(), static_cast<int32_t>(code.size()));
      Handler.AdjustCell(code.data(), static_cast<int32_t>(code.size()), 3, -2, false);
      Handler.AdjustCellRowsChanged(code.data(), static_cast<int32_t>(code.size()), 0, 5, -3);
      Handler.AdjustCellColsChanged1d(code.data(), static_cast<int32_t>(code.size()), 1, 0, 2);
      Handler.AdjustSheetIndex(code.data(), static_cast<int32_t>(code.size()), 0, -1);
    } catch (const EXLSException&) {
    }
    ASSERT_EQ(code.size(), size);
  }
}

}  // namespace
}  // namespace xls
