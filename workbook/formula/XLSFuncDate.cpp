// The date and time worksheet functions.

#include "workbook/formula/XLSFuncDate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/DateText.h"
#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// Days from 30 December 1899 to 1 January 1904.
constexpr int64_t kDays1904 = 1462;
// The calendar serial (days since 30 December 1899) of 1 March 1900, from
// which the 1900 system's serials equal the calendar's.
constexpr int64_t kFirstTrueSerial1900 = 61;
constexpr int64_t kSecondsPerDay = 86400;

bool IsLeapYear(int32_t AYear) { return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0; }

int32_t DaysInMonth(int32_t AYear, int32_t AMonth, bool ADate1904) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (AMonth == 2 && (IsLeapYear(AYear) || (AYear == 1900 && !ADate1904))) return 29;
  return kDays[AMonth - 1];
}

// The calendar date of days since 30 December 1899 (any sign).
void CalendarDate(int64_t ADays, int32_t& AYear, int32_t& AMonth, int32_t& ADay) {
  ::xls::SerialToDate(ADays, AYear, AMonth, ADay);
}

bool Date1904(const TXLSFuncCall& ACall) { return ACall.Evaluator.Manager().Workbook().WorkbookPr().Date1904(); }

// A serial of the workbook's system from days since 30 December 1899; the
// 1900 system's days before 1 March 1900 are one lower.
int64_t SystemSerial(int64_t ACalendarDays, bool ADate1904) {
  if (ADate1904) return ACalendarDays - kDays1904;
  return ACalendarDays < kFirstTrueSerial1900 ? ACalendarDays - 1 : ACalendarDays;
}

// 0 Sunday .. 6 Saturday. The 1900 system's serial 1 is a Sunday: its
// weekdays run on without a gap through the 29 February 1900 it counts.
int32_t DayOfWeek(int64_t ASerial, bool ADate1904) {
  const int64_t days = ADate1904 ? ASerial + kDays1904 : ASerial;
  return static_cast<int32_t>(((days + 6) % 7 + 7) % 7);
}

// The day a week starts on (0 Sunday .. 6 Saturday) by the return types
// WEEKDAY and WEEKNUM share: 1 Sunday, 2 Monday, 11 .. 17 Monday .. Sunday;
// false for any other type.
bool WeekStartOf(int64_t AReturnType, int32_t& AFirst) {
  if (AReturnType == 1 || AReturnType == 2) {
    AFirst = AReturnType == 1 ? 0 : 1;
    return true;
  }
  if (AReturnType < 11 || AReturnType > 17) return false;
  AFirst = static_cast<int32_t>(AReturnType - 10) % 7;
  return true;
}

// ---- Reading arguments ------------------------------------------------------------

// A number read as a date or a time: within the date system's range, else
// #NUM!. Conversion errors are pushed as the result.
bool PopDateTime(TXLSFuncCall& ACall, double& AValue) {
  if (!ACall.Stack.PopResFloat(AValue)) return false;
  if (AValue >= 0.0 && AValue < static_cast<double>(MaxDateSerial(Date1904(ACall)) + 1)) return true;
  ACall.Stack.Push(errNum);
  return false;
}

// A date argument as a whole serial.
bool PopDate(TXLSFuncCall& ACall, int64_t& ASerial) {
  double value = 0.0;
  if (!PopDateTime(ACall, value)) return false;
  ASerial = static_cast<int64_t>(value);
  return true;
}

// A number truncated toward zero; #NUM! beyond ALimit either way.
bool PopWhole(TXLSFuncCall& ACall, double ALimit, int64_t& AValue) {
  double value = 0.0;
  if (!ACall.Stack.PopResFloat(value)) return false;
  value = std::trunc(value);
  if (!(std::fabs(value) <= ALimit)) {
    ACall.Stack.Push(errNum);
    return false;
  }
  AValue = static_cast<int64_t>(value);
  return true;
}

// Pushes a serial when it lies inside the date system, #NUM! otherwise.
void PushSerial(TXLSFuncCall& ACall, int64_t ASerial) {
  if (ASerial < 0 || ASerial > MaxDateSerial(Date1904(ACall)))
    ACall.Stack.Push(errNum);
  else
    ACall.Stack.Push(static_cast<double>(ASerial));
}

