// The system's date and time pattern interpreter.
#include "runtime/DateTimeFormat.h"

#include <array>
#include <cctype>

namespace kavex {

namespace {

using platform::windows::TFormatSettings;

// Indexed by DayOfWeek() - 1, since 1 is Sunday; the month names by Month - 1.
constexpr std::array<std::string_view, 7> kLongDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kLongMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// A pattern that names another pattern is expanded at most this deep, so patterns naming each
// other cannot recurse for ever.
constexpr int kMaxNesting = 2;

// Only text is upper-cased, so prefix must already be upper case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Decodes the value once, then Append walks the pattern and writes into FOut, recursing for tokens
// that name other patterns; Take hands the result out.
class Formatter {
 public:
  // DecodeDateTime throws EConvertError for an invalid value, so nothing is formatted.
  Formatter(TDateTime value, const TFormatSettings& settings)
      : FParts(DecodeDateTime(value)), FDayOfWeek(DayOfWeek(value)), FSettings(settings) {}

  void Append(std::string_view format, int depth = 0);
  // Moves the buffer out, so it is meant to be called once, after Append.
  std::string Take() { return std::move(FOut); }

 private:
  // Pads with zeros up to digits but never truncates: 5 with 2 gives "05", 12 with 1 gives "12".
  void AppendNumber(int number, std::size_t digits) {
    const std::string text = std::to_string(number);
    if (text.size() < digits) FOut.append(digits - text.size(), '0');
    FOut += text;
  }
  static bool TwelveHourClock(std::string_view rest);
  void AppendAmPm(std::string_view format, std::size_t& i);
  // Used by "c", which omits the time only at exactly midnight.
  bool HasTime() const {
    return FParts.Hour != 0 || FParts.Minute != 0 || FParts.Second != 0 || FParts.MilliSecond != 0;
  }

  TDateTimeParts FParts;
  int FDayOfWeek;
  // Held by reference; the settings must outlive the formatter.
  const TFormatSettings& FSettings;
  // The previous letter token, so that an M right after an H is read as minutes.
  char FLastToken = ' ';
  std::string FOut;
};

// An hour is on the 12-hour clock when the next unquoted "a" ahead (before another hour) starts
// an am/pm marker.
bool Formatter::TwelveHourClock(std::string_view rest) {
  char quote = '\0';
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == 'a' || c == 'A') {
      // Only the first unquoted 'a' decides: in "hh a" it starts no marker, so the hour stays on
      // the 24-hour clock.
      const std::string_view at = rest.substr(i);
      return StartsWithNoCase(at, "AM/PM") || StartsWithNoCase(at, "A/P") ||
             StartsWithNoCase(at, "AMPM");
    } else if (c == 'h' || c == 'H') {
      return false;
    }
  }
  return false;
}

void Formatter::AppendAmPm(std::string_view format, std::size_t& i) {
  const std::string_view at = format.substr(i);
  const bool pm = FParts.Hour >= 12;
  if (StartsWithNoCase(at, "AM/PM")) {
    // Copies the pattern's own letters, so "am/pm" at 13:00 writes "pm" and "AM/PM" writes "PM".
    FOut += pm ? at.substr(3, 2) : at.substr(0, 2);
    i += 5;
  } else if (StartsWithNoCase(at, "A/P")) {
    FOut += pm ? at[2] : at[0];
    i += 3;
  } else if (StartsWithNoCase(at, "AMPM")) {
    FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
    i += 4;
  } else {
    // A lone 'a' that starts no marker is written as it is.
    FOut += at[0];
    i += 1;
  }
}

