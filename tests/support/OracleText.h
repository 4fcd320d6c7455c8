#pragma once
// Text in the form the Python oracles print it (cellsdump and the scripts
// of the tests), so that our own dumps compare line for line with theirs.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Unicode.h"

namespace xls::test {

// A double as Python's repr() writes it: the shortest digits that read
// back to the same value, ".0" on integral values, and scientific notation
// below 1e-4 and from 1e16 on with a signed exponent of two digits or more.
inline std::string PyRepr(double AValue) {
  if (std::isnan(AValue)) return "nan";
  if (std::isinf(AValue)) return AValue < 0 ? "-inf" : "inf";
  if (AValue == 0) return std::signbit(AValue) ? "-0.0" : "0.0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  if (sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exp = std::stoi(sci.substr(e + 1));
  const int decpt = exp + 1;
  std::string out;
  if (decpt <= -4 || decpt > 16) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    out += ebuf;
  } else if (decpt <= 0) {
    out = "0." + std::string(static_cast<size_t>(-decpt), '0') + digits;
  } else if (static_cast<size_t>(decpt) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(decpt) - digits.size(), '0') + ".0";
  } else {
    out = digits.substr(0, static_cast<size_t>(decpt)) + "." + digits.substr(static_cast<size_t>(decpt));
  }
  return sign + out;
}

// UTF-8 with backslash, tab, line feed and carriage return escaped.
inline std::string Esc(std::u16string_view AText) {
  std::string out;
  for (const char c : Utf16ToUtf8(AText)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Column letters of a 0-based column ("A", "Z", "AA", ...).
inline std::string ColLetters(int32_t ACol) {
  std::string s;
  ++ACol;
  while (ACol > 0) {
    const int32_t r = (ACol - 1) % 26;
    s.insert(s.begin(), static_cast<char>('A' + r));
    ACol = (ACol - 1) / 26;
  }
  return s;
}

}  // namespace xls::test
