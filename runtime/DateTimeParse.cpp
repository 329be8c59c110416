// Scanners for locale date and time text and for the ISO wire form.
#include "runtime/DateTimeParse.h"

#include <cctype>
#include <string>

#include "runtime/Exceptions.h"

namespace kavex {

namespace {

using platform::windows::TFormatSettings;

enum class DateOrder { MDY, DMY, YMD };

// The two-digit-year window in years; see its use in ScanDate.
constexpr int kTwoDigitYearWindow = 50;

// The order of day, month and year in the short date format (month first when it names none).
DateOrder OrderOf(std::string_view format) {
  char quote = '\0';
  for (char c : format) {
    if (quote != '\0') {
      if (c == quote) quote = '\0';
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    // The first unquoted Y, D or M decides: "dd/mm/yyyy" gives DMY and "yyyy-mm-dd" gives YMD.
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'Y':
        return DateOrder::YMD;
      case 'D':
        return DateOrder::DMY;
      case 'M':
        return DateOrder::MDY;
      default:
        break;
    }
  }
  return DateOrder::MDY;
}

// The separator the short date format writes literally, when it writes one other than "/".
char LiteralSeparatorOf(std::string_view format) {
  // "dd.mm.yyyy" gives '.'; a '/' or a quote met first gives '\0', since '/' stands for the
  // settings' separator.
  for (char c : format) {
    if (c == '\'' || c == '"' || c == '/') return '\0';
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ') return c;
  }
  return '\0';
}

// Reads left to right from FPos; TryStrToDateTimeLocale runs ScanDate and then ScanTime on the
// same scanner, so the time continues where the date stopped. A failed scan leaves FPos wherever
// it stopped.
class Scanner {
 public:
  Scanner(std::string_view text, const TFormatSettings& settings)
      : FText(text), FSettings(settings) {}

  std::size_t Pos() const { return FPos; }
  void Reset() { FPos = 0; }
  // Skips trailing blanks first, so blanks at the end of the text are allowed.
  bool AtEnd() {
    SkipBlanks();
    return FPos == FText.size();
  }
  bool ScanDate(TDateTime& value);
  bool ScanTime(TDateTime& value);

 private:
  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] == ' ') ++FPos;
  }
  bool ScanChar(char c) {
    SkipBlanks();
    // '\0' never matches, so an absent separator simply fails.
    if (c == '\0' || FPos >= FText.size() || FText[FPos] != c) return false;
    ++FPos;
    return true;
  }
  bool ScanDateSeparator() {
    // Tries the settings' separator first, then the one the short date format writes literally.
    return ScanChar(FSettings.DateSeparator) ||
           ScanChar(LiteralSeparatorOf(FSettings.ShortDateFormat));
  }
  // Up to four digits; digits is set to how many were read.
  bool ScanNumber(int& number, int& digits) {
    SkipBlanks();
    number = 0;
    digits = 0;
    // At most four digits: "12345" reads 1234, and the remaining "5" then fails at the next
    // separator or at AtEnd.
    while (FPos < FText.size() && digits < 4 &&
           std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
      number = number * 10 + (FText[FPos++] - '0');
      ++digits;
    }
    return digits > 0;
  }
  bool ScanWord(std::string_view word);
  // 0 for an AM marker, 12 for a PM marker, -1 when there is none.
  int ScanAmPm() {
    SkipBlanks();
    // AM is tried before PM; empty settings strings fail in ScanWord, which leaves the plain "AM"
    // and "PM".
    if (ScanWord(FSettings.TimeAMString) || ScanWord("AM")) return 0;
    if (ScanWord(FSettings.TimePMString) || ScanWord("PM")) return 12;
    return -1;
  }

  std::string_view FText;
  const TFormatSettings& FSettings;
  std::size_t FPos = 0;
};

bool Scanner::ScanWord(std::string_view word) {
  // Does not skip blanks itself; FText.size() - FPos cannot wrap, since FPos never passes the end.
  if (word.empty() || FText.size() - FPos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(FText[FPos + i])) !=
        std::toupper(static_cast<unsigned char>(word[i]))) {
      return false;
    }
  }
  FPos += word.size();
  return true;
}

