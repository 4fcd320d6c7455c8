#include "platform/CaseMap.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFPalette.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/XLSWideStringList.h"
#include "workbook/biff/escher/BIFFEscher.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace xls {
namespace {

using test::MessageOf;

std::span<const uint8_t> CodecBytes(const std::string& AText) {
  return {reinterpret_cast<const uint8_t*>(AText.data()), AText.size()};
}

TEST(BIFFCodecs, DecodeRK) {
  const struct {
    uint32_t RK;
    double Value;
  } cases[] = {
      {0x00000002, 0},    {0x00000006, 1},          {0x0000000B, 0.02},      {0x3FF00000, 1.0},
      {0x3FF00001, 0.01}, {0xFFFFFFFE, -1},         {0x80000002, -536870912}, {0x7FFFFFFE, 536870911},
      {0xC0000000, -2.0}, {0x40240001, 0.1},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeRK(c.RK), c.Value) << std::hex << c.RK;
}

// The RK forms of the writer, and nothing but forms that read back exactly.
TEST(BIFFCodecs, EncodeRK) {
  const struct {
    double Value;
    bool Has;
    uint32_t RK;
  } cases[] = {
      {0.5, true, 0x3FE00000},       {3.0, true, 0x40080000},        {0.1, true, 0x40240001},
      {536870911, true, 0x7FFFFFFE}, {123456789, true, 0x1D6F3456}, {536870912, true, 0x41C00000},
      {0.07, false, 0},              {-1, true, 0xBFF00000},         {0, true, 0},
      {-7, true, 0xC01C0000},        {-123.45, true, 0xC0C81C81},    {12345.678, false, 0},
      {1.23, true, 0x405EC001},      {1e300, false, 0},              {0.0001, false, 0},
  };
  for (const auto& c : cases) {
    uint32_t rk = 0xDEADBEEF;
    EXPECT_EQ(EncodeRK(c.Value, rk), c.Has) << c.Value;
    if (c.Has) {
      EXPECT_EQ(rk, c.RK) << c.Value;
    }
  }
  // Whatever is accepted decodes to the same bits; -0 keeps its sign.
  std::mt19937_64 rng(7);
  int accepted = 0;
  for (int i = 0; i < 200000; ++i) {
    double x;
    switch (i % 4) {
      case 0: x = std::bit_cast<double>(rng()); break;
      case 1: x = static_cast<double>(static_cast<int64_t>(rng() % 2000000000) - 1000000000) / 100; break;
      case 2: x = static_cast<double>(static_cast<int32_t>(rng())) / 4; break;
      default: x = std::round(std::ldexp(static_cast<double>(rng() % 1000000), static_cast<int>(rng() % 40) - 20)); break;
    }
    uint32_t rk;
    if (!EncodeRK(x, rk)) continue;
    ++accepted;
    ASSERT_EQ(std::bit_cast<uint64_t>(DecodeRK(rk)), std::bit_cast<uint64_t>(x)) << x;
  }
  EXPECT_GT(accepted, 50000);
  uint32_t rk;
  ASSERT_TRUE(EncodeRK(-0.0, rk));
  EXPECT_TRUE(std::signbit(DecodeRK(rk)));
}

TEST(BIFFCodecs, ErrorCodes) {
  const struct {
    uint8_t Code;
    TXc12CellError Error;
    const char16_t* Text;
  } cases[] = {{0x00, errNull, u"#NULL!"}, {0x07, errDiv0, u"#DIV/0!"}, {0x0F, errValue, u"#VALUE!"},
               {0x17, errRef, u"#REF!"},   {0x1D, errName, u"#NAME?"},  {0x24, errNum, u"#NUM!"},
               {0x2A, errNA, u"#N/A"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorCodeToCellError(c.Code), c.Error);
    EXPECT_EQ(CellErrorToErrorCode(c.Error), c.Code);
    std::u16string text;
    ErrorCodeToText(c.Code, text);
    EXPECT_EQ(text, c.Text);
  }
  EXPECT_EQ(ErrorCodeToCellError(0x2B), errUnknown);
  std::u16string text;
  ErrorCodeToText(0x2B, text);
  EXPECT_EQ(text, u"#???");
  EXPECT_EQ(CellErrorToErrorCode(errUnknown), 0x2A);
  EXPECT_EQ(CellErrorToErrorCode(errGettingData), 0x2A);
  EXPECT_EQ(CellErrorToErrorCode(0x80 | errRef), 0x17);  // the low 7 bits count
}

TEST(BIFFCodecs, PaletteColours) {
  TXc12Palette pal;
  // Entries 8 and 9 are black and white (BGR 0x000000, 0xFFFFFF).
  EXPECT_EQ(NearestPaletteIndex(pal, 0x000000), 8);
  EXPECT_EQ(NearestPaletteIndex(pal, 0xFFFFFF), 9);
  EXPECT_EQ(NearestPaletteIndex(pal, 0x0000FE), 10);  // red, in screen byte order
  // Equidistant from black (8) and white (9) after making the rest far away.
  for (size_t i = 10; i < 64; ++i) pal.PaletteBGR[i] = 0x00FF00;
  pal.PaletteBGR[9] = 0x000002;
  EXPECT_EQ(NearestPaletteIndex(pal, 0x000001), 8);
  EXPECT_EQ(PaletteColor(pal, 9), 0x000002u);
  EXPECT_EQ(PaletteColor(pal, 0x80 | 9), 0x000002u);
  EXPECT_EQ(PaletteColor(pal, 65), pal.PaletteBGR[65]);
  EXPECT_EQ(PaletteColor(pal, 100), 0u);  // beyond the palette
  EXPECT_EQ(CapColorIndex(64), 64);
  EXPECT_EQ(CapColorIndex(63), 63);
  EXPECT_EQ(CapColorIndex(0x7FFF), 64);
}

TEST(BIFFCodecs, StringForms) {
  std::u16string text;
  // Option-byte bodies.
  EXPECT_EQ(DecodeBIFFString(CodecBytes(std::string("\x01h\x00\xe9\x00", 5)), 2, text), 5);
  EXPECT_EQ(text, u"h\u00e9");
  EXPECT_EQ(DecodeBIFFString(CodecBytes(std::string("\x00\xe9t\xe9", 4)), 3, text), 4);
  EXPECT_EQ(text, u"\u00e9t\u00e9");
  EXPECT_EQ(DecodeBIFFString(CodecBytes(std::string("\x07xy", 3)), 2, text), 3);  // any other option: 8-bit
  EXPECT_EQ(text, u"xy");
  EXPECT_EQ(Decode8BitString(CodecBytes("\x80z"), 2, text), 2);
  EXPECT_EQ(text, u"\u0080z");

  // Short strings: option 1 with 200 characters reads 401 bytes; 8-bit
  // characters go through the code page.
  std::string wide = "\x01";
  for (int i = 0; i < 200; ++i) wide += std::string("A\x04", 2);
  EXPECT_EQ(DecodeShortBIFFString(CodecBytes(wide + "tail"), 200, text), 401);
  EXPECT_EQ(text, std::u16string(200, u'\u0441'));
  EXPECT_EQ(DecodeShortBIFFString(CodecBytes(std::string("\x00\x80", 2)), 1, text), 2);
  EXPECT_EQ(text, u"\u20AC");  // Windows-1252
  EXPECT_EQ(DecodeShortBIFFString(CodecBytes(std::string("\x00\xC0", 2)), 1, text, 1251), 2);
  EXPECT_EQ(text, u"\u0410");
  EXPECT_EQ(DecodeShortBIFFString(CodecBytes("AB"), 1, text), 2);  // option 'A': the whole body
  EXPECT_EQ(text, u"AB");
  EXPECT_EQ(DecodeShortBIFFString(CodecBytes(std::string("\x00", 1)), 0, text), 1);
  EXPECT_EQ(text, u"");

  // Counted UTF-16: stops at the first zero character.
  EXPECT_EQ(MessageOf<EBIFFDataError>([&] { DecodeShortBIFFString(CodecBytes(wide), 201, text); }),
            "Record data too short: 403 bytes needed at offset 0, 401 left");
  DecodeCountedUTF16(CodecBytes(std::string("a\0b\0\0\0c\0d\0", 10)), 10, text);
  EXPECT_EQ(text, u"ab");
  DecodeCountedUTF16(CodecBytes(std::string("a\0b\0c\0", 6)), 6, text);
  EXPECT_EQ(text, u"ab");  // at most count / 2 - 1 characters
  DecodeCountedUTF16(CodecBytes("xx"), 0, text);
  EXPECT_EQ(text, u"");
  EXPECT_THROW(DecodeCountedUTF16(CodecBytes("xx"), 4, text), EBIFFDataError);

  std::string bytes;
  EncodeOptionByteUTF16(u"h\u00e9", bytes);
  EXPECT_EQ(bytes, std::string("\x01h\x00\xe9\x00", 5));
  EXPECT_EQ(MakeOptionByteString(CodecBytes(std::string("\x05h\x00i\x00", 5)), 2, bytes), 5);
  EXPECT_EQ(bytes, std::string("\x01h\x00i\x00", 5));
  EXPECT_EQ(MakeOptionByteString(CodecBytes(std::string("\x00hi!", 4)), 2, bytes), 3);
  EXPECT_EQ(bytes, std::string("\x00hi", 3));
  EXPECT_EQ(OptionByteStringCount(std::string("\x01h\x00i\x00", 5)), 2);
  EXPECT_EQ(OptionByteStringCount(std::string("\x00hi", 3)), 2);
  EXPECT_EQ(OptionByteStringCount(""), 0);
  EXPECT_EQ(OptionByteStringSize(u""), 0);
  EXPECT_EQ(OptionByteStringSize(u"abc"), 7);

  // Counts that the data cannot hold.
  for (int32_t count : {-1, 3}) {
    EXPECT_THROW(DecodeBIFFString(CodecBytes(std::string("\x01h\x00", 3)), count, text), EBIFFDataError) << count;
    EXPECT_THROW(Decode8BitString(CodecBytes("ab"), count, text), EBIFFDataError) << count;
    EXPECT_THROW(MakeOptionByteString(CodecBytes(std::string("\x01h\x00", 3)), count, bytes), EBIFFDataError);
  }
}

TEST(BIFFCodecs, ByteReader) {
  const std::string data("\x01\x02\x03\x04\x05\x06\x07\x08\x00\x00\x00\x00\x00\x00\xF0\x3F", 16);
  TBIFFByteReader r(CodecBytes(data));
  EXPECT_EQ(r.Byte(), 1);
  EXPECT_EQ(r.Word(), 0x0302);
  EXPECT_EQ(r.LongWord(), 0x07060504u);
  EXPECT_EQ(r.Take(1).size(), 1u);
  EXPECT_EQ(r.Double(), 1.0);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_EQ(MessageOf<EBIFFDataError>([&] { r.Word(); }), "Record data too short: 2 bytes needed at offset 16, 0 left");
  r.Seek(14);
  EXPECT_THROW(r.LongWord(), EBIFFDataError);
  EXPECT_EQ(r.Position(), 14u);  // a failed read takes nothing
  EXPECT_THROW(r.Seek(17), EBIFFDataError);
  EXPECT_THROW(r.Skip(3), EBIFFDataError);
}

TEST(BIFFCodecs, CellsAndAreas) {
  EXPECT_TRUE(ValidCell(255, 65535));
  EXPECT_FALSE(ValidCell(256, 0));
  EXPECT_FALSE(ValidCell(0, 65536));
  EXPECT_FALSE(ValidCell(-1, 0));
  EXPECT_TRUE(ValidArea(0, 0, 255, 65535));
  EXPECT_FALSE(ValidArea(0, 0, 255, 65536));
  const struct {
    int32_t In[4];
    bool Ok;
    int32_t Out[4];
  } cases[] = {
      {{-5, 0, 300, 70000}, true, {0, 0, 255, 65535}},
      {{3, 4, 5, 6}, true, {3, 4, 5, 6}},
      {{256, 0, 300, 10}, false, {256, 0, 300, 10}},
      {{0, 65536, 3, 70000}, false, {0, 65536, 3, 70000}},
      {{-10, -10, -1, 5}, false, {-10, -10, -1, 5}},
      {{0, -10, 4, -1}, false, {0, -10, 4, -1}},
  };
  for (const auto& c : cases) {
    int32_t a[4] = {c.In[0], c.In[1], c.In[2], c.In[3]};
    EXPECT_EQ(ClipArea97(a[0], a[1], a[2], a[3]), c.Ok);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], c.Out[i]);
  }
  EXPECT_EQ(UnicodeUpperCase(u"Feuil1 \u00e9t\u00e9"), u"FEUIL1 \u00c9T\u00c9");
}