// A text argument (a text value or a cell holding one); #VALUE! otherwise.
bool PopText(TXLSFuncCall& ACall, std::u16string& AText) {
  const TXLSFormulaValue arg = ACall.Stack.PopRes();
  TXLSFormulaValueType kind = xfvtUnknown;
  TXc12CellError error = ACall.Stack.ValueKind(arg, kind);
  if (error == errUnknown && kind == xfvtError) error = ACall.Stack.ValueError(arg);
  if (error == errUnknown && kind != xfvtString) error = errValue;
  if (error == errUnknown) error = ACall.Stack.ValueAsString(arg, AText);
  if (error == errUnknown) return true;
  ACall.Stack.Push(error);
  return false;
}

// A text read as a date and time: the serial of the workbook's system, as
// any text coerced to a number reads it.
bool TextToSerial(const TXLSFuncCall& ACall, const std::u16string& AText, double& ASerial) {
  return TextToDateSerial(AText, ASerial, ACall.Stack.Format(), Date1904(ACall));
}

// ---- Months ------------------------------------------------------------------------

// The year and month AMonths months after (AYear, AMonth); false outside
// years 0 .. 9999.
bool AddMonths(int32_t AYear, int32_t AMonth, int64_t AMonths, int32_t& AResultYear, int32_t& AResultMonth) {
  // Month counts are bounded by the caller, so the sum stays small.
  const int64_t index = int64_t(AYear) * 12 + (AMonth - 1) + AMonths;
  if (index < 0 || index >= int64_t(10000) * 12) return false;
  AResultYear = static_cast<int32_t>(index / 12);
  AResultMonth = static_cast<int32_t>(index % 12) + 1;
  return true;
}

// EDATE and EOMONTH.
void MoveByMonths(TXLSFuncCall& ACall, bool AEndOfMonth) {
  const bool date1904 = Date1904(ACall);
  int64_t months = 0, start = 0;
  // More months than the calendar has is #NUM! whatever the start.
  if (!PopWhole(ACall, 1e6, months) || !PopDate(ACall, start)) return;
  int32_t y = 0, m = 0, d = 0;
  SerialToDate(start, date1904, y, m, d);
  // Before 1900 there are no dates, day 0 of the 1900 system aside.
  if (!AddMonths(y, m, months, y, m) || y < 1900) {
    ACall.Stack.Push(errNum);
    return;
  }
  const int32_t last = DaysInMonth(y, m, date1904);
  PushSerial(ACall, DateToSerialOf(y, m, AEndOfMonth ? last : std::min(d, last), date1904));
}

// ---- Working days ------------------------------------------------------------------

// The days off of a week, indexed 0 Sunday .. 6 Saturday.
using TWeekend = std::array<bool, 7>;

// A weekend number or a text of seven 0 and 1 from Monday to Sunday.
bool PopWeekend(TXLSFuncCall& ACall, TWeekend& AWeekend) {
  AWeekend.fill(false);
  const TXLSFormulaValue arg = ACall.Stack.PopRes();
  TXLSFormulaValueType kind = xfvtUnknown;
  TXc12CellError error = ACall.Stack.ValueKind(arg, kind);
  if (error == errUnknown && kind == xfvtUnknown) {
    // An empty cell names no weekend.
    if (arg.RefType != xfrtNone) {
      ACall.Stack.Push(errValue);
      return false;
    }
    // Missing: Saturday and Sunday.
    AWeekend[0] = AWeekend[6] = true;
    return true;
  }
  if (error == errUnknown && kind == xfvtString) {
    std::u16string text;
    error = ACall.Stack.ValueAsString(arg, text);
    if (error == errUnknown) {
      bool ok = text.size() == 7;
      for (size_t i = 0; ok && i < 7; ++i) {
        ok = text[i] == u'0' || text[i] == u'1';
        // The text starts on Monday.
        AWeekend[(i + 1) % 7] = text[i] == u'1';
      }
      if (ok && std::all_of(AWeekend.begin(), AWeekend.end(), [](bool b) { return b; })) ok = false;
      if (ok) return true;
      error = errValue;
    }
  } else if (error == errUnknown) {
    double number = 0.0;
    ACall.Stack.ValueAsFloat(arg, number, error);
    if (error == errUnknown) {
      const double code = std::trunc(number);
      if (code >= 1 && code <= 7) {
        // 1 Saturday and Sunday, 2 Sunday and Monday, .. 7 Friday and Saturday.
        const int32_t first = (static_cast<int32_t>(code) + 5) % 7;
        AWeekend[static_cast<size_t>(first)] = AWeekend[static_cast<size_t>((first + 1) % 7)] = true;
        return true;
      }
      if (code >= 11 && code <= 17) {
        // 11 Sunday alone, 12 Monday alone, .. 17 Saturday alone.
        AWeekend[static_cast<size_t>(static_cast<int32_t>(code) - 11)] = true;
        return true;
      }
      error = errNum;
    }
  }
  ACall.Stack.Push(error);
  return false;
}

