#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

bool SameBits(double A, double B) { return std::memcmp(&A, &B, sizeof(double)) == 0; }

// Random finite doubles over the whole range: random bit patterns (which
// include denormals when the exponent field is 0) and random values near 1.
std::vector<double> RandomDoubles(size_t ACount, uint64_t ASeed) {
  std::mt19937_64 rng(ASeed);
  std::vector<double> values;
  while (values.size() < ACount) {
    uint64_t bits = rng();
    if (values.size() % 4 == 1) bits &= 0x800FFFFFFFFFFFFFull;  // denormal
    double v;
    std::memcpy(&v, &bits, sizeof(v));
    if (std::isfinite(v)) values.push_back(v);
    if (values.size() % 4 == 3) values.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
  }
  return values;
}

TEST(NumberText, ShortestTextRoundTripsBitExactly) {
  std::vector<double> values = RandomDoubles(20000, 7);
  const double specials[] = {0.0, -0.0, 1e308, -1e308, 5e-324, -5e-324, DBL_MAX, DBL_MIN, DBL_MIN / 3,
                             0.1, 1.0 / 3, 2.0 / 3, 123456789012345678.0, 9007199254740993.0, 1e22, 1e23};
  values.insert(values.end(), std::begin(specials), std::end(specials));
  for (const double v : values) {
    for (const char16_t decimal : {u'.', u','}) {
      const std::u16string text = FloatToShortestText(v, decimal);
      double back = std::numeric_limits<double>::quiet_NaN();
      ASSERT_TRUE(TryTextToFloat(text, back, decimal)) << U8(text);
      EXPECT_TRUE(SameBits(v, back)) << U8(text);
      const std::string narrow = U8(text);
      back = std::numeric_limits<double>::quiet_NaN();
      ASSERT_TRUE(TryTextToFloat(narrow, back, static_cast<char>(decimal))) << narrow;
      EXPECT_TRUE(SameBits(v, back)) << narrow;
    }
  }
}

