/*
 * Checks the conversion between Unix seconds and day-count date values, where 25569.0 is the Unix
 * epoch and the fraction is the time of day, and then the readings of the clock and the local time
 * zone. The fixed cases and random round trips are repeatable; the clock readings are bracketed by
 * calls to time(). The time-zone test changes TZ for the whole process and restores it at its end.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "platform/Exception.h"

namespace xls {
namespace {

TEST(Clock, UnixTimeAndDateTimeValues) {
  const struct {
    int64_t Unix;
    TDateTime Value;
  } cases[] = {
      {0, 25569.0},
      {86400, 25570.0},
      {43200, 25569.5},
      {-25569LL * 86400, 0.0},              // 1899-12-30
      {-25571LL * 86400 + 64800, -1.25},    // plain negative number: 18:00 on 1899-12-28
      {1700000000, 45244.92592592593},      // 2023-11-14 22:13:20
      {253402300799, 2958465.999988426},    // 9999-12-31 23:59:59
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(UnixToDateTime(c.Unix), c.Value, 1e-9) << c.Unix;
    EXPECT_EQ(DateTimeToUnix(c.Value), c.Unix) << c.Unix;
  }
  EXPECT_EQ(UnixToDateTime(0), kUnixEpochDateTime);
  EXPECT_EQ(UnixToDateTime(-25571LL * 86400 + 64800), -1.25);
}

TEST(Clock, RoundsToTheNearestSecondAndRoundTrips) {
  EXPECT_EQ(DateTimeToUnix(25569.0 + 0.4 / 86400), 0);
  EXPECT_EQ(DateTimeToUnix(25569.0 + 0.6 / 86400), 1);
  EXPECT_EQ(DateTimeToUnix(25569.0 - 0.6 / 86400), -1);
  std::mt19937_64 rng(3);
  // At 1e11 seconds a value is about 1.18 million days, where doubles lie 2^-32 day or some 20
  // microseconds apart, so rounding finds the exact second again.
  std::uniform_int_distribution<int64_t> seconds(-100000000000LL, 100000000000LL);
  for (int i = 0; i < 100000; ++i) {
    const int64_t s = seconds(rng);
    ASSERT_EQ(DateTimeToUnix(UnixToDateTime(s)), s);
  }
  EXPECT_THROW(DateTimeToUnix(1e300), EConvertError);
  EXPECT_THROW(DateTimeToUnix(std::numeric_limits<double>::quiet_NaN()), EConvertError);
  EXPECT_THROW(DateTimeToUnix(-std::numeric_limits<double>::infinity()), EConvertError);
}

TEST(Clock, NowIsTheSystemTime) {
  const int64_t before = time(nullptr);
  const int64_t now = DateTimeToUnix(NowUTC());
  const int64_t after = time(nullptr);
  // DateTimeToUnix rounds to the nearest second while time() drops the fraction, so the result may
  // be one past "after".
  EXPECT_GE(now, before - 1);
  EXPECT_LE(now, after + 1);
  // Local time is UTC moved by the offset of the moment.
  const TDateTime utc = NowUTC();
  const TDateTime local = NowLocal();
  const double offsetDays = LocalUtcOffsetMinutes(DateTimeToUnix(utc)) / 1440.0;
  EXPECT_NEAR(local - utc, offsetDays, 5.0 / 86400);
}

TEST(Clock, LocalOffsetFollowsTheTimeZone) {
  const char* old = std::getenv("TZ");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  const int64_t winter = 1705320000;  // 2024-01-15 12:00 UTC
  const int64_t summer = 1721044800;  // 2024-07-15 12:00 UTC
  // POSIX zone strings count hours west of Greenwich: CET-1 is 60 minutes east and 3:30 gives
  // -210. No tzset() follows setenv here, so LocalUtcOffsetMinutes has to notice the new zone
  // itself.
  setenv("TZ", "UTC0", 1);
  EXPECT_EQ(LocalUtcOffsetMinutes(winter), 0);
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  EXPECT_EQ(LocalUtcOffsetMinutes(winter), 60);
  EXPECT_EQ(LocalUtcOffsetMinutes(summer), 120);
  setenv("TZ", "<-0330>3:30", 1);
  EXPECT_EQ(LocalUtcOffsetMinutes(summer), -210);
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace xls