bool Scanner::ScanDate(TDateTime& value) {
  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
  // Two numbers with a separator between them are required; a third part is optional.
  if (!ScanNumber(n1, l1) || !ScanDateSeparator() || !ScanNumber(n2, l2)) return false;
  const DateOrder order = OrderOf(FSettings.ShortDateFormat);
  // Called only when a year must be filled in; it reads the local clock and may throw
  // EConvertError.
  auto currentYear = [] {
    int year = 0, month = 0, day = 0;
    DecodeDate(Now(), year, month, day);
    return year;
  };
  // With only two numbers, the month comes first unless the order is DMY.
  int year = 0, month = n1, day = n2, yearDigits = 4;
  if (ScanDateSeparator()) {
    if (!ScanNumber(n3, l3)) return false;
    switch (order) {
      case DateOrder::MDY:
        year = n3, yearDigits = l3, month = n1, day = n2;
        break;
      case DateOrder::DMY:
        year = n3, yearDigits = l3, month = n2, day = n1;
        break;
      case DateOrder::YMD:
        year = n1, yearDigits = l1, month = n2, day = n3;
        break;
    }
    // A year of three or four digits is taken as written, so "024" is year 24.
    if (yearDigits <= 2) {
      const int pivot = currentYear() - kTwoDigitYearWindow;
      // With a current year of 2030 the pivot is 1980: "95" becomes 1995, while "75" gives 1975,
      // which is below the pivot and becomes 2075.
      year += pivot / 100 * 100;
      if (year < pivot) year += 100;
    }
  } else {
    year = currentYear();
    if (order == DateOrder::DMY) month = n2, day = n1;
  }
  // Range checks happen here: "31/02" in DMY returns false.
  return TryEncodeDate(year, month, day, value);
}

bool Scanner::ScanTime(TDateTime& value) {
  // A marker may come before the number; if there is none, it is looked for after.
  int base = ScanAmPm();
  int hour = 0, minute = 0, second = 0, milliSecond = 0, digits = 0;
  if (!ScanNumber(hour, digits)) return false;
  const bool hasMinutes = ScanChar(FSettings.TimeSeparator);
  if (hasMinutes) {
    if (!ScanNumber(minute, digits)) return false;
    if (ScanChar(FSettings.TimeSeparator)) {
      if (!ScanNumber(second, digits)) return false;
      if (ScanChar(FSettings.DecimalSeparator)) {
        // A fraction of a second, kept to the millisecond.
        int scale = 100;
        // The fraction's first digit must follow the separator directly; blanks are not skipped
        // here.
        if (FPos >= FText.size() || !std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
          return false;
        }
        for (; FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]));
             ++FPos) {
          // The scale runs 100, 10, 1 and then 0, so ".5" gives 500 ms and ".1234" gives 123 ms.
          milliSecond += (FText[FPos] - '0') * scale;
          scale /= 10;
        }
      }
    }
  }
  if (base < 0) base = ScanAmPm();
  // An hour without minutes is accepted only with a marker.
  if (base < 0 && !hasMinutes) return false;
  if (base >= 0) {
    if (hour > 12) return false;
    // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
    hour = hour % 12 + base;
  }
  // Rejects an hour above 23, minutes or seconds above 59 and the like.
  return TryEncodeTime(hour, minute, second, milliSecond, value);
}

[[noreturn]] void ThrowInvalid(std::string_view text, std::string_view what) {
  throw EConvertError("'" + std::string(text) + "' is not a valid " + std::string(what));
}

