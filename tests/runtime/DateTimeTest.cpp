// TDateTime encoding and decoding (including dates before 1899-12-30), the clocks and week days.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "runtime/DateTime.h"
#include "runtime/Exceptions.h"
#include "runtime/TimeZoneVariable.h"

namespace kavex {
namespace {

// Pairs calendar parts with the expected TDateTime, which is whole days from 1899-12-30 plus the
// elapsed fraction of the day.
struct Row {
  const char* name;
  TDateTimeParts parts;
  TDateTime value;
};

// Before day zero, the integer part names the day and the fraction is time read without sign:
// 1899-12-29 06:00 is -1.25, not -1 + 0.25. The valid span runs from -693593 (0001-01-01) to
// 2958465 (9999-12-31).
const Row kRows[] = {
    {"day zero", {1899, 12, 30, 0, 0, 0, 0}, 0},
    {"first of 1900", {1900, 1, 1, 0, 0, 0, 0}, 2},
    {"Unix epoch", {1970, 1, 1, 0, 0, 0, 0}, 25569},
    {"leap day noon", {2024, 2, 29, 12, 0, 0, 0}, 45351.5},
    {"evening of a leap century", {2000, 2, 29, 18, 0, 0, 0}, 36585.75},
    {"day before day zero, 06:00", {1899, 12, 29, 6, 0, 0, 0}, -1.25},
    {"a month before, 18:00", {1899, 11, 30, 18, 0, 0, 0}, -30.75},
    {"first valid day", {1, 1, 1, 0, 0, 0, 0}, -693593},
    {"last valid day", {9999, 12, 31, 0, 0, 0, 0}, 2958465},
};

// Comparing field by field means a failure names the field that differs.
void ExpectParts(const TDateTimeParts& actual, const TDateTimeParts& expected) {
  EXPECT_EQ(actual.Year, expected.Year);
  EXPECT_EQ(actual.Month, expected.Month);
  EXPECT_EQ(actual.Day, expected.Day);
  EXPECT_EQ(actual.Hour, expected.Hour);
  EXPECT_EQ(actual.Minute, expected.Minute);
  EXPECT_EQ(actual.Second, expected.Second);
  EXPECT_EQ(actual.MilliSecond, expected.MilliSecond);
}

TEST(DateTime, EncodesAndDecodesKnownDates) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    const TDateTimeParts& p = r.parts;
    EXPECT_DOUBLE_EQ(
        EncodeDateTime(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MilliSecond), r.value);
    ExpectParts(DecodeDateTime(r.value), p);
  }
}

TEST(DateTime, NegativeValuesKeepTheirTimeOfDayWithoutSign) {
  // -0.25 has integer part 0, so it decodes to day zero at 06:00 and not at 18:00 of the day
  // before.
  ExpectParts(DecodeDateTime(-0.25), {1899, 12, 30, 6, 0, 0, 0});
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDate(-1.75, y, m, d);
  DecodeTime(-1.75, h, n, s, ms);
  // Packing the date as y*10000+m*100+d lets one comparison cover all three fields: day -1 is
  // 1899-12-29, and the .75 gives 18:00.
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 18);
}

