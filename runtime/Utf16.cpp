// UTF-16 unit helpers over the system's UTF-8 strings.
#include "runtime/Utf16.h"

#include "runtime/Utf8.h"

namespace kavex {

namespace {

// A code point from U+10000 upward needs a surrogate pair in UTF-16. Anything lower takes one
// unit, and that includes the U+FFFD that ill-formed input turns into.
std::size_t UnitsOf(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

// The value above U+10000 is split into two 10-bit halves. For U+1F600, cp - 0x10000 = 0xF600, the
// high unit is 0xD800 + 0x3D = 0xD83D, and the low unit is 0xDC00 + 0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

// Reads one code point from UTF-16 units delivered by unit(i); unpaired surrogates give U+FFFD.
template <typename UnitAt>
char32_t NextUtf16CodePoint(std::size_t count, std::size_t& pos, UnitAt unit) {
  const char32_t first = unit(pos++);
  if (first < 0xD800 || first > 0xDFFF) return first;
  // A high surrogate pairs only when a unit follows it. A high surrogate at the very end, or a
  // lone low surrogate, falls through to U+FFFD having consumed only itself.
  if (first <= 0xDBFF && pos < count) {
    const char32_t second = unit(pos);
    if (second >= 0xDC00 && second <= 0xDFFF) {
      // The next unit is consumed only when it really is a low surrogate. Otherwise pos stays on
      // it, and the next call reads it as its own code point.
      ++pos;
      return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }
  }
  return kReplacementChar;
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) units += UnitsOf(NextUtf8CodePoint(utf8, pos));
  return units;
}

// Stops at the first code point that would pass the limit. For "a" followed by U+1F600 with
// maxUnits 2, 'a' makes 1 unit and the emoji makes 3, which is more than 2, so the result is "a".
std::string Utf16Left(std::string_view utf8, std::size_t maxUnits) {
  std::string out;
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = NextUtf8CodePoint(utf8, pos);
    units += UnitsOf(cp);
    if (units > maxUnits) break;
    AppendUtf8(out, cp);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Each UTF-8 byte yields at most one UTF-16 unit, so the byte count is an upper bound. A
  // four-byte sequence gives two units, and an ill-formed one gives one unit for at least one
  // byte.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) AppendUtf16(out, NextUtf8CodePoint(utf8, pos));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t pos = 0; pos < utf16.size();) {
    AppendUtf8(out, NextUtf16CodePoint(utf16.size(), pos, [&](std::size_t i) { return utf16[i]; }));
  }
  return out;
}

std::string Utf8ToUtf16LE(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  for (char16_t unit : Utf8ToUtf16(utf8)) {
    // The low byte comes first, as little-endian order requires.
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

std::string Utf16LEToUtf8(std::string_view bytes) {
  // An odd last byte belongs to no unit, so it is left out of count and reported on its own below.
  const std::size_t count = bytes.size() / 2;
  auto unit = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < count;) AppendUtf8(out, NextUtf16CodePoint(count, pos, unit));
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacementChar);
  return out;
}

}  // namespace kavex
