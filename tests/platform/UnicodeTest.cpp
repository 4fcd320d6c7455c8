/*
 * Checks the conversions between UTF-8 and UTF-16 against each other and against fixed byte
 * strings, and then the exception that offers its text in both forms. Well-formed text must
 * survive the round trip unchanged. Ill-formed input must not raise: U+FFFD takes the place of the
 * bad units, and IsValidUtf8 has to accept the result.
 */
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/Exception.h"

namespace xls {
namespace {

TEST(Unicode, RoundTripsEveryCodePoint) {
  std::u16string all;
  // Each code point below 0x30000 is taken, and every 97th above it to keep the run short.
  // Surrogates are skipped because they have no UTF-8 form.
  for (uint32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x30000 ? 1 : 97)) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    AppendCodePoint(all, cp);
  }
  const std::string utf8 = Utf16ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToUtf16(utf8), all);
}

TEST(Unicode, KnownEncodings) {
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \xA9 escape.
  EXPECT_EQ(Utf16ToUtf8(u"Données"), "Donn\xC3\xA9" "es");
  EXPECT_EQ(Utf16ToUtf8(u"\u20AC"), "\xE2\x82\xAC");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(Utf8ToUtf16(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST(Unicode, LoneSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), u'x'}), "\xEF\xBF\xBDx");
  // The first high surrogate is followed by another one and stands alone; the second pairs with
  // the low one.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}),
            "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

TEST(Unicode, IllFormedUtf8GivesOneReplacementPerMaximalSubpart) {
  struct Case {
    const char* Input;
    std::u16string Expected;
  };
  const Case cases[] = {
      {"\x80", u"\uFFFD"},                      // stray continuation byte
      {"\xC3", u"\uFFFD"},                      // truncated two-byte sequence
      {"\xE2\x82", u"\uFFFD"},                  // truncated three-byte sequence
      {"\xE2\x82x", u"\uFFFDx"},                // the next byte starts over
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong: C0 is never valid
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},  // overlong three-byte
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98", u"\uFFFD"},              // truncated four-byte sequence
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.Input), c.Expected) << "input " << ::testing::PrintToString(c.Input);
    EXPECT_FALSE(IsValidUtf8(c.Input));
  }
}

TEST(Unicode, RandomBytesNeverFailAndConvertToValidUtf8) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(rng() % 64, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    const std::u16string text = Utf8ToUtf16(bytes);
    const std::string back = Utf16ToUtf8(text);
    EXPECT_TRUE(IsValidUtf8(back));
    if (IsValidUtf8(bytes)) {
      EXPECT_EQ(back, bytes);
    }
  }
}

TEST(Exception, CarriesBothTextForms) {
  try {
    throw EXLSException(u"Ünknown \u20AC");
  } catch (const EXLSException& e) {
    EXPECT_EQ(e.Message(), u"Ünknown \u20AC");
    EXPECT_STREQ(e.what(), "\xC3\x9Cnknown \xE2\x82\xAC");
  }
  EXPECT_THROW(RaiseListIndexError(3), EListError);
}

}  // namespace
}  // namespace xls