// Every listed millisecond offset must round-trip exactly, including the last millisecond of a day
// (86'399'999) and days before day zero.
TEST(DateTime, EveryMillisecondSurvivesARoundTrip) {
  const TDateTimeParts days[] = {
      {1899, 12, 30}, {1850, 6, 15}, {2024, 2, 29}, {9999, 12, 31}, {1, 1, 1}};
  const int times[] = {0, 1, 499, 500, 999, 59'999, 43'200'001, 86'399'999};
  for (const TDateTimeParts& day : days) {
    for (int t : times) {
      // Splits t into its parts; for example, 43'200'001 gives 12 hours, 0 minutes, 0 seconds and
      // 1 millisecond.
      const TDateTimeParts p{day.Year,        day.Month,     day.Day, t / 3'600'000,
                             t / 60'000 % 60, t / 1000 % 60, t % 1000};
      SCOPED_TRACE(std::to_string(p.Year) + "/" + std::to_string(t));
      TDateTime value = 0;
      // ASSERT ends the test on failure, since decoding a value that was never encoded would test
      // nothing.
      ASSERT_TRUE(TryEncodeDateTime(p, value));
      ExpectParts(DecodeDateTime(value), p);
    }
  }
}

TEST(DateTime, RefusesInvalidArguments) {
  // The dates cover a non-leap February 29, years 0 and 10000, months 0 and 13, April 31 and day
  // 0. The value is seeded with 7 to show that a failed TryEncodeDate leaves it unchanged.
  const TDateTimeParts dates[] = {{2023, 2, 29}, {0, 1, 1},     {10000, 1, 1}, {2024, 13, 1},
                                  {2024, 0, 1},  {2024, 4, 31}, {2024, 1, 0}};
  for (const TDateTimeParts& p : dates) {
    SCOPED_TRACE(std::to_string(p.Year) + "-" + std::to_string(p.Month) + "-" +
                 std::to_string(p.Day));
    TDateTime value = 7;
    EXPECT_FALSE(TryEncodeDate(p.Year, p.Month, p.Day, value));
    EXPECT_EQ(value, 7);
    EXPECT_THROW(EncodeDate(p.Year, p.Month, p.Day), EConvertError);
  }
  // The fields follow the TDateTimeParts order (year, month, day, hour, minute, second,
  // millisecond), so each time puts one field one past its maximum or below zero.
  const TDateTimeParts times[] = {{0, 0, 0, 24, 0, 0, 0},
                                  {0, 0, 0, 0, 60, 0, 0},
                                  {0, 0, 0, 0, 0, 60, 0},
                                  {0, 0, 0, 0, 0, 0, 1000},
                                  {0, 0, 0, -1, 0, 0, 0}};
  for (const TDateTimeParts& p : times) {
    EXPECT_THROW(EncodeTime(p.Hour, p.Minute, p.Second, p.MilliSecond), EConvertError);
  }
  try {
    EncodeDate(2023, 2, 29);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument to date encode");
  }
  // 1e10 lies above the last valid day (2958465) and -700000 below the first (-693593), so both
  // must be refused along with NaN and infinity.
  for (double bad : {std::nan(""), 1e10, -700000.0, HUGE_VAL}) {
    EXPECT_THROW(DecodeDateTime(bad), EConvertError);
  }
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
  // Day numbers run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(DayOfWeek(0), 7);                        // 1899-12-30, a Saturday
  EXPECT_EQ(DayOfWeek(-1.25), 6);                    // Friday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 2, 29)), 5);  // Thursday
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);      // Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(2023, 1, 1)), 1);   // Sunday
}

// Builds UTC independently of the code under test: milliseconds since the Unix epoch become days
// and are added to kUnixDateDelta, the day number of 1970-01-01 (25569 in the rows above).
TDateTime SystemClockAsUtc() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return kUnixDateDelta + static_cast<double>(ms) / kMSecsPerDay;
}

TEST(DateTime, NowUtcReadsTheSystemClock) {
  const TDateTime before = SystemClockAsUtc();
  const TDateTime now = NowUTC();
  const TDateTime after = SystemClockAsUtc();
  const double oneMs = 1.0 / kMSecsPerDay;
  // NowUTC is bracketed by two independent readings, with one millisecond of slack on each side
  // for rounding.
  EXPECT_GE(now, before - oneMs);
  EXPECT_LE(now, after + oneMs);
}

// Sets the process time zone for one test and puts the previous one back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    // The old value is copied into a string, because a pointer from getenv may not survive a later
    // change to the environment.
    if (const char* old = std::getenv("TZ")) FOld = old;
    SetTimeZoneVariable(zone);
  }
  // Puts the old zone back, or removes TZ if the test started without one.
  ~ZoneGuard() { SetTimeZoneVariable(FOld ? FOld->c_str() : nullptr); }

 private:
  // Empty when TZ was unset before the guard.
  std::optional<std::string> FOld;
};

TEST(DateTime, NowIsLocalTime) {
  struct Case {
    const char* zone;
    double hoursEastOfUtc;
  };
  for (const Case& c : {Case{"EST5", -5}, Case{"IST-5:30", 5.5}, Case{"UTC0", 0}}) {
    SCOPED_TRACE(c.zone);
    const ZoneGuard zone(c.zone);
    // The difference in days times 24 gives the offset in hours. POSIX TZ strings count hours west
    // of UTC, so "EST5" is -5 and "IST-5:30" is +5.5.
    const double hours = (Now() - NowUTC()) * 24;
    // The two readings are microseconds apart; a quarter hour is far from any other zone.
    EXPECT_NEAR(hours, c.hoursEastOfUtc, 0.25);
  }
}

}  // namespace
}  // namespace kavex