bool Digits(std::string_view text, std::size_t pos, std::size_t count, int& number) {
  // Checks bounds before reading; on failure, number may hold a partial value.
  if (pos + count > text.size()) return false;
  number = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    number = number * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

// value is written only when the whole text is one date.
bool TryStrToDateLocale(std::string_view text, const TFormatSettings& settings, TDateTime& value) {
  Scanner scanner(text, settings);
  TDateTime date = 0;
  if (!scanner.ScanDate(date) || !scanner.AtEnd()) return false;
  value = date;
  return true;
}

bool TryStrToTimeLocale(std::string_view text, const TFormatSettings& settings, TDateTime& value) {
  Scanner scanner(text, settings);
  TDateTime time = 0;
  if (!scanner.ScanTime(time) || !scanner.AtEnd()) return false;
  value = time;
  return true;
}

bool TryStrToDateTimeLocale(std::string_view text, const TFormatSettings& settings,
                            TDateTime& value) {
  Scanner scanner(text, settings);
  TDateTime date = 0;
  TDateTime time = 0;
  // The time is read from where the date ended, and trailing text after the date or time fails.
  if (scanner.ScanDate(date) && (scanner.AtEnd() || (scanner.ScanTime(time) && scanner.AtEnd()))) {
    // The same composition rule as in DateTime.cpp: for a negative date the time moves it further
    // from zero.
    value = date >= 0 ? date + time : date - time;
    return true;
  }
  // Starts over with a fresh scanner, so text that is not a date, such as a bare time, is read as
  // a time on day 0.
  return TryStrToTimeLocale(text, settings, value);
}

TDateTime StrToDateTimeLocale(std::string_view text, const TFormatSettings& settings) {
  TDateTime value = 0;
  if (!TryStrToDateTimeLocale(text, settings, value)) ThrowInvalid(text, "date and time");
  return value;
}

TDateTime StrToDateLocale(std::string_view text, const TFormatSettings& settings) {
  TDateTime value = 0;
  if (!TryStrToDateLocale(text, settings, value)) ThrowInvalid(text, "date");
  return value;
}

TDateTime StrToTimeLocale(std::string_view text, const TFormatSettings& settings) {
  TDateTime value = 0;
  if (!TryStrToTimeLocale(text, settings, value)) ThrowInvalid(text, "time");
  return value;
}

bool TryISOToDateTime(std::string_view text, TDateTime& value, std::optional<int>* offsetMinutes) {
  TDateTimeParts p;
  // Digits checks its own bounds, and the size test comes before the fixed indexes 4 to 16 are
  // read.
  if (!Digits(text, 0, 4, p.Year) || text.size() < 19 || text[4] != '-' ||
      !Digits(text, 5, 2, p.Month) || text[7] != '-' || !Digits(text, 8, 2, p.Day) ||
      text[10] != 'T' || !Digits(text, 11, 2, p.Hour) || text[13] != ':' ||
      !Digits(text, 14, 2, p.Minute) || text[16] != ':' || !Digits(text, 17, 2, p.Second)) {
    return false;
  }
  std::size_t pos = 19;
  if (pos < text.size() && text[pos] == '.') {
    // At least one fraction digit must follow the '.'.
    const std::size_t start = ++pos;
    int scale = 100;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
      p.MilliSecond += (text[pos] - '0') * scale;
      scale /= 10;
    }
    if (pos == start) return false;
  }
  std::optional<int> offset;
  if (pos < text.size() && text[pos] == 'Z') {
    offset = 0;
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int hours = 0, minutes = 0;
    // "+05:30" gives 330 and "-01:00" gives -60; the pos + 3 test keeps the ':' index within the
    // text.
    if (!Digits(text, pos + 1, 2, hours) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
        !Digits(text, pos + 4, 2, minutes) || hours > 23 || minutes > 59) {
      return false;
    }
    offset = (text[pos] == '-' ? -1 : 1) * (hours * 60 + minutes);
    pos += 6;
  }
  TDateTime result = 0;
  // Any trailing text fails, and TryEncodeDateTime rejects impossible fields such as month 13 or
  // hour 24.
  if (pos != text.size() || !TryEncodeDateTime(p, result)) return false;
  value = result;
  // Written only on success; with no zone the result is an empty optional.
  if (offsetMinutes != nullptr) *offsetMinutes = offset;
  return true;
}

TDateTime ISOToDateTime(std::string_view text, std::optional<int>* offsetMinutes) {
  TDateTime value = 0;
  if (!TryISOToDateTime(text, value, offsetMinutes)) ThrowInvalid(text, "date and time");
  return value;
}

}  // namespace kavex
