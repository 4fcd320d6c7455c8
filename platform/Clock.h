#pragma once
// Wall-clock time as TDateTime values: days since 1899-12-30, the fraction
// being the time of day.

#include <cstdint>

namespace xls {

using TDateTime = double;

constexpr TDateTime kUnixEpochDateTime = 25569.0;  // 1970-01-01

TDateTime NowUTC();
TDateTime NowLocal();
// The local time's offset from UTC at the given UTC moment, in minutes.
int32_t LocalUtcOffsetMinutes(int64_t AUnixSeconds);
TDateTime UnixToDateTime(int64_t AUnixSeconds);
// Rounded to the nearest second.
int64_t DateTimeToUnix(TDateTime AValue);

}  // namespace xls
