#include "platform/Clock.h"

#include <cmath>
#include <ctime>

#include "platform/Exception.h"

namespace xls {

namespace {

constexpr double kSecondsPerDay = 86400.0;

}  // namespace

TDateTime NowUTC() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return UnixToDateTime(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 / kSecondsPerDay;
}

TDateTime NowLocal() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return UnixToDateTime(now.tv_sec + int64_t(LocalUtcOffsetMinutes(now.tv_sec)) * 60) +
         static_cast<double>(now.tv_nsec) / 1e9 / kSecondsPerDay;
}

int32_t LocalUtcOffsetMinutes(int64_t AUnixSeconds) {
  const auto moment = static_cast<time_t>(AUnixSeconds);
  // localtime_r need not look at TZ again; tzset makes a changed TZ count.
  tzset();
  tm local{};
  if (!localtime_r(&moment, &local)) return 0;  // outside the C library's range
  return static_cast<int32_t>(local.tm_gmtoff / 60);
}

TDateTime UnixToDateTime(int64_t AUnixSeconds) {
  // Whole days and the second of the day separately, so that the time of
  // day keeps its precision for large values. Dates before 1899-12-30 are
  // plain negative numbers (-1.25 is 18:00 on 1899-12-28).
  int64_t days = AUnixSeconds / 86400;
  int64_t seconds = AUnixSeconds % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  return kUnixEpochDateTime + static_cast<double>(days) + static_cast<double>(seconds) / kSecondsPerDay;
}

int64_t DateTimeToUnix(TDateTime AValue) {
  const double seconds = std::round((AValue - kUnixEpochDateTime) * kSecondsPerDay);
  // int64 seconds reach far beyond any calendar; beyond them the value is no date.
  if (!(std::fabs(seconds) < 9.2e18)) throw EConvertError("Invalid date-time value");
  return static_cast<int64_t>(seconds);
}

}  // namespace xls