void Formatter::Append(std::string_view format, int depth) {
  // Depth 0 is the caller's pattern; a pattern named from inside a named pattern writes nothing.
  if (depth >= kMaxNesting) return;
  // Resets the state so that an M at the start of a nested pattern is a month.
  FLastToken = ' ';
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    char token = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool letter = token >= 'A' && token <= 'Z';
    if (letter) {
      // Non-letters such as ':' leave FLastToken alone, so in "hh:mm" the m's become minutes.
      if (token == 'M' && FLastToken == 'H') token = 'N';
      FLastToken = token;
    }
    // Handled before run counting, because AppendAmPm advances i itself.
    if (token == 'A') {
      AppendAmPm(format, i);
      continue;
    }
    std::size_t count = 1;
    // The run matches the exact character, so "mM" is two one-letter tokens, not one of two.
    if (letter) {
      while (i + count < format.size() && format[i + count] == c) ++count;
    }
    const std::size_t next = i + count;
    switch (token) {
      case 'Y':
        // "y" and "yy" give two digits; three or more letters give four.
        if (count <= 2) {
          AppendNumber(FParts.Year % 100, 2);
        } else {
          AppendNumber(FParts.Year, 4);
        }
        break;
      case 'M':
        if (count <= 2) {
          // The letter count is the pad width: "m" gives "5", "mm" gives "05".
          AppendNumber(FParts.Month, count);
        } else {
          const std::string_view name = kLongMonthNames[FParts.Month - 1];
          FOut += count == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'D':
        if (count <= 2) {
          AppendNumber(FParts.Day, count);
        } else if (count <= 4) {
          const std::string_view name = kLongDayNames[FDayOfWeek - 1];
          FOut += count == 3 ? name.substr(0, 3) : name;
        } else {
          // Five d's give the short date format; six or more give the long one.
          Append(count == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat, depth + 1);
        }
        break;
      case 'H': {
        int hour = FParts.Hour;
        // Looks only at the pattern after this run of h's.
        if (TwelveHourClock(format.substr(next)))
          hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
        AppendNumber(hour, count > 2 ? 2 : count);
        break;
      }
      case 'N':
        AppendNumber(FParts.Minute, count > 2 ? 2 : count);
        break;
      case 'S':
        AppendNumber(FParts.Second, count > 2 ? 2 : count);
        break;
      case 'Z':
        // Pads to the letter count: 45 ms gives "45" for "z" and "045" for "zzz".
        AppendNumber(FParts.MilliSecond, count > 3 ? 3 : count);
        break;
      case 'T':
        Append(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth + 1);
        break;
      case 'C':
        Append(FSettings.ShortDateFormat, depth + 1);
        if (HasTime()) {
          FOut += ' ';
          Append(FSettings.LongTimeFormat, depth + 1);
        }
        break;
      case '/':
        FOut += FSettings.DateSeparator;
        break;
      case ':':
        FOut += FSettings.TimeSeparator;
        break;
      case '\'':
      case '"': {
        // An unclosed quote takes the rest of the pattern as text; an empty pair writes nothing.
        const std::size_t close = format.find(c, i + 1);
        const std::size_t end = close == std::string_view::npos ? format.size() : close;
        FOut += format.substr(i + 1, end - i - 1);
        i = end == format.size() ? end : end + 1;
        continue;
      }
      default:
        // Unlisted letters are repeated as often as they ran; non-letters always have a count of
        // 1.
        FOut.append(count, c);
        break;
    }
    i = next;
  }
}

std::string Pad(int number, std::size_t digits) {
  std::string text = std::to_string(number);
  // Like AppendNumber, pads but never truncates: year 1 with 4 gives "0001".
  return std::string(text.size() < digits ? digits - text.size() : 0, '0') + text;
}

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings) {
  Formatter formatter(value, settings);
  formatter.Append(format);
  return formatter.Take();
}

std::string FormatDateLocale(TDateTime value, const TFormatSettings& settings) {
  // "ddddd" expands the short date format at depth 1, so a further named pattern inside it writes
  // nothing.
  return FormatDateTime("ddddd", value, settings);
}

std::string FormatTimeLocale(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("tt", value, settings);
}

std::string FormatDateTimeLocale(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}

// Throws EConvertError through DecodeDateTime for an invalid value.
std::string DateTimeToISO(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  return Pad(p.Year, 4) + "-" + Pad(p.Month, 2) + "-" + Pad(p.Day, 2) + "T" + Pad(p.Hour, 2) + ":" +
         Pad(p.Minute, 2) + ":" + Pad(p.Second, 2) + "." + Pad(p.MilliSecond, 3);
}

}  // namespace kavex
