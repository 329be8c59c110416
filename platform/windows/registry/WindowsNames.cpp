// Case folding of names as Windows compares them.
#include "platform/windows/registry/WindowsNames.h"

#include "platform/windows/registry/UnicodeUpperCase.h"
#include "runtime/Utf8.h"

namespace kavex::platform::windows {
namespace {

// Only a-z are mapped inside ASCII. Every non-ASCII character goes to the platform's Unicode
// tables.
char32_t UpperCase(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
  return UnicodeUpperCase(c);
}

}  // namespace

std::string UpperCaseName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t pos = 0; pos < name.size();) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(name, pos, c);
    // A byte that does not decode is copied unchanged and skipped on its own, so valid characters
    // after it are still folded.
    if (length == 0) {
      out += name[pos++];
      continue;
    }
    AppendUtf8(out, UpperCase(c));
    pos += length;
  }
  return out;
}

// Names of equal length made only of ASCII are compared byte by byte. The first non-ASCII byte, or
// a difference in length, sends both names through the full fold, because case mapping can change
// a character's UTF-8 length.
bool SameName(std::string_view a, std::string_view b) {
  bool ascii = a.size() == b.size();
  for (size_t i = 0; ascii && i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) {
      ascii = false;
      break;
    }
    // Up to this byte both names are pure ASCII and aligned character for character, so differing
    // folded bytes here mean different names.
    if (UpperCase(x) != UpperCase(y)) return false;
  }
  if (ascii) return true;
  return UpperCaseName(a) == UpperCaseName(b);
}

}  // namespace kavex::platform::windows
