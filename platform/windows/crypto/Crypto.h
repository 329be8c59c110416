// AES-256, SHA-256 and random bytes: on Linux from OpenSSL, on Windows from CNG (bcrypt).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kavex::platform::windows {

inline constexpr std::size_t kAES256KeySize = 32;
inline constexpr std::size_t kAESBlockSize = 16;
inline constexpr std::size_t kSHA256Size = 32;

enum class TAESMode {
  Cbc,   // whole 16-byte blocks only
  Cfb8,  // 8-bit cipher feedback: any length
};

enum class TCipherDirection { Encrypt, Decrypt };

// Runs AES-256 in mode over size bytes at in, writing as many to out, without any padding. out may
// be in itself (in place); otherwise the two must not overlap. Raises Exception for a key that is
// not 32 bytes, a vector that is not 16, a CBC length that is not whole blocks, or a failure of
// the system's cipher.
void AES256(TAESMode mode, TCipherDirection direction, std::span<const std::uint8_t> key,
            std::span<const std::uint8_t> iv, const std::uint8_t* in, std::size_t size,
            std::uint8_t* out);

std::array<std::uint8_t, kSHA256Size> SHA256Digest(std::string_view data);

// Fills bytes from the system's cryptographic random source; raises Exception when it has none.
void FillRandomBytes(std::span<std::uint8_t> bytes);

}  // namespace kavex::platform::windows
