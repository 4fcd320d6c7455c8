/*
 * Turns date serial values into text by a pattern and the given format settings. SplitDate breaks
 * the value into calendar and clock parts, and FormatDateValue walks the pattern run by run,
 * replacing each run of a known letter with one of those parts. The date, time and combined
 * functions choose the pattern from the settings. A value that cannot be split gives an empty
 * text, which DateTimeValueToText relies on.
 */
#include "workbook/api/XLSCellText.h"

#include <cmath>
#include <cstdint>

#include "platform/DateText.h"

namespace xls {

namespace {

struct TDateParts {
  int32_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;  // DayOfWeek 0 = Sunday
  int32_t Hour = 0, Minute = 0, Second = 0;
};

bool SplitDate(double AValue, TDateParts& AParts) {
  if (!std::isfinite(AValue)) return false;
  // Rounded to the millisecond first, so that 0.9999999 is the next day.
  const double msTotal = std::round(AValue * 86400000.0);
  // Bounds the value before the cast, since converting a double too large for int64_t is
  // undefined. The limit is 3,000,000 days either way; the exact year range is checked after the
  // conversion.
  if (std::fabs(msTotal) > 86400000.0 * 3000000.0) return false;
  int64_t ms = static_cast<int64_t>(msTotal);
  // Division and remainder both truncate toward zero: -1.25 is -108000000 ms, which gives day -1
  // and a remainder of -21600000, made positive below and read as 06:00.
  int64_t days = ms / 86400000;
  int64_t msOfDay = ms % 86400000;
  // Before 1899-12-30 the fraction still counts forward from midnight of
  // the day the integral part names (the convention of date values).
  if (msOfDay < 0) msOfDay = -msOfDay;
  SerialToDate(days, AParts.Year, AParts.Month, AParts.Day);
  if (AParts.Year < 1 || AParts.Year > 9999) return false;
  // Day 25569 is a Thursday, hence the 4. The added 7 lifts a negative remainder: day 0 gives -5 +
  // 7 + 4 = 6, a Saturday.
  AParts.DayOfWeek = static_cast<int32_t>(((days - 25569) % 7 + 7 + 4) % 7);
  const int64_t seconds = msOfDay / 1000;
  AParts.Hour = static_cast<int32_t>(seconds / 3600);
  AParts.Minute = static_cast<int32_t>(seconds / 60 % 60);
  AParts.Second = static_cast<int32_t>(seconds % 60);
  return true;
}

// AWidth is a minimum and nothing is cut off: 5 at width 2 gives "05", 2024 at width 3 stays
// "2024".
std::u16string Number(int32_t AValue, size_t AWidth) {
  std::u16string text;
  for (const char c : std::to_string(AValue)) text.push_back(static_cast<char16_t>(c));
  if (text.size() < AWidth) text.insert(0, AWidth - text.size(), u'0');
  return text;
}

size_t RunLength(std::u16string_view AText, size_t AAt) {
  size_t n = 1;
  while (AAt + n < AText.size() && AText[AAt + n] == AText[AAt]) ++n;
  return n;
}

}  // namespace

std::u16string FormatDateValue(std::u16string_view APattern, double AValue, const TFormatSettings& ASettings) {
  TDateParts p;
  if (!SplitDate(AValue, p)) return {};
  std::u16string out;
  for (size_t i = 0; i < APattern.size();) {
    const char16_t c = APattern[i];
    if (c == u'\'' || c == u'"') {
      // Quoted text is copied without its quotes and its letters are not read as pattern. A quote
      // that is never closed takes the rest of the pattern.
      const size_t end = APattern.find(c, i + 1);
      const size_t stop = end == std::u16string_view::npos ? APattern.size() : end;
      out.append(APattern.substr(i + 1, stop - i - 1));
      i = stop == APattern.size() ? stop : stop + 1;
      continue;
    }
    const size_t n = RunLength(APattern, i);
    switch (c) {
      case u'd':
        if (n >= 4) out += ASettings.LongDayNames[static_cast<size_t>(p.DayOfWeek)];
        else if (n == 3) out += ASettings.ShortDayNames[static_cast<size_t>(p.DayOfWeek)];
        else out += Number(p.Day, n);
        break;
      // Case matters: M is the month and m further down is always the minute, whatever stands next
      // to it.
      case u'M':
        if (n >= 4) out += ASettings.LongMonthNames[static_cast<size_t>(p.Month - 1)];
        else if (n == 3) out += ASettings.ShortMonthNames[static_cast<size_t>(p.Month - 1)];
        else out += Number(p.Month, n);
        break;
      case u'y':
        // For 2005, "y" gives "5", "yy" gives "05" and "yyyy" gives "2005".
        if (n <= 2) out += Number(p.Year % 100, n == 1 ? 1 : 2);
        else out += Number(p.Year, n);
        break;
      // Hours 0 and 12 both show as 12, and 13 shows as 1. Runs longer than two letters still pad
      // to two digits only.
      case u'h': out += Number(p.Hour % 12 == 0 ? 12 : p.Hour % 12, std::min<size_t>(n, 2)); break;
      case u'H': out += Number(p.Hour, std::min<size_t>(n, 2)); break;
      case u'm': out += Number(p.Minute, std::min<size_t>(n, 2)); break;
      case u's': out += Number(p.Second, std::min<size_t>(n, 2)); break;
      case u't': {
        const std::u16string& ampm = p.Hour < 12 ? ASettings.TimeAMString : ASettings.TimePMString;
        out += n == 1 ? ampm.substr(0, 1) : ampm;
        break;
      }
      case u'/': out.append(n, ASettings.DateSeparator); break;
      case u':': out.append(n, ASettings.TimeSeparator); break;
      default: out.append(n, c); break;
    }
    i += n;
  }
  return out;
}

std::u16string DateValueToText(double AValue, const TFormatSettings& ASettings) {
  return FormatDateValue(ASettings.ShortDateFormat, AValue, ASettings);
}

std::u16string TimeValueToText(double AValue, const TFormatSettings& ASettings) {
  return FormatDateValue(ASettings.LongTimeFormat, AValue, ASettings);
}

std::u16string DateTimeValueToText(double AValue, const TFormatSettings& ASettings) {
  std::u16string text = DateValueToText(AValue, ASettings);
  if (text.empty()) return text;
  TDateParts p;
  // The result needs no check: a text that is not empty means the same value was already split
  // once.
  SplitDate(AValue, p);
  // A time of midnight is left out, and so is one under a second, because the parts hold whole
  // seconds.
  if (p.Hour != 0 || p.Minute != 0 || p.Second != 0) text += u" " + TimeValueToText(AValue, ASettings);
  return text;
}

}  // namespace xls
