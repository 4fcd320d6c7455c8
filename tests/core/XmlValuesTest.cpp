// Text <-> value conversions of the XML side, the error collector and the
// typed value lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/core/XpgValues.h"
#include "workbook/core/XpgWriteXML.h"

namespace xls::test {
namespace {

TEST(XmlValues, Booleans) {
  // The default is the opposite of the expected result, so a text that fell back to it would fail
  // the check.
  for (const auto* t : {u"true", u"TRUE", u"1", u"t", u"T", u" true "}) EXPECT_TRUE(XmlStrToBoolDef(t, false)) << U8(t);
  for (const auto* t : {u"false", u"False", u"0", u"f", u"F"}) EXPECT_FALSE(XmlStrToBoolDef(t, true)) << U8(t);
  EXPECT_FALSE(XmlStrToBoolDef(u"yes", false));
  EXPECT_TRUE(XmlStrToBoolDef(u"", true));
  EXPECT_TRUE(XmlStrToBool(u"T"));
  EXPECT_EQ(MessageOf<EXLSException>([] { XmlStrToBool(u"yes"); }), "Invalid boolean value \"yes\"");
  bool v = false;
  EXPECT_TRUE(TryXmlStrToBool(u"TRUE", v));
  EXPECT_TRUE(v);
  // The Try form is narrower than the Def form: it refuses "1", which XmlStrToBoolDef reads as
  // true.
  EXPECT_FALSE(TryXmlStrToBool(u"1", v));
  EXPECT_EQ(XmlBoolToStr(true), u"1");
  EXPECT_EQ(XmlBoolToStr(false), u"0");
}

TEST(XmlValues, Integers) {
  struct TCase {
    const char16_t* Text;
    bool Ok;
    int32_t Value;
  };
  // A "$" marks hexadecimal, which may fill all 32 bits, so $ffffffff is -1 while $123456789 with
  // nine digits fails. Decimal texts must fit the signed range: 2147483647 passes and 2147483648
  // does not. Blanks and line breaks around the number are accepted, but not inside it.
  const TCase cases[] = {
      {u"12", true, 12},
      {u"-5", true, -5},
      {u"+7", true, 7},
      {u" 3\n", true, 3},
      {u"$FF", true, 255},
      {u"$ffffffff", true, -1},
      {u"-$10", true, -16},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", true, INT32_MIN},
      {u"2147483648", false, 0},
      {u"1.0", false, 0},
      {u"", false, 0},
      {u"0x10", false, 0},
      {u"$", false, 0},
      {u"$123456789", false, 0},
      {u"1 2", false, 0},
      {u"--1", false, 0},
  };
  for (const auto& c : cases) {
    // No case has -99 as its value, so it shows clearly when the default came back.
    int32_t v = -99;
    EXPECT_EQ(TryXmlStrToInt(c.Text, v), c.Ok) << U8(c.Text);
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << U8(c.Text);
    }
    EXPECT_EQ(XmlStrToIntDef(c.Text, -99), c.Ok ? c.Value : -99) << U8(c.Text);
  }
  // "#" selects hexadecimal here; without it the text is read as decimal, so "42" gives 42 and not
  // 66.
  EXPECT_EQ(XmlHexStrToIntDef(u"#ffffe1", 0), 0xFFFFE1);
  EXPECT_EQ(XmlHexStrToIntDef(u"#xyz", 5), 5);
  EXPECT_EQ(XmlHexStrToIntDef(u"42", 0), 42);
  EXPECT_EQ(XmlIntToStr(-42), u"-42");
  EXPECT_EQ(XmlIntToHex(255, 4), u"00FF");
  // The width is a minimum: five digits stay whole at width 2, and -1 prints as its eight-digit
  // bit pattern at width 4.
  EXPECT_EQ(XmlIntToHex(0x12345, 2), u"12345");
  EXPECT_EQ(XmlIntToHex(-1, 4), u"FFFFFFFF");
  EXPECT_EQ(XmlIntToHex6(0xFFFFE1), u"FFFFE1");
  EXPECT_EQ(XmlIntToHex6(10), u"00000A");
}

// Hexadecimal texts (colours) as the formatted print "%0*X" gives them, for
// values of every length and for widths below, within and beyond 1..8.
TEST(XmlValues, HexTextsAsFormattedPrint) {
  std::mt19937 random(53);
  std::vector<uint32_t> values = {0, 1, 0xF, 0x10, 0xFF, 0x100, 0xFFFFFF, 0x1000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  // Shifting by 0 to 31 bits spreads the values over all lengths; unshifted draws would nearly all
  // have seven or eight digits. The fixed seed repeats the same values on each run.
  for (int i = 0; i < 2000; ++i) values.push_back(random() >> (random() % 32));
  for (const uint32_t value : values) {
    for (int32_t width = -1; width <= 10; ++width) {
      char expected[16];
      // Widths -1 and 0 count as 1, and 9 and 10 count as 8, so the expected text never exceeds
      // eight digits plus the terminator.
      std::snprintf(expected, sizeof(expected), "%0*X", std::clamp(width, 1, 8), value);
      ASSERT_EQ(U8(XmlIntToHex(static_cast<int32_t>(value), width)), expected) << value << " " << width;
    }
  }
}

TEST(XmlValues, FloatsWithPointDecimals) {
  struct TCase {
    double Value;
    const char16_t* Text;
  };
  // Pins where the notation changes: 1e14 is written out but 1e15 takes an exponent, and 0.00001
  // is written out but 1.5e-6 is not. Exponents carry a sign and at least two digits. Digits go
  // only as far as an exact read-back needs, so 0.1 stays short while 0.1 + 0.2 takes 17. Negative
  // zero loses its sign.
  const TCase cases[] = {
      {1.5, u"1.5"},
      {-2.5, u"-2.5"},
      {0, u"0"},
      {-0.0, u"0"},
      {0.1, u"0.1"},
      {0.1 + 0.2, u"0.30000000000000004"},
      {1.0 / 3, u"0.3333333333333333"},
      {123456789012345, u"123456789012345"},
      {1e15, u"1E+15"},
      {1e14, u"100000000000000"},
      {1e-5, u"0.00001"},
      {1.5e-6, u"1.5E-06"},
      {1e20, u"1E+20"},
      {1.7976931348623157e308, u"1.7976931348623157E+308"},
      {5e-324, u"5E-324"},
      {std::numeric_limits<double>::infinity(), u"INF"},
      {-std::numeric_limits<double>::infinity(), u"-INF"},
      {std::nan(""), u"NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlFloatToStr(c.Value), c.Text) << c.Value;
  EXPECT_EQ(XmlStrToFloat(u"1.5"), 1.5);
  // Unreadable text gives 0 instead of an exception; a comma is not a decimal point.
  EXPECT_EQ(XmlStrToFloat(u"1,5"), 0);
  EXPECT_EQ(XmlStrToFloat(u" -2e-3 "), -2e-3);
  EXPECT_EQ(XmlStrToFloat(u"INF"), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(XmlStrToFloat(u"NaN")));
  EXPECT_EQ(XmlStrToFloatDef(u"abc", 7.5), 7.5);
  EXPECT_EQ(XmlStrToFloatDef(u"", 7.5), 7.5);
  double v = 0;
  EXPECT_FALSE(TryXmlStrToFloat(u"1.5x", v));
  // Every finite double reads back exactly from its text.
  std::mt19937_64 rng(5);
  for (int i = 0; i < 200000; ++i) {
    // Random bit patterns cover all magnitudes, including subnormals, which a uniform range would
    // hardly reach. Infinities and NaNs are skipped, as NaN never equals itself.
    const double d = std::bit_cast<double>(rng());
    if (!std::isfinite(d)) continue;
    ASSERT_EQ(XmlStrToFloat(XmlFloatToStr(d)), d) << U8(XmlFloatToStr(d));
  }
}

TEST(XmlValues, DatesAndTimes) {
  // Day 43891 is 2020-03-01, and 08:05:09 is 29109 of the day's 86400 seconds.
  const TDateTime march = 43891.0 + (8 * 3600 + 5 * 60 + 9) / 86400.0;
  EXPECT_EQ(XmlDateTimeToStr(march), u"2020-03-01T08:05:09Z");
  EXPECT_EQ(XmlDateTimeToStr(0), u"1899-12-30T00:00:00Z");
  EXPECT_EQ(XmlDateTimeToStr(60.5), u"1900-02-28T12:00:00Z");
  // Below zero the fraction still counts forward from midnight: -1.25 is day -1, 1899-12-29, plus
  // a quarter day, 06:00.
  EXPECT_EQ(XmlDateTimeToStr(-1.25), u"1899-12-29T06:00:00Z");
  // Less than a millisecond before midnight. The seconds are cut, not rounded, or the text would
  // run into the year 10000.
  EXPECT_EQ(XmlDateTimeToStr(2958465.99999999), u"9999-12-31T23:59:59Z");
  EXPECT_EQ(XmlDateTimeToStr(-693593.0), u"0001-01-01T00:00:00Z");
  EXPECT_THROW(XmlDateTimeToStr(3e6), EConvertError);
  EXPECT_THROW(XmlDateTimeToStr(std::nan("")), EConvertError);

  EXPECT_NEAR(XmlStrToDateTime(u"2020-03-01T08:05:09Z"), march, 1e-9);
  // The half second is kept, but the +02:00 offset does not shift the clock time.
  EXPECT_NEAR(XmlStrToDateTime(u"2020-03-01T08:05:09.5+02:00"), march + 0.5 / 86400, 1e-9);
  EXPECT_EQ(XmlStrToDateTime(u"2020-03-01"), 43891.0);
  EXPECT_EQ(XmlStrToDateTime(u"2020-03-01T08:05"), 43891.0 + (8 * 60 + 5) / 1440.0);
  EXPECT_EQ(XmlStrToDateTime(u"1899-12-29T06:00:00Z"), -1.25);
  // Dates that do not exist, one-digit months, hour 25 and characters after the Z all give 0
  // without an exception.
  for (const auto* bad :
       {u"", u"2020-02-30", u"2020-13-01", u"2020-3-1", u"2020-03-01T25:00:00", u"x", u"2020-03-01Z1"})
    EXPECT_EQ(XmlStrToDateTime(bad), 0) << U8(bad);
  TDateTime d;
  // This form throws even for a well-formed date; the date list below depends on the same message.
  EXPECT_EQ(MessageOf<EXLSException>([&] { TryXmlStrToDateTime(u"2020-03-01", d); }),
            "Not implemented: TryXmlStrToDateTime");
  // Whole seconds survive the round trip over the whole range of years.
  std::mt19937 rng(9);
  for (int i = 0; i < 20000; ++i) {
    // Picks a day from -693593 (0001-01-01) to 2958465 (9999-12-31) and a second within it. Texts
    // are compared, so tiny differences in the stored fraction do not matter.
    const TDateTime t = std::floor((-693593.0 + rng() % 3652059) * 86400 + rng() % 86400) / 86400;
    ASSERT_EQ(XmlDateTimeToStr(XmlStrToDateTime(XmlDateTimeToStr(t))), XmlDateTimeToStr(t));
  }
}

TEST(XmlValues, TextHelpers) {
  EXPECT_EQ(XmlStripNamespace(u"x:row"), u"row");
  EXPECT_EQ(XmlStripNamespace(u"a:b:c"), u"b:c");
  EXPECT_EQ(XmlStripNamespace(u"row"), u"row");
  // Positions count from 1, and -1 means not found.
  EXPECT_EQ(XmlCharPos(u':', u"a:b:c"), 2);
  EXPECT_EQ(XmlCharPosR(u':', u"a:b:c"), 4);
  EXPECT_EQ(XmlCharPos(u'?', u"abc"), -1);
  struct TCase {
    const char16_t* In;
    const char16_t* Out;
  };
  // A CR LF or LF CR pair becomes one blank, while two LFs become two. Breaks and tabs at either
  // end vanish, but a real leading blank stays.
  const TCase flat[] = {{u"\r\n a\r\nb\n\rc\nd\re\t\r\n", u" a b c d e"}, {u"x\n\ny", u"x  y"}, {u"\t", u""}};
  for (const auto& c : flat) {
    std::u16string s = c.In;
    XmlFlattenLineBreaks(s);
    EXPECT_EQ(s, c.Out);
  }
  EXPECT_EQ(XmlDecodeBase64(u"YWJj"), "abc");
  EXPECT_EQ(XmlDecodeBase64(u"YW Jj\nZA=="), "abcd");
  EXPECT_EQ(XmlDecodeBase64(u"YWJjZGU="), "abcde");
  // One character carries only six bits, less than a byte, so nothing comes out.
  EXPECT_EQ(XmlDecodeBase64(u"Y"), "");
  // The hash is the plain sum of the bytes: 97 + 58 + 103 + 115 + 76 + 115 + 116 = 680.
  EXPECT_EQ(XmlStrHashA(u"a:gsLst"), 680u);
  // Hashing the qualified name must equal hashing prefix and local name separately, colon
  // included.
  EXPECT_EQ(XmlStrHashB(u"a:gsLst"), XmlNameHashB("a", "gsLst"));
  EXPECT_EQ(XmlStrHashA(u"\u00e9"), 0xC3u + 0xA9u);  // the UTF-8 bytes, as the reader hashes them
}

TEST(XmlValues, ErrorCollector) {
  TXpgPErrors errors;
  int calls = 0;
  errors.SetOnError([&](TXpgPErrors* ASender) {
    EXPECT_EQ(ASender, &errors);
    ++calls;
  });
  errors.Error(xemUnknownAttribute, u"foo");
  EXPECT_EQ(errors.LastErrorText(), u"Row 0: Unknown Attribute foo");
  EXPECT_EQ(errors.LastErrorKind(), xemUnknownAttribute);
  errors.Error(xemUnknownElement, u"x:bar", 12);
  EXPECT_EQ(errors.LastErrorText(), u"Row 12: Unknown Element x:bar");
  EXPECT_EQ(errors.LastErrorKind(), xemUnknownElement);
  // The kind is the one reported, whatever the text it quotes reads as.
  errors.Error(xemBadValue, u"x \"Unknown Element\"");
  EXPECT_EQ(errors.LastErrorText(), u"Row 0: Bad Value x \"Unknown Element\"");
  EXPECT_EQ(errors.LastErrorKind(), xemBadValue);
  EXPECT_EQ(calls, 3);
  errors.SetNoDuplicates(true);
  EXPECT_TRUE(errors.NoDuplicates());
  // A repeat that is not reported leaves the last report as it was.
  errors.Error(xemDuplicateValue, u"v");
  // The other report in between shows that a repeat is suppressed even when it is not adjacent.
  // Only two of these three reach the callback, taking the count from 3 to 5.
  errors.Error(xemMissingAttribute, u"m");
  errors.Error(xemDuplicateValue, u"v");
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(errors.LastErrorText(), u"Row 0: Missing Attribute m");
  EXPECT_EQ(errors.LastErrorKind(), xemMissingAttribute);
}

TEST(XmlValues, ItemLists) {
  TExtendedXpgList floats;
  floats.Add(1.5);
  floats.Add(2.0);
  EXPECT_EQ(floats.GetDelimitedText(), u"1.5 2");
  int errors = 0;
  floats.SetOnError([&](TBaseXpgList*) { ++errors; });
  // Replaces the old items. The unreadable "x" is dropped and reported once, so the later items
  // move up.
  floats.SetDelimitedText(u"1 x 2");
  ASSERT_EQ(floats.Count(), 2);
  EXPECT_EQ(floats.GetItems(0), 1);
  EXPECT_EQ(floats.GetItems(1), 2);
  EXPECT_EQ(errors, 1);
  floats.SetDelimiter(u',');
  floats.SetDelimitedText(u"0.5,,3");
  EXPECT_EQ(floats.GetDelimitedText(), u"0.5 3");  // output always joins with blanks
  // Unlike the delimited form, adding an unreadable text keeps a place for it with the value 0.
  floats.Add(u"bad");
  EXPECT_EQ(floats.GetItems(2), 0);
  EXPECT_THROW(floats.GetItems(3), EListError);

  TBooleanXpgList bools;
  bools.Add(u"T");
  bools.Add(false);
  EXPECT_EQ(bools.GetDelimitedText(), u"true false");
  EXPECT_THROW(bools.Add(u"yes"), EXLSException);
  bools.SetDelimitedText(u"true 1 FALSE");  // only true/false in lists
  EXPECT_EQ(bools.Count(), 2);
  bools.SetAsString(0, u"0");
  EXPECT_FALSE(bools.GetItems(0));

  TLongwordXpgList words;
  words.Add(u"4294967295");
  // Negative input wraps to 32 bits, so -1 becomes 4294967295, yet 4294967296 is refused as too
  // large.
  words.Add(u"-1");
  EXPECT_EQ(words.GetDelimitedText(), u"4294967295 4294967295");
  EXPECT_EQ(MessageOf<EConvertError>([&] { words.Add(u"1.5"); }), "'1.5' is not a valid integer value");
  EXPECT_THROW(words.SetAsString(0, u"4294967296"), EConvertError);
  words.SetDelimitedText(u"7 -x 8");
  EXPECT_EQ(words.GetDelimitedText(), u"7 8");

  TTDateTimeXpgList dates;
  dates.Add(u"2020-03-01T00:00:00Z");
  EXPECT_EQ(dates.GetAsString(0), u"2020-03-01T00:00:00Z");
  // The old item is already gone when the exception leaves, so the list ends up empty. Empty text
  // has no item to convert and does not throw.
  EXPECT_EQ(MessageOf<EXLSException>([&] { dates.SetDelimitedText(u"2020-03-01"); }),
            "Not implemented: TryXmlStrToDateTime");
  EXPECT_EQ(dates.Count(), 0);
  dates.SetDelimitedText(u"");
}

TEST(XmlValues, StringList) {
  TStringXpgList list;
  list.SetDelimitedText(u"a  b");
  ASSERT_EQ(list.Count(), 3);  // every blank delimits
  EXPECT_EQ(list.Items(1), u"");
  list.SetDelimitedText(u"");
  EXPECT_EQ(list.Count(), 0);
  list.Add(u"x");
  // Stores name="value" as one item, with the ampersand and quotes of the value escaped.
  list.AddNameValue(u"xmlns:r", u"urn:a&\"b\"");
  EXPECT_EQ(list.Items(1), u"xmlns:r=\"urn:a&amp;&quot;b&quot;\"");
  EXPECT_EQ(list.Text(), u"x\r\nxmlns:r=\"urn:a&amp;&quot;b&quot;\"\r\n");
  EXPECT_EQ(list.IndexOf(u"x"), 0);
  EXPECT_EQ(list.IndexOf(u"y"), -1);
  list.SetItems(0, u"y");
  list.SetDelimiter(u';');
  list.SetDelimitedText(u"p;q");
  // Here the delimiter also joins the output, unlike in the typed lists, which join with blanks.
  EXPECT_EQ(list.GetDelimitedText(), u"p;q");
  EXPECT_THROW(list.Items(2), EListError);
}

TEST(XmlValues, ListsWriteThemselves) {
  TMemoryStream stream;
  TXpgWriteXML writer;
  // The writer must be given its stream before any list writes to it.
  writer.SaveToStream(stream);
  TExtendedXpgList values;
  values.Write(writer, u"empty");  // nothing for an empty list
  values.Add(0.25);
  values.Add(1e20);
  values.Write(writer, u"v");
  // Write joins all values inside one element; WriteElements makes one element per value.
  values.WriteElements(writer, u"x:v");
  TStringXpgList names;
  names.Add(u"a<b");
  names.WriteElements(writer, u"n");
  const std::string bytes(stream.Bytes());
  // Skips past the XML declaration and the one character after it. The text then starts at the
  // first v element, which shows that the empty list wrote nothing.
  EXPECT_EQ(bytes.substr(bytes.find("?>") + 3),
            "<v>0.25 1E+20</v>\r<x:v>0.25</x:v>\r<x:v>1E+20</x:v>\r<n>a&lt;b</n>\r");
}

}  // namespace
}  // namespace xls::test