// Against Python's case mapping over the scripts the mapping covers (where
// Python's upper case is a single character).
TEST(BIFFCodecs, UpperTextAgainstPython) {
  const auto r = test::RunPython(
      "ranges = [(0, 0x180), (0x386, 0x3CF), (0x400, 0x530), (0xFF00, 0xFF60)]\n"
      "for lo, hi in ranges:\n"
      "    for c in range(lo, hi):\n"
      "        u = chr(c).upper()\n"
      "        if len(u) == 1: print(c, ord(u))\n");
  ASSERT_EQ(r.ExitCode, 0);
  int checked = 0;
  for (const auto& line : test::SplitLines(r.Output)) {
    const auto blank = line.find(' ');
    const auto c = static_cast<char16_t>(std::stoi(line.substr(0, blank)));
    const auto u = static_cast<char16_t>(std::stoi(line.substr(blank + 1)));
    ASSERT_EQ(UnicodeUpperCase(std::u16string(1, c)), std::u16string(1, u)) << std::hex << static_cast<int>(c);
    ++checked;
  }
  EXPECT_GT(checked, 800);
}

TEST(BIFFCodecs, FormulaValue) {
  TFormulaValue v;
  EXPECT_EQ(v.ValType, fvNull);
  v.SetFloat(2.5);
  EXPECT_EQ(v.ValType, fvFloat);
  EXPECT_EQ(v.vFloat, 2.5);
  v.SetBoolean(true);
  EXPECT_EQ(v.ValType, fvBoolean);
  EXPECT_EQ(v.vBoolean, 1);
  v.SetError(errDiv0);
  EXPECT_EQ(v.ValType, fvError);
  EXPECT_EQ(v.vError, errDiv0);
  v.SetString(u"x");
  EXPECT_EQ(v.ValType, fvString);
  EXPECT_EQ(v.vString, u"x");
  EXPECT_EQ(MSOBlipTypeNames[msoblipDIB], u"BMP");
}