// The holidays of a call: whole serials, sorted, each once.
bool PopHolidays(TXLSFuncCall& ACall, std::vector<int64_t>& AHolidays) {
  const TXLSFormulaValue arg = ACall.Stack.PopRes();
  const int64_t last = MaxDateSerial(Date1904(ACall));
  TXc12CellError error = errUnknown;
  auto add = [&](double AValue) {
    if (AValue < 0.0 || AValue >= static_cast<double>(last + 1))
      error = errNum;
    else
      AHolidays.push_back(static_cast<int64_t>(AValue));
  };
  if (arg.RefType == xfrtNone) {
    // A value written into the formula: converted as a date; a missing one
    // names no holiday.
    double number = 0.0;
    if (ACall.Stack.ValueAsFloat(arg, number, error) && error == errUnknown) add(number);
  } else {
    TValStackIterator& iter = ACall.Stack.Iterator();
    iter.BeginIterate(arg, true);
    while (error == errUnknown && iter.Next()) {
      const TXLSFormulaValue& v = iter.Result();
      switch (v.ValType) {
        case xfvtUnknown: break;  // an empty cell
        case xfvtFloat: add(v.vFloat); break;
        case xfvtError: error = v.vErr; break;
        case xfvtString: {
          // A date text in an array, never in a cell.
          double serial = 0.0;
          if (v.RefType == xfrtNone && TextToSerial(ACall, v.vStr, serial))
            add(serial);
          else
            error = errValue;
          break;
        }
        default: error = errValue; break;
      }
    }
    iter.Clear();
  }
  if (error != errUnknown) {
    ACall.Stack.Push(error);
    return false;
  }
  std::sort(AHolidays.begin(), AHolidays.end());
  AHolidays.erase(std::unique(AHolidays.begin(), AHolidays.end()), AHolidays.end());
  return true;
}

// The optional weekend and holidays of a call whose first two arguments
// come before them; the arguments after the second are read here.
bool PopWeekendAndHolidays(TXLSFuncCall& ACall, bool AIntl, TWeekend& AWeekend, std::vector<int64_t>& AHolidays) {
  AWeekend.fill(false);
  AWeekend[0] = AWeekend[6] = true;
  if (ACall.ArgCount >= (AIntl ? 4 : 3) && !PopHolidays(ACall, AHolidays)) return false;
  return !AIntl || ACall.ArgCount < 3 || PopWeekend(ACall, AWeekend);
}

// Counts and steps over working days with a given weekend and holidays.
class TWorkCalendar {
public:
  TWorkCalendar(const TWeekend& AWeekend, std::vector<int64_t> AHolidays, bool ADate1904)
      : FWeekend(AWeekend), FDate1904(ADate1904) {
    for (bool off : AWeekend) FPerWeek += off ? 0 : 1;
    // Only holidays on working days change anything.
    for (int64_t h : AHolidays)
      if (IsWorkday(h)) FHolidays.push_back(h);
  }

  int32_t PerWeek() const { return FPerWeek; }
  bool IsWorkday(int64_t ASerial) const { return !FWeekend[static_cast<size_t>(DayOfWeek(ASerial, FDate1904))]; }

  // Working days from AFrom to ATo, both included (AFrom <= ATo), before
  // holidays: whole weeks at once, then the days left over.
  int64_t WeekdaysBetween(int64_t AFrom, int64_t ATo) const {
    const int64_t days = ATo - AFrom + 1;
    int64_t count = days / 7 * FPerWeek;
    for (int64_t d = AFrom + days / 7 * 7; d <= ATo; ++d) count += IsWorkday(d) ? 1 : 0;
    return count;
  }
  // Holidays (on working days) from AFrom to ATo, both included.
  int64_t HolidaysBetween(int64_t AFrom, int64_t ATo) const {
    if (AFrom > ATo) return 0;
    return std::upper_bound(FHolidays.begin(), FHolidays.end(), ATo) -
           std::lower_bound(FHolidays.begin(), FHolidays.end(), AFrom);
  }
  int64_t WorkdaysBetween(int64_t AFrom, int64_t ATo) const {
    return WeekdaysBetween(AFrom, ATo) - HolidaysBetween(AFrom, ATo);
  }

