// Calendar fields of a moment in the local time zone or UTC, and back from UTC fields: the
// thread-safe forms of localtime, gmtime and timegm on every system.
#pragma once

#include <ctime>

namespace kavex {

// Each raises std::runtime_error when the system cannot convert the value.
std::tm LocalCalendarTime(std::time_t time);
std::tm UtcCalendarTime(std::time_t time);
// tm_wday, tm_yday and tm_isdst are ignored; fields out of range carry over as timegm does.
std::time_t TimeFromUtcCalendar(std::tm utc);

}  // namespace kavex
