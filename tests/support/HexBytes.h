// Bytes written as hex digits in tests of ciphers and digests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavex::test {

// Reads pairs of digits in either case; an odd last digit is ignored.
inline std::string FromHex(std::string_view hex) {
  // c | 0x20 lowers A-F, so 'F' gives 15.
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  }
  return bytes;
}

// Writes two lowercase digits per element of any char or byte range, for example 0xAF as "af".
template <typename Bytes>
std::string ToHex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (auto byte : bytes) {
    const auto b = static_cast<std::uint8_t>(byte);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

}  // namespace kavex::test
