/*
 * Turns XML attribute and element text into numbers, booleans, date-times and bytes, and turns
 * values back into text. The parsers for numbers, booleans and date-times share one pattern:
 * blanks at the ends are trimmed, a checking function answers success or failure, and thin
 * wrappers replace failure by a default or an exception. The value lists build on these
 * conversions, splitting delimited text into pieces, converting each piece and reporting those
 * that do not convert. Name hashes over UTF-8 bytes and an error reporter that can suppress
 * repeats complete the set. Apart from the reporter and the lists, the functions keep no state
 * between calls.
 */
#include "platform/CaseMap.h"
#include "platform/DateText.h"
#include "workbook/core/XpgValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "workbook/core/XpgWriteXML.h"

namespace xls {

namespace {

bool IsXmlSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The result is a view into S, so it lives no longer than S's characters; a text of blanks alone
// gives an empty view.
std::u16string_view TrimXml(std::u16string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && IsXmlSpace(S[b])) ++b;
  while (e > b && IsXmlSpace(S[e - 1])) --e;
  return S.substr(b, e - b);
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// One to eight hexadecimal digits as a 32-bit pattern.
bool HexToUInt32(std::u16string_view S, uint32_t& AValue) {
  // More than eight digits would shift the first ones out of the 32 bits, so length is checked
  // before the loop. AValue is written only after every digit has passed.
  if (S.empty() || S.size() > 8) return false;
  uint32_t v = 0;
  for (const char16_t c : S) {
    const int d = HexValue(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  AValue = v;
  return true;
}

// Widens char by char without decoding, so S must hold ASCII.
std::u16string Ascii(std::string_view S) {
  return std::u16string(S.begin(), S.end());
}

// Days between 1899-12-30 and the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  return DateToSerial(static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d));
}

void CivilFromDays(int64_t ADays, int64_t& y, int64_t& m, int64_t& d) {
  int32_t year = 0, month = 0, day = 0;
  SerialToDate(ADays, year, month, day);
  y = year;
  m = month;
  d = day;
}

// The month indexes the table unchecked, so callers must have limited it to 1..12. Century years
// are leap only when divisible by 400: 1900 has 28 days in February, 2000 has 29.
int DaysInMonth(int64_t y, int64_t m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

// Reads exactly ACount decimal digits at APos.
bool ReadDigits(std::u16string_view S, size_t& APos, size_t ACount, int64_t& AValue) {
  // APos and AValue move only on success; after a failure the caller still stands at the first
  // digit.
  if (APos + ACount > S.size()) return false;
  int64_t v = 0;
  for (size_t i = 0; i < ACount; ++i) {
    const char16_t c = S[APos + i];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  APos += ACount;
  AValue = v;
  return true;
}

// Accepts yyyy-mm-dd, optionally followed by Thh:mm, seconds, a fraction of a second and a zone.
// AValue is left alone on failure.
bool ParseDateTime(std::u16string_view S, TDateTime& AValue) {
  S = TrimXml(S);
  size_t p = 0;
  int64_t y, mo, d, h = 0, mi = 0, sec = 0;
  double fraction = 0;
  // The order inside the chain matters: each p >= S.size() test guards the S[p++] after it, and
  // the step past the separator happens inside the comparison.
  if (!ReadDigits(S, p, 4, y) || p >= S.size() || S[p++] != u'-' || !ReadDigits(S, p, 2, mo) || p >= S.size() ||
      S[p++] != u'-' || !ReadDigits(S, p, 2, d))
    return false;
  // The month range is tested before DaysInMonth is called, which would otherwise read outside its
  // table.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return false;
  if (p < S.size() && S[p] == u'T') {
    ++p;
    if (!ReadDigits(S, p, 2, h) || p >= S.size() || S[p++] != u':' || !ReadDigits(S, p, 2, mi)) return false;
    if (p < S.size() && S[p] == u':') {
      ++p;
      if (!ReadDigits(S, p, 2, sec)) return false;
      if (p < S.size() && S[p] == u'.') {
        ++p;
        double scale = 0.1;
        const size_t start = p;
        // Each digit adds a tenth of the weight of the one before: ".25" gives 2 * 0.1 + 5 * 0.01
        // = 0.25. A point with no digit after it is refused below.
        for (; p < S.size() && S[p] >= u'0' && S[p] <= u'9'; ++p, scale /= 10) fraction += (S[p] - u'0') * scale;
        if (p == start) return false;
      }
    }
    // Neither 24:00 nor a second of 60 is accepted.
    if (h > 23 || mi > 59 || sec > 59) return false;
  }
  // A zone is accepted and ignored: the text is taken as it stands.
  if (p < S.size() && S[p] == u'Z') {
    ++p;
  } else if (p < S.size() && (S[p] == u'+' || S[p] == u'-')) {
    ++p;
    int64_t zh, zm;
    // Although the offset does not change the result, it must be well formed: two digits, a colon,
    // two digits, up to 14:59.
    if (!ReadDigits(S, p, 2, zh) || p >= S.size() || S[p++] != u':' || !ReadDigits(S, p, 2, zm) || zh > 14 || zm > 59)
      return false;
  }
  // Anything left over, such as a blank in place of the T or a second zone, makes the whole text
  // invalid.
  if (p != S.size()) return false;
  const double days = static_cast<double>(DaysFromCivil(y, mo, d));
  // The time becomes a part of a day. 1900-01-01T12:00 is day 2 and gives 2.5; 1899-12-29T06:00 is
  // day -1 and gives -1.25, not -0.75.
  const double time = (static_cast<double>(h * 3600 + mi * 60 + sec) + fraction) / 86400.0;
  // Before the base date the fraction still counts forward from midnight.
  AValue = days < 0 ? days - time : days + time;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversions

bool TryXmlStrToFloat(std::string_view S, double& AValue) {
  while (!S.empty() && IsXmlSpace(static_cast<unsigned char>(S.front()))) S.remove_prefix(1);
  while (!S.empty() && IsXmlSpace(static_cast<unsigned char>(S.back()))) S.remove_suffix(1);
  // The special values are matched in exactly this spelling before the general conversion sees the
  // text.
  if (S == "INF" || S == "+INF") {
    AValue = HUGE_VAL;
    return true;
  }
  if (S == "-INF") {
    AValue = -HUGE_VAL;
    return true;
  }
  if (S == "NaN") {
    AValue = std::nan("");
    return true;
  }
  return TryTextToFloat(S, AValue, '.');
}

bool TryXmlStrToFloat(std::u16string_view S, double& AValue) {
  // Anything beyond ASCII is no number: the text is narrowed as it stands.
  constexpr size_t kShort = 64;
  // Texts of up to 64 characters are narrowed on the stack; only longer ones need the heap string.
  char buffer[kShort];
  std::string longText;
  char* out = buffer;
  if (S.size() > kShort) {
    longText.resize(S.size());
    out = longText.data();
  }
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] >= 0x80) return false;
    out[i] = static_cast<char>(S[i]);
  }
  return TryXmlStrToFloat(std::string_view(out, S.size()), AValue);
}

double XmlStrToFloatDef(std::u16string_view S, double ADefault) {
  double v = ADefault;
  return TryXmlStrToFloat(S, v) ? v : ADefault;
}

// A text that does not convert gives 0, which the caller cannot tell from a real zero.
double XmlStrToFloat(std::u16string_view S) {
  return XmlStrToFloatDef(S, 0);
}

bool TryXmlStrToInt(std::u16string_view S, int32_t& AValue) {
  S = TrimXml(S);
  bool negative = false;
  size_t p = 0;
  // The sign is only looked at here to reach a possible '$'. S itself keeps it, so the decimal
  // conversion below still sees the sign.
  if (p < S.size() && (S[p] == u'-' || S[p] == u'+')) negative = S[p++] == u'-';
  if (p < S.size() && S[p] == u'$') {
    uint32_t bits;
    if (!HexToUInt32(S.substr(p + 1), bits)) return false;
    // Negating the unsigned pattern avoids signed overflow. "-$10" gives 0 - 16, read back as -16,
    // and "$FFFFFFFF" gives -1.
    AValue = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
  }
  int32_t v;
  if (!TryTextToInt(S, v)) return false;
  AValue = v;
  return true;
}

int32_t XmlStrToIntDef(std::u16string_view S, int32_t ADefault) {
  int32_t v;
  return TryXmlStrToInt(S, v) ? v : ADefault;
}

// A leading '#' selects hexadecimal, otherwise the rules of TryXmlStrToInt apply: "#10" is 16,
// "10" is ten and "$10" is 16 again. Eight digits fill the sign bit, so "#FFFFFFFF" is -1.
int32_t XmlHexStrToIntDef(std::u16string_view S, int32_t ADefault) {
  const std::u16string_view t = TrimXml(S);
  if (!t.empty() && t[0] == u'#') {
    uint32_t bits;
    return HexToUInt32(t.substr(1), bits) ? static_cast<int32_t>(bits) : ADefault;
  }
  return XmlStrToIntDef(t, ADefault);
}

bool XmlStrToBoolDef(std::u16string_view S, bool ADefault) {
  const std::u16string t = AsciiLowerCase(TrimXml(S));
  if (t == u"true" || t == u"1" || t == u"t") return true;
  if (t == u"false" || t == u"0" || t == u"f") return false;
  return ADefault;
}

bool XmlStrToBool(std::u16string_view S) {
  const std::u16string t = AsciiLowerCase(TrimXml(S));
  if (t == u"true" || t == u"1" || t == u"t") return true;
  if (t == u"false" || t == u"0" || t == u"f") return false;
  // The message quotes the text as it was passed, before trimming and lowering.
  throw EConvertError(u"Invalid boolean value \"" + std::u16string(S) + u"\"");
}

// Narrower than the other two boolean readers: only the words count, so "1", "0", "t" and "f" fail
// here.
bool TryXmlStrToBool(std::u16string_view S, bool& AValue) {
  const std::u16string t = AsciiLowerCase(TrimXml(S));
  if (t != u"true" && t != u"false") return false;
  AValue = t == u"true";
  return true;
}

bool XmlTryParseDateTime(std::u16string_view S, TDateTime& AValue) {
  return ParseDateTime(S, AValue);
}

// Failure gives 0, which is also the valid date 1899-12-30. XmlTryParseDateTime tells the two
// apart.
TDateTime XmlStrToDateTime(std::u16string_view S) {
  TDateTime v = 0;
  return ParseDateTime(S, v) ? v : 0;
}

bool TryXmlStrToDateTime(std::u16string_view /*S*/, TDateTime& /*AValue*/) {
  throw EXLSException("Not implemented: TryXmlStrToDateTime");
}

std::u16string XmlIntToStr(int64_t AValue) {
  return IntToText(AValue);
}

// Every colour a model writes goes through here: digits by hand, not by a
// formatted print, which cost more than the rest of the colour's writing.
std::u16string XmlIntToHex(int32_t AValue, int32_t ADigits) {
  // ADigits is a minimum, clamped to 1..8, and never cuts a value. 0x1234 with 6 gives "001234",
  // 0x1FF with 2 gives "1FF", and a negative number shows its full eight-digit pattern.
  const int least = ADigits < 1 ? 1 : (ADigits > 8 ? 8 : ADigits);
  const auto value = static_cast<uint32_t>(AValue);
  int digits = 1;
  while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
  if (digits < least) digits = least;
  std::u16string text(static_cast<size_t>(digits), u'0');
  for (int i = 0; i < digits; ++i) text[static_cast<size_t>(digits - 1 - i)] = u"0123456789ABCDEF"[(value >> (4 * i)) & 15];
  return text;
}

std::u16string XmlIntToHex6(int32_t AValue) {
  return XmlIntToHex(AValue, 6);
}

// Writes no terminating zero; the returned pointer marks the end. The caller provides the room,
// kXmlFloatChars in XmlFloatToStr.
char* XmlFloatToChars(double AValue, char* AOut) {
  const auto literal = [&](std::string_view AText) {
    for (const char c : AText) *AOut++ = c;
    return AOut;
  };
  // NaN and the infinities must leave here, because the code below relies on finding an 'e' in the
  // printed text. The zero test also catches negative zero, which is written without its sign.
  if (std::isnan(AValue)) return literal("NaN");
  if (std::isinf(AValue)) return literal(AValue < 0 ? "-INF" : "INF");
  if (AValue == 0) return literal("0");
  // Shortest round-trip digits, then our own choice of notation.
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof(buffer), AValue, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<size_t>(r.ptr - buffer));  // [-]d[.ddd]e(+|-)XX
  const size_t ePos = text.find('e');
  char digits[24];  // at most 17 significant digits
  size_t count = 0;
  // Collects the significant digits without sign and point: "-1.25e+03" leaves 125, with the
  // exponent 3 read separately.
  for (const char c : text.substr(0, ePos))
    if (c >= '0' && c <= '9') digits[count++] = c;
  int exponent = 0;
  // std::from_chars does not accept a leading '+', so it is skipped; a '-' stays and is read as
  // part of the number.
  std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  if (AValue < 0) *AOut++ = '-';
  const auto put = [&](size_t AFrom, size_t ATo) {
    for (size_t i = AFrom; i < ATo; ++i) *AOut++ = digits[i];
  };
  // Plain notation covers exponents -5 to 14, beyond that the scientific form is used: 1e14 is
  // written as 100000000000000 and 1e15 as 1E+15.
  if (exponent >= -5 && exponent <= 14) {
    if (exponent < 0) {
      *AOut++ = '0';
      *AOut++ = '.';
      // The first significant digit stands at place -exponent after the point. For 0.00001234 the
      // exponent is -5, so four zeros come before 1234.
      for (int i = 0; i < -exponent - 1; ++i) *AOut++ = '0';
      put(0, count);
    } else {
      // An exponent of 3 means four digits before the point. Digits 12345 give 1234.5, while
      // digits 12 are filled up with zeros to 1200.
      const size_t intDigits = static_cast<size_t>(exponent) + 1;
      if (count <= intDigits) {
        put(0, count);
        for (size_t i = count; i < intDigits; ++i) *AOut++ = '0';
      } else {
        put(0, intDigits);
        *AOut++ = '.';
        put(intDigits, count);
      }
    }
  } else {
    *AOut++ = digits[0];
    if (count > 1) {
      *AOut++ = '.';
      put(1, count);
    }
    *AOut++ = 'E';
    *AOut++ = exponent < 0 ? '-' : '+';
    // The exponent has at least two digits, a third only from 100 on: 1E-06, 1.5E+300.
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) *AOut++ = static_cast<char>('0' + magnitude / 100);
    *AOut++ = static_cast<char>('0' + magnitude / 10 % 10);
    *AOut++ = static_cast<char>('0' + magnitude % 10);
  }
  return AOut;
}

std::u16string XmlFloatToStr(double AValue) {
  char buffer[kXmlFloatChars];
  return Ascii(std::string_view(buffer, static_cast<size_t>(XmlFloatToChars(AValue, buffer) - buffer)));
}

std::u16string XmlDateTimeToStr(TDateTime AValue) {
  // 0001-01-01 and 9999-12-31 as date numbers.
  if (!std::isfinite(AValue) || AValue <= -693594.0 || AValue >= 2958466.0)
    throw EConvertError("Invalid date-time value " + U8(XmlFloatToStr(AValue)));
  // Cutting toward zero and taking the size of the remainder mirrors ParseDateTime: -1.25 splits
  // into day -1 and 0.25, which is 06:00 on 1899-12-29.
  const double whole = std::trunc(AValue);
  // Rounding to milliseconds first keeps a time stored a hair below a full second from losing that
  // second when the milliseconds are cut off below.
  int64_t ms = std::llround(std::fabs(AValue - whole) * 86400000.0);
  // A remainder just under a whole day can round up to 86400000, which would print as 24:00:00.
  // The cap keeps it at 23:59:59 of the same day.
  if (ms > 86399999) ms = 86399999;
  int64_t y, m, d;
  CivilFromDays(static_cast<int64_t>(whole), y, m, d);
  const int64_t secs = ms / 1000;
  char buffer[48];
  std::snprintf(buffer, sizeof(buffer), "%.4d-%.2d-%.2dT%.2d:%.2d:%.2dZ", static_cast<int>(y), static_cast<int>(m),
                static_cast<int>(d), static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                static_cast<int>(secs % 60));
  return Ascii(buffer);
}

std::u16string XmlBoolToStr(bool AValue) {
  return AValue ? u"1" : u"0";
}

std::u16string XmlStripNamespace(std::u16string_view S) {
  const size_t colon = S.find(u':');
  // Cuts at the first colon, so "a:b:c" gives "b:c"; a name without a colon comes back whole.
  return std::u16string(colon == std::u16string_view::npos ? S : S.substr(colon + 1));
}

// Positions count from 1, yet absence is -1 and not 0, so callers must not test the result against
// zero.
int32_t XmlCharPos(char16_t C, std::u16string_view S) {
  const size_t p = S.find(C);
  return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p) + 1;
}

