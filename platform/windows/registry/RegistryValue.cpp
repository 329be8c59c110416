// Registry value constructors and the UTF-8/UTF-16LE conversions that REG_SZ data needs.
#include "platform/windows/registry/RegistryValue.h"

#include <stdexcept>

#include "runtime/Utf16.h"
#include "runtime/Utf8.h"

namespace kavex::platform::windows {
namespace {

// Appends one UTF-16 unit low byte first, taking bits 0-7 and then bits 8-15 of unit.
void PutUnit(std::vector<uint8_t>& out, uint32_t unit) {
  out.push_back(static_cast<uint8_t>(unit & 0xFF));
  out.push_back(static_cast<uint8_t>(unit >> 8));
}

}  // namespace

// The text is converted and then a zero unit is appended, so the data always ends in two zero
// bytes; "A" gives 41 00 00 00, and the empty string gives 00 00. Invalid UTF-8 raises
// std::invalid_argument from Utf8ToUtf16Le before anything is returned.
RegistryValue StringValue(std::string_view utf8) {
  RegistryValue value{regtype::kString, Utf8ToUtf16Le(utf8)};
  PutUnit(value.data, 0);
  return value;
}

// Little-endian, four bytes: 0x12345678 becomes 78 56 34 12.
RegistryValue DWordValue(uint32_t number) {
  RegistryValue value{regtype::kDWord, {}};
  for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
  return value;
}

RegistryValue QWordValue(uint64_t number) {
  RegistryValue value{regtype::kQWord, {}};
  for (int i = 0; i < 8; ++i) value.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
  return value;
}

RegistryValue BinaryValue(std::span<const uint8_t> bytes) {
  return RegistryValue{regtype::kBinary, std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

std::string Utf16LeToUtf8(std::span<const uint8_t> bytes, bool untilNul) {
  // A dangling last byte is no unit.
  std::string_view units(reinterpret_cast<const char*>(bytes.data()), bytes.size() & ~size_t{1});
  // The scan steps over whole units at even offsets, so a zero byte inside a nonzero unit does not
  // end the text. The unit 0x0100, stored as 00 01, is kept.
  if (untilNul) {
    for (size_t i = 0; i < units.size(); i += 2) {
      if (units[i] == 0 && units[i + 1] == 0) {
        units = units.substr(0, i);
        break;
      }
    }
  }
  return Utf16LEToUtf8(units);
}

std::vector<uint8_t> Utf8ToUtf16Le(std::string_view utf8) {
  // Each character is decoded first, so invalid input throws before any conversion starts. A
  // length of 0 marks bytes that do not decode.
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(utf8, pos, c);
    if (length == 0) throw std::invalid_argument("text is not valid UTF-8");
    pos += length;
  }
  const std::string bytes = Utf8ToUtf16LE(utf8);
  return {bytes.begin(), bytes.end()};
}

}  // namespace kavex::platform::windows
