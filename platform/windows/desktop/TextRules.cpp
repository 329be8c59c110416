// Text rules of the desktop.
#include "platform/windows/desktop/TextRules.h"

#include <stdexcept>

namespace kavex::platform::windows::desktop {

namespace {

// Length of the UTF-8 sequence that starts with lead, 0 when lead cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  // Leads 0xC0 and 0xC1 could only give overlong two-byte forms, and leads above 0xF4 only code
  // points past U+10FFFF, so they return 0. A stray continuation byte also returns 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = SequenceLength(lead);
    // Rejects a lead byte that cannot start a sequence and a sequence cut off by the end of the
    // text.
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      // Every following byte must be a continuation byte of the form 10xxxxxx.
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    if (n >= 3) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      // For example, E0 80 80 would spell U+0000 in three bytes. The rejected second-byte ranges
      // cover overlong forms, surrogates and values past U+10FFFF.
      if (lead == 0xE0 && second < 0xA0) return false;  // overlong
      if (lead == 0xED && second > 0x9F) return false;  // surrogate
      if (lead == 0xF0 && second < 0x90) return false;  // overlong
      if (lead == 0xF4 && second > 0x8F) return false;  // above U+10FFFF
    }
    i += n;
  }
  return true;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // For example, C3 A9 counts 1 unit and F0 9F 98 80 counts 2. The count is only meaningful for
    // text IsValidUtf8 accepts.
    if ((byte & 0xC0) != 0x80) ++units;  // each lead byte starts one code point
    if (byte >= 0xF0) ++units;           // four-byte sequences need a surrogate pair
  }
  return units;
}

void RequireText(std::string_view text, std::string_view what, std::size_t maxUtf16Units) {
  if (!IsValidUtf8(text)) {
    throw std::invalid_argument(std::string(what) + " is not valid UTF-8 text");
  }
  // Checked separately because a 0x00 byte is valid UTF-8.
  if (text.find('\0') != std::string_view::npos) {
    throw std::invalid_argument(std::string(what) + " holds a NUL character");
  }
  // The limit is in UTF-16 units, so 200 four-byte characters count as 400.
  if (Utf16Length(text) > maxUtf16Units) {
    throw std::invalid_argument(std::string(what) + " is longer than " +
                                std::to_string(maxUtf16Units) + " characters");
  }
}

void RequireWindowClass(std::string_view className, bool hasProcedure) {
  // Checked first because empty text passes RequireText.
  if (className.empty()) throw std::invalid_argument("a window class needs a name");
  RequireText(className, "the window class name", kMaxClassNameUnits);
  if (!hasProcedure) {
    throw std::invalid_argument("window class \"" + std::string(className) +
                                "\" needs a window procedure");
  }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bytes from 0x80 up are not folded, so non-ASCII characters must match byte for byte.
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

std::string EscapeField(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // '%' is escaped too, so every '%' in the output starts an escape and the result unescapes
    // without ambiguity. For example, "a%b" plus a newline becomes "a%25b%0A".
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> UnescapeField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Raw control bytes are refused because EscapeField never emits them.
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Needs two more characters after the '%': "%41" passes, while a trailing "%4" is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "%0A" gives 0*16+10, a newline. HexValue also takes lower-case digits, so "%0a"
    // decodes the same way.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace kavex::platform::windows::desktop
