#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace xls {

namespace {

std::u16string Widen(const char* AFirst, const char* ALast, char16_t ADecimal) {
  std::u16string result(AFirst, ALast);
  std::replace(result.begin(), result.end(), u'.', ADecimal);
  return result;
}

bool NonFiniteText(double AValue, std::u16string& AText) {
  if (std::isnan(AValue))
    AText = u"NAN";
  else if (std::isinf(AValue))
    AText = AValue < 0 ? u"-INF" : u"INF";
  else
    return false;
  return true;
}

// Enough significant digits to write any double exactly (at most 767).
constexpr int kExactDigits = 780;

// The first ADigits significant digits of a positive finite value, correctly
// rounded, and the decimal exponent of the first one.
void ScientificDigits(double AValue, int ADigits, std::string& ADigitText, int& AExponent) {
  char buffer[kExactDigits + 16];
  const auto r = std::to_chars(buffer, buffer + sizeof(buffer), AValue, std::chars_format::scientific, ADigits - 1);
  const std::string_view text(buffer, static_cast<size_t>(r.ptr - buffer));  // d.ddde+XX
  const size_t ePos = text.find('e');
  ADigitText.clear();
  for (const char c : text.substr(0, ePos))
    if (c != '.') ADigitText.push_back(c);
  AExponent = 0;
  std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(), AExponent);
}

// True when the value lies exactly halfway between two values of ADigits
// significant digits.
bool IsExactTie(double AValue, int ADigits) {
  std::string digits;
  int exponent = 0;
  ScientificDigits(AValue, ADigits + 1, digits, exponent);
  if (digits.back() != '5') return false;  // cheap test first: ties are rare
  ScientificDigits(AValue, kExactDigits, digits, exponent);
  return digits[static_cast<size_t>(ADigits)] == '5' &&
         digits.find_first_not_of('0', static_cast<size_t>(ADigits) + 1) == std::string::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The 16-bit text as ASCII, the decimal separator becoming "."; false when
// the text holds a character no number can contain.
bool Narrow(std::u16string_view AText, char16_t ADecimal, std::string& AResult) {
  AResult.resize(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == ADecimal)
      AResult[i] = '.';
    else if (c >= 0x80 || c == u'.')
      return false;
    else
      AResult[i] = static_cast<char>(c);
  }
  return true;
}

}  // namespace

std::u16string FloatToShortestText(double AValue, char16_t ADecimal) {
  std::u16string text;
  if (NonFiniteText(AValue, text)) return text;
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof(buffer), AValue);
  return Widen(buffer, r.ptr, ADecimal);
}

std::u16string FloatToGeneralText(double AValue, int ADigits, char16_t ADecimal) {
  std::u16string text;
  if (NonFiniteText(AValue, text)) return text;
  if (AValue == 0) return u"0";
  ADigits = std::clamp(ADigits, 1, 17);

  // Round to ADigits significant digits first: the exponent that decides the
  // notation is the one of the rounded value (9.9999999999999999e14 becomes
  // 1E+15 with 15 digits).
  const double magnitude = std::fabs(AValue);
  std::string digits;
  int exponent = 0;
  ScientificDigits(magnitude, ADigits, digits, exponent);
  if (IsExactTie(magnitude, ADigits)) {
    // to_chars breaks exact ties to even; the general form rounds them away
    // from zero (0.125 with 2 digits is "0.13").
    ScientificDigits(magnitude, kExactDigits, digits, exponent);
    digits.resize(static_cast<size_t>(ADigits));
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (AValue < 0) out.push_back('-');
  if (exponent >= -5 && exponent <= ADigits - 1) {
    if (exponent >= 0) {
      const size_t intDigits = static_cast<size_t>(exponent) + 1;
      out += digits.substr(0, intDigits);
      if (digits.size() < intDigits) out.append(intDigits - digits.size(), '0');
      if (digits.size() > intDigits) out += "." + digits.substr(intDigits);
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    }
  } else {
    out.push_back(digits[0]);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    const int exponentDigits = std::abs(exponent);
    if (exponentDigits < 10) out.push_back('0');
    out += std::to_string(exponentDigits);
  }
  return Widen(out.data(), out.data() + out.size(), ADecimal);
}

std::u16string IntToText(int64_t AValue) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof(buffer), AValue);
  return std::u16string(buffer, r.ptr);
}

// ---------------------------------------------------------------------------

