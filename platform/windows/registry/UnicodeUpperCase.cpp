// Upper case through the C library's Unicode tables (the C.UTF-8 locale).
#include "platform/windows/registry/UnicodeUpperCase.h"

#include <locale.h>
#include <wctype.h>

namespace kavex::platform::windows {
namespace {

locale_t UnicodeLocale() {
  // Built into glibc, so it exists whatever locales the machine has installed.
  static const locale_t locale =
      newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

char32_t UnicodeUpperCase(char32_t c) {
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return c;
  const wint_t upper = towupper_l(static_cast<wint_t>(c), locale);
  // A mapping must stay a valid character, or the name would not be valid UTF-8 any more.
  if (upper > 0x10FFFF || (upper >= 0xD800 && upper <= 0xDFFF)) return c;
  return static_cast<char32_t>(upper);
}

}  // namespace kavex::platform::windows
