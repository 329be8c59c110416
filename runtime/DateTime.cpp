// Calendar arithmetic of TDateTime (civil-day conversion after Howard Hinnant's algorithms).
#include "runtime/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "runtime/Exceptions.h"

namespace kavex {

namespace {

constexpr std::int64_t kFirstDay = -693593;  // 0001-01-01
constexpr std::int64_t kLastDay = 2958465;   // 9999-12-31

// Days since 1899-12-30 of a proleptic Gregorian date.
std::int64_t SerialOfCivil(std::int64_t y, int m, int d) {
  // January and February are counted with the previous year, so each shifted year runs from March
  // to February and its leap day falls last.
  y -= m <= 2;
  // Floor division by 400 for negative years, since C++ division truncates toward zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // The day of the shifted year, with months indexed from March; (153 * index + 2) / 5 gives each
  // month's first day, e.g. March 0, April (index 1) 31 and January (index 10) 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // Adds a leap day every fourth year except at centuries; the 400-year rule is carried by era.
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Traced for 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 * 146097 +
  // 135080 = 719468, so the result is exactly kUnixDateDelta.
  return era * 146097 + doe - 719468 + static_cast<std::int64_t>(kUnixDateDelta);
}

// Inverse of SerialOfCivil. Traced for serial 0: doe = 109511, yoe = 299, doy = 304, mp = 9,
// giving day 30, month 12, year 1899.
void CivilOfSerial(std::int64_t serial, int& year, int& month, int& day) {
  const std::int64_t z = serial - static_cast<std::int64_t>(kUnixDateDelta) + 719468;
  // Floor division for negative day counts, as in SerialOfCivil.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // The three divisions take out the leap days so that dividing by 365 gives the year of the era,
  // 0 to 399; the doe / 146096 term covers the era's last day.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Adds the year back that January and February were moved into.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// The system's composition: the time of day moves a negative date further from zero.
TDateTime Compose(std::int64_t serial, std::int64_t msOfDay) {
  // Compose(-1, 21600000) gives -1.25, which is 1899-12-29 06:00, while Compose(1, 21600000) gives
  // 1.25.
  const double time = static_cast<double>(msOfDay) / kMSecsPerDay;
  const auto date = static_cast<double>(serial);
  return serial >= 0 ? date + time : date - time;
}

// Splits a value into its day and its milliseconds of the day.
void Split(TDateTime value, std::int64_t& serial, std::int64_t& msOfDay) {
  // Rounds to the millisecond. NaN fails both comparisons, so the negated test throws; the bound
  // also keeps the int64 cast in range.
  const double total = std::nearbyint(value * kMSecsPerDay);
  if (!(total >= static_cast<double>(kFirstDay - 1) * kMSecsPerDay &&
        total <= static_cast<double>(kLastDay + 1) * kMSecsPerDay)) {
    throw EConvertError("Invalid date and time value " + std::to_string(value));
  }
  const auto ms = static_cast<std::int64_t>(total);
  // Division truncates toward zero: -1.25 gives serial -1 with 06:00, and -0.25 gives serial 0
  // with 06:00, as the header's rule requires.
  serial = ms / kMSecsPerDay;
  msOfDay = (ms < 0 ? -ms : ms) % kMSecsPerDay;
  // Still needed after the wider check, because a value up to a day beyond either end passes it.
  if (serial < kFirstDay || serial > kLastDay) {
    throw EConvertError("Invalid date and time value " + std::to_string(value));
  }
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Precondition: month must be 1 to 12, because it indexes the table directly.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  // The month is checked before DaysInMonth is called, so the short-circuit keeps a bad month out
  // of the table.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return false;
  }
  value = static_cast<double>(SerialOfCivil(year, month, day));
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      milliSecond < 0 || milliSecond > 999) {
    return false;
  }
  // At most 86399999 ms, which fits in int; serial 0 makes the result the plain day fraction.
  value = Compose(0, ((hour * 60 + minute) * 60 + second) * 1000 + milliSecond);
  return true;
}

bool TryEncodeDateTime(const TDateTimeParts& p, TDateTime& value) {
  TDateTime date = 0;
  TDateTime time = 0;
  if (!TryEncodeDate(p.Year, p.Month, p.Day, date) ||
      !TryEncodeTime(p.Hour, p.Minute, p.Second, p.MilliSecond, time)) {
    return false;
  }
  // The same composition rule as Compose: for a negative date the time moves the value further
  // from zero. value is written only on success.
  value = date >= 0 ? date + time : date - time;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) {
    throw EConvertError("Invalid argument to date encode");
  }
  return value;
}

