// The user's format settings from GetLocaleInfoEx, Windows' patterns put in the record's terms.
#include <windows.h>

#include <vector>

#include "platform/windows/system/LocaleFormat.h"
#include "platform/windows/win32/WideText.h"

namespace kavex::platform::windows {
namespace {

// Asks first for the needed length, counted in wide characters with the ending zero, then reads;
// any failure gives an empty text, which the callers take as keeping the default.
std::string Info(LCTYPE type) {
  const int needed = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, nullptr, 0);
  if (needed <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<std::size_t>(needed));
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer.data(), needed);
  if (length <= 0) return {};
  // length - 1 drops the ending zero.
  return Utf8Text(std::wstring_view(buffer.data(), static_cast<std::size_t>(length - 1)));
}

// A number the record allows (up to largest); anything else keeps the record's default.
std::optional<int> Number(LCTYPE type, int largest) {
  const std::string text = Info(type);
  // Only one or two plain digits pass, which also keeps stoi from throwing; with largest 3, "2"
  // gives 2 while "5", "-1" or "123" give nothing.
  if (text.empty() || text.size() > 2 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int value = std::stoi(text);
  if (value > largest) return std::nullopt;
  return value;
}

// Windows writes the 24-hour clock as H and the marker as tt; the record writes h and AMPM.
std::string TimePattern(std::string_view windows) {
  std::string pattern;
  bool quoted = false;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const char c = windows[i];
    // A quote turns literal text on or off and is itself copied, so an H inside quotes stays H.
    if (c == '\'') quoted = !quoted;
    if (quoted || c == '\'') {
      pattern += c;
    } else if (c == 'H') {
      pattern += 'h';
    } else if (c == 't') {
      // t and tt both become one AMPM: HH:mm tt gives hh:mm AMPM.
      if (i + 1 < windows.size() && windows[i + 1] == 't') ++i;
      pattern += "AMPM";
    } else {
      pattern += c;
    }
  }
  return pattern;
}

void KeepUnlessEmpty(std::string& field, std::string value) {
  if (!value.empty()) field = std::move(value);
}

void KeepSingle(char& field, const std::string& value) {
  // Separators of more than one character, or of none, keep the record's default.
  if (value.size() == 1) field = value[0];
}

}  // namespace

// Starts from the record's defaults and replaces a field only where the user's locale gives a
// usable value.
TFormatSettings ReadUserFormatSettings() {
  TFormatSettings settings;
  KeepUnlessEmpty(settings.ShortDateFormat, Info(LOCALE_SSHORTDATE));
  KeepUnlessEmpty(settings.LongDateFormat, Info(LOCALE_SLONGDATE));
  KeepUnlessEmpty(settings.LongTimeFormat, TimePattern(Info(LOCALE_STIMEFORMAT)));
  KeepUnlessEmpty(settings.ShortTimeFormat, TimePattern(Info(LOCALE_SSHORTTIME)));
  KeepSingle(settings.DateSeparator, Info(LOCALE_SDATE));
  KeepSingle(settings.TimeSeparator, Info(LOCALE_STIME));
  // The AM and PM markers are taken even when empty.
  settings.TimeAMString = Info(LOCALE_S1159);
  settings.TimePMString = Info(LOCALE_S2359);
  KeepSingle(settings.DecimalSeparator, Info(LOCALE_SDECIMAL));
  KeepSingle(settings.ThousandSeparator, Info(LOCALE_STHOUSAND));
  KeepSingle(settings.ListSeparator, Info(LOCALE_SLIST));
  KeepUnlessEmpty(settings.CurrencyString, Info(LOCALE_SCURRENCY));
  settings.CurrencyDecimals = Number(LOCALE_ICURRDIGITS, 10).value_or(settings.CurrencyDecimals);
  settings.CurrencyFormat = Number(LOCALE_ICURRENCY, 3).value_or(settings.CurrencyFormat);
  settings.NegCurrFormat = Number(LOCALE_INEGCURR, 15).value_or(settings.NegCurrFormat);
  return settings;
}

}  // namespace kavex::platform::windows
