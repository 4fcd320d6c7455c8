/*
 * Tests the workbook's small utilities: span adjustment, checksums and password hashes, text
 * splitting and UTF-8 conversion, number rounding and sorting, unit and colour conversion. Most
 * tests run a table of inputs with their expected results. Where an independent answer can be had,
 * it comes from a bitwise CRC, std::sort or a Python module run as a separate process. The last
 * test feeds random input from a fixed seed to many of the same functions and checks what must
 * hold for any input, such as sizes, rewinds and untouched guard bytes.
 */
#include "workbook/model/XLSUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

// The span 5..10 loses the positions A..B, both ends included. Deleting 3..6 leaves the old 7..10,
// which move down by the four deleted positions to 3..6. Deleting 9..12 takes just 9 and 10 from
// the span and leaves 5..8. When nothing of the span is left, the function returns false and the
// bounds keep their old values.
TEST(AdjustSpanForDelete, SpanFiveToTen) {
  struct Case {
    int32_t A, B;
    bool Survives;
    int32_t First, Last;
  };
  const Case cases[] = {
      {1, 2, true, 3, 8},    // before the span
      {3, 6, true, 3, 6},    // covers the start
      {5, 6, true, 5, 8},    // covers the start exactly
      {7, 8, true, 5, 8},    // inside
      {9, 12, true, 5, 8},   // covers the end
      {5, 10, false, 5, 10}, // the whole span
      {4, 11, false, 5, 10},
      {11, 12, true, 5, 10}, // after the span
  };
  for (const auto& c : cases) {
    int32_t first = 5, last = 10;
    EXPECT_EQ(AdjustSpanForDelete(first, last, c.A, c.B), c.Survives) << c.A << ".." << c.B;
    EXPECT_EQ(first, c.First) << c.A << ".." << c.B;
    EXPECT_EQ(last, c.Last) << c.A << ".." << c.B;
  }
}


// The CRC register as the number-format hash defines it, bit by bit, so
// that zlib's table is checked against an independent computation.
uint32_t BitwiseCrcRegister(const std::string& AData) {
  uint32_t reg = 0xFFFFFFFFu;
  for (unsigned char b : AData) {
    reg ^= b;
    // The reflected form of the CRC-32 polynomial: bits leave at the low end, and a 1 that leaves
    // folds the polynomial in.
    for (int k = 0; k < 8; ++k) reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
  }
  // Returned without the final inversion of the usual CRC-32. For "abc" the usual value is
  // 0x352441C2, and the register expected below is its complement, 0xCADBBE3D.
  return reg;
}

