// TDateTime as text: the system's format patterns, the user's locale forms and the wire's ISO form.
#pragma once

#include <string>
#include <string_view>

#include "runtime/DateTime.h"
#include "runtime/FormatSettings.h"

namespace kavex {

// Patterns the system formats with (letters as below).
inline constexpr std::string_view kStartupBannerFormat = "yyyy-mm-dd hh:nn:ss:zz";
inline constexpr std::string_view kTracerTimeStampFormat = "yyyymmdd-hh:nn:ss:zzz";
inline constexpr std::string_view kElapsedTimeFormat = "hh:mm:ss";
inline constexpr std::string_view kTimeOfDayAmPmFormat = "hh:mmAM/PM";

// Formats with the system's pattern letters, case-insensitive: y/yy two-digit year, yyyy year;
// m/mm month (minutes right after an hour), mmm/mmmm month name; d/dd day, ddd/dddd day name,
// ddddd/dddddd the short/long date format; h/hh hour (12-hour clock when an am/pm marker follows);
// n/nn minutes; s/ss seconds; z/zz/zzz milliseconds padded to 1/2/3 digits; t/tt the short/long
// time format; c the short date and, unless midnight, the long time; am/pm and a/p written in the
// pattern's case; ampm the settings' AM/PM strings; "/" the date separator; ":" the time separator;
// text in single or double quotes as it is. Names of days and months are English.
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const platform::windows::TFormatSettings& settings);

// The user's locale forms: the short date format, the long time format, and both ("c").
std::string FormatDateLocale(TDateTime value, const platform::windows::TFormatSettings& settings);
std::string FormatTimeLocale(TDateTime value, const platform::windows::TFormatSettings& settings);
std::string FormatDateTimeLocale(TDateTime value,
                                 const platform::windows::TFormatSettings& settings);

// The wire form "yyyy-mm-ddThh:nn:ss.zzz", local time without zone.
std::string DateTimeToISO(TDateTime value);

}  // namespace kavex
