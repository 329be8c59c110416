// Case folding of names through the C library's Unicode tables (the C.UTF-8 locale).
#include "platform/windows/registry/WindowsNames.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "platform/windows/registry/Utf8.h"

namespace kavex::platform::windows {
namespace {

locale_t UnicodeLocale() {
  // Built into glibc, so it exists whatever locales the machine has installed.
  static const locale_t locale =
      newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char32_t UpperCase(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return c;
  const wint_t upper = towupper_l(static_cast<wint_t>(c), locale);
  // A mapping must stay a valid character, or the name would not be valid UTF-8 any more.
  if (upper > 0x10FFFF || (upper >= 0xD800 && upper <= 0xDFFF)) return c;
  return static_cast<char32_t>(upper);
}

}  // namespace

std::string UpperCaseName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t pos = 0; pos < name.size();) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(name, pos, c);
    if (length == 0) {
      out += name[pos++];
      continue;
    }
    AppendUtf8(out, UpperCase(c));
    pos += length;
  }
  return out;
}

bool SameName(std::string_view a, std::string_view b) {
  bool ascii = a.size() == b.size();
  for (size_t i = 0; ascii && i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) {
      ascii = false;
      break;
    }
    if (UpperCase(x) != UpperCase(y)) return false;
  }
  if (ascii) return true;
  return UpperCaseName(a) == UpperCaseName(b);
}

}  // namespace kavex::platform::windows