TEST(NumberText, ShortestTextForms) {
  const struct {
    double Value;
    char16_t Decimal;
    std::u16string Expected;
  } cases[] = {
      {0.1, u'.', u"0.1"},      {1e20, u'.', u"1e+20"},     {-0.0, u'.', u"-0"},
      {5e-324, u'.', u"5e-324"}, {100, u'.', u"100"},       {1.5, u',', u"1,5"},
      {-2.25, u'.', u"-2.25"},  {0.1 + 0.2, u'.', u"0.30000000000000004"},
      {HUGE_VAL, u'.', u"INF"}, {-HUGE_VAL, u'.', u"-INF"}, {std::nan(""), u'.', u"NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(FloatToShortestText(c.Value, c.Decimal)), U8(c.Expected));
  EXPECT_EQ(IntToText(0), u"0");
  EXPECT_EQ(IntToText(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(IntToText(INT64_MAX), u"9223372036854775807");
}

TEST(NumberText, GeneralFormTable) {
  const struct {
    double Value;
    int Digits;
    const char* Expected;
  } cases[] = {
      {0.1 + 0.2, 15, "0.3"},
      {1.0 / 3, 15, "0.333333333333333"},
      {2.0 / 3, 15, "0.666666666666667"},
      {123456789012345678.0, 15, "1.23456789012346E+17"},
      {1e-7, 15, "1E-07"},
      {0.0, 15, "0"},
      {-0.0, 15, "0"},
      {100, 15, "100"},
      {-2.5, 15, "-2.5"},
      {123456789012345.0, 15, "123456789012345"},  // 15 integer digits: still fixed
      {999999999999999.0, 15, "999999999999999"},
      {1e15, 15, "1E+15"},                         // 16 integer digits
      {9999999999999999.0, 15, "1E+16"},           // rounds up into the next exponent
      {0.00001, 15, "0.00001"},                    // exponent -5: fixed
      {0.000015, 15, "0.000015"},
      {0.0000099999999999999999, 15, "0.00001"},   // rounded first, then placed
      {0.000001, 15, "1E-06"},
      {1e308, 15, "1E+308"},
      {DBL_MAX, 15, "1.79769313486232E+308"},
      {5e-324, 15, "4.94065645841247E-324"},
      {1e100, 15, "1E+100"},
      {-1.5e-10, 15, "-1.5E-10"},
      {0.1 + 0.7, 15, "0.8"},
      {3.14159265358979, 5, "3.1416"},
      {0.1, 17, "0.10000000000000001"},
      {1234567.0, 3, "1.23E+06"},
      {0.125, 2, "0.13"},                          // exact ties round away from zero
      {-0.125, 2, "-0.13"},
      {2.5, 1, "3"},
      {9.5, 1, "1E+01"},
      {1234567890123445.0, 15, "1.23456789012345E+15"},
      {99.5, 2, "1E+02"},
      {0.95, 1, "0.9"},                            // 0.95 is a little below the tie
      {42.0, 0, "4E+01"},                          // digits clamp to 1..17
      {0.1, 99, "0.10000000000000001"},
      {HUGE_VAL, 15, "INF"},
      {std::nan(""), 15, "NAN"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(U8(FloatToGeneralText(c.Value, c.Digits)), c.Expected) << c.Value << " with " << c.Digits;
  EXPECT_EQ(FloatToGeneralText(1234.5, 15, u','), u"1234,5");
  EXPECT_EQ(FloatToGeneralText(1.5e20, 15, u','), u"1,5E+20");
}

// Python as the oracle: the exact value rounded to 15 digits with ties away
// from zero (decimal's ROUND_HALF_UP), then "%.15G", which follows the same
// layout rule except at exponent -5, where it switches to the exponent form
// one step earlier.
TEST(NumberText, GeneralFormMatchesPython) {
  std::vector<double> values = RandomDoubles(3000, 99);
  std::mt19937_64 rng(5);
  for (int i = 0; i < 2000; ++i)
    values.push_back(std::pow(10.0, std::uniform_real_distribution<double>(-9, 19)(rng)) * (i % 2 ? -1 : 1));
  std::string input;
  for (const double v : values) input += U8(FloatToShortestText(v)) + "\n";
  const auto dir = test::MakeTempDir("general");
  test::WriteFileBytes(dir / "values.txt", input);
  const auto result = test::RunPython(R"(
import sys
from decimal import Context, Decimal, ROUND_HALF_UP
context = Context(prec=15, rounding=ROUND_HALF_UP)
for line in open(sys.argv[1]):
    print('%.15G' % float(context.plus(Decimal(float(line)))))
)",
                                      {(dir / "values.txt").string()});
  ASSERT_EQ(result.ExitCode, 0) << "/usr/bin/python3 failed";
  const auto lines = test::SplitLines(result.Output);
  ASSERT_EQ(lines.size(), values.size());
  int compared = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string ours = U8(FloatToGeneralText(values[i], 15));
    if (lines[i].find("E-05") != std::string::npos) {
      EXPECT_EQ(ours.find('E'), std::string::npos) << ours;
      continue;
    }
    EXPECT_EQ(ours, lines[i]) << "value " << U8(FloatToShortestText(values[i]));
    ++compared;
  }
  EXPECT_GT(compared, 4000);
  std::filesystem::remove_all(dir);
}

TEST(NumberText, StrictFloatParsing) {
  const struct {
    const char* Text;
    char Decimal;
    bool Ok;
    double Value;
  } cases[] = {
      {"0", '.', true, 0},
      {"1.5", '.', true, 1.5},
      {"-1.5", '.', true, -1.5},
      {"+1.5", '.', true, 1.5},
      {".5", '.', true, 0.5},
      {"5.", '.', true, 5},
      {"1e3", '.', true, 1000},
      {"1E+3", '.', true, 1000},
      {"2.5e-3", '.', true, 0.0025},
      {"1,5", ',', true, 1.5},
      {"-0,25e2", ',', true, -25},
      {"1e-400", '.', true, 0},  // too small for a double: zero
      {"000000000000000000000000000000000001", '.', true, 1},
      {"1e999", '.', false, 0},
      {"-1e999", '.', false, 0},
      {"1.8e308", '.', false, 0},
      {"1,5", '.', false, 0},
      {"1.5", ',', false, 0},
      {"1.000,5", ',', false, 0},
      {"1,000.5", '.', false, 0},
      {" 1", '.', false, 0},
      {"1 ", '.', false, 0},
      {"", '.', false, 0},
      {"-", '.', false, 0},
      {"+", '.', false, 0},
      {".", '.', false, 0},
      {"e5", '.', false, 0},
      {"1e", '.', false, 0},
      {"1e+", '.', false, 0},
      {"1e5.5", '.', false, 0},
      {"--1", '.', false, 0},
      {"+-1", '.', false, 0},
      {"inf", '.', false, 0},
      {"INF", '.', false, 0},
      {"-infinity", '.', false, 0},
      {"nan", '.', false, 0},
      {"NAN", '.', false, 0},
      {"0x10", '.', false, 0},
      {"0x1p3", '.', false, 0},
      {"1d", '.', false, 0},
      {"1..2", '.', false, 0},
  };
  for (const auto& c : cases) {
    double value = -12345;
    EXPECT_EQ(TryTextToFloat(std::string_view(c.Text), value, c.Decimal), c.Ok) << "\"" << c.Text << "\"";
    EXPECT_EQ(value, c.Ok ? c.Value : -12345) << "\"" << c.Text << "\"";
    value = -12345;
    EXPECT_EQ(TryTextToFloat(U16(c.Text), value, static_cast<char16_t>(c.Decimal)), c.Ok) << "\"" << c.Text << "\"";
    EXPECT_EQ(value, c.Ok ? c.Value : -12345) << "\"" << c.Text << "\"";
  }
  double value = 0;
  // A decimal separator outside ASCII, and characters no number contains.
  EXPECT_TRUE(TryTextToFloat(u"1\u066B5", value, u'\u066B'));
  EXPECT_EQ(value, 1.5);
  EXPECT_FALSE(TryTextToFloat(u"1\u00A0000", value));
  EXPECT_FALSE(TryTextToFloat(u"\uFF11", value));  // fullwidth digit one
  EXPECT_FALSE(TryTextToFloat(std::u16string(u"1\0", 2), value));
  // Never reads past the view.
  EXPECT_TRUE(TryTextToFloat(std::string_view("12345", 2), value));
  EXPECT_EQ(value, 12);
  EXPECT_TRUE(TryTextToFloat(std::u16string_view(u"1.5e3", 3), value));
  EXPECT_EQ(value, 1.5);
  // A long run of digits is still exact.
  EXPECT_TRUE(TryTextToFloat("0." + std::string(5000, '0') + "1e5001", value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(TryTextToFloat("1e-99999999999999999999", value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(TryTextToFloat("1e99999999999999999999", value));
}

// Decimal texts of every length up to 17 digits, signs, separators and
// exponents read as the standard library's correctly rounded reading gives
// them, bit for bit (the short forms take a path of their own).
TEST(NumberText, FloatParsingMatchesTheStandardReading) {
  std::mt19937_64 rng(20261217);
  for (int32_t i = 0; i < 2'000'000; ++i) {
    std::string text;
    if (rng() % 4 == 0) text += "-";
    const size_t digits = 1 + rng() % 17;
    const size_t point = rng() % (digits + 2);  // past the end: no separator
    for (size_t d = 0; d < digits; ++d) {
      if (d == point) text += ".";
      text += static_cast<char>('0' + rng() % 10);
    }
    if (point == digits) text += ".";
    if (rng() % 8 == 0) text += "e" + std::to_string(static_cast<int>(rng() % 41) - 20);
    double expected = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
    double value = -12345;
    ASSERT_TRUE(TryTextToFloat(std::string_view(text), value)) << text;
    ASSERT_TRUE(SameBits(value, expected)) << text << ": " << value << " against " << expected;
  }
}

TEST(NumberText, StrictIntegerParsing) {
  const struct {
    const char* Text;
    bool Ok32;
    int64_t Value;
    bool Ok64;
  } cases[] = {
      {"0", true, 0, true},
      {"-0", true, 0, true},
      {"+42", true, 42, true},
      {"-42", true, -42, true},
      {"007", true, 7, true},
      {"2147483647", true, 2147483647, true},
      {"-2147483648", true, -2147483648LL, true},
      {"2147483648", false, 2147483648LL, true},
      {"-2147483649", false, -2147483649LL, true},
      {"9223372036854775807", false, INT64_MAX, true},
      {"-9223372036854775808", false, INT64_MIN, true},
      {"9223372036854775808", false, 0, false},
      {"99999999999999999999999", false, 0, false},
      {"", false, 0, false},
      {"+", false, 0, false},
      {"-", false, 0, false},
      {"+-1", false, 0, false},
      {"--1", false, 0, false},
      {" 1", false, 0, false},
      {"1 ", false, 0, false},
      {"1.0", false, 0, false},
      {"1e3", false, 0, false},
      {"1,000", false, 0, false},
      {"0x10", false, 0, false},
  };
  for (const auto& c : cases) {
    int32_t v32 = -7;
    int64_t v64 = -7;
    EXPECT_EQ(TryTextToInt(std::string_view(c.Text), v32), c.Ok32) << c.Text;
    if (c.Ok32) {
      EXPECT_EQ(v32, c.Value) << c.Text;
    }
    EXPECT_EQ(TryTextToInt64(std::string_view(c.Text), v64), c.Ok64) << c.Text;
    if (c.Ok64) {
      EXPECT_EQ(v64, c.Value) << c.Text;
    }
    v32 = -7;
    v64 = -7;
    EXPECT_EQ(TryTextToInt(U16(c.Text), v32), c.Ok32) << c.Text;
    if (c.Ok32) {
      EXPECT_EQ(v32, c.Value) << c.Text;
    }
    EXPECT_EQ(TryTextToInt64(U16(c.Text), v64), c.Ok64) << c.Text;
    if (c.Ok64) {
      EXPECT_EQ(v64, c.Value) << c.Text;
    }
    if (!c.Ok32) {
      EXPECT_EQ(v32, -7) << c.Text;
    }
  }
  int32_t v = 0;
  EXPECT_FALSE(TryTextToInt(u"\uFF11", v));
  EXPECT_TRUE(TryTextToInt(std::string_view("123", 2), v));
  EXPECT_EQ(v, 12);
}

TEST(NumberText, RandomBytesNeverFail) {
  std::mt19937 rng(77);
  const char alphabet[] = "0123456789+-.,eE xinfa\x80\xFF";
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(rng() % 24, '\0');
    for (auto& b : bytes)
      b = round % 2 ? static_cast<char>(rng()) : alphabet[rng() % (sizeof(alphabet) - 1)];
    double d = 0;
    int32_t i32 = 0;
    int64_t i64 = 0;
    if (TryTextToFloat(bytes, d)) {
      EXPECT_TRUE(std::isfinite(d)) << bytes;
      EXPECT_EQ(bytes.find_first_of(" xinfa,"), std::string::npos) << bytes;
    }
    TryTextToFloat(bytes, d, ',');
    TryTextToInt(bytes, i32);
    TryTextToInt64(bytes, i64);
    const std::u16string wide(bytes.begin(), bytes.end());
    TryTextToFloat(wide, d, u',');
    TryTextToInt64(wide, i64);
  }
}

}  // namespace
}  // namespace xls
