#pragma once
// The date and time worksheet functions. Each reads its arguments from the
// value stack, last argument first, and leaves exactly one result (see
// XLSFunctionDispatch.h for the call).
//
// Dates are serial numbers of the workbook's date system. In the 1900
// system 1 is 1 January 1900 and the year 1900 counts a 29 February (serial
// 60) that the calendar never had, as stored files expect: from 1 March 1900
// (61) on the serial is the number of days since 30 December 1899, and 0 is
// the day before 1 January 1900 ("0 January 1900"). In the 1904 system 0 is
// 1 January 1904. The fraction of a serial is the time of day. A date
// argument is a number (a text that reads as a date or a number counts)
// from 0 to the serial of 31 December 9999; outside that it is #NUM!.

#include <cstdint>

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// DATE(year, month, day): years 0 to 1899 count from 1900; months and days
// out of their range carry over into the years and months; below year 0,
// from year 10000 on or outside the date range #NUM!.
void DoDate(TXLSFuncCall& ACall);
// TIME(hour, minute, second): the fraction of the day, each part truncated
// and carried over; a part above 32767 or a negative total is #NUM!; whole
// days are dropped.
void DoTime(TXLSFuncCall& ACall);
// DAY, MONTH, YEAR, HOUR, MINUTE, SECOND and WEEKDAY(serial [, return type])
// by the call's id. The time of day is rounded to the nearest millisecond;
// HOUR and MINUTE truncate it, SECOND rounds to the nearest second within
// the minute (a 60th second is 0).
// WEEKDAY's return types: 1 Sunday 1 .. Saturday 7, 2 Monday 1 .. Sunday 7,
// 3 Monday 0 .. Sunday 6, 11 .. 17 the week starting on Monday .. Sunday
// numbered from 1; any other type is #NUM!.
void DoExtractDateTime(TXLSFuncCall& ACall);
// WEEKNUM(serial [, return type]): the week of the year, the week holding
// 1 January being week 1; return type 1 weeks start on Sunday, 2 on Monday,
// 11 .. 17 on Monday .. Sunday; 21 the ISO week (Monday to Sunday, week 1
// holding the year's first Thursday). Any other type is #NUM!.
void DoWeekNum(TXLSFuncCall& ACall);
// NOW() and TODAY(): the local time of the system clock.
void DoNow(TXLSFuncCall& ACall);
void DoToday(TXLSFuncCall& ACall);
// DATEVALUE(text): the date a text names, as a whole serial (a time after
// it is ignored); TIMEVALUE(text): the time of day a text names (a date
// before it is ignored). Anything else, or a text that names none, #VALUE!.
void DoDateValue(TXLSFuncCall& ACall);
void DoTimeValue(TXLSFuncCall& ACall);
// EDATE(start, months) and EOMONTH(start, months): the same day (at most
// the month's last) or the last day of the month so many months away.
void DoEDate(TXLSFuncCall& ACall);
void DoEOMonth(TXLSFuncCall& ACall);
// DAYS360(start, end [, european]): days between the dates counted as
// twelve months of 30 days. The US method moves a start on the last day of
// its month to the 30th, and an end on the last day of its month to the 1st
// of the next month when the start is before the 30th, otherwise to the
// 30th; the European method moves a 31st of either to the 30th.
void DoDays360(TXLSFuncCall& ACall);
// YEARFRAC(start, end [, basis]): the part of a year between two dates;
// basis 0 US 30/360, 1 actual/actual, 2 actual/360, 3 actual/365, 4
// European 30/360; another basis is #NUM!.
void DoYearfrac(TXLSFuncCall& ACall);
// NETWORKDAYS(start, end [, holidays]) and NETWORKDAYS.INTL(start, end
// [, weekend [, holidays]]): the working days from start to end, both
// included (negative when end is before start). WORKDAY(start, days
// [, holidays]) and WORKDAY.INTL(start, days [, weekend [, holidays]]): the
// working day that lies so many working days after (or before) start.
// The weekend is a number (1 Saturday and Sunday .. 7 Friday and Saturday,
// 11 Sunday alone .. 17 Saturday alone) or a text of seven 0 and 1 from
// Monday to Sunday, 1 marking a day off; any other number is #NUM!, a text
// of another shape, one that leaves no working day or an empty cell
// #VALUE!. Holidays are numbers, or date texts in an array (empty cells are
// passed over; a text or Boolean in a cell is #VALUE!); each counts once. Both are computed week by week: the time
// does not grow with the distance between the dates.
void DoNetWorkdays(TXLSFuncCall& ACall);
void DoWorkday(TXLSFuncCall& ACall);

// ---- The calendar of the date systems (shared with the tests).

// The last serial of the date system (31 December 9999).
int64_t MaxDateSerial(bool ADate1904);
// The year, month and day of a whole serial from 0 to MaxDateSerial.
void SerialToDate(int64_t ASerial, bool ADate1904, int32_t& AYear, int32_t& AMonth, int32_t& ADay);
// The serial of a day of a month (month 1..12, the day any number: it
// carries over); the 1900 system's year 1900 has a 29 February.
int64_t DateToSerialOf(int32_t AYear, int32_t AMonth, int64_t ADay, bool ADate1904);

}  // namespace xls