TEST(BufferCrc32, KnownValuesAndRandomBuffers) {
  EXPECT_EQ(BufferCrc32("abc", 3), 0xCADBBE3Du);
  EXPECT_EQ(BufferCrc32("123456789", 9), 0x340BC6D9u);
  // A zero length, a negative length and a null buffer all give the start value of the register,
  // as if no byte had been fed in.
  EXPECT_EQ(BufferCrc32("abc", 0), 0xFFFFFFFFu);
  EXPECT_EQ(BufferCrc32("abc", -4), 0xFFFFFFFFu);
  EXPECT_EQ(BufferCrc32(nullptr, 10), 0xFFFFFFFFu);
  std::mt19937 rng(5);
  for (int i = 0; i < 200; ++i) {
    // Lengths run from 0 to 299, so the empty buffer comes up as well.
    std::string data(rng() % 300, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    ASSERT_EQ(BufferCrc32(data.data(), static_cast<int32_t>(data.size())), BitwiseCrcRegister(data)) << i;
  }
}

// Compares the hash with the one openpyxl computes. The passwords include the empty one, one of
// exactly 15 characters and several with characters above 127, where the choice of code page
// shows.
TEST(PasswordHash16, MatchesOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::vector<std::u16string> passwords = {
      u"",         u"a",           u"abc",        u"password",       u"VelvetSweatshop", u"123456789012345",
      u"Z",        u"\u00E9t\u00E9", u"Mot de passe", u"~!@#$%^&*()_+", u"\u20ACuro",       u"\u00FF\u00FF\u00FF",
      u"KELM2024", u"x y",         u"\u00C0\u00C9\u00CE\u00D5\u00DC", u"0"};
  std::vector<std::string> args;
  for (const auto& p : passwords) args.push_back(U8(p));
  // The verifier hashes the 8-bit bytes: give the oracle the Windows-1252
  // bytes as code points.
  const auto r = test::RunPython(
      "import sys\n"
      "from openpyxl.utils.protection import hash_password\n"
      "for p in sys.argv[1:]:\n"
      "    print(int(hash_password(p.encode('cp1252').decode('latin-1')), 16))\n",
      args);
  ASSERT_EQ(r.ExitCode, 0);
  const auto lines = test::SplitLines(r.Output);
  // One line per password is needed before the lines are paired with the passwords by index.
  ASSERT_EQ(lines.size(), passwords.size());
  for (size_t i = 0; i < passwords.size(); ++i)
    EXPECT_EQ(PasswordHash16(passwords[i]), std::stoul(lines[i])) << U8(passwords[i]);
}

TEST(PasswordHash16, BytesCutAtFifteen) {
  // The empty password has a hash of its own, the same for the byte and the text overload.
  EXPECT_EQ(PasswordHash16(std::string_view("")), 0xCE4B);
  EXPECT_EQ(PasswordHash16(std::u16string_view(u"")), 0xCE4B);
  // Only the first 15 characters count, and the length used is 15.
  const std::string twenty = "abcdefghijklmnopqrst";
  EXPECT_EQ(PasswordHash16(twenty), PasswordHash16(twenty.substr(0, 15)));
  EXPECT_EQ(PasswordHash16(std::string(40, 'x')), PasswordHash16(std::string(15, 'x')));
  // Shows that the cut is not made earlier: the fifteenth character still changes the hash.
  EXPECT_NE(PasswordHash16(twenty.substr(0, 14)), PasswordHash16(twenty.substr(0, 15)));
  // Text goes through Windows-1252: the euro sign is byte 0x80; a character
  // the code page lacks becomes "?".
  EXPECT_EQ(PasswordHash16(std::u16string_view(u"\u20AC1")), PasswordHash16(std::string_view("\x80" "1")));
  EXPECT_EQ(PasswordHash16(std::u16string_view(u"\u4E2D")), PasswordHash16(std::string_view("?")));
}

TEST(TextUtils, FindAndSplit) {
  // Positions count from 1, so the two b's of "abcb" are at 2 and 4, and a character that is not
  // there gives -1 and not 0.
  EXPECT_EQ(FindCharPos(u'b', u"abcb"), 2);
  EXPECT_EQ(FindCharPosBack(u'b', u"abcb"), 4);
  EXPECT_EQ(FindCharPos(u'z', u"abcb"), -1);
  EXPECT_EQ(FindCharPosBack(u'z', u"abcb"), -1);
  EXPECT_EQ(FindCharPos(u'a', u""), -1);
  EXPECT_EQ(FindCharPosBack(u'a', u""), -1);

  struct SplitCase {
    std::u16string Source, Head, Rest;
  };
  // The text is cut at the first separator, which is dropped: "a!b!c" gives "a" and leaves "b!c".
  // Without a separator the whole text becomes the head and the source is left empty.
  const SplitCase splits[] = {
      {u"Sheet1!A1", u"Sheet1", u"A1"}, {u"!A1", u"", u"A1"}, {u"Sheet1!", u"Sheet1", u""},
      {u"a!b!c", u"a", u"b!c"},         {u"none", u"none", u""}, {u"", u"", u""}};
  for (const auto& c : splits) {
    // The head starts with old text so that a call that fails to overwrite it shows up, above all
    // where an empty head is expected.
    std::u16string source = c.Source, head = u"old";
    SplitAtChar(u'!', source, head);
    EXPECT_EQ(head, c.Head) << U8(c.Source);
    EXPECT_EQ(source, c.Rest) << U8(c.Source);
  }

  struct LineCase {
    std::u16string Source;
    bool Found;
    std::u16string Line, Rest;
  };
  // CR LF counts as one break, but LF CR does not: "one\n\rtwo" is cut at the LF and the CR stays
  // at the front of the rest. A break at the very end still counts as found, which tells "one\r"
  // from "one".
  const LineCase lines[] = {
      {u"one\r\ntwo", true, u"one", u"two"},   {u"one\ntwo", true, u"one", u"two"},
      {u"one\rtwo", true, u"one", u"two"},     {u"one\n\rtwo", true, u"one", u"\rtwo"},
      {u"one\r\n\r\ntwo", true, u"one", u"\r\ntwo"}, {u"\r\n", true, u"", u""},
      {u"one", false, u"one", u""},            {u"", false, u"", u""},
      {u"one\r", true, u"one", u""}};
  for (const auto& c : lines) {
    std::u16string source = c.Source, line = u"old";
    // Starts as the opposite of the expected answer, so the function has to set it in both cases.
    bool found = !c.Found;
    SplitFirstLine(source, found, line);
    EXPECT_EQ(found, c.Found) << U8(c.Source);
    EXPECT_EQ(line, c.Line) << U8(c.Source);
    EXPECT_EQ(source, c.Rest) << U8(c.Source);
  }
}

TEST(TextUtils, QuotesTrimIndentAndBytes) {
  // Quotes go only as a matching pair around the text. A single quote character is not a pair and
  // stays, and so does a quote in the middle, as in "a"b".
  const std::pair<std::u16string, std::u16string> quotes[] = {
      {u"\"abc\"", u"abc"}, {u"'abc'", u"abc"},   {u"\"\"", u""},     {u"\"", u"\""},
      {u"'abc\"", u"'abc\""}, {u"abc", u"abc"}, {u"\"a\"b\"", u"a\"b"}, {u"", u""}};
  for (const auto& [in, out] : quotes) {
    std::u16string text = in;
    UnquoteText(text);
    EXPECT_EQ(text, out) << U8(in);
  }

  EXPECT_EQ(TrimSpaceCrLf(u" \r\n a b \n\r "), u"a b");
  EXPECT_EQ(TrimSpaceCrLf(u"\ta\t"), u"\ta\t");  // tabs stay
  EXPECT_EQ(TrimSpaceCrLf(u"  \r\n"), u"");
  EXPECT_EQ(IndentText(0), u"");
  // Two spaces for each level; a negative level gives the empty text.
  EXPECT_EQ(IndentText(3), u"      ");
  EXPECT_EQ(IndentText(-2), u"");

  EXPECT_TRUE(IsEightBitText(u""));
  EXPECT_TRUE(IsEightBitText(u"caf\u00E9 \u00FF"));
  EXPECT_FALSE(IsEightBitText(u"\u20AC"));
  EXPECT_FALSE(IsEightBitText(u"abc\u0100"));

  const uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0x5c};
  // Two upper-case digits for each byte with commas between them, so n bytes give 3n - 1
  // characters: 11 for these four.
  EXPECT_EQ(BytesToHexText(bytes, 4), u"0A,FF,00,5C");
  EXPECT_EQ(BytesToHexText(bytes, 1), u"0A");
  EXPECT_EQ(BytesToHexText(bytes, 0), u"");
}

