// The email-data encoding, by table lookups into one buffer of the exact size.
#include "src/shared/StreamText.h"

#include <array>
#include <cstdint>

#include "runtime/Exceptions.h"

namespace kavex {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotInAlphabet = 0xFF;

// Every byte outside the 64-character alphabet, '=' included, maps to kNotInAlphabet, which the
// decoder reports as an error.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kNotInAlphabet;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

// The first three characters carry each byte's low six bits. The fourth packs the top two bits:
// b0's in bits 0-1, b1's in 2-3 and b2's in 4-5. For "a" (0x61), the low bits 33 give "h" and the
// top bits 1 give "B".
inline void EncodeGroup(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, char* out) {
  out[0] = kAlphabet[b0 & 0x3F];
  out[1] = kAlphabet[b1 & 0x3F];
  out[2] = kAlphabet[b2 & 0x3F];
  out[3] = kAlphabet[(b0 >> 6) | ((b1 >> 6) << 2) | ((b2 >> 6) << 4)];
}

[[noreturn]] void RaiseBadCharacter(std::size_t position, char c) {
  throw EConvertError("The email data has a character outside its alphabet (code " +
                      std::to_string(static_cast<unsigned char>(c)) + ") at position " +
                      std::to_string(position));
}

}  // namespace

std::string EncodeStreamText(std::string_view pBytes) {
  // This is ceil(n / 3) groups: 4 bytes give 2 groups, so 8 characters.
  const std::size_t groups = (pBytes.size() + 2) / 3;
  std::string text(groups * 4, '\0');
  const auto* in = reinterpret_cast<const std::uint8_t*>(pBytes.data());
  char* out = text.data();
  const std::size_t whole = pBytes.size() / 3;
  for (std::size_t g = 0; g < whole; ++g, in += 3, out += 4) EncodeGroup(in[0], in[1], in[2], out);
  // The 1 or 2 leftover bytes are encoded with zero fill, so every group is four characters.
  switch (pBytes.size() - whole * 3) {
    case 1:
      EncodeGroup(in[0], 0, 0, out);
      break;
    case 2:
      EncodeGroup(in[0], in[1], 0, out);
      break;
    default:
      break;
  }
  return text;
}

std::string DecodeStreamText(std::string_view pText) {
  if (pText.size() % 4 != 0) {
    throw EConvertError("The email data's length " + std::to_string(pText.size()) +
                        " is not a multiple of 4");
  }
  // There are exactly three bytes per group, fill bytes included, so the size is fixed before
  // decoding.
  std::string bytes(pText.size() / 4 * 3, '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
  for (std::size_t i = 0; i < pText.size(); i += 4, out += 3) {
    std::uint8_t v[4];
    for (std::size_t k = 0; k < 4; ++k) {
      v[k] = kDecode[static_cast<unsigned char>(pText[i + k])];
      // The position reported is the character's offset in the whole text, not within its group.
      if (v[k] == kNotInAlphabet) RaiseBadCharacter(i + k, pText[i + k]);
    }
    // Each byte is its six low bits from v[0..2] plus two top bits taken from v[3], reversing
    // EncodeGroup.
    out[0] = static_cast<std::uint8_t>(v[0] | ((v[3] & 0x03) << 6));
    out[1] = static_cast<std::uint8_t>(v[1] | (((v[3] >> 2) & 0x03) << 6));
    out[2] = static_cast<std::uint8_t>(v[2] | (((v[3] >> 4) & 0x03) << 6));
  }
  return bytes;
}

}  // namespace kavex