  // The day ACount (> 0) working days after AFrom in direction AStep (1
  // or -1), holidays aside: whole weeks first, then day by day (at most a
  // week).
  int64_t StepWeekdays(int64_t AFrom, int64_t ACount, int32_t AStep) const {
    const int64_t weeks = (ACount - 1) / FPerWeek;
    int64_t day = AFrom + AStep * weeks * 7;
    int64_t left = ACount - weeks * FPerWeek;
    while (left > 0) {
      day += AStep;
      if (IsWorkday(day)) --left;
    }
    return day;
  }

  // The working day ACount working days away from AStart. Each round
  // steps over the holidays passed in the round before, so the rounds are
  // at most one more than the holidays.
  int64_t Step(int64_t AStart, int64_t ACount) const {
    if (ACount == 0) return AStart;
    const int32_t step = ACount > 0 ? 1 : -1;
    int64_t day = AStart, left = ACount > 0 ? ACount : -ACount;
    // Beyond the date range (with margin) the answer is #NUM! anyway.
    constexpr int64_t kFar = int64_t(1) << 40;
    while (left > 0 && day > -kFar && day < kFar) {
      const int64_t next = StepWeekdays(day, left, step);
      left = step > 0 ? HolidaysBetween(day + 1, next) : HolidaysBetween(next, day - 1);
      day = next;
    }
    // A round ending on a holiday counts it, so the last round ends on a
    // working day.
    return day;
  }

private:
  TWeekend FWeekend;
  bool FDate1904;
  int32_t FPerWeek = 0;
  std::vector<int64_t> FHolidays;
};

void NetWorkdays(TXLSFuncCall& ACall, bool AIntl) {
  TWeekend weekend{};
  std::vector<int64_t> holidays;
  int64_t start = 0, end = 0;
  if (!PopWeekendAndHolidays(ACall, AIntl, weekend, holidays) || !PopDate(ACall, end) || !PopDate(ACall, start))
    return;
  const TWorkCalendar calendar(weekend, std::move(holidays), Date1904(ACall));
  const int64_t count =
      start <= end ? calendar.WorkdaysBetween(start, end) : -calendar.WorkdaysBetween(end, start);
  ACall.Stack.Push(static_cast<double>(count));
}

void Workday(TXLSFuncCall& ACall, bool AIntl) {
  TWeekend weekend{};
  std::vector<int64_t> holidays;
  int64_t days = 0, start = 0;
  if (!PopWeekendAndHolidays(ACall, AIntl, weekend, holidays) || !PopWhole(ACall, 1e12, days) ||
      !PopDate(ACall, start))
    return;
  const TWorkCalendar calendar(weekend, std::move(holidays), Date1904(ACall));
  PushSerial(ACall, calendar.Step(start, days));
}

void DoNetWorkdaysIntl(TXLSFuncCall& ACall) { NetWorkdays(ACall, true); }
void DoWorkdayIntl(TXLSFuncCall& ACall) { Workday(ACall, true); }

// ---- Day counts --------------------------------------------------------------------

bool IsLastOfMonth(int32_t AYear, int32_t AMonth, int32_t ADay, bool ADate1904) {
  return ADay == DaysInMonth(AYear, AMonth, ADate1904);
}

double Days360Of(int32_t Y1, int32_t M1, int32_t D1, int32_t Y2, int32_t M2, int32_t D2) {
  return (double(Y2) * 360 + M2 * 30 + D2) - (double(Y1) * 360 + M1 * 30 + D1);
}

// The year lengths of YEARFRAC's actual/actual basis.
double AverageYearLength(int32_t AYear1, int32_t AYear2) {
  double days = 0.0;
  for (int32_t y = AYear1; y <= AYear2; ++y) days += IsLeapYear(y) ? 366 : 365;
  return days / (AYear2 - AYear1 + 1);
}

