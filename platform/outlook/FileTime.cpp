// Conversion between local TDateTime values and UTC FILETIME through the system's time zone.
#include "platform/outlook/FileTime.h"

#include <cmath>
#include <ctime>

#include "platform/outlook/OutlookEnums.h"
#include "runtime/CalendarTime.h"

namespace kavex::platform::outlook {

namespace {
// FILETIME counts 100 ns ticks, hence ten million per second.
constexpr std::int64_t kFileTimeUnixSeconds = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr std::int64_t kTicksPerSecond = 10'000'000;
}  // namespace

std::optional<std::uint64_t> LocalDateTimeToFileTime(TDateTime local) {
  if (local == kNoDate || !std::isfinite(local)) return std::nullopt;
  const TDateTimeParts parts = DecodeDateTime(local);
  std::tm tm = ToCalendarTime(parts);
  const std::time_t seconds = std::mktime(&tm);
  // mktime also returns -1 for the second before the Unix epoch, so -1 with a 1969 date is kept as
  // a real time.
  if (seconds == static_cast<std::time_t>(-1) && parts.Year != 1969) return std::nullopt;
  const std::int64_t sinceEpoch = static_cast<std::int64_t>(seconds) + kFileTimeUnixSeconds;
  // Times before 1601 come out negative here and have no FILETIME.
  if (sinceEpoch < 0) return std::nullopt;
  // mktime has no milliseconds, so they are added back as 10,000 ticks each.
  return static_cast<std::uint64_t>(sinceEpoch * kTicksPerSecond +
                                    static_cast<std::int64_t>(parts.MilliSecond) * 10'000);
}

TDateTime FileTimeToLocalDateTime(std::uint64_t fileTime) {
  const auto ticks = static_cast<std::int64_t>(fileTime);
  const std::time_t seconds =
      static_cast<std::time_t>(ticks / kTicksPerSecond - kFileTimeUnixSeconds);
  // For example, a remainder of 5,000,000 ticks gives 500 ms.
  const int milliSeconds = static_cast<int>((ticks % kTicksPerSecond) / 10'000);
  // The UTC seconds are shown in the system's local zone, the reverse of mktime above.
  const std::tm tm = LocalCalendarTime(seconds);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec, milliSeconds);
}

}  // namespace kavex::platform::outlook
