// Calendar time by the C library's reentrant functions.
#include <stdexcept>
#include <string>

#include "runtime/CalendarTime.h"

namespace kavex {

std::tm LocalCalendarTime(std::time_t time) {
  std::tm parts{};
  if (::localtime_r(&time, &parts) == nullptr) {
    throw std::runtime_error("The time " + std::to_string(time) + " has no local calendar date");
  }
  return parts;
}

std::tm UtcCalendarTime(std::time_t time) {
  std::tm parts{};
  if (::gmtime_r(&time, &parts) == nullptr) {
    throw std::runtime_error("The time " + std::to_string(time) + " has no UTC calendar date");
  }
  return parts;
}

std::time_t TimeFromUtcCalendar(std::tm utc) {
  utc.tm_isdst = 0;
  // -1 is also the second before 1970; it is a failure only when the fields do not say so.
  const std::time_t time = ::timegm(&utc);
  if (time == static_cast<std::time_t>(-1) &&
      !(utc.tm_year == 69 && utc.tm_mon == 11 && utc.tm_mday == 31 && utc.tm_hour == 23 &&
        utc.tm_min == 59 && utc.tm_sec == 59)) {
    throw std::runtime_error("The UTC calendar date cannot be converted to a time");
  }
  return time;
}

}  // namespace kavex
