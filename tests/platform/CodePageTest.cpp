/*
 * Checks the conversion between code page bytes and UTF-16 in both directions, with Python's
 * codecs as the independent reference. Single-byte pages are compared over all 256 bytes and then
 * encoded back; multi-byte and Unicode pages are compared on sample texts that Python encodes. The
 * remaining tests fix what happens at the edges: truncated or malformed bytes decode to U+FFFD,
 * characters a page cannot hold encode to "?" and set the lossy flag, and unknown page numbers
 * throw EConvertError. The two page lists drive the loops, and the single-byte list must stay a
 * subset of the known one.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

using test::RunPython;

// Every code page a BIFF CODEPAGE record may name that the engine converts.
const uint16_t kKnownCodePages[] = {367,   437,   708,   720,   737,   775,   850,   852,   855,   857,   858,
                                    860,   861,   862,   863,   864,   865,   866,   869,   874,   932,   936,
                                    949,   950,   1200,  1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,
                                    1258,  1361,  10000, 10006, 10007, 10029, 10079, 10081, 21010, 28591, 28592,
                                    28593, 28594, 28595, 28596, 28597, 28598, 28599, 32768, 32769, 65000, 65001};

// Pages in which one byte decodes to exactly one UTF-16 unit. The tests rely on this to use a
// byte's value as the index of its character, so a multi-byte page must not be added here.
const uint16_t kSingleByteCodePages[] = {367,   437,   708,   720,   737,   775,   850,   852,   855,   857,
                                         858,   860,   861,   862,   863,   864,   865,   866,   869,   874,
                                         1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,  1258,  10000,
                                         10006, 10007, 10029, 10079, 10081, 28591, 28592, 28593, 28594, 28595,
                                         28596, 28597, 28598, 28599, 32768, 32769};

std::string Hex(std::string_view ABytes) {
  std::string out;
  char buf[3];
  for (const char c : ABytes) {
    // Without the cast, a negative char such as 0xE9 would be widened to ffffffe9, and the
    // three-byte buffer would keep just its first two digits, "ff".
    std::snprintf(buf, sizeof(buf), "%02x", static_cast<uint8_t>(c));
    out += buf;
  }
  return out;
}

std::string Unhex(std::string_view AHex) {
  std::string out;
  // Digits are taken in pairs; an odd digit at the end is dropped.
  for (size_t i = 0; i + 1 < AHex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(AHex.substr(i, 2)), nullptr, 16)));
  return out;
}

std::string AllBytes() {
  std::string bytes(256, '\0');
  for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
  return bytes;
}

// Python's codec for a code page, chosen the way xlrd chooses it (its table,
// then "cp<n>" for 300..1999), with the ISO names for 28591..28599 and 708,
// which xlrd does not know.
const char* const kPythonCodecScript = R"(
import codecs, sys
try:
    from xlrd.biffh import encoding_from_codepage
except ImportError:
    encoding_from_codepage = {1200: 'utf_16_le', 10000: 'mac_roman', 10006: 'mac_greek',
        10007: 'mac_cyrillic', 10029: 'mac_latin2', 10079: 'mac_iceland', 10081: 'mac_turkish',
        32768: 'mac_roman', 32769: 'cp1252'}
def codec(cp):
    if cp in encoding_from_codepage: return encoding_from_codepage[cp]
    if 28591 <= cp <= 28599: return 'iso8859_%d' % (cp - 28590)
    if cp == 708: return 'iso8859_6'
    if 300 <= cp <= 1999: return 'cp%d' % cp
    return None
)";

TEST(CodePage, EveryByteOfSingleByteCodePagesMatchesPython) {
  std::vector<std::string> argv;
  for (const uint16_t cp : kSingleByteCodePages) argv.push_back(std::to_string(cp));
  // Bytes are decoded one at a time, with "replace" turning an unmapped byte into U+FFFD, so a
  // line always has 256 values after the page number and codec name. An unknown codec raises an
  // error in lookup and ends the script with a nonzero exit code.
  const std::string script = std::string(kPythonCodecScript) + R"(
for arg in sys.argv[1:]:
    name = codec(int(arg))
    codecs.lookup(name)
    print(arg, name, ' '.join('%04x' % ord(bytes([b]).decode(name, 'replace')) for b in range(256)))
)";
  const auto result = RunPython(script, argv);
  ASSERT_EQ(result.ExitCode, 0) << "/usr/bin/python3 failed";

  // Where glibc's tables and Python's disagree, the platform's own mapping
  // decides: the bytes listed with the engine's code point.
  test::TKnownDifferences known("tests/platform/codepage-known-differences.tsv", 2);
  std::map<std::string, char16_t> engineOf;  // "code page<TAB>byte" -> the engine's code point
  for (const test::TKnownDifferences::TEntry& e : known.Entries()) {
    // The first two fields form the key and the third is the engine's code point in hex; the field
    // count is checked before that field is read.
    ASSERT_EQ(e.Fields.size(), 4u) << "line " << e.Line << " of " << known.Name();
    engineOf[known.Key(e)] = static_cast<char16_t>(std::stoul(e.Fields[2], nullptr, 16));
  }
  const std::string all = AllBytes();
  int checked = 0;
  for (const std::string& line : test::SplitLines(result.Output)) {
    std::istringstream in(line);
    int cp = 0;
    std::string name;
    in >> cp >> name;
    const std::u16string ours = CodePageToUtf16(static_cast<uint16_t>(cp), all);
    ASSERT_EQ(ours.size(), 256u) << "code page " << cp;
    for (int b = 0; b < 256; ++b) {
      std::string hex;
      in >> hex;
      char16_t expected = static_cast<char16_t>(std::stoi(hex, nullptr, 16));
      // Windows-1252 keeps the C1 code points of its five unassigned bytes;
      // Python has no mapping for them.
      if ((cp == 1252 || cp == 32769) && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D))
        expected = static_cast<char16_t>(b);
      char key[16];
      // The key must be spelled as in the list: the page in decimal, a tab, then two upper-case
      // hex digits, so byte 0x8D of page 437 gives 437, tab, 8D.
      std::snprintf(key, sizeof key, "%d\t%02X", cp, b);
      // An entry counts as met only where it really departs from the expected value. One that
      // repeats Python's answer stays unmet, so a stale line is not hidden from ExpectAllMet.
      if (const auto listed = engineOf.find(key); listed != engineOf.end() && listed->second != expected) {
        known.SetMet(key);
        expected = listed->second;
      }
      EXPECT_EQ(static_cast<int>(ours[b]), static_cast<int>(expected))
          << "code page " << cp << " (" << name << ") byte 0x" << std::hex << b;
    }
    ++checked;
  }
  // Guards against Python printing fewer lines than pages, which the loop above would pass without
  // comparing them.
  EXPECT_EQ(checked, static_cast<int>(std::size(kSingleByteCodePages)));
  known.ExpectAllMet();
}

TEST(CodePage, SingleByteCodePagesRoundTripEveryDefinedByte) {
  const std::string all = AllBytes();
  for (const uint16_t cp : kSingleByteCodePages) {
    const std::u16string text = CodePageToUtf16(cp, all);
    for (int b = 0; b < 256; ++b) {
      // Undefined bytes all decode to U+FFFD, which no longer tells which byte it came from, so
      // they cannot round trip.
      if (text[b] == kReplacementChar) continue;
      // Preset to the wrong answer, so the check below also fails if the converter never writes
      // the flag.
      bool lossy = true;
      EXPECT_EQ(Utf16ToCodePage(cp, text.substr(b, 1), &lossy), std::string(1, static_cast<char>(b)))
          << "code page " << cp << " byte " << b;
      EXPECT_FALSE(lossy) << "code page " << cp << " byte " << b;
    }
  }
  // The five unassigned bytes of Windows-1252 survive both ways.
  const std::string unassigned = "\x81\x8D\x8F\x90\x9D";
  EXPECT_EQ(CodePageToUtf16(1252, unassigned), u"\u0081\u008D\u008F\u0090\u009D");
  EXPECT_EQ(Utf16ToCodePage(1252, CodePageToUtf16(1252, unassigned)), unassigned);
  EXPECT_EQ(CodePageToUtf16(1252, "\x80\x9F caf\xE9"), u"\u20AC\u0178 caf\u00E9");
  EXPECT_EQ(CodePageToUtf16(28591, "\x80\xE9"), u"\u0080\u00E9");
}

// Texts in multi-byte and Unicode code pages: Python encodes them, we decode
// Python's bytes and encode the text again.
TEST(CodePage, MultiByteTextsMatchPython) {
  struct Case {
    uint16_t CodePage;
    std::u16string Text;
    bool SameBytes;  // UTF-7 leaves the writer a choice of direct characters
  };
  const Case cases[] = {
      {932, u"日本語のテキスト、ｶﾀｶﾅ ABC ①～＼", true},
      {936, u"简体中文文本 ABC", true},
      {949, u"한국어 텍스트 똠방각하", true},
      {950, u"繁體中文字 測試", true},
      {1361, u"한국어 텍스트", true},
      {1200, u"Données \u20AC \U0001F600", true},
      {21010, u"Données \u20AC", true},
      {65001, u"Données \u20AC \U0001F600", true},
      {65000, u"Hi Mom -\u263A-! A\u2262\u0391. 日本語 a+b", false},
  };
  std::vector<std::string> argv;
  // The text travels as hex of its UTF-8, which keeps the argument plain ASCII and free of further
  // colons: page 65001 with "a" would be 65001:61.
  for (const auto& c : cases) argv.push_back(std::to_string(c.CodePage) + ":" + Hex(Utf16ToUtf8(c.Text)));
  const std::string script = std::string(kPythonCodecScript) + R"(
names = {932: 'cp932', 936: 'gbk', 949: 'cp949', 950: 'cp950', 1361: 'johab', 21010: 'utf_16_le',
         65000: 'utf_7', 65001: 'utf_8'}
for arg in sys.argv[1:]:
    cp, text = arg.split(':')
    cp = int(cp)
    print(bytes.fromhex(text).decode('utf-8').encode(names.get(cp) or codec(cp)).hex())
)";
  const auto result = RunPython(script, argv);
  ASSERT_EQ(result.ExitCode, 0) << "/usr/bin/python3 failed";
  const auto lines = test::SplitLines(result.Output);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    const Case& c = cases[i];
    const std::string python = Unhex(lines[i]);
    // Decoding starts from Python's bytes, not from our own, so matching mistakes in our encoder
    // and decoder cannot cancel out.
    EXPECT_EQ(CodePageToUtf16(c.CodePage, python), c.Text) << "code page " << c.CodePage;
    bool lossy = true;
    const std::string ours = Utf16ToCodePage(c.CodePage, c.Text, &lossy);
    EXPECT_FALSE(lossy) << "code page " << c.CodePage;
    // UTF-7 may spell the same text in several ways, so there our bytes are judged by what they
    // decode to.
    if (c.SameBytes)
      EXPECT_EQ(Hex(ours), lines[i]) << "code page " << c.CodePage;
    else
      EXPECT_EQ(CodePageToUtf16(c.CodePage, ours), c.Text) << "code page " << c.CodePage;
  }
}

TEST(CodePage, TruncatedAndMalformedMultiByteText) {
  struct Case {
    uint16_t CodePage;
    std::string Bytes;  // the view ends before the last byte of the buffer
    std::u16string Expected;
  };
  // Each buffer holds one byte more than is converted, and that byte would
  // complete the truncated character: reading past the view would show.
  const Case cases[] = {
      {932, std::string("\x82\xA0\x82\xA0", 4), u"\u3042\uFFFD"},
      {936, std::string("\xD6\xD0\xD6\xD0", 4), u"\u4E2D\uFFFD"},
      {949, std::string("\xC7\xD1\xC7\xD1", 4), u"\uD55C\uFFFD"},
      {950, std::string("\xA4\xA4\xA4\xA4", 4), u"\u4E2D\uFFFD"},
      {1361, std::string("\xD0\x65\xD0\x65", 4), u"\uD55C\uFFFD"},
      {65001, std::string("a\xE2\x82\xAC", 4), u"a\uFFFD"},
      {1200, std::string("a\0b\0", 4), u"a\uFFFD"},
  };
  for (const auto& c : cases) {
    // The view leaves out the last byte. For page 932 it holds 82 A0 82: the first two give
    // U+3042, and the lone lead byte gives one U+FFFD, where reading on would give a second
    // U+3042. In the UTF-8 case the two leftover bytes E2 82 together give a single U+FFFD.
    const std::string_view view(c.Bytes.data(), c.Bytes.size() - 1);
    EXPECT_EQ(CodePageToUtf16(c.CodePage, view), c.Expected) << "code page " << c.CodePage;
  }
  // A lead byte followed by a byte that cannot trail it: the lead becomes
  // U+FFFD and the next byte is read on its own, as Python does.
  EXPECT_EQ(CodePageToUtf16(932, "\x82\x20x"), u"\uFFFD x");
  EXPECT_EQ(CodePageToUtf16(949, "\xC7 \xC7\xD1"), u"\uFFFD \uD55C");
  EXPECT_EQ(CodePageToUtf16(367, "a\xE9z"), u"a\uFFFDz");
  EXPECT_EQ(CodePageToUtf16(932, ""), u"");
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
  struct Case {
    uint16_t CodePage;
    std::u16string Text;
    std::string Expected;
    bool Lossy;
  };
  const std::u16string lone(1, char16_t(0xD800));
  const Case cases[] = {
      {1252, u"a\u20ACb", "a\x80" "b", false},
      {1252, u"a\u4E00b", "a?b", true},
      {1252, u"\U0001F600", "?", true},  // one character, one "?"
      {1252, u"\u0080", "?", true},      // a C1 code point 1252 gives to another byte
      {28591, u"\u00FF\u0100", "\xFF?", true},
      {1251, u"\u0416\U0001F600z", "\xC6?z", true},
      {1251, u"x" + lone, "x?", true},
      {932, u"\u3042\U0001F600\u3042", "\x82\xA0?\x82\xA0", true},
      {932, lone + u"\u3042", "?\x82\xA0", true},
      {65001, u"a" + lone + u"b", "a?b", true},
      {65001, u"\U0001F600", "\xF0\x9F\x98\x80", false},
      {1200, lone, std::string("\x00\xD8", 2), false},  // code units are kept as they are
      {367, u"caf\u00E9", "caf?", true},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected flag, so a converter that leaves it untouched fails
    // in both the lossy and the lossless cases.
    bool lossy = !c.Lossy;
    EXPECT_EQ(Hex(Utf16ToCodePage(c.CodePage, c.Text, &lossy)), Hex(c.Expected)) << "code page " << c.CodePage;
    EXPECT_EQ(lossy, c.Lossy) << "code page " << c.CodePage;
  }
  // The "?" goes through a stateful encoder, which stays consistent.
  bool lossy = false;
  // UTF-7 writes U+263A inside a base64 run. A "?" slipped into the output behind the encoder's
  // back would end that run without the encoder knowing, and the second U+263A would then decode
  // wrongly.
  const std::string utf7 = Utf16ToCodePage(65000, u"\u263A" + lone + u"\u263A", &lossy);
  EXPECT_TRUE(lossy);
  EXPECT_EQ(CodePageToUtf16(65000, utf7), u"\u263A?\u263A");
}

TEST(CodePage, UnknownCodePagesAreRefused) {
  for (const uint16_t cp : {uint16_t(0), uint16_t(1), uint16_t(12345), uint16_t(65535)}) {
    EXPECT_EQ(CodePageIconvName(cp), nullptr);
    EXPECT_FALSE(CodePageSupported(cp));
    try {
      // Caught by hand rather than with EXPECT_THROW because the message, which names the page, is
      // checked too.
      CodePageToUtf16(cp, "abc");
      ADD_FAILURE() << "code page " << cp << " was accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "Unknown code page " + std::to_string(cp));
    }
    EXPECT_THROW(Utf16ToCodePage(cp, u"abc"), EConvertError);
  }
  // Having a name for a page is not enough: the second check also needs this machine to be able to
  // convert it.
  for (const uint16_t cp : kKnownCodePages) {
    EXPECT_NE(CodePageIconvName(cp), nullptr) << cp;
    EXPECT_TRUE(CodePageSupported(cp)) << "code page " << cp << " cannot be converted on this machine";
  }
  // 32769 shares the Windows-1252 table, which is why the byte-by-byte test gives both pages the
  // same five exceptions.
  EXPECT_STREQ(CodePageIconvName(32769), "CP1252");
  EXPECT_STREQ(CodePageIconvName(21010), "UTF-16LE");
}

TEST(CodePage, RandomBytesNeverFail) {
  // The fixed seed makes a failure repeatable. Lengths run from 0 to 47, so empty input is covered
  // as well.
  std::mt19937 rng(2024);
  for (const uint16_t cp : kKnownCodePages) {
    for (int round = 0; round < 60; ++round) {
      std::string bytes(rng() % 48, '\0');
      for (auto& b : bytes) b = static_cast<char>(rng());
      const std::u16string text = CodePageToUtf16(cp, bytes);
      // Decoding may yield at most one unit more than there were bytes: 47 bytes give no more than
      // 48 units.
      EXPECT_LE(text.size(), bytes.size() + 1) << "code page " << cp;
      // Encoding runs for every page, even where the result is not compared below, because the
      // text may hold U+FFFD or stray characters and must still encode without throwing.
      const std::string back = Utf16ToCodePage(cp, text);
      // Whatever decoded without replacement encodes back to the same bytes
      // in the stateless single-byte code pages.
      if (text.find(kReplacementChar) == std::u16string::npos && bytes.size() == text.size() &&
          std::find(std::begin(kSingleByteCodePages), std::end(kSingleByteCodePages), cp) !=
              std::end(kSingleByteCodePages)) {
        EXPECT_EQ(back, bytes) << "code page " << cp;
      }
    }
  }
}

}  // namespace
}  // namespace xls
