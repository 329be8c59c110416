// TDateTime: days since 1899-12-30 as a double, the time of day as the fraction; encode, decode,
// now.
#pragma once

#include <ctime>

namespace kavex {

using TDateTime = double;

inline constexpr int kMSecsPerDay = 86'400'000;
inline constexpr TDateTime kUnixDateDelta = 25569;  // 1970-01-01

// For dates before 1899-12-30 the value is negative and the time of day is its fraction taken
// without sign: -1.25 is 1899-12-29 06:00, and -0.25 is 1899-12-30 06:00 like 0.25.
// Valid dates run from 0001-01-01 to 9999-12-31 (proleptic Gregorian calendar).

struct TDateTimeParts {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// The current local date and time, and the same in UTC, with milliseconds.
TDateTime Now();
TDateTime NowUTC();

// Invalid arguments raise EConvertError ("Invalid argument to date encode" / "... time encode").
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& value);
bool TryEncodeDateTime(const TDateTimeParts& parts, TDateTime& value);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int milliSecond);

// Values are taken to the nearest millisecond first. A value outside the valid dates (or not a
// number) raises EConvertError.
TDateTimeParts DecodeDateTime(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& milliSecond);

// The parts as C calendar fields for mktime or timegm: milliseconds left out, daylight saving
// left for the time zone's rule to decide.
std::tm ToCalendarTime(const TDateTimeParts& parts);

// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace kavex