// True when the dates lie more than a year apart.
bool MoreThanAYear(int32_t Y1, int32_t M1, int32_t D1, int32_t Y2, int32_t M2, int32_t D2) {
  if (Y1 == Y2) return false;
  if (Y1 + 1 != Y2) return true;
  if (M1 != M2) return M1 < M2;
  return D1 < D2;
}

// Whether a span of at most a year counts a 29 February.
bool CountsLeapDay(int32_t Y1, int32_t M1, int32_t Y2, int32_t M2, int32_t D2) {
  if (IsLeapYear(Y1)) return Y1 == Y2 || M1 <= 2;
  if (IsLeapYear(Y2)) return M2 > 2 || (M2 == 2 && D2 == 29);
  return false;
}

}  // namespace

// ---- The calendar ------------------------------------------------------------------

int64_t MaxDateSerial(bool ADate1904) { return ADate1904 ? 2958465 - kDays1904 : 2958465; }

void SerialToDate(int64_t ASerial, bool ADate1904, int32_t& AYear, int32_t& AMonth, int32_t& ADay) {
  if (ADate1904) {
    CalendarDate(ASerial + kDays1904, AYear, AMonth, ADay);
    return;
  }
  if (ASerial == 0) {
    // The day before 1 January 1900.
    AYear = 1900, AMonth = 1, ADay = 0;
  } else if (ASerial == 60) {
    AYear = 1900, AMonth = 2, ADay = 29;
  } else {
    CalendarDate(ASerial < 60 ? ASerial + 1 : ASerial, AYear, AMonth, ADay);
  }
}

int64_t DateToSerialOf(int32_t AYear, int32_t AMonth, int64_t ADay, bool ADate1904) {
  const int64_t first = DateToSerial(AYear, AMonth, 1);
  return SystemSerial(first, ADate1904) + ADay - 1;
}

// ---- The functions -----------------------------------------------------------------

void DoDate(TXLSFuncCall& ACall) {
  int64_t year = 0, month = 0, day = 0;
  if (!PopWhole(ACall, 1e7, day) || !PopWhole(ACall, 1e7, month) || !PopWhole(ACall, 1e7, year)) return;
  if (year < 0 || year >= 10000) {
    ACall.Stack.Push(errNum);
    return;
  }
  if (year < 1900) year += 1900;
  int32_t y = 0, m = 0;
  if (!AddMonths(static_cast<int32_t>(year), 1, month - 1, y, m)) {
    ACall.Stack.Push(errNum);
    return;
  }
  PushSerial(ACall, DateToSerialOf(y, m, day, Date1904(ACall)));
}

void DoTime(TXLSFuncCall& ACall) {
  int64_t hour = 0, minute = 0, second = 0;
  // A part beyond a billion either way makes the total negative or too
  // large whatever the others are.
  if (!PopWhole(ACall, 1e9, second) || !PopWhole(ACall, 1e9, minute) || !PopWhole(ACall, 1e9, hour)) return;
  const int64_t total = hour * 3600 + minute * 60 + second;
  if (hour > 32767 || minute > 32767 || second > 32767 || total < 0) {
    ACall.Stack.Push(errNum);
    return;
  }
  ACall.Stack.Push(static_cast<double>(total % kSecondsPerDay) / kSecondsPerDay);
}

void DoExtractDateTime(TXLSFuncCall& ACall) {
  const bool date1904 = Date1904(ACall);
  int64_t returnType = 1;
  if (ACall.FuncId == kFuncWeekday && ACall.ArgCount > 1 && !PopWhole(ACall, 1e9, returnType)) return;
  double value = 0.0;
  if (!PopDateTime(ACall, value)) return;
  const int64_t serial = static_cast<int64_t>(value);
  // The time of day to the nearest millisecond (a time within half a
  // millisecond of midnight counts as 0:00). HOUR and MINUTE count whole
  // minutes of it; SECOND rounds to the nearest second within its minute
  // (59.6 seconds are second 0 of the same minute).
  const int64_t millis =
      std::llround((value - static_cast<double>(serial)) * kSecondsPerDay * 1000) % (kSecondsPerDay * 1000);
  const int64_t seconds = millis / 1000;
  int32_t y = 0, m = 0, d = 0;
  double result = 0.0;
  switch (ACall.FuncId) {
    case kFuncDay:
    case kFuncMonth:
    case kFuncYear:
      SerialToDate(serial, date1904, y, m, d);
      result = ACall.FuncId == kFuncDay ? d : ACall.FuncId == kFuncMonth ? m : y;
      break;
    case kFuncHour: result = static_cast<double>(seconds / 3600); break;
    case kFuncMinute: result = static_cast<double>(seconds / 60 % 60); break;
    case kFuncSecond: result = static_cast<double>((millis % 60000 + 500) / 1000 % 60); break;
    case kFuncWeekday: {
      const int32_t dow = DayOfWeek(serial, date1904);  // 0 Sunday
      int32_t first = 1;  // the day numbered 1 (0 for type 3, Monday)
      if (returnType != 3 && !WeekStartOf(returnType, first)) {
        ACall.Stack.Push(errNum);
        return;
      }
      result = (dow - first + 7) % 7 + (returnType == 3 ? 0 : 1);
      break;
    }
    default: ACall.Stack.Push(errNA); return;
  }
  ACall.Stack.Push(result);
}