int32_t XmlCharPosR(char16_t C, std::u16string_view S) {
  const size_t p = S.rfind(C);
  return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p) + 1;
}

// Breaks at both ends vanish, inner ones become one blank each, and tabs are dropped.
// "\r\na\tb\r\nc\n\nd" becomes "ab c  d", with two blanks for the two equal breaks. The trimming
// stops at a tab, so a break behind a leading tab still leaves a blank.
void XmlFlattenLineBreaks(std::u16string& S) {
  size_t b = 0, e = S.size();
  while (b < e && (S[b] == u'\r' || S[b] == u'\n')) ++b;
  while (e > b && (S[e - 1] == u'\r' || S[e - 1] == u'\n')) --e;
  std::u16string out;
  out.reserve(e - b);
  for (size_t i = b; i < e; ++i) {
    const char16_t c = S[i];
    if (c == u'\t') continue;
    if (c == u'\r' || c == u'\n') {
      // CR LF and LF CR are one break.
      if (i + 1 < e && (S[i + 1] == u'\r' || S[i + 1] == u'\n') && S[i + 1] != c) ++i;
      out.push_back(u' ');
      continue;
    }
    out.push_back(c);
  }
  S = std::move(out);
}

// Characters outside the alphabet are skipped wherever they stand, including line breaks and the
// '=' padding. The end of the data therefore follows from the number of characters left over, not
// from the padding.
std::string XmlDecodeBase64(std::u16string_view S) {
  std::string out;
  out.reserve(S.size() / 4 * 3 + 3);
  uint32_t group = 0;
  int count = 0;
  for (const char16_t c : S) {
    int v;
    if (c >= u'A' && c <= u'Z')
      v = c - u'A';
    else if (c >= u'a' && c <= u'z')
      v = c - u'a' + 26;
    else if (c >= u'0' && c <= u'9')
      v = c - u'0' + 52;
    else if (c == u'+')
      v = 62;
    else if (c == u'/')
      v = 63;
    else
      continue;
    group = (group << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      // Four characters make 24 bits, and each cast keeps the low byte of the shifted group:
      // "TWFu" gives "Man".
      out.push_back(static_cast<char>(group >> 16));
      out.push_back(static_cast<char>(group >> 8));
      out.push_back(static_cast<char>(group));
      group = 0;
      count = 0;
    }
  }
  // Three characters left carry 18 bits, of which the lowest 2 are filler; two carry 12 bits with
  // 4 filler. "TWE=" gives "Ma". A single leftover character holds less than a byte and is
  // dropped.
  if (count == 3) {
    out.push_back(static_cast<char>(group >> 10));
    out.push_back(static_cast<char>(group >> 2));
  } else if (count == 2) {
    out.push_back(static_cast<char>(group >> 4));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Hashes

uint32_t XmlNameHashA(std::string_view APrefix, std::string_view AName) {
  // A plain sum of bytes, so the order of letters does not count: "ab" and "ba" collide. Prefix
  // "x" with name "a" gives 120 + 58 + 97 = 275, the same as the name "x:a" without a prefix.
  uint32_t h = 0;
  if (!APrefix.empty()) {
    for (const char c : APrefix) h += static_cast<uint8_t>(c);
    h += ':';
  }
  for (const char c : AName) h += static_cast<uint8_t>(c);
  return h;
}

uint32_t XmlNameHashB(std::string_view APrefix, std::string_view AName) {
  // The multiplier changes after each byte, which makes the hash depend on position. The unsigned
  // arithmetic wraps at 32 bits, and that wrapping is part of the result.
  uint32_t h = 0, a = 63689;
  const auto step = [&](uint8_t c) {
    h = h * a + c;
    a *= 378551;
  };
  if (!APrefix.empty()) {
    for (const char c : APrefix) step(static_cast<uint8_t>(c));
    step(':');
  }
  for (const char c : AName) step(static_cast<uint8_t>(c));
  return h;
}

uint32_t XmlNameHashC(std::string_view APrefix, std::string_view AName) {
  uint32_t h = 1315423911u;
  const auto step = [&](uint8_t c) { h ^= (h << 5) + c + (h >> 2); };
  if (!APrefix.empty()) {
    for (const char c : APrefix) step(static_cast<uint8_t>(c));
    step(':');
  }
  for (const char c : AName) step(static_cast<uint8_t>(c));
  return h;
}

uint32_t XmlNameHashD(std::string_view APrefix, std::string_view AName) {
  uint32_t h = 0xAAAAAAAAu;
  // The counter runs on through prefix, colon and name, so the two alternating mixes fall on the
  // same bytes whether a qualified name is passed in two parts or as one.
  uint32_t i = 0;
  const auto step = [&](uint8_t c) {
    if ((i++ & 1) == 0)
      h ^= (h << 7) ^ (c * (h >> 3));
    else
      h ^= ~((h << 11) + c) ^ (h >> 5);
  };
  if (!APrefix.empty()) {
    for (const char c : APrefix) step(static_cast<uint8_t>(c));
    step(':');
  }
  for (const char c : AName) step(static_cast<uint8_t>(c));
  return h;
}

uint32_t XmlStrHashA(std::u16string_view S) {
  // Converting to UTF-8 first makes the hash equal to that of the same name held as UTF-8 bytes.
  return XmlNameHashA({}, Utf16ToUtf8(S));
}
uint32_t XmlStrHashB(std::u16string_view S) {
  return XmlNameHashB({}, Utf16ToUtf8(S));
}

// ---------------------------------------------------------------------------
// TXpgPErrors

void TXpgPErrors::Error(TXpgErrorMsg AMsg, std::u16string_view AArgs, int32_t ARow) {
  // The names remembered are bounded: past that, every report goes through.
  constexpr size_t kRemembered = 4096;
  if (FNoDuplicates && FReported.size() < kRemembered) {
    // The key joins the kind and the argument but not the row, so the same problem in a later row
    // counts as a repeat. A repeat returns before the stored text and kind are changed.
    std::u16string key(1, static_cast<char16_t>(u'A' + AMsg));
    key += AArgs;
    if (!FReported.insert(std::move(key)).second) return;
  }
  static constexpr std::u16string_view kTexts[] = {u"Unknown Attribute ", u"Unknown Element ", u"Bad Value ",
                                                   u"Missing Attribute ", u"Duplicate Value "};
  // AMsg indexes the table directly, so the order of the texts must follow the enum's values. Text
  // and kind are set before the event fires, since the handler receives just this object.
  FErrorText = u"Row " + IntToText(ARow) + u": " + std::u16string(kTexts[AMsg]) + std::u16string(AArgs);
  FErrorKind = AMsg;
  if (FErrorEvent) FErrorEvent(this);
}

// ---------------------------------------------------------------------------
// Value lists

void TBaseXpgList::Write(TXpgWriteXML& AWriter, std::u16string_view AName) const {
  // A list without text writes no element at all.
  const std::u16string text = GetDelimitedText();
  if (!text.empty()) AWriter.SimpleTextTag(AName, text);
}

void TBaseXpgList::WriteElements(TXpgWriteXML& AWriter, std::u16string_view AName) const {
  for (int32_t i = 0; i < Count(); ++i) AWriter.SimpleTextTag(AName, GetAsString(i));
}

// The pieces are views into AValue and must not outlive it. Empty pieces are left out, so doubled,
// leading or trailing delimiters do no harm; the end of the text acts as a last delimiter.
std::vector<std::u16string_view> TBaseXpgList::SplitDelimited(std::u16string_view AValue) const {
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= AValue.size(); ++i) {
    if (i == AValue.size() || AValue[i] == FDelimiter) {
      if (i > start) pieces.push_back(AValue.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

std::u16string TItemXpgList::GetDelimitedText() const {
  std::u16string text;
  for (int32_t i = 0; i < Count(); ++i) {
    if (i > 0) text.push_back(u' ');
    text += GetAsString(i);
  }
  return text;
}

std::u16string TBooleanXpgList::GetAsString(int32_t AIndex) const {
  // Lists write the words, unlike XmlBoolToStr, which gives "1" and "0"; the words are also what
  // SetDelimitedText reads back.
  return GetItems(AIndex) ? u"true" : u"false";
}

void TBooleanXpgList::SetAsString(int32_t AIndex, const std::u16string& AValue) {
  SetItems(AIndex, XmlStrToBool(AValue));
}

// The old items go first. A piece that does not convert is reported and skipped while the rest is
// still read, so the list can end up shorter than the text.
void TBooleanXpgList::SetDelimitedText(const std::u16string& AValue) {
  Clear();
  for (const auto piece : SplitDelimited(AValue)) {
    bool v;
    if (TryXmlStrToBool(piece, v))
      Add(v);
    else
      ReportError();
  }
}

std::u16string TExtendedXpgList::GetAsString(int32_t AIndex) const {
  return XmlFloatToStr(GetItems(AIndex));
}

void TExtendedXpgList::SetAsString(int32_t AIndex, const std::u16string& AValue) {
  // A text that is no number is stored as 0 without a report, unlike in SetDelimitedText.
  SetItems(AIndex, XmlStrToFloat(AValue));
}

void TExtendedXpgList::SetDelimitedText(const std::u16string& AValue) {
  Clear();
  for (const auto piece : SplitDelimited(AValue)) {
    double v;
    if (TryXmlStrToFloat(piece, v))
      Add(v);
    else
      ReportError();
  }
}

namespace {

bool TryTextToLongword(std::u16string_view AText, uint32_t& AValue) {
  int64_t v;
  // The range spans both signed and unsigned 32-bit numbers, and a negative one is stored as its
  // bit pattern: "-1" becomes 4294967295. v is compared only once the conversion has set it.
  if (!TryTextToInt64(TrimXml(AText), v) || v < INT32_MIN || v > UINT32_MAX) return false;
  AValue = static_cast<uint32_t>(v);
  return true;
}

uint32_t TextToLongword(std::u16string_view AText) {
  uint32_t v;
  if (!TryTextToLongword(AText, v))
    throw EConvertError(u"'" + std::u16string(AText) + u"' is not a valid integer value");
  return v;
}

}  // namespace

int32_t TLongwordXpgList::Add(std::u16string_view AText) {
  return Add(TextToLongword(AText));
}

std::u16string TLongwordXpgList::GetAsString(int32_t AIndex) const {
  return IntToText(GetItems(AIndex));
}

void TLongwordXpgList::SetAsString(int32_t AIndex, const std::u16string& AValue) {
  // The conversion raises before SetItems is reached, so a bad text leaves the item as it was.
  SetItems(AIndex, TextToLongword(AValue));
}

void TLongwordXpgList::SetDelimitedText(const std::u16string& AValue) {
  Clear();
  for (const auto piece : SplitDelimited(AValue)) {
    uint32_t v;
    if (TryTextToLongword(piece, v))
      Add(v);
    else
      ReportError();
  }
}

std::u16string TTDateTimeXpgList::GetAsString(int32_t AIndex) const {
  return XmlDateTimeToStr(GetItems(AIndex));
}

void TTDateTimeXpgList::SetAsString(int32_t AIndex, const std::u16string& AValue) {
  // A text that does not parse is stored as 0, the date 1899-12-30.
  SetItems(AIndex, XmlStrToDateTime(AValue));
}

void TTDateTimeXpgList::SetDelimitedText(const std::u16string& AValue) {
  Clear();
  if (!AValue.empty()) throw EXLSException("Not implemented: TryXmlStrToDateTime");
}

int32_t TStringXpgList::Add(std::u16string AValue) {
  FItems.push_back(std::move(AValue));
  return Count() - 1;
}

int32_t TStringXpgList::AddNameValue(std::u16string_view AName, std::u16string_view AValue) {
  // Makes an item of the form name="value". The value goes through XmlEscapeText, but the name is
  // taken as it is and must already be a valid one.
  return Add(std::u16string(AName) + u"=\"" + XmlEscapeText(AValue, true) + u"\"");
}

int32_t TStringXpgList::IndexOf(std::u16string_view AValue) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == AValue) return static_cast<int32_t>(i);
  return -1;
}

std::u16string TStringXpgList::Text() const {
  std::u16string text;
  // The last item gets its line break too, so a list that is not empty ends in CR LF.
  for (const auto& item : FItems) {
    text += item;
    text += u"\r\n";
  }
  return text;
}

std::u16string TStringXpgList::GetDelimitedText() const {
  std::u16string text;
  for (size_t i = 0; i < FItems.size(); ++i) {
    // Items are joined as they are. One that contains the delimiter would come back from
    // SetDelimitedText as several items.
    if (i > 0) text.push_back(FDelimiter);
    text += FItems[i];
  }
  return text;
}

// Unlike SplitDelimited, this keeps empty pieces, so positions survive: with ';' as delimiter,
// "a;;b" gives three items and "a;" gives two.
void TStringXpgList::SetDelimitedText(const std::u16string& AValue) {
  Clear();
  // Without this exit the loop would add one empty item for an empty text. As a result, a list
  // holding a single empty string reads back as an empty list.
  if (AValue.empty()) return;
  size_t start = 0;
  for (size_t i = 0; i <= AValue.size(); ++i) {
    if (i == AValue.size() || AValue[i] == FDelimiter) {
      FItems.emplace_back(AValue.substr(start, i - start));
      start = i + 1;
    }
  }
}

}  // namespace xls
