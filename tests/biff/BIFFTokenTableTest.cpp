// The table of formula tokens against python3-xlrd's own tables of token
// names and sizes, and against the encoder and the decoder: every token
// the encoder writes is one of the table, of the size the table gives, and
// reads back to the text it came from.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "BiffFormulaTestSupport.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/ExcelFunctions.h"
#include "workbook/model/BIFFTokens.h"

namespace xls {
namespace {

std::string CodeText(int AValue) {
  char text[8];
  std::snprintf(text, sizeof(text), "0x%.2X", AValue);
  return text;
}

// The size the decoder gives a token of code ACode followed by enough zero
// bytes; -1 when it knows no such token.
int32_t DecodedSize(uint8_t ACode, bool ABIFF8) {
  std::vector<uint8_t> bytes(64, 0);
  bytes[0] = ACode;
  return BIFFTokenSize(bytes, 0, ABIFF8);
}

// xlrd names the tokens of codes 0x00..0x3F (onames) and gives their sizes
// in BIFF8 (sztab4) and in BIFF5 (sztab3): -1 for a size the content
// gives, -2 for no such token. Each code of either table must agree in
// every class, or be listed as a known difference.
TEST(BIFFTokenTable, NamesAndSizesAgreeWithXlrd) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const test::TCommandResult r = test::RunPython(
      "import xlrd.formula as f\n"
      "for code in range(64):\n"
      "    print(code, f.onames[code] or '-', f.sztab4[code], f.sztab3[code])\n");
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // Code, what differs, why.
  test::TKnownDifferences known("tests/biff/token-known-differences.tsv", 2);
  auto differs = [&](int ACode, const std::string& AWhat, const std::string& AOurs, const std::string& AXlrd) {
    const std::string key = CodeText(ACode) + "\t" + AWhat;
    if (known.Has(key)) return;
    ADD_FAILURE() << "token " << CodeText(ACode) << " " << AWhat << ": ours " << AOurs << ", xlrd " << AXlrd;
  };
  std::istringstream lines(r.Output);
  int code, size8, size5;
  std::string name;
  int rows = 0;
  while (lines >> code >> name >> size8 >> size5) {
    ++rows;
    const TBIFFTokenInfo* token = FindBIFFToken(static_cast<uint8_t>(code));
    if (!token) {
      if (size8 != -2) differs(code, "size8", "no token", std::to_string(size8));
      if (size5 != -2) differs(code, "size5", "no token", std::to_string(size5));
      continue;
    }
    if (std::string(token->Name) != "ptg" + name) differs(code, "name", std::string(token->Name), "ptg" + name);
    const bool classed = token->Kind == btkClassed || token->Kind == btkMemory;
    for (int variant = 0; variant < (classed ? 3 : 1); ++variant) {
      const uint8_t variantCode = static_cast<uint8_t>(code + 0x20 * variant);
      EXPECT_EQ(BIFFTokenName(variantCode), token->Name) << CodeText(variantCode);
      const struct {
        const char* What;
        bool BIFF8;
        int Xlrd;
      } versions[] = {{"size8", true, size8}, {"size5", false, size5}};
      for (const auto& v : versions) {
        const int32_t decoded = DecodedSize(variantCode, v.BIFF8);
        const int32_t table = v.BIFF8 ? token->Size8 : token->Size5;
        if (v.Xlrd == -1) {
          // The content gives the size: the table says so, and the decoder
          // reads it from the content (zeros: the shortest form).
          if (table != 0) {
            differs(code, v.What, std::to_string(table), "variable");
          } else {
            EXPECT_GT(decoded, 0) << CodeText(variantCode);
          }
        } else if (v.Xlrd == -2) {
          if (table >= 0 || decoded >= 0) differs(code, v.What, std::to_string(decoded), "no token");
        } else {
          EXPECT_EQ(decoded, table) << CodeText(variantCode) << " " << v.What;
          if (table != v.Xlrd) differs(code, v.What, std::to_string(table), std::to_string(v.Xlrd));
        }
      }
    }
  }
  EXPECT_EQ(rows, 64);
  known.ExpectAllMet();
}

// Codes outside the table are no tokens to the decoder, and a token cut
// short is reported as such rather than read past the end.
TEST(BIFFTokenTable, OtherCodesAndShortTokens) {
  std::set<int> codes;
  for (const TBIFFTokenInfo& token : kBIFFTokens) {
    const bool classed = token.Kind == btkClassed || token.Kind == btkMemory;
    for (int variant = 0; variant < (classed ? 3 : 1); ++variant) codes.insert(token.Code + 0x20 * variant);
  }
  for (int code = 0; code < 256; ++code) {
    if (codes.count(code)) continue;
    EXPECT_EQ(DecodedSize(static_cast<uint8_t>(code), true), -1) << CodeText(code);
    EXPECT_TRUE(BIFFTokenName(static_cast<uint8_t>(code)).empty()) << CodeText(code);
  }
  for (const TBIFFTokenInfo& token : kBIFFTokens) {
    if (token.Size8 <= 1) continue;
    const std::vector<uint8_t> cut(static_cast<size_t>(token.Size8 - 1), 0);
    std::vector<uint8_t> bytes = cut;
    bytes[0] = token.Code;
    EXPECT_EQ(BIFFTokenSize(bytes, 0, true), 0) << std::string(token.Name);
  }
}

// Formulas that use every token kind the encoder writes: each token of
// their code is one of the table, of its size, and the code reads back to
// the text.
TEST(BIFFTokenTable, EncodedFormulasWalkByTheTable) {
  test::TTestBook book;
  book.Handler.InternalNames().Add(u"Rate", u"Sheet1!$B$1");
  book.Handler.InternalNames().EndUpdate();
  const std::u16string formulas[] = {
      u"1+2-3*4/5^6",  u"\"a\"&\"b\"",         u"(1<2)=(3<=4)",  u"(1>=2)<>(3>4)", u"SUM(A1 B1,C1:D2)",
      u"+A1",          u"-A1",                 u"5%",            u"ROUND(1.5,)",   u"IF(TRUE,#N/A,300)",
      u"{1,2;3,4}",    u"PI()",                u"SUM(1,2,3)",    u"Rate*2",        u"Sheet2!A1",
      u"Sheet2!A1:B2", u"SUM('Sheet1:Sheet3'!A1:B2)",           u"[other.xls]Data!A1+1",
      u"SUM((A1,B1))", u"NOW()+1",
  };
  std::set<uint8_t> seen;
  for (const std::u16string& text : formulas) {
    const std::vector<uint8_t> code = book.Encode(text);
    const int32_t extra = book.Handler.Encoder().ArrayDataSize();
    const std::span<const uint8_t> tokens(code.data(), code.size() - static_cast<size_t>(extra));
    for (size_t pos = 0; pos < tokens.size();) {
      const TBIFFTokenInfo* token = FindBIFFToken(tokens[pos]);
      ASSERT_NE(token, nullptr) << Utf16ToUtf8(text) << ": " << CodeText(tokens[pos]);
      const int32_t size = BIFFTokenSize(tokens, pos, true);
      ASSERT_GT(size, 0) << Utf16ToUtf8(text) << ": " << std::string(token->Name);
      if (token->Size8 > 0) {
        EXPECT_EQ(size, token->Size8) << Utf16ToUtf8(text) << ": " << std::string(token->Name);
      }
      seen.insert(token->Code);
      pos += static_cast<size_t>(size);
    }
    EXPECT_EQ(Utf16ToUtf8(book.RoundTrip(text)), Utf16ToUtf8(text == u"[other.xls]Data!A1+1"
                                                                  ? u"'[other.xls]Data'!A1+1"
                                                                  : text));
  }
  // Every operator and every operand of the table but those only other
  // writers put in files (relative references of shared formulas, 3-D
  // errors, memory tokens, controls, the range operator: the encoder writes
  // a range of two cells as one area) and the names of other workbooks,
  // which this book has none of.
  for (const TBIFFTokenInfo& token : kBIFFTokens) {
    if (token.Kind == btkControl && token.Code != xptg97Attr) continue;
    if (token.Kind == btkMemory) continue;
    if (token.Code == xptg97Range || token.Code == xptg97NameX || token.Code == xptg97RefN ||
        token.Code == xptg97AreaN || token.Code == xptg97RefErr || token.Code == xptg97AreaErr ||
        token.Code == xptg97RefErr3d || token.Code == xptg97AreaErr3d)
      continue;
    EXPECT_TRUE(seen.count(token.Code)) << std::string(token.Name) << " is not written by any formula here";
  }
}

}  // namespace
}  // namespace xls
