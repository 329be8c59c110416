// The user's format settings (Windows' regional settings) that locale-dependent texts use.
#pragma once

#include <string>

namespace kavex::platform::windows {

// Field names follow the system's own format-settings record. Date and time patterns use the
// system's pattern letters (d, m, yy, yyyy, h, n, s, z, AM/PM).
struct TFormatSettings {
  std::string CurrencyString = "$";
  int CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int NegCurrFormat = 0;   // 0 "($1)", 1 "-$1", ... as on Windows
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  int CurrencyDecimals = 2;
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM d, yyyy";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";

  friend bool operator==(const TFormatSettings&, const TFormatSettings&) = default;
};

}  // namespace kavex::platform::windows