// A reference that names its sheet: the name unquoted and the rest; a quoted
// name may hold '!' and doubled quotes.
TEST(TextUtils, SplitSheetReference) {
  struct TCase {
    std::u16string Ref;
    bool Ok;
    std::u16string Sheet, Rest;
  };
  // The '!' must follow a name that is not empty and, if quoted, is closed right before it. What
  // comes after the '!' may be empty or hold another '!', as in #REF!.
  const TCase cases[] = {{u"Sheet1!$A$1:$B$2", true, u"Sheet1", u"$A$1:$B$2"},
                         {u"'Year''s end'!C3", true, u"Year's end", u"C3"},
                         {u"'a!b'!A1", true, u"a!b", u"A1"},
                         {u"'Data'!#REF!", true, u"Data", u"#REF!"},
                         {u"[1]Sheet1!A1", true, u"[1]Sheet1", u"A1"},
                         {u"Sheet1!", true, u"Sheet1", u""},
                         {u"A1:B2", false, u"", u""},
                         {u"!A1", false, u"", u""},
                         {u"'Open!A1", false, u"", u""},
                         {u"'Name'A1", false, u"", u""},
                         {u"", false, u"", u""}};
  for (const TCase& c : cases) {
    std::u16string sheet = u"stale";
    std::u16string_view rest;
    EXPECT_EQ(SplitSheetReference(c.Ref, sheet, rest), c.Ok) << U8(c.Ref);
    // After a refusal neither output is compared, so this test does not settle what they hold
    // then.
    if (!c.Ok) continue;
    EXPECT_EQ(sheet, c.Sheet) << U8(c.Ref);
    EXPECT_EQ(std::u16string(rest), c.Rest) << U8(c.Ref);
  }
}

