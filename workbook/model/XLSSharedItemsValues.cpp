/*
 * Implements the values a pivot cache's fields share: their equality, hash keys, identifying and
 * display texts, copies and sort order. Each kind answers its own readers, while the base class
 * raises for the rest, so the comparisons look at Type_() before they read a value or cast to a
 * kind's class. Equal is exact and tells kinds apart; CompareSharedItemsValues orders mixed kinds
 * and ignores ASCII case in texts. Texts that depend on local settings take their separators and
 * date pattern from the TFormatSettings passed in.
 */
#include "workbook/model/XLSSharedItemsValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/DateText.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"

namespace xls {

namespace {

// Marked noreturn so that the non-void readers below can consist of this call alone, without a
// return value.
[[noreturn]] void SharedItemsValueInvalidType() { throw EXLSException("Invalid value type"); }

// Rotates the hash left by two bits, so no bit is lost, then mixes in the next unit. The order of
// units therefore counts: "AB" gives (0x41 rotated to 0x104) ^ 0x42 = 0x146.
uint32_t RotateIn(uint32_t AHash, uint32_t AUnit) { return ((AHash << 2) | (AHash >> 30)) ^ AUnit; }

char16_t FoldAsciiCase(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + (u'a' - u'A')) : C; }

// Compares code unit by code unit after folding A to Z only; other letters keep their code order.
// When one text begins the other, the shorter sorts first.
int CompareIgnoringAsciiCase(std::u16string_view A, std::u16string_view B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t a = FoldAsciiCase(A[i]), b = FoldAsciiCase(B[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// Two digits at least, as short date forms write days and months.
std::u16string Padded(int32_t AValue, size_t AWidth) {
  std::u16string text = IntToText(AValue);
  // The test also keeps the unsigned subtraction from wrapping when the text is already wide
  // enough.
  if (text.size() < AWidth) text.insert(0, AWidth - text.size(), u'0');
  return text;
}

// The date part of a serial number in a short date pattern (d, M and y runs,
// '/' the settings' date separator, anything else as it stands).
std::u16string ShortDateText(double ASerial, const TFormatSettings& AFormat) {
  // No day of the calendar: the number as it stands.
  if (!std::isfinite(ASerial) || std::fabs(ASerial) > 3e6)
    return FloatToGeneralText(ASerial, 15, AFormat.DecimalSeparator);
  int32_t year = 0, month = 0, day = 0;
  // Rounding down drops the time of day, and takes a negative serial to the earlier day: 45000.75
  // gives 45000, -0.5 gives -1. The range check above keeps the cast within int64_t.
  SerialToDate(static_cast<int64_t>(std::floor(ASerial)), year, month, day);
  const std::u16string& pattern = AFormat.ShortDateFormat;
  std::u16string out;
  // Takes the pattern one run of equal characters at a time. For 5 March 2024 with '-' as date
  // separator, "dd/M/yyyy" gives "05-3-2024".
  for (size_t i = 0; i < pattern.size();) {
    const char16_t c = pattern[i];
    size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == c) ++n;
    switch (c) {
      // Runs longer than two still write the number, with two digits.
      case u'd': out += Padded(day, std::min<size_t>(n, 2)); break;
      case u'M': out += Padded(month, std::min<size_t>(n, 2)); break;
      // One or two y give the last two digits of the year, longer runs at least four digits.
      case u'y': out += n <= 2 ? Padded(year % 100, 2) : Padded(year, 4); break;
      case u'/': out.append(n, AFormat.DateSeparator); break;
      default: out.append(n, c); break;
    }
    i += n;
  }
  return out;
}

}  // namespace

// Hashes the bit pattern, not a rounded number. For 1.0 only the last two bytes, 0xF0 and 0x3F,
// are not zero, so the hash is 0x3C0 ^ 0x3F = 0x3FF.
uint32_t SharedItemsFloatHash(double AValue) {
  unsigned char bytes[sizeof(double)];
  std::memcpy(bytes, &AValue, sizeof(bytes));
  uint32_t hash = 0;
  // Memory order of a little-endian double: least significant byte first.
  for (unsigned char b : bytes) hash = RotateIn(hash, b);
  return hash;
}

// Case counts here, as it does in Equal for texts; an empty text hashes to 0.
uint32_t SharedItemsTextHash(std::u16string_view AText) {
  uint32_t hash = 0;
  for (char16_t c : AText) hash = RotateIn(hash, c);
  return hash;
}

bool TXLSSharedItemsValueBase::AsBoolean() const { SharedItemsValueInvalidType(); }
double TXLSSharedItemsValueBase::AsDate() const { SharedItemsValueInvalidType(); }
TXc12CellError TXLSSharedItemsValueBase::AsError() const { SharedItemsValueInvalidType(); }
double TXLSSharedItemsValueBase::AsNumeric() const { SharedItemsValueInvalidType(); }
std::u16string TXLSSharedItemsValueBase::AsString() const { SharedItemsValueInvalidType(); }
void TXLSSharedItemsValueBase::SetAsBoolean(bool) { SharedItemsValueInvalidType(); }
void TXLSSharedItemsValueBase::SetAsDate(double) { SharedItemsValueInvalidType(); }
void TXLSSharedItemsValueBase::SetAsError(TXc12CellError) { SharedItemsValueInvalidType(); }
void TXLSSharedItemsValueBase::SetAsNumeric(double) { SharedItemsValueInvalidType(); }
void TXLSSharedItemsValueBase::SetAsString(std::u16string) { SharedItemsValueInvalidType(); }

// The kind is tested first because the base class's reader raises for a value of another kind.
bool TXLSSharedItemsValueBase::Equal(bool AValue) const { return Type_() == xsivtBoolean && AsBoolean() == AValue; }

// Has a name of its own because dates and numbers are both doubles, which overloading could not
// tell apart.
bool TXLSSharedItemsValueBase::EqualDate(double AValue) const { return Type_() == xsivtDate && AsDate() == AValue; }

bool TXLSSharedItemsValueBase::Equal(TXc12CellError AValue, std::u16string_view AText) const {
  if (Type_() != xsivtError) return false;
  // The cast is valid only after the kind test above. The text decides only between two errUnknown
  // values; for other codes it is ignored.
  const auto& self = static_cast<const TXLSSharedItemsValueError&>(*this);
  return self.AsError() == AValue && (AValue != errUnknown || self.UnknownText() == AText);
}

bool TXLSSharedItemsValueBase::Equal(double AValue) const { return Type_() == xsivtNumeric && AsNumeric() == AValue; }

bool TXLSSharedItemsValueBase::Equal(std::u16string_view AValue) const {
  return Type_() == xsivtString && static_cast<const TXLSSharedItemsValueString&>(*this).Value() == AValue;
}

// Picks the overload by the argument's kind, and that overload then tests this value's kind. A
// date and a number holding the same double are therefore not equal.
bool TXLSSharedItemsValueBase::Equal(const TXLSSharedItemsValueBase& AValue) const {
  switch (AValue.Type_()) {
    case xsivtBoolean: return Equal(AValue.AsBoolean());
    case xsivtDate: return EqualDate(AValue.AsDate());
    case xsivtError:
      return Equal(AValue.AsError(), static_cast<const TXLSSharedItemsValueError&>(AValue).UnknownText());
    case xsivtBlank: return Equal();
    case xsivtNumeric: return Equal(AValue.AsNumeric());
    case xsivtString: return Equal(std::u16string_view(static_cast<const TXLSSharedItemsValueString&>(AValue).Value()));
  }
  return false;
}

std::u16string TXLSSharedItemsValueBlank::AsIdString(const TFormatSettings&) const { return u"BLANK"; }
std::u16string TXLSSharedItemsValueBlank::AsText(const TFormatSettings&) const { return u"(blank)"; }
std::unique_ptr<TXLSSharedItemsValueBase> TXLSSharedItemsValueBlank::Clone() const {
  return std::make_unique<TXLSSharedItemsValueBlank>();
}

std::u16string TXLSSharedItemsValueBoolean::AsIdString(const TFormatSettings&) const {
  return FValue ? u"TRUE" : u"FALSE";
}
std::unique_ptr<TXLSSharedItemsValueBase> TXLSSharedItemsValueBoolean::Clone() const {
  return std::make_unique<TXLSSharedItemsValueBoolean>(FValue);
}

// Keeps the text beside the code, so that an errUnknown value can still be told apart and written
// out by its own wording.
std::unique_ptr<TXLSSharedItemsValueError> TXLSSharedItemsValueError::FromText(std::u16string_view AText) {
  return std::make_unique<TXLSSharedItemsValueError>(ErrorTextToCellError(AText), std::u16string(AText));
}
std::u16string TXLSSharedItemsValueError::AsIdString(const TFormatSettings&) const {
  return FValue == errUnknown && !FText.empty() ? FText : CellErrorToErrorText(FValue);
}
std::unique_ptr<TXLSSharedItemsValueBase> TXLSSharedItemsValueError::Clone() const {
  return std::make_unique<TXLSSharedItemsValueError>(FValue, FText);
}

uint32_t TXLSSharedItemsValueString::HashKey() const { return SharedItemsTextHash(FValue); }
std::u16string TXLSSharedItemsValueString::AsIdString(const TFormatSettings&) const { return FValue; }
std::unique_ptr<TXLSSharedItemsValueBase> TXLSSharedItemsValueString::Clone() const {
  return std::make_unique<TXLSSharedItemsValueString>(FValue);
}

uint32_t TXLSSharedItemsValueDate::HashKey() const { return SharedItemsFloatHash(FValue); }
// The identifying text is the serial number, time of day included, while AsText shows the day
// alone: 45000.25 and 45000.75 share a display text but not this one.
std::u16string TXLSSharedItemsValueDate::AsIdString(const TFormatSettings& AFormat) const {
  return FloatToGeneralText(FValue, 15, AFormat.DecimalSeparator);
}
std::u16string TXLSSharedItemsValueDate::AsText(const TFormatSettings& AFormat) const {
  return ShortDateText(FValue, AFormat);
}
std::unique_ptr<TXLSSharedItemsValueBase> TXLSSharedItemsValueDate::Clone() const {
  return std::make_unique<TXLSSharedItemsValueDate>(FValue);
}

uint32_t TXLSSharedItemsValueNumeric::HashKey() const { return SharedItemsFloatHash(FValue); }
std::u16string TXLSSharedItemsValueNumeric::AsIdString(const TFormatSettings& AFormat) const {
  return FloatToGeneralText(FValue, 15, AFormat.DecimalSeparator);
}
std::u16string TXLSSharedItemsValueNumeric::AsText(const TFormatSettings& AFormat) const {
  // Whole and non-finite numbers get no decimals. What passes has a fraction, so its magnitude is
  // below 2^52 and the int64_t cast below cannot overflow.
  if (!std::isfinite(FValue) || FValue == std::trunc(FValue)) return AsIdString(AFormat);
  // Two decimals, rounded half away from zero as a printed amount is.
  const double hundredths = std::round(FValue * 100);
  // Both parts come from the rounded hundredths, so a carry reaches the whole part: 0.999 becomes
  // 100 hundredths, then 1 and "00".
  std::u16string text = IntToText(static_cast<int64_t>(std::fabs(hundredths) / 100));
  const int64_t cents = static_cast<int64_t>(std::fmod(std::fabs(hundredths), 100));
  text += AFormat.DecimalSeparator;
  text += Padded(static_cast<int32_t>(cents), 2);
  // The sign is put back here because a whole part of 0 cannot carry it: -0.125 gives -13
  // hundredths, then "-0.13" with a point as separator. A value that rounds to zero, such as
  // -0.001, gets no minus.
  return hundredths < 0 ? u"-" + text : text;
}
std::unique_ptr<TXLSSharedItemsValueBase> TXLSSharedItemsValueNumeric::Clone() const {
  return std::make_unique<TXLSSharedItemsValueNumeric>(FValue);
}

double CompareSharedItemsValues(const TXLSSharedItemsValueBase& A, const TXLSSharedItemsValueBase& B) {
  // Different kinds sort by their place in the enum, whatever their values: a date before a text
  // gives 1 - 5 = -4.
  if (A.Type_() != B.Type_()) return static_cast<double>(A.Type_()) - static_cast<double>(B.Type_());
  switch (A.Type_()) {
    case xsivtBoolean: return static_cast<double>(A.AsBoolean()) - static_cast<double>(B.AsBoolean());
    case xsivtDate: return A.AsDate() - B.AsDate();
    case xsivtError: {
      // Errors sort by code, and only equal codes go on to their texts.
      if (A.AsError() != B.AsError()) return static_cast<double>(A.AsError()) - static_cast<double>(B.AsError());
      return CompareIgnoringAsciiCase(static_cast<const TXLSSharedItemsValueError&>(A).UnknownText(),
                                      static_cast<const TXLSSharedItemsValueError&>(B).UnknownText());
    }
    case xsivtBlank: return 0;
    case xsivtNumeric: return A.AsNumeric() - B.AsNumeric();
    case xsivtString:
      // Zero does not mean Equal: "abc" and "ABC" tie here but are different items there.
      return CompareIgnoringAsciiCase(static_cast<const TXLSSharedItemsValueString&>(A).Value(),
                                      static_cast<const TXLSSharedItemsValueString&>(B).Value());
  }
  return 0;
}

}  // namespace xls
