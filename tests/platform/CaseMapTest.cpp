#include "platform/CaseMap.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "platform/Unicode.h"
#include "tests/support/KnownDifferences.h"
#include "tests/support/TestSupport.h"

namespace xls {
namespace {

// Python's own case mapping of every code point of the Basic Multilingual
// Plane that it maps to something else: "XXXX<TAB>upper<TAB>lower", each
// result as its code units in hex, separated by spaces.
const char* kPythonCases =
    "import sys\n"
    "def units(s):\n"
    "    return ' '.join('%04X' % b for b in __import__('struct').unpack('<%dH' % (len(s.encode('utf-16-le')) // 2), s.encode('utf-16-le')))\n"
    "for cp in range(0x10000):\n"
    "    if 0xD800 <= cp <= 0xDFFF:\n"
    "        continue\n"
    "    c = chr(cp)\n"
    "    if c.upper() != c or c.lower() != c:\n"
    "        print('%04X\\t%s\\t%s' % (cp, units(c.upper()), units(c.lower())))\n";

// A line of casemap-known-differences.tsv: a range of code points and a
// direction, keyed by the three fields as written.
struct TKnownDifference {
  char16_t First = 0, Last = 0;
  std::string Direction, Key;
};

std::vector<TKnownDifference> KnownRanges(const test::TKnownDifferences& AList) {
  std::vector<TKnownDifference> ranges;
  for (const test::TKnownDifferences::TEntry& e : AList.Entries())
    ranges.push_back({static_cast<char16_t>(std::stoul(e.Fields[0], nullptr, 16)),
                      static_cast<char16_t>(std::stoul(e.Fields[1], nullptr, 16)), e.Fields[2], AList.Key(e)});
  return ranges;
}

std::u16string Units(const std::string& AHex) {
  std::u16string out;
  std::istringstream in(AHex);
  std::string unit;
  while (in >> unit) out += static_cast<char16_t>(std::stoul(unit, nullptr, 16));
  return out;
}

std::string Hex(char16_t AChar) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(AChar));
  return buf;
}

// Every code point against Python's str.upper() and str.lower(), an
// implementation of its own: the only differences allowed are the listed
// ones, where Python's full mapping gives more than one unit.
TEST(CaseMap, EveryCodePointMapsAsPythonDoes) {
  const test::TCommandResult py = test::RunPython(kPythonCases);
  ASSERT_EQ(py.ExitCode, 0) << py.Output;
  std::map<char16_t, std::pair<std::u16string, std::u16string>> python;
  for (const std::string& line : test::SplitLines(py.Output)) {
    const std::vector<std::string> f = test::SplitTabs(line);
    ASSERT_EQ(f.size(), 3u) << line;
    python[static_cast<char16_t>(std::stoul(f[0], nullptr, 16))] = {Units(f[1]), Units(f[2])};
  }
  ASSERT_GT(python.size(), 2000u);
  test::TKnownDifferences list("tests/platform/casemap-known-differences.tsv", 3);
  const std::vector<TKnownDifference> known = KnownRanges(list);
  ASSERT_FALSE(known.empty());
  int32_t unlisted = 0;
  for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const char16_t c = static_cast<char16_t>(cp);
    const auto at = python.find(c);
    const std::u16string same(1, c);
    const std::u16string& upper = at != python.end() ? at->second.first : same;
    const std::u16string& lower = at != python.end() ? at->second.second : same;
    for (const auto& [direction, expected, got] :
         {std::tuple{std::string("upper"), upper, UnicodeUpperChar(c)},
          std::tuple{std::string("lower"), lower, UnicodeLowerChar(c)}}) {
      if (expected == std::u16string(1, got)) continue;
      bool listed = false;
      for (const TKnownDifference& k : known)
        if (k.Direction == direction && c >= k.First && c <= k.Last) {
          list.SetMet(k.Key);
          listed = true;
        }
      if (!listed && ++unlisted <= 20)
        ADD_FAILURE() << direction << " of U+" << Hex(c) << ": engine U+" << Hex(got) << ", Python "
                      << U8(expected);
    }
  }
  EXPECT_EQ(unlisted, 0);
  list.ExpectAllMet();
}

TEST(CaseMap, TextsAndComparisons) {
  struct TCase {
    std::u16string Text, Upper, Lower;
  };
  const TCase cases[] = {
      {u"Straße", u"STRAßE", u"straße"},
      {u"ς ά ϊ ΐ", u"Σ Ά Ϊ ΐ", u"ς ά ϊ ΐ"},
      // The capital sigma that ends a word lowers to the final sigma; alone,
      // or inside a word, to the ordinary one; a tonos does not end a word.
      {u"ΣΑΣ Σ ΟΔΟΣ. ΣΑ\u0301Σ", u"ΣΑΣ Σ ΟΔΟΣ. ΣΑ\u0301Σ", u"σας σ οδος. σα\u0301ς"},
      {u"Ǆ ǅ ǆ", u"Ǆ Ǆ Ǆ", u"ǆ ǆ ǆ"},
      {u"İ ı ſ K", u"İ I S K", u"i ı ſ k"},
      {u"ａｂＣ Ёж", u"ＡＢＣ ЁЖ", u"ａｂｃ ёж"},
      // Surrogate pairs stay as they are, mapped or not.
      {u"\U00010428\U00010400", u"\U00010428\U00010400", u"\U00010428\U00010400"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(U8(UnicodeUpperCase(c.Text)), U8(c.Upper)) << U8(c.Text);
    EXPECT_EQ(U8(UnicodeLowerCase(c.Text)), U8(c.Lower)) << U8(c.Text);
  }
  EXPECT_TRUE(UnicodeSameText(u"Άλφας", u"ΆΛΦΑΣ"));
  EXPECT_TRUE(UnicodeSameText(u"déjà", u"DÉJÀ"));
  EXPECT_FALSE(UnicodeSameText(u"ab", u"abc"));
  EXPECT_EQ(UnicodeCompareText(u"ab", u"ABC"), -1);
  EXPECT_EQ(UnicodeCompareText(u"b", u"A"), 1);
  EXPECT_EQ(UnicodeCompareText(u"ς", u"Σ"), 0);
  // The ASCII fold leaves every other letter alone.
  EXPECT_EQ(AsciiUpperCase(u"abzé ς"), u"ABZé ς");
  EXPECT_EQ(AsciiLowerCase(u"ABZÉ Σ"), u"abzÉ Σ");
  EXPECT_TRUE(AsciiSameText(u"Content_Types", u"content_TYPES"));
  EXPECT_FALSE(AsciiSameText(u"é", u"É"));
  EXPECT_TRUE(AsciiStartsText(u"HTTP://x", u"http:"));
  EXPECT_FALSE(AsciiStartsText(u"ht", u"http:"));
}

}  // namespace
}  // namespace xls
