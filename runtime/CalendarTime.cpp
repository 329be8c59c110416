// UTC conversions by the proleptic Gregorian calendar's arithmetic, the same on every system (the
// Windows C runtime refuses moments before 1970 in its UTC functions; timegm does not).
#include "runtime/CalendarTime.h"

#include <climits>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace kavex {

namespace {

using Wide = std::int64_t;

// Floor division, for days and months before the epoch.
Wide FloorDiv(Wide a, Wide b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Days from 1970-01-01 to year-month-day (month 1..12) in the proleptic Gregorian calendar.
Wide DaysFromCivil(Wide year, Wide month, Wide day) {
  year -= month <= 2 ? 1 : 0;
  const Wide era = FloorDiv(year, 400);
  const Wide yearOfEra = year - era * 400;
  const Wide dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const Wide dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct TCivil {
  Wide Year;
  int Month;  // 1..12
  int Day;    // 1..31
};

TCivil CivilFromDays(Wide days) {
  days += 719468;
  const Wide era = FloorDiv(days, 146097);
  const Wide dayOfEra = days - era * 146097;
  const Wide yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const Wide dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const Wide mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

std::tm UtcCalendarTime(std::time_t moment) {
  const Wide seconds = static_cast<Wide>(moment);
  const Wide days = FloorDiv(seconds, 86400);
  const Wide secondOfDay = seconds - days * 86400;
  const TCivil civil = CivilFromDays(days);
  if (civil.Year - 1900 > INT_MAX || civil.Year - 1900 < INT_MIN) {
    throw std::runtime_error("The moment's year does not fit a calendar time");
  }
  std::tm tm{};
  tm.tm_year = static_cast<int>(civil.Year - 1900);
  tm.tm_mon = civil.Month - 1;
  tm.tm_mday = civil.Day;
  tm.tm_hour = static_cast<int>(secondOfDay / 3600);
  tm.tm_min = static_cast<int>(secondOfDay / 60 % 60);
  tm.tm_sec = static_cast<int>(secondOfDay % 60);
  tm.tm_wday = static_cast<int>(days + 4 - FloorDiv(days + 4, 7) * 7);  // 1970-01-01: Thursday
  tm.tm_yday = static_cast<int>(days - DaysFromCivil(civil.Year, 1, 1));
  tm.tm_isdst = 0;
  return tm;
}

std::time_t TimeFromUtcCalendar(std::tm utc) {
  // Months carry into years first; days, hours, minutes and seconds carry through the day count.
  const Wide monthIndex = static_cast<Wide>(utc.tm_mon);
  const Wide year = static_cast<Wide>(utc.tm_year) + 1900 + FloorDiv(monthIndex, 12);
  const Wide month = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
  const Wide days = DaysFromCivil(year, month, 1) + static_cast<Wide>(utc.tm_mday) - 1;
  const Wide seconds = days * 86400 + static_cast<Wide>(utc.tm_hour) * 3600 +
                       static_cast<Wide>(utc.tm_min) * 60 + static_cast<Wide>(utc.tm_sec);
  if (seconds < static_cast<Wide>(std::numeric_limits<std::time_t>::min()) ||
      seconds > static_cast<Wide>(std::numeric_limits<std::time_t>::max())) {
    throw std::runtime_error("The calendar time does not fit a moment");
  }
  return static_cast<std::time_t>(seconds);
}

}  // namespace kavex
