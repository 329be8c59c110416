// One registry value as Windows keeps it: a type number and its bytes (strings as UTF-16LE).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavex::platform::windows {

// Windows' registry value type numbers (REG_SZ and so on); any other number is kept as it is.
namespace regtype {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kString = 1;
inline constexpr uint32_t kExpandString = 2;
inline constexpr uint32_t kBinary = 3;
inline constexpr uint32_t kDWord = 4;
inline constexpr uint32_t kMultiString = 7;
inline constexpr uint32_t kQWord = 11;
}  // namespace regtype

struct RegistryValue {
  uint32_t type = regtype::kNone;
  std::vector<uint8_t> data;

  bool operator==(const RegistryValue&) const = default;
};

// A REG_SZ holding the UTF-8 text, stored as UTF-16LE with its closing NUL as Windows does.
// Raises std::invalid_argument when the text is not valid UTF-8.
RegistryValue StringValue(std::string_view utf8);
RegistryValue DWordValue(uint32_t value);
RegistryValue QWordValue(uint64_t value);
RegistryValue BinaryValue(std::span<const uint8_t> bytes);

// UTF-16LE bytes to UTF-8, up to the first NUL character (or all of them with untilNul false).
// Unpaired surrogates become U+FFFD; an odd last byte is ignored.
std::string Utf16LeToUtf8(std::span<const uint8_t> bytes, bool untilNul);

// UTF-8 to UTF-16LE bytes without a closing NUL; raises std::invalid_argument on invalid UTF-8.
std::vector<uint8_t> Utf8ToUtf16Le(std::string_view utf8);

}  // namespace kavex::platform::windows