TDateTime EncodeTime(int hour, int minute, int second, int milliSecond) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, minute, second, milliSecond, value)) {
    throw EConvertError("Invalid argument to time encode");
  }
  return value;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int milliSecond) {
  // A bad date throws before the time is checked.
  const TDateTime date = EncodeDate(year, month, day);
  const TDateTime time = EncodeTime(hour, minute, second, milliSecond);
  return date >= 0 ? date + time : date - time;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
  std::int64_t serial = 0;
  std::int64_t ms = 0;
  // Split throws EConvertError for NaN or an out-of-range value; ms comes back non-negative, so
  // the divisions below give fields in range.
  Split(value, serial, ms);
  TDateTimeParts p;
  CivilOfSerial(serial, p.Year, p.Month, p.Day);
  p.Hour = static_cast<int>(ms / 3'600'000);
  p.Minute = static_cast<int>(ms / 60'000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.MilliSecond = static_cast<int>(ms % 1000);
  return p;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const TDateTimeParts p = DecodeDateTime(value);
  year = p.Year;
  month = p.Month;
  day = p.Day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& milliSecond) {
  const TDateTimeParts p = DecodeDateTime(value);
  hour = p.Hour;
  minute = p.Minute;
  second = p.Second;
  milliSecond = p.MilliSecond;
}

std::tm ToCalendarTime(const TDateTimeParts& parts) {
  std::tm fields{};
  fields.tm_year = parts.Year - 1900;
  fields.tm_mon = parts.Month - 1;
  fields.tm_mday = parts.Day;
  fields.tm_hour = parts.Hour;
  fields.tm_min = parts.Minute;
  fields.tm_sec = parts.Second;
  // -1 leaves it to mktime whether daylight saving applies.
  fields.tm_isdst = -1;
  return fields;
}

int DayOfWeek(TDateTime value) {
  std::int64_t serial = 0;
  std::int64_t ms = 0;
  // Split serves only to round and range-check here. The double modulo keeps negative serials in 0
  // to 6: serial -1 gives 5, so 6, Friday.
  Split(value, serial, ms);
  // 1899-12-30 was a Saturday.
  return static_cast<int>(((serial + 6) % 7 + 7) % 7) + 1;
}

TDateTime NowUTC() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // Floor division, so a clock before 1970 still gets a time of day in 0 to 86399999: ms = -1
  // gives days = -1 and 86399999 ms.
  const std::int64_t days = ms / kMSecsPerDay - (ms % kMSecsPerDay < 0 ? 1 : 0);
  return Compose(days + static_cast<std::int64_t>(kUnixDateDelta), ms - days * kMSecsPerDay);
}

TDateTime Now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // Floors to whole seconds so the leftover milliseconds stay 0 to 999: ms = -1 gives seconds = -1
  // and 999 ms.
  const std::int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
  const auto clockSeconds = static_cast<std::time_t>(seconds);
  std::tm local{};
  {
    // std::localtime hands out one shared record.
    static std::mutex guard;
    // Only serializes calls made through this function; other callers of std::localtime share the
    // record unguarded.
    const std::lock_guard<std::mutex> lock(guard);
    const std::tm* converted = std::localtime(&clockSeconds);
    if (converted == nullptr) throw EConvertError("The local time cannot be determined");
    // Copied while the lock is held, before another call can overwrite the record.
    local = *converted;
  }
  // A leap second is shown as the last second of its minute.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                        static_cast<int>(ms - seconds * 1000));
}

}  // namespace kavex
