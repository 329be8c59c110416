// The user's format settings read from the process locale, and the process-wide injection point.
#pragma once

#include <optional>
#include <string>

#include "runtime/FormatSettings.h"

namespace kavex::platform::windows {

// What the C library tells about a locale (nl_langinfo), before it is mapped to Windows' terms.
// ReadLocaleFacts exists on Linux only; Windows gives the settings in its own terms
// (GetLocaleInfoEx).
struct LocaleFacts {
  bool TimeIsPosix = true;  // each category may be the C/POSIX locale on its own
  bool NumericIsPosix = true;
  bool MonetaryIsPosix = true;
  std::string DateFormat;      // D_FMT, strftime letters
  std::string TimeFormat;      // T_FMT
  std::string TimeFormatAmPm;  // T_FMT_AMPM
  std::string DateTimeFormat;  // _DATE_FMT (the date(1) format), source of the long date
  std::string AmString;
  std::string PmString;
  std::string DecimalPoint;  // RADIXCHAR
  std::string ThousandsSep;  // THOUSEP
  std::string CurrencySymbol;
  int FracDigits = -1;  // -1: unspecified, as CHAR_MAX in the C library
  int PositiveSymbolPrecedes = -1;
  int PositiveSepBySpace = -1;
  int NegativeSymbolPrecedes = -1;
  int NegativeSepBySpace = -1;
  int NegativeSignPosition = -1;
};

// Reads a locale by name ("" is the user's locale from LC_ALL, LC_* and LANG) without touching
// the process's global locale. A locale that cannot be loaded reads as the C locale.
LocaleFacts ReadLocaleFacts(const std::string& localeName = "");

// Maps the facts to Windows-style settings; C/POSIX categories keep the US defaults of the record.
TFormatSettings FormatSettingsFromLocaleFacts(const LocaleFacts& facts);

// The settings of the user's locale, read now.
TFormatSettings ReadUserFormatSettings();

// The settings every locale-dependent text uses: the injected ones, else the user's (read once).
TFormatSettings GetFormatSettings();
void SetFormatSettings(const TFormatSettings& settings);
void ResetFormatSettings();

// Injects settings for a scope and puts back what was injected before.
class ScopedFormatSettings {
 public:
  explicit ScopedFormatSettings(const TFormatSettings& settings);
  ~ScopedFormatSettings();
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  std::optional<TFormatSettings> FPrevious;
};

}  // namespace kavex::platform::windows