TEST(BIFFCodecs, WideStringList) {
  TXLSWideStringList l;
  int changes = 0;
  l.SetOnChange([&] { ++changes; });
  l.Add(u"b");
  l.AddObject(u"a", 42);
  l.Insert(0, u"c");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(l.Text(), u"c\r\nb\r\na\r\n");
  EXPECT_EQ(l.Str(), u"cba");
  EXPECT_EQ(l.IndexOf(u"a"), 2);
  EXPECT_EQ(l.IndexOf(u"A"), -1);
  EXPECT_EQ(l.GetObjects(2), 42);
  EXPECT_EQ(l.GetStrings(7), u"");  // missing entries read empty
  EXPECT_EQ(l.GetObjects(-1), 0);
  l.SetStrings(3, u"d");  // at Count: appends
  EXPECT_EQ(l.Count(), 4);
  EXPECT_EQ(MessageOf<EListError>([&] { l.SetStrings(9, u"x"); }), "Index out of range");
  EXPECT_THROW(l.Insert(6, u"x"), EListError);
  EXPECT_THROW(l.Delete(4), EListError);
  l.BeginUpdate();
  const int before = changes;
  l.Delete(3);
  l.Add(u"e");
  EXPECT_EQ(changes, before);
  l.EndUpdate();
  EXPECT_EQ(changes, before + 1);

  l.SetText(u"one\r\ntwo\n\rthree\u2028four\r\r\nfive\fsix\vseven");
  std::vector<std::u16string> lines;
  for (int32_t i = 0; i < l.Count(); ++i) lines.push_back(l[i]);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"one", u"two", u"three", u"four", u"", u"five", u"six", u"seven"}));
  l.SetText(u"");
  EXPECT_EQ(l.Count(), 0);

  // Numbers by value, other texts as text; objects move with their strings.
  TXLSWideStringList s;
  for (const char16_t* t : {u"10", u"b", u"9", u"a", u"-1.5", u"B", u"100"})
    s.AddObject(t, static_cast<intptr_t>(std::u16string_view(t).size() * 100 + t[0]));
  s.Sort();
  std::vector<std::u16string> sorted;
  for (int32_t i = 0; i < s.Count(); ++i) {
    sorted.push_back(s[i]);
    EXPECT_EQ(s.GetObjects(i), static_cast<intptr_t>(s[i].size() * 100 + s[i][0]));
  }
  EXPECT_EQ(sorted, (std::vector<std::u16string>{u"-1.5", u"9", u"10", u"100", u"B", u"a", u"b"}));
  // A mixed list whose order is not transitive still sorts without harm.
  TXLSWideStringList m;
  std::mt19937 rng(3);
  for (int i = 0; i < 500; ++i)
    m.Add(i % 2 ? std::u16string(1, static_cast<char16_t>(u'0' + rng() % 10)) + u"x"
                : std::u16string(1, static_cast<char16_t>(u'0' + rng() % 10)) + std::u16string(rng() % 3, u'5'));
  m.Sort();
  EXPECT_EQ(m.Count(), 500);
}

