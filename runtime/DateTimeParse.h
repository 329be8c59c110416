// Reading TDateTime back from text: the user's locale forms and the wire's ISO form.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/DateTime.h"
#include "runtime/FormatSettings.h"

namespace kavex {

// Locale text as the system reads it: a date of two or three numbers in the order of the short
// date format, separated by the date separator (or the separator the short date format itself
// writes); a two-digit year falls within 50 years of the current year; two numbers mean the
// current year. A time is hour[:minute[:second[.fraction]]] with the time separator and an AM/PM
// marker (the settings' strings or "AM"/"PM", any case) before or after it; an hour alone needs the
// marker. A date may be followed by a time; a time alone is a time on day 0. Blanks around parts
// are allowed. The Try forms return false and leave value unchanged; the others raise
// EConvertError naming the text.
bool TryStrToDateTimeLocale(std::string_view text,
                            const platform::windows::TFormatSettings& settings, TDateTime& value);
bool TryStrToDateLocale(std::string_view text, const platform::windows::TFormatSettings& settings,
                        TDateTime& value);
bool TryStrToTimeLocale(std::string_view text, const platform::windows::TFormatSettings& settings,
                        TDateTime& value);
TDateTime StrToDateTimeLocale(std::string_view text,
                              const platform::windows::TFormatSettings& settings);
TDateTime StrToDateLocale(std::string_view text,
                          const platform::windows::TFormatSettings& settings);
TDateTime StrToTimeLocale(std::string_view text,
                          const platform::windows::TFormatSettings& settings);

// "yyyy-mm-ddThh:nn:ss", then optionally "." and fraction digits (milliseconds; further digits
// are cut off), then optionally "Z" or "+hh:mm"/"-hh:mm". The clock time is taken as written; the
// zone, when there is one, is reported in minutes east of UTC through offsetMinutes.
bool TryISOToDateTime(std::string_view text, TDateTime& value,
                      std::optional<int>* offsetMinutes = nullptr);
TDateTime ISOToDateTime(std::string_view text, std::optional<int>* offsetMinutes = nullptr);

}  // namespace kavex