void DoWeekNum(TXLSFuncCall& ACall) {
  const bool date1904 = Date1904(ACall);
  int64_t returnType = 1;
  if (ACall.ArgCount > 1 && !PopWhole(ACall, 1e9, returnType)) return;
  int64_t serial = 0;
  if (!PopDate(ACall, serial)) return;
  int32_t y = 0, m = 0, d = 0;
  if (returnType == 21) {
    // ISO weeks start on Monday; week 1 holds the year's first Thursday, so
    // a week belongs to the year of its Thursday.
    const int64_t monday = serial - (DayOfWeek(serial, date1904) + 6) % 7;
    SerialToDate(monday + 3, date1904, y, m, d);
    ACall.Stack.Push(static_cast<double>((monday + 3 - DateToSerialOf(y, 1, 1, date1904)) / 7 + 1));
    return;
  }
  int32_t first = 0;  // the day weeks start on, 0 Sunday
  if (!WeekStartOf(returnType, first)) {
    ACall.Stack.Push(errNum);
    return;
  }
  // Week 1 is the week of 1 January, whatever day it falls on.
  SerialToDate(serial, date1904, y, m, d);
  const int64_t january1 = DateToSerialOf(y, 1, 1, date1904);
  const int64_t offset = (DayOfWeek(january1, date1904) - first + 7) % 7;
  ACall.Stack.Push(static_cast<double>((serial - january1 + offset) / 7 + 1));
}

void DoNow(TXLSFuncCall& ACall) {
  const double now = NowLocal();
  ACall.Stack.Push(Date1904(ACall) ? now - kDays1904 : now);
}

void DoToday(TXLSFuncCall& ACall) {
  const double today = std::floor(NowLocal());
  ACall.Stack.Push(Date1904(ACall) ? today - kDays1904 : today);
}

void DoDateValue(TXLSFuncCall& ACall) {
  std::u16string text;
  double serial = 0.0;
  if (!PopText(ACall, text)) return;
  if (TextToSerial(ACall, text, serial))
    ACall.Stack.Push(std::floor(serial));
  else
    ACall.Stack.Push(errValue);
}

void DoTimeValue(TXLSFuncCall& ACall) {
  std::u16string text;
  double serial = 0.0;
  if (!PopText(ACall, text)) return;
  if (!TextToSerial(ACall, text, serial)) {
    ACall.Stack.Push(errValue);
    return;
  }
  // The fraction of the day ("25:00" is an hour past one), to the
  // millisecond: the serial's whole days cost the fraction its last bits,
  // which a text of whole seconds never has.
  constexpr double kMsPerDay = 86400000.0;
  double ms = std::round((serial - std::floor(serial)) * kMsPerDay);
  if (ms >= kMsPerDay) ms -= kMsPerDay;
  ACall.Stack.Push(ms / kMsPerDay);
}

void DoEDate(TXLSFuncCall& ACall) { MoveByMonths(ACall, false); }
void DoEOMonth(TXLSFuncCall& ACall) { MoveByMonths(ACall, true); }

