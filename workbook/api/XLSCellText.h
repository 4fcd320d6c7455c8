#pragma once
// The texts the worksheet gives for cell values where no number-format
// mask is involved: the platform's date and time forms of a date value
// (the short date, the long time, and both).

#include <string>
#include <string_view>

#include "platform/FormatSettings.h"

namespace xls {

// The date value (days since 1899-12-30, the fraction the time of day) in
// the settings' short date form, long time form, or both: the date, a
// space and the time, the time left out when it is midnight. Values
// outside the years 1..9999 (and not-a-number) give "".
std::u16string DateValueToText(double AValue, const TFormatSettings& ASettings);
std::u16string TimeValueToText(double AValue, const TFormatSettings& ASettings);
std::u16string DateTimeValueToText(double AValue, const TFormatSettings& ASettings);

// Formats a date value with a pattern in the style of the settings'
// formats: d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh (12-hour), H HH,
// m mm (minutes), s ss, t tt (AM/PM), "/" and ":" (the settings'
// separators), text in single or double quotes; other characters stand as
// they are.
std::u16string FormatDateValue(std::u16string_view APattern, double AValue, const TFormatSettings& ASettings);

}  // namespace xls
