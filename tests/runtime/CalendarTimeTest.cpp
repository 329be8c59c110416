// Calendar fields of moments in UTC and in a fixed local zone, and back from UTC fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/CalendarTime.h"
#include "runtime/TimeZoneVariable.h"

namespace kavex {
namespace {

class CalendarTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) oldZone_ = zone;
    // Five hours behind UTC, no daylight saving: the same on every C library.
    SetTimeZoneVariable("EST5");
  }
  void TearDown() override { SetTimeZoneVariable(oldZone_ ? oldZone_->c_str() : nullptr); }

  std::optional<std::string> oldZone_;
};

TEST_F(CalendarTimeTest, MomentsReadAsUtcAndLocalFieldsAndBack) {
  struct Case {
    std::time_t time;
    int year, month, day, hour, minute, second, localHour, localDay;
  };
  const Case cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 19, 31},
      {951782400, 2000, 2, 29, 0, 0, 0, 19, 28},
      {1709634615, 2024, 3, 5, 10, 30, 15, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const std::tm utc = UtcCalendarTime(c.time);
    EXPECT_EQ(utc.tm_year + 1900, c.year);
    EXPECT_EQ(utc.tm_mon + 1, c.month);
    EXPECT_EQ(utc.tm_mday, c.day);
    EXPECT_EQ(utc.tm_hour, c.hour);
    EXPECT_EQ(utc.tm_min, c.minute);
    EXPECT_EQ(utc.tm_sec, c.second);
    const std::tm local = LocalCalendarTime(c.time);
    EXPECT_EQ(local.tm_hour, c.localHour);
    EXPECT_EQ(local.tm_mday, c.localDay);
    EXPECT_EQ(TimeFromUtcCalendar(utc), c.time);
  }
}

TEST_F(CalendarTimeTest, UtcFieldsOutOfRangeCarryOver) {
  std::tm fields{};
  fields.tm_year = 124;
  fields.tm_mon = 1;
  fields.tm_mday = 30;                                 // 30 February 2024 is 1 March
  fields.tm_hour = 24;                                 // and the next day's midnight
  fields.tm_isdst = 1;                                 // ignored
  EXPECT_EQ(TimeFromUtcCalendar(fields), 1709337600);  // 2024-03-02 00:00:00 UTC
}

}  // namespace
}  // namespace kavex