bool TryTextToFloat(std::string_view AText, double& AValue, char ADecimal) {
  // Check the grammar ourselves: from_chars also takes "inf", "nan" and
  // forms we do not want, and rejects a leading "+".
  const size_t n = AText.size();
  size_t i = 0;
  bool negative = false;
  if (i < n && (AText[i] == '+' || AText[i] == '-')) negative = AText[i++] == '-';
  const size_t intStart = i;
  while (i < n && IsDigit(AText[i])) ++i;
  const std::string_view intPart = AText.substr(intStart, i - intStart);
  std::string_view fracPart;
  bool separator = false;
  if (i < n && AText[i] == ADecimal) {
    separator = true;
    const size_t fracStart = ++i;
    while (i < n && IsDigit(AText[i])) ++i;
    fracPart = AText.substr(fracStart, i - fracStart);
  }
  if (intPart.empty() && fracPart.empty()) return false;
  const size_t expAt = i;
  int64_t exponent = 0;  // saturated; only its sign matters when out of range
  if (i < n && (AText[i] == 'e' || AText[i] == 'E')) {
    ++i;
    bool negativeExp = false;
    if (i < n && (AText[i] == '+' || AText[i] == '-')) negativeExp = AText[i++] == '-';
    const size_t expStart = i;
    for (; i < n && IsDigit(AText[i]); ++i)
      if (exponent < 1000000000) exponent = exponent * 10 + (AText[i] - '0');
    if (i == expStart) return false;
    if (negativeExp) exponent = -exponent;
  }
  if (i != n) return false;

  // At most 15 digits without an exponent (the form of nearly every number
  // a workbook file holds): the digits as an integer are exact in a double,
  // and so is the power of ten of the fraction, so one division rounds
  // once, to the value from_chars gives.
  if (expAt == n && intPart.size() + fracPart.size() <= 15) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t digits = 0;
    for (const char c : intPart) digits = digits * 10 + static_cast<uint64_t>(c - '0');
    for (const char c : fracPart) digits = digits * 10 + static_cast<uint64_t>(c - '0');
    const double value = static_cast<double>(digits) / kPowersOfTen[fracPart.size()];
    AValue = negative ? -value : value;
    return true;
  }

  // from_chars reads the text as it stands unless it has a "+" sign, another
  // decimal separator or a separator without digits after it; otherwise the
  // number is spelled out again in its form.
  std::string plain;
  std::string_view number = AText;
  if (AText[0] == '+' || (separator && (ADecimal != '.' || fracPart.empty()))) {
    plain = negative ? "-" : "";
    plain.append(intPart);
    if (!fracPart.empty()) plain.append(".").append(fracPart);
    plain.append(AText.substr(expAt));
    number = plain;
  }
  double value = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ptr != number.data() + number.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Too large fails; too small for a double reads as zero. The decimal
    // exponent of the first significant digit tells which it is.
    const std::string digits = std::string(intPart) + std::string(fracPart);
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return false;
    const int64_t magnitude = static_cast<int64_t>(intPart.size()) - 1 - static_cast<int64_t>(first) + exponent;
    if (magnitude >= 0) return false;
    value = negative ? -0.0 : 0.0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  AValue = value;
  return true;
}

bool TryTextToFloat(std::u16string_view AText, double& AValue, char16_t ADecimal) {
  std::string text;
  return Narrow(AText, ADecimal, text) && TryTextToFloat(text, AValue, '.');
}

namespace {

template <class TInt>
bool ParseInt(std::string_view AText, TInt& AValue) {
  // from_chars takes "-" but not "+"; anything else after the digits fails.
  if (!AText.empty() && AText[0] == '+') {
    AText.remove_prefix(1);
    if (!AText.empty() && AText[0] == '-') return false;
  }
  if (AText.empty()) return false;
  TInt value = 0;
  const auto r = std::from_chars(AText.data(), AText.data() + AText.size(), value);
  if (r.ec != std::errc() || r.ptr != AText.data() + AText.size()) return false;
  AValue = value;
  return true;
}

template <class TInt>
bool ParseInt16(std::u16string_view AText, TInt& AValue) {
  std::string text;
  return Narrow(AText, u'.', text) && ParseInt(text, AValue);
}

}  // namespace

bool TryTextToInt(std::string_view AText, int32_t& AValue) { return ParseInt(AText, AValue); }
bool TryTextToInt64(std::string_view AText, int64_t& AValue) { return ParseInt(AText, AValue); }
bool TryTextToInt(std::u16string_view AText, int32_t& AValue) { return ParseInt16(AText, AValue); }
bool TryTextToInt64(std::u16string_view AText, int64_t& AValue) { return ParseInt16(AText, AValue); }

}  // namespace xls