void DoDays360(TXLSFuncCall& ACall) {
  // The function table admits up to 254 arguments; those after the third
  // are passed over, and one argument is #VALUE!.
  bool european = false;
  while (ACall.Stack.ArgsLeft() > 3) ACall.Stack.PopRes();
  if (ACall.ArgCount < 2) {
    while (ACall.Stack.ArgsLeft() > 0) ACall.Stack.PopRes();
    ACall.Stack.Push(errValue);
    return;
  }
  if (ACall.ArgCount >= 3 && !ACall.Stack.PopResBoolean(european)) return;
  const bool date1904 = Date1904(ACall);
  int64_t start = 0, end = 0;
  if (!PopDate(ACall, end) || !PopDate(ACall, start)) return;
  int32_t y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
  SerialToDate(start, date1904, y1, m1, d1);
  SerialToDate(end, date1904, y2, m2, d2);
  if (european) {
    d1 = std::min(d1, 30);
    d2 = std::min(d2, 30);
  } else {
    if (IsLastOfMonth(y1, m1, d1, date1904)) d1 = 30;
    if (IsLastOfMonth(y2, m2, d2, date1904)) {
      if (d1 < 30) {
        d2 = 1;
        if (++m2 > 12) m2 = 1, ++y2;
      } else {
        d2 = 30;
      }
    }
  }
  ACall.Stack.Push(Days360Of(y1, m1, d1, y2, m2, d2));
}

void DoYearfrac(TXLSFuncCall& ACall) {
  const bool date1904 = Date1904(ACall);
  int64_t basis = 0, start = 0, end = 0;
  if (ACall.ArgCount >= 3 && !PopWhole(ACall, 1e9, basis)) return;
  if (!PopDate(ACall, end) || !PopDate(ACall, start)) return;
  if (basis < 0 || basis > 4) {
    ACall.Stack.Push(errNum);
    return;
  }
  if (end < start) std::swap(start, end);
  const double days = static_cast<double>(end - start);
  int32_t y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
  SerialToDate(start, date1904, y1, m1, d1);
  SerialToDate(end, date1904, y2, m2, d2);
  double result = 0.0;
  switch (basis) {
    case 0:
      // The US 30/360 rules, the first that applies.
      if (d1 == 31 && d2 == 31) {
        d1 = d2 = 30;
      } else if (d1 == 31) {
        d1 = 30;
      } else if (d1 == 30 && d2 == 31) {
        d2 = 30;
      } else if (m1 == 2 && IsLastOfMonth(y1, m1, d1, date1904)) {
        d1 = 30;
        if (m2 == 2 && IsLastOfMonth(y2, m2, d2, date1904)) d2 = 30;
      }
      result = Days360Of(y1, m1, d1, y2, m2, d2) / 360;
      break;
    case 1: {
      double yearLength = 365;
      if (MoreThanAYear(y1, m1, d1, y2, m2, d2))
        yearLength = AverageYearLength(y1, y2);
      else if (CountsLeapDay(y1, m1, y2, m2, d2))
        yearLength = 366;
      result = days / yearLength;
      break;
    }
    case 2: result = days / 360; break;
    case 3: result = days / 365; break;
    default:
      result = Days360Of(y1, m1, std::min(d1, 30), y2, m2, std::min(d2, 30)) / 360;
      break;
  }
  ACall.Stack.Push(result);
}

void DoNetWorkdays(TXLSFuncCall& ACall) { NetWorkdays(ACall, false); }
void DoWorkday(TXLSFuncCall& ACall) { Workday(ACall, false); }

void RegisterDateFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncDate, DoDate);
  ATable.Add(kFuncTime, DoTime);
  for (int32_t id : {kFuncDay, kFuncMonth, kFuncYear, kFuncWeekday, kFuncHour, kFuncMinute, kFuncSecond})
    ATable.Add(id, DoExtractDateTime);
  ATable.Add(kFuncNow, DoNow);
  ATable.Add(kFuncWeekNum, DoWeekNum);
  ATable.Add(kFuncToday, DoToday);
  ATable.Add(kFuncDateValue, DoDateValue);
  ATable.Add(kFuncTimeValue, DoTimeValue);
  ATable.Add(kFuncDays360, DoDays360);
  ATable.Add(kFuncEDate, DoEDate);
  ATable.Add(kFuncEOMonth, DoEOMonth);
  ATable.Add(kFuncYearfrac, DoYearfrac);
  ATable.Add(kFuncNetworkdays, DoNetWorkdays);
  ATable.Add(kFuncNetworkdaysIntl, DoNetWorkdaysIntl);
  ATable.Add(kFuncWorkday, DoWorkday);
  ATable.Add(kFuncWorkdayIntl, DoWorkdayIntl);
}

}  // namespace xls
