#include "runtime/CalendarTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/TimeZoneVariable.h"

namespace kavex {
namespace {

struct TCalendarCase {
  std::time_t Moment;
  int Year, Month, Day, Hour, Minute, Second, WeekDay, YearDay;
};

// Moments around the epoch, before it, leap days and the turn of centuries.
constexpr TCalendarCase kCases[] = {
    {0, 1970, 1, 1, 0, 0, 0, 4, 0},           {-1, 1969, 12, 31, 23, 59, 59, 3, 364},
    {951782400, 2000, 2, 29, 0, 0, 0, 2, 59}, {4107542399, 2100, 2, 28, 23, 59, 59, 0, 58},
    {4107542400, 2100, 3, 1, 0, 0, 0, 1, 59}, {-2208988800, 1900, 1, 1, 0, 0, 0, 1, 0},
    {-62135596800, 1, 1, 1, 0, 0, 0, 1, 0},   {1709210096, 2024, 2, 29, 12, 34, 56, 4, 59},
};

TEST(CalendarTime, UtcCalendarTimeAndBackAgree) {
  for (const TCalendarCase& c : kCases) {
    SCOPED_TRACE(c.Moment);
    const std::tm tm = UtcCalendarTime(c.Moment);
    EXPECT_EQ(tm.tm_year + 1900, c.Year);
    EXPECT_EQ(tm.tm_mon + 1, c.Month);
    EXPECT_EQ(tm.tm_mday, c.Day);
    EXPECT_EQ(tm.tm_hour, c.Hour);
    EXPECT_EQ(tm.tm_min, c.Minute);
    EXPECT_EQ(tm.tm_sec, c.Second);
    EXPECT_EQ(tm.tm_wday, c.WeekDay);
    EXPECT_EQ(tm.tm_yday, c.YearDay);
    EXPECT_EQ(tm.tm_isdst, 0);
    EXPECT_EQ(TimeFromUtcCalendar(tm), c.Moment);
  }
}

TEST(CalendarTime, FieldsOutOfRangeCarryOver) {
  std::tm tm{};
  tm.tm_year = 2023 - 1900;
  tm.tm_mon = 13;                                  // February of the next year
  tm.tm_mday = 30;                                 // one day past its 29th
  tm.tm_hour = -1;                                 // an hour before midnight
  EXPECT_EQ(TimeFromUtcCalendar(tm), 1709247600);  // 2024-02-29 23:00:00
}

TEST(CalendarTime, AMomentWhoseYearDoesNotFitIsRefused) {
  EXPECT_THROW(UtcCalendarTime(std::numeric_limits<std::time_t>::max()), std::runtime_error);
}

// Sets the process time zone for one test and puts the previous one back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) FOld = old;
    SetTimeZoneVariable(zone);
  }
  ~ZoneGuard() { SetTimeZoneVariable(FOld ? FOld->c_str() : nullptr); }

 private:
  std::optional<std::string> FOld;
};

TEST(CalendarTime, LocalCalendarTimeReadsTheZone) {
  struct Case {
    const char* Zone;
    int Day, Hour, Minute;
  };
  // 1971-01-02 03:04:05 UTC
  const std::time_t moment = 31633445;
  for (const Case& c :
       {Case{"EST5", 1, 22, 4}, Case{"IST-5:30", 2, 8, 34}, Case{"UTC0", 2, 3, 4}}) {
    SCOPED_TRACE(c.Zone);
    const ZoneGuard zone(c.Zone);
    const std::tm tm = LocalCalendarTime(moment);
    EXPECT_EQ(tm.tm_year + 1900, 1971);
    EXPECT_EQ(tm.tm_mday, c.Day);
    EXPECT_EQ(tm.tm_hour, c.Hour);
    EXPECT_EQ(tm.tm_min, c.Minute);
    EXPECT_EQ(tm.tm_sec, 5);
  }
}

}  // namespace
}  // namespace kavex
