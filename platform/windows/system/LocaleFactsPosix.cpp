// The user's format settings from the C library's locale data (nl_langinfo).
#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <string_view>

#include "platform/windows/system/LocaleFormat.h"

namespace kavex::platform::windows {
namespace {

// Empty, "C", "POSIX", and C with a codeset or modifier (for example "C.UTF-8") all count as the C
// locale. A name such as "de_DE.UTF-8" does not.
bool IsPosixLocaleName(std::string_view name) {
  return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.") ||
         name.starts_with("C@");
}

// A numeric item comes back as a string whose first char is the value. The C library's CHAR_MAX
// ("unspecified") becomes -1, matching the defaults of LocaleFacts.
int NumberItem(nl_item item, locale_t locale) {
  const char value = *nl_langinfo_l(item, locale);
  return value == CHAR_MAX ? -1 : static_cast<int>(value);
}

}  // namespace

LocaleFacts ReadLocaleFacts(const std::string& localeName) {
  LocaleFacts facts;
  // newlocale, not setlocale: the add-in must not change the host's global locale.
  locale_t locale = newlocale(LC_ALL_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
  // A locale that cannot be created gives the default facts: every category is POSIX and every
  // number is -1, so the mapping keeps the record's defaults.
  if (locale == static_cast<locale_t>(nullptr)) return facts;
  // Each answer is copied into a std::string because the returned buffer belongs to the locale
  // object and is gone after freelocale below.
  const auto text = [&](nl_item item) { return std::string(nl_langinfo_l(item, locale)); };
  // Each category is tested on its own, so a user can have, say, a German LC_TIME with a C
  // LC_NUMERIC.
  facts.TimeIsPosix = IsPosixLocaleName(text(NL_LOCALE_NAME(LC_TIME)));
  facts.NumericIsPosix = IsPosixLocaleName(text(NL_LOCALE_NAME(LC_NUMERIC)));
  facts.MonetaryIsPosix = IsPosixLocaleName(text(NL_LOCALE_NAME(LC_MONETARY)));
  facts.DateFormat = text(D_FMT);
  facts.TimeFormat = text(T_FMT);
  facts.TimeFormatAmPm = text(T_FMT_AMPM);
  facts.DateTimeFormat = text(_DATE_FMT);
  facts.AmString = text(AM_STR);
  facts.PmString = text(PM_STR);
  facts.DecimalPoint = text(RADIXCHAR);
  facts.ThousandsSep = text(THOUSEP);
  facts.CurrencySymbol = text(CURRENCY_SYMBOL);
  facts.FracDigits = NumberItem(FRAC_DIGITS, locale);
  facts.PositiveSymbolPrecedes = NumberItem(P_CS_PRECEDES, locale);
  facts.PositiveSepBySpace = NumberItem(P_SEP_BY_SPACE, locale);
  facts.NegativeSymbolPrecedes = NumberItem(N_CS_PRECEDES, locale);
  facts.NegativeSepBySpace = NumberItem(N_SEP_BY_SPACE, locale);
  facts.NegativeSignPosition = NumberItem(N_SIGN_POSN, locale);
  // Freed only after every item has been copied out.
  freelocale(locale);
  return facts;
}

TFormatSettings ReadUserFormatSettings() {
  return FormatSettingsFromLocaleFacts(ReadLocaleFacts());
}

}  // namespace kavex::platform::windows