TEST(BIFFCodecs, ValueWideStringList) {
  TXLSValueWideStringList l;
  EXPECT_EQ(l.SeparatorChar(), u'=');
  l.AddSkipFirstWord(u"Attribute VB_Name = \"Module1\"");
  l.AddSkipFirstWord(u"NoBlank");
  l.AddSkipFirstWord(u" leading blank");
  l.Add(u"Plain");
  EXPECT_EQ(l[0], u"VB_Name = \"Module1\"");
  EXPECT_EQ(l[1], u"NoBlank");
  EXPECT_EQ(l[2], u" leading blank");
  EXPECT_EQ(l.GetValueName(0), u"VB_Name");
  EXPECT_EQ(l.GetValue(0), u"\"Module1\"");
  EXPECT_EQ(l.GetValue(3), u"Plain");
  EXPECT_EQ(l.GetValueName(3), u"Plain");
  l.SetValue(0, u"\"Other\"");
  EXPECT_EQ(l[0], u"VB_Name =\"Other\"");
  l.SetValue(3, u"1");
  EXPECT_EQ(l[3], u"Plain=1");
  l.SetValueName(3, u"Name");
  EXPECT_EQ(l[3], u"Name=1");
  l.SetValueName(1, u"Replaced");
  EXPECT_EQ(l[1], u"Replaced");
  EXPECT_EQ(l.PrefixText(u"Attribute"),
            u"Attribute VB_Name =\"Other\"\r\nAttribute Replaced\r\nAttribute  leading blank\r\nAttribute Name=1\r\n");
}

}  // namespace
}  // namespace xls
