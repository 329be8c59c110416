// Calendar times of a moment (seconds since 1970 UTC), in UTC and in the local zone, and back.
// One home for what POSIX and the Windows C runtime name differently.
#pragma once

#include <ctime>

namespace kavex {

// The local calendar time of a moment, in the zone the C runtime reads (TZ on both systems).
// Throws std::runtime_error when the runtime cannot convert it.
std::tm LocalCalendarTime(std::time_t moment);

// The UTC calendar time of a moment (tm_isdst 0). Throws std::runtime_error when its year does
// not fit the record.
std::tm UtcCalendarTime(std::time_t moment);

// The moment of a UTC calendar time; fields out of range carry over as timegm does (31 January
// plus one month is 3 March). tm_wday, tm_yday and tm_isdst are ignored. Throws
// std::runtime_error when the moment does not fit std::time_t.
std::time_t TimeFromUtcCalendar(std::tm utc);

}  // namespace kavex
