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
// Text with at most ADigits significant digits (1..17), trailing zeros
// removed, fixed notation for exponents -5..ADigits-1 and "E+nn"/"E-nn"
// otherwise (the general number form of spreadsheet cells: 15 digits).
std::u16string FloatToGeneralText(double AValue, int ADigits, char16_t ADecimal = u'.');
std::u16string IntToText(int64_t AValue);

// Strict parses: the whole text must be the number (no blanks, no thousands
// separators). Floats: optional sign, digits with an optional ADecimal part,
// optional exponent "e"/"E" with sign; at least one digit; no INF/NAN; a
// value outside the double range fails. Integers: optional sign and digits,
// within the type's range.
bool TryTextToFloat(std::u16string_view AText, double& AValue, char16_t ADecimal = u'.');
bool TryTextToInt(std::u16string_view AText, int32_t& AValue);
bool TryTextToInt64(std::u16string_view AText, int64_t& AValue);

// The same on 8-bit (ASCII) text, for file formats that store numbers so.
bool TryTextToFloat(std::string_view AText, double& AValue, char ADecimal = '.');
bool TryTextToInt(std::string_view AText, int32_t& AValue);
bool TryTextToInt64(std::string_view AText, int64_t& AValue);

}  // namespace xls
