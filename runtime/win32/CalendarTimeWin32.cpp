// Calendar time by the Windows C runtime's checked functions.
#include <stdexcept>
#include <string>

#include "runtime/CalendarTime.h"

namespace kavex {

std::tm LocalCalendarTime(std::time_t time) {
  std::tm parts{};
  if (::localtime_s(&parts, &time) != 0) {
    throw std::runtime_error("The time " + std::to_string(time) + " has no local calendar date");
  }
  return parts;
}

std::tm UtcCalendarTime(std::time_t time) {
  std::tm parts{};
  if (::gmtime_s(&parts, &time) != 0) {
    throw std::runtime_error("The time " + std::to_string(time) + " has no UTC calendar date");
  }
  return parts;
}

std::time_t TimeFromUtcCalendar(std::tm utc) {
  utc.tm_isdst = 0;
  // _mkgmtime normalises the fields as timegm does; -1 is also the second before 1970.
  const std::time_t time = ::_mkgmtime(&utc);
  if (time == static_cast<std::time_t>(-1) &&
      !(utc.tm_year == 69 && utc.tm_mon == 11 && utc.tm_mday == 31 && utc.tm_hour == 23 &&
        utc.tm_min == 59 && utc.tm_sec == 59)) {
    throw std::runtime_error("The UTC calendar date cannot be converted to a time");
  }
  return time;
}

}  // namespace kavex
