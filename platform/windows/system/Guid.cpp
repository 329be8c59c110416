// GUID text forms and the predictable generator.
#include "platform/windows/system/Guid.h"

namespace kavex::platform::windows {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Any character that is not a hexadecimal digit gives -1, which makes ReadDigits fail.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads 32 digits, allowing hyphens exactly after digits 8, 12, 16 and 20 when hyphenated.
std::optional<TGUID> ReadDigits(std::string_view text, bool hyphenated) {
  // Callers pass exactly 36 characters when hyphenated and 32 otherwise, so pos stays inside text.
  TGUID guid;
  std::size_t pos = 0;
  for (int digit = 0; digit < 32; ++digit) {
    if (hyphenated && (digit == 8 || digit == 12 || digit == 16 || digit == 20)) {
      if (text[pos++] != '-') return std::nullopt;
    }
    const int value = HexValue(text[pos++]);
    if (value < 0) return std::nullopt;
    auto& byte = guid.Bytes[digit / 2];
    // An even digit sets the high nibble and clears the low one, and the next digit ORs in the low
    // nibble. "A5" gives 0xA0, then 0xA5.
    byte = static_cast<std::uint8_t>(digit % 2 == 0 ? value << 4 : byte | value);
  }
  return guid;
}

}  // namespace

std::string GUIDToHexDigits(const TGUID& guid) {
  std::string text;
  text.reserve(32);
  for (const std::uint8_t byte : guid.Bytes) {
    // The high nibble is written first, matching the order ReadDigits reads.
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
  }
  return text;
}

std::string GUIDToString(const TGUID& guid) {
  const std::string digits = GUIDToHexDigits(guid);
  // The 32 digits are split into groups of 8, 4, 4, 4 and 12.
  return "{" + digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
         digits.substr(16, 4) + "-" + digits.substr(20) + "}";
}

std::optional<TGUID> TryStringToGUID(std::string_view text) {
  switch (text.size()) {
    case 38:
      // Inside the braces, the 36 characters are read as the hyphenated form.
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return ReadDigits(text.substr(1, 36), true);
    case 36:
      return ReadDigits(text, true);
    case 32:
      return ReadDigits(text, false);
    default:
      return std::nullopt;
  }
}

TGUID StringToGUID(std::string_view text) {
  if (auto guid = TryStringToGUID(text)) return *guid;
  throw GuidFormatError("'" + std::string(text) + "' is not a valid GUID value");
}

TGUID FakeGuidGenerator::NewGuid() {
  TGUID guid;
  const std::uint64_t value = FNext++;
  // The counter goes big-endian into bytes 8 to 15, and bytes 0 to 7 stay zero. With first = 1,
  // the first GUID is "{00000000-0000-0000-0000-000000000001}".
  for (int i = 0; i < 8; ++i) guid.Bytes[15 - i] = static_cast<std::uint8_t>(value >> (8 * i));
  return guid;
}

}  // namespace kavex::platform::windows
