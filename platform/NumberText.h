#pragma once
// Locale-independent conversions between numbers and text, on
// std::to_chars / std::from_chars. The separator is a parameter; no locale
// is ever consulted.

#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

// The shortest text that reads back to exactly the same double ("0.1",
// "1e+20", "-0", "5e-324"); ADecimal replaces the ".". Infinities and NaN
// give "INF", "-INF" and "NAN".
std::u16string FloatToShortestText(double AValue, char16_t ADecimal = u'.');
// The general number form of spreadsheet cells (ADigits 15 there). The rule:
// - the value is rounded to ADigits significant digits (ADigits is clamped to
//   1..17); an exact tie rounds away from zero (0.125 with 2 digits: 0.13);
// - trailing zeros of those digits are dropped;
// - when the decimal exponent e of the rounded value (d.ddd x 10^e) lies in
//   -5..ADigits-1 the text is fixed: "0.3", "0.00001", "123456789012345";
// - otherwise one digit, the remaining digits after ADecimal if any, "E", the
//   exponent's sign and at least two exponent digits: "1E-07",
//   "1.23456789012346E+17", "1E+308";
// - zero (either sign) is "0", a negative value starts with "-", and
//   infinities and NaN give "INF", "-INF" and "NAN".
std::u16string FloatToGeneralText(double AValue, int ADigits, char16_t ADecimal = u'.');
std::u16string IntToText(int64_t AValue);

// Strict parses: the whole text must be the number (no blanks, no thousands
// separators). Floats: optional sign, digits with an optional ADecimal part,
// optional exponent "e"/"E" with sign; at least one digit; no INF/NAN; a
// value beyond the double range fails, one too small for a double (1e-400)
// reads as zero. Integers: optional sign and digits, within the type's range.
// On failure AValue is left unchanged.
bool TryTextToFloat(std::u16string_view AText, double& AValue, char16_t ADecimal = u'.');
bool TryTextToInt(std::u16string_view AText, int32_t& AValue);
bool TryTextToInt64(std::u16string_view AText, int64_t& AValue);

// The same on 8-bit (ASCII) text, for file formats that store numbers so.
bool TryTextToFloat(std::string_view AText, double& AValue, char ADecimal = '.');
bool TryTextToInt(std::string_view AText, int32_t& AValue);
bool TryTextToInt64(std::string_view AText, int64_t& AValue);

}  // namespace xls