TEST(UnicodeToUTF8, BufferNeverEndsInsideASequence) {
  // "a" (1 byte), "é" (2), "€" (3), U+1F600 (4 as a surrogate pair).
  const std::u16string text = u"a\u00E9\u20AC\U0001F600";
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const int32_t len = static_cast<int32_t>(text.size());
  // With no buffer the call returns the size needed: 1 + 2 + 3 + 4 bytes and the closing zero make
  // 11.
  EXPECT_EQ(UnicodeToUTF8Buffer(nullptr, 0, text.data(), len), 11);
  // The bytes written for each buffer size, including the zero.
  const int32_t expected[] = {0, 1, 2, 2, 4, 4, 4, 7, 7, 7, 7, 11, 11};
  for (int32_t size = 0; size <= 12; ++size) {
    // Larger than the largest size tried, 12, so that buffer[size] exists as a guard byte.
    std::array<char, 16> buffer;
    buffer.fill('#');
    const int32_t n = UnicodeToUTF8Buffer(buffer.data(), size, text.data(), len);
    ASSERT_EQ(n, expected[size]) << "size " << size;
    if (n > 0) {
      EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(n - 1)), utf8.substr(0, static_cast<size_t>(n - 1)));
      EXPECT_EQ(buffer[static_cast<size_t>(n - 1)], '\0');
    }
    EXPECT_EQ(buffer[static_cast<size_t>(size)], '#') << "wrote past the buffer, size " << size;
  }
  // A lone surrogate becomes U+FFFD, as everywhere else in the engine.
  const std::u16string lone = u"x\xD800y";
  char out[16];
  // One byte for x, three for U+FFFD, one for y and the zero make 6.
  EXPECT_EQ(UnicodeToUTF8Buffer(out, 16, lone.data(), 3), 6);
  EXPECT_EQ(std::string(out), "x\xEF\xBF\xBDy");
  EXPECT_EQ(UnicodeToUTF8Text(lone), "x\xEF\xBF\xBDy");
  EXPECT_EQ(UnicodeToUTF8Text(text), utf8);
  EXPECT_EQ(UnicodeToUTF8Text(u""), "");
  // Embedded zeros are kept.
  EXPECT_EQ(UnicodeToUTF8Text(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
}

TEST(NumberUtils, RoundToDecimals) {
  struct Case {
    double Value;
    int32_t Decimals;
    double Expected;
  };
  // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. Negative decimals round to the
  // left of the point: with -1, 125 becomes 130.
  const Case cases[] = {
      {2.5, 0, 3},        {-2.5, 0, -3},      {3.5, 0, 4},          {2.4999, 0, 2},
      {0.125, 2, 0.13},   {-0.125, 2, -0.13}, {1.2345, 3, 1.235},   {1.005, 2, 1.0},  // 1.005 is 1.00499... in binary
      {123.456, -1, 120}, {125, -1, 130},     {0, 5, 0},            {7.0, 2, 7.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(RoundToDecimals(c.Value, c.Decimals), c.Expected) << c.Value << " to " << c.Decimals;
  // Values that overflow the scaling come back unchanged.
  EXPECT_EQ(RoundToDecimals(1e308, 10), 1e308);
  EXPECT_EQ(RoundToDecimals(1.5, 400), 1.5);
  // The other end of the range: 10 to the power -400 is too small for a double and would become 0.
  EXPECT_EQ(RoundToDecimals(1.5, -400), 1.5);
  EXPECT_TRUE(std::isnan(RoundToDecimals(std::nan(""), 2)));
}

TEST(NumberUtils, CurrencyText) {
  const TFormatSettings fr = TFormatSettings::French();  // "1 €"
  const TFormatSettings inv = TFormatSettings::Invariant();
  TFormatSettings dollarSpace = TFormatSettings::Invariant();
  dollarSpace.CurrencyString = std::u16string(1, u'$');
  dollarSpace.CurrencyFormat = 2;  // "$ 1"
  TFormatSettings dollarAfter = dollarSpace;
  dollarAfter.CurrencyFormat = 1;  // "1$"

  struct Case {
    const TFormatSettings* Settings;
    std::u16string Text;
    bool Ok;
    double Value;
  };
  // The symbol must be there and on the side that CurrencyFormat sets. In French the space before
  // it may be a plain one, a no-break one or missing, but a space between the digits, as in "1
  // 234,50", is refused.
  const Case cases[] = {
      {&fr, u"12,50 \u20AC", true, 12.5},
      {&fr, u"12,50\u00A0\u20AC", true, 12.5},
      {&fr, u"  12,50\u20AC \r\n", true, 12.5},
      {&fr, u"-3 \u20AC", true, -3},
      {&fr, u"0,001 \u20AC", true, 0.001},
      {&fr, u"\u20AC 12,50", false, 0},   // symbol on the wrong side
      {&fr, u"12,50", false, 0},          // no symbol
      {&fr, u"12.50 \u20AC", false, 0},   // not the locale's decimal separator
      {&fr, u"1 234,50 \u20AC", false, 0},
      {&fr, u"abc \u20AC", false, 0},
      {&fr, u"\u20AC", false, 0},
      {&fr, u"", false, 0},
      {&inv, u"\u00A412.5", true, 12.5},
      {&inv, u"12.5\u00A4", false, 0},
      {&dollarSpace, u"$ 7.25", true, 7.25},
      {&dollarSpace, u"7.25 $", false, 0},
      {&dollarAfter, u"7.25$", true, 7.25},
      {&dollarAfter, u"$7.25", false, 0},
  };
  for (const auto& c : cases) {
    // A value that no case expects, so that a write on failure can be seen.
    double value = -99;
    EXPECT_EQ(TryCurrencyStrToFloat(c.Text, value, *c.Settings), c.Ok) << U8(c.Text);
    if (c.Ok)
      EXPECT_DOUBLE_EQ(value, c.Value) << U8(c.Text);
    else
      EXPECT_EQ(value, -99) << "value changed on failure: " << U8(c.Text);
  }
}

TEST(NumberUtils, SortDoubleArrayAgreesWithStdSort) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 300; ++round) {
    const size_t n = rng() % 200;
    TDynDoubleArray values(n);
    // Five shapes in turn, sixty rounds of each: random values, many duplicates, sorted, reversed,
    // and 1.0 alternating with negative zero.
    const int shape = round % 5;
    for (size_t i = 0; i < n; ++i) {
      switch (shape) {
        case 0: values[i] = std::uniform_real_distribution<double>(-1e6, 1e6)(rng); break;
        case 1: values[i] = static_cast<double>(rng() % 4); break;  // many duplicates
        case 2: values[i] = static_cast<double>(i); break;          // already sorted
        case 3: values[i] = static_cast<double>(n - i); break;      // reversed
        default: values[i] = i % 2 ? -0.0 : 1.0; break;
      }
    }
    TDynDoubleArray expected = values;
    std::sort(expected.begin(), expected.end());
    SortDoubleArray(values);
    ASSERT_EQ(values, expected) << "round " << round;
  }
  // Large inputs in every order stay within the stack.
  TDynDoubleArray big(200000);
  // 7919 and 1000 have no common factor, so the values run through 0..999 in a scattered order and
  // each one occurs 200 times.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<double>((i * 7919) % 1000);
  TDynDoubleArray expected = big;
  std::sort(expected.begin(), expected.end());
  SortDoubleArray(big);
  EXPECT_EQ(big, expected);
  TDynDoubleArray empty;
  SortDoubleArray(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(NumberUtils, LengthsAndClamps) {
  EXPECT_DOUBLE_EQ(EmuToCm(360000), 1.0);
  EXPECT_DOUBLE_EQ(EmuToCm(-180000), -0.5);
  // One centimetre is 360000 EMU, so the 2.54 cm of an inch make 914400.
  EXPECT_EQ(CmToEmu(2.54), 914400);
  EXPECT_EQ(CmToEmu(-1), -360000);
  // NaN has no integer value and gives 0, while results beyond 64 bits stop at the nearest limit.
  EXPECT_EQ(CmToEmu(std::nan("")), 0);
  EXPECT_EQ(CmToEmu(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(CmToEmu(-1e300), std::numeric_limits<int64_t>::min());
  // EMU to centimetres and back must give the same integer, although the value in between is a
  // double that cannot hold most such fractions exactly.
  for (int64_t emu : {0LL, 1LL, 914400LL, 12345678LL, -987654LL}) EXPECT_EQ(CmToEmu(EmuToCm(emu)), emu);

  EXPECT_EQ(ClampFloat(-1, 0, 1), 0);
  EXPECT_EQ(ClampFloat(2, 0, 1), 1);
  EXPECT_EQ(ClampFloat(0.5, 0, 1), 0.5);
  EXPECT_EQ(ClampInt(-5, 0, 10), 0);
  EXPECT_EQ(ClampInt(50, 0, 10), 10);
  EXPECT_EQ(ClampInt(7, 0, 10), 7);
}

TEST(ColourUtils, ByteOrderAndBlend) {
  // A TColor holds red in its lowest byte, an RGB value holds it in the third, so the conversion
  // swaps those two bytes and leaves green in place.
  EXPECT_EQ(TColorToRGB(0xFF332211), 0x112233u);  // byte 3 dropped
  EXPECT_EQ(RGBToTColor(0x112233), 0x332211u);
  EXPECT_EQ(RGBToTColor(TColorToRGB(0x00ABCDEF)), 0x00ABCDEFu);

  EXPECT_EQ(BlendRGB(0x000000, 0xFFFFFF, 0.5), 0x808080u);  // 127.5: ties to even
  EXPECT_EQ(BlendRGB(0x102030, 0x302010, 0), 0x102030u);
  EXPECT_EQ(BlendRGB(0x102030, 0x302010, 1), 0x302010u);
  // Green goes from 10 to 20, and a quarter of the way is 12.5; the tie goes to the even 12.
  EXPECT_EQ(BlendRGB(0x000A00, 0x001400, 0.25), 0x000C00u);  // 12.5 -> 12
  // A factor outside 0..1 saturates each channel instead of spilling over.
  EXPECT_EQ(BlendRGB(0x808080, 0xFFFFFF, 3), 0xFFFFFFu);
  // Each channel is 128 + 127 * factor before the limits apply: 509 for a factor of 3, which stops
  // at 255, and -253 for -3, which stops at 0.
  EXPECT_EQ(BlendRGB(0x808080, 0xFFFFFF, -3), 0x000000u);
}

TEST(ColourUtils, PackedHSLToRGBMatchesColorsys) {
  // Hue is in bits 16 to 23, saturation in 8 to 15 and luminance in 0 to 7, each as a fraction of
  // 255. With no saturation the hue has no effect, as the next line shows with hue 0xAB.
  EXPECT_EQ(PackedHSLToRGB(200), 0xC8C8C8u);  // S = 0: grey of L
  EXPECT_EQ(PackedHSLToRGB(0xAB0000 | 77), 0x4D4D4Du);
  // Luminance 128 is just above one half, so the colour is a trace lighter than pure red: green
  // and blue come out as 2 * 128 - 255 = 1.
  EXPECT_EQ(PackedHSLToRGB(0x00FF80), 0xFF0101u);  // hue 0, full saturation, luminance 128
  XLS_REQUIRE_PYTHON_MODULE("colorsys");
  std::mt19937 rng(11);
  std::vector<uint32_t> packed;
  for (int i = 0; i < 3000; ++i) packed.push_back(rng() & 0xFFFFFF);
  // Fully saturated colours at the places where the formula changes branch: the hue sectors are
  // 42.5 wide, so 42 and 43 lie on either side of an edge, and 127 and 128 lie on either side of
  // half luminance.
  for (uint32_t h : {0u, 85u, 170u, 255u, 42u, 43u, 128u})
    for (uint32_t l : {0u, 1u, 127u, 128u, 254u, 255u}) packed.push_back((h << 16) | (0xFFu << 8) | l);
  std::vector<std::string> args;
  for (uint32_t p : packed) args.push_back(std::to_string(p));
  // Python's round() rounds halves to even, as the engine does.
  const auto r = test::RunPython(
      "import sys, colorsys\n"
      "for a in sys.argv[1:]:\n"
      "    p = int(a); h, s, l = (p >> 16) & 255, (p >> 8) & 255, p & 255\n"
      "    if s == 0:\n"
      "        print(l * 0x010101); continue\n"
      "    rgb = colorsys.hls_to_rgb(h / 255, l / 255, s / 255)\n"
      "    r, g, b = (round(c * 255) for c in rgb)\n"
      "    print((r << 16) | (g << 8) | b)\n",
      args);
  ASSERT_EQ(r.ExitCode, 0);
  const auto lines = test::SplitLines(r.Output);
  ASSERT_EQ(lines.size(), packed.size());
  for (size_t i = 0; i < packed.size(); ++i)
    EXPECT_EQ(PackedHSLToRGB(packed[i]), std::stoul(lines[i])) << std::hex << "HSL " << packed[i];
}

// Garbage in, never a crash or an out-of-bounds write; the invariants hold.
TEST(XLSUtilsFuzz, RandomInputsToEveryUtility) {
  // The fixed seed makes a failing round come up again on the next run.
  std::mt19937_64 rng(424242);
  // Characters the utilities react to, mixed with any code unit at all.
  static constexpr std::u16string_view kSpecial = u"\r\n \"',.\u20AC\u00A4\u00A0\t0123456789-eE$!";
  const auto randomText = [&](size_t AMax) {
    std::u16string t(rng() % (AMax + 1), u'\0');
    for (char16_t& c : t) {
      // Three in eight characters are ASCII, two come from the special list and three are any code
      // unit, lone surrogates included.
      const uint64_t k = rng() % 8;
      c = k < 3 ? static_cast<char16_t>(rng() % 128)
                : k < 5 ? kSpecial[rng() % kSpecial.size()]
                        : static_cast<char16_t>(rng());
    }
    return t;
  };
  const auto randomDouble = [&]() {
    // Any bit pattern may come up, so NaN, infinities and subnormal numbers are among the values.
    const uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  };
  const TFormatSettings settings[] = {TFormatSettings::French(), TFormatSettings::Invariant()};

  for (int i = 0; i < 20000; ++i) {
    std::string bytes(rng() % 24, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    // Plants the first 0 to 6 bytes of the compound file signature, so that both whole and cut
    // signatures occur; random bytes alone would hardly ever give one.
    if (rng() % 4 == 0 && bytes.size() >= 6) std::memcpy(bytes.data(), "\xD0\xCF\x11\xE0\xA1\xB1", rng() % 7);

    TMemoryStream stream(bytes);
    // Up to 39, while the data has at most 23 bytes, so the stream often starts out past its end.
    stream.SetPosition(static_cast<int64_t>(rng() % 40));
    const int32_t format = DetectStreamFormat(stream);
    ASSERT_TRUE(format == 0 || format == 1 || format == 2 || format == 6);
    ASSERT_EQ(stream.Position(), 0);
    // From -8 to 31, so negative and zero lengths are tried as well as ones longer than the data.
    const int32_t sigLen = static_cast<int32_t>(rng() % 40) - 8;
    char sig[32] = {};
    // Copies no more than the data has; the rest of sig stays zero.
    if (sigLen > 0) std::memcpy(sig, bytes.data(), std::min<size_t>(bytes.size(), std::min(sigLen, 32)));
    const bool match = StreamHasSignature(stream, sig, std::min(sigLen, 32));
    ASSERT_EQ(stream.Position(), 0);
    if (match) {
      // A match is possible only if the stream holds at least as many bytes as the signature.
      ASSERT_LE(std::min(sigLen, 32), static_cast<int32_t>(bytes.size()));
    }

    ASSERT_EQ(BufferCrc32(bytes.data(), static_cast<int32_t>(bytes.size())), BitwiseCrcRegister(bytes));
    PasswordHash16(bytes);
    const std::u16string hex = BytesToHexText(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(hex.size(), bytes.empty() ? 0 : bytes.size() * 3 - 1);

    std::u16string text = randomText(20);
    PasswordHash16(std::u16string_view(text));
    double value = 0;
    TryCurrencyStrToFloat(text, value, settings[i % 2]);
    // Holds on failure too, since value starts at 0.
    ASSERT_FALSE(std::isnan(value));
    std::u16string source = text, head, line;
    SplitAtChar(u',', source, head);
    // Splitting may drop the separator but must not add or repeat characters.
    ASSERT_LE(head.size() + source.size(), text.size());
    source = text;
    bool found = false;
    SplitFirstLine(source, found, line);
    ASSERT_LE(line.size() + source.size(), text.size());
    std::u16string quoted = text;
    UnquoteText(quoted);
    ASSERT_LE(TrimSpaceCrLf(text).size(), text.size());
    FindCharPos(u'"', text);
    FindCharPosBack(u'"', text);
    ASSERT_EQ(IsEightBitText(text), std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 256; }));

    // The buffer form fits any target size and agrees with the text form.
    const std::string utf8 = UnicodeToUTF8Text(text);
    const int32_t needed = UnicodeToUTF8Buffer(nullptr, 0, text.data(), static_cast<int32_t>(text.size()));
    ASSERT_EQ(needed, static_cast<int32_t>(utf8.size()) + 1);
    // Twenty code units take at most 60 bytes and the zero, so sizes from 0 to 69 include both
    // buffers that are too small and ones with room to spare.
    const int32_t size = static_cast<int32_t>(rng() % 70);
    // One byte more than the size passed on, to serve as a guard behind the buffer.
    std::vector<char> target(static_cast<size_t>(size) + 1, '#');
    const int32_t written = UnicodeToUTF8Buffer(target.data(), size, text.data(), static_cast<int32_t>(text.size()));
    ASSERT_LE(written, size);
    ASSERT_EQ(target[static_cast<size_t>(size)], '#');
    if (written > 0) {
      ASSERT_EQ(std::string(target.data(), static_cast<size_t>(written - 1)), utf8.substr(0, static_cast<size_t>(written - 1)));
      // The cut text must be valid UTF-8 by itself, which fails if a sequence is split at the end.
      ASSERT_TRUE(IsValidUtf8(std::string_view(target.data(), static_cast<size_t>(written - 1))));
    }

    const double d = randomDouble();
    RoundToDecimals(d, static_cast<int32_t>(rng() % 40) - 20);
    CmToEmu(d);
    ClampFloat(d, -1, 1);
    PackedHSLToRGB(static_cast<uint32_t>(rng()));
    // The top byte must stay clear even when the factor is NaN or infinite.
    ASSERT_EQ(BlendRGB(static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng()), d) >> 24, 0u);
  }

  // Sorting arrays that hold NaN and infinities ends and keeps every value.
  for (int i = 0; i < 200; ++i) {
    TDynDoubleArray values(rng() % 100);
    for (double& v : values) v = rng() % 3 == 0 ? randomDouble() : static_cast<double>(rng() % 10);
    // NaN compares false with everything, so NaNs are counted here and kept out of the std::sort
    // calls, which need a consistent order.
    const auto nanCount = std::count_if(values.begin(), values.end(), [](double v) { return std::isnan(v); });
    TDynDoubleArray others;
    for (double v : values)
      if (!std::isnan(v)) others.push_back(v);
    std::sort(others.begin(), others.end());
    SortDoubleArray(values);
    ASSERT_EQ(std::count_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), nanCount);
    TDynDoubleArray sortedOthers;
    for (double v : values)
      if (!std::isnan(v)) sortedOthers.push_back(v);
    // The result is sorted once more before the comparison: with NaN among the values, only their
    // survival is checked, not the order SortDoubleArray leaves them in.
    std::sort(sortedOthers.begin(), sortedOthers.end());
    ASSERT_EQ(sortedOthers, others);
  }
}

}  // namespace
}  // namespace xls
