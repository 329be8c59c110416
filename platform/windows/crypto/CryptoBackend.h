// What each system's implementation gives Crypto.cpp: its cipher and its random source on one
// slice small enough for its length types. Each implements SHA256Digest itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/windows/crypto/Crypto.h"

namespace kavex::platform::windows::crypto_backend {

// The largest slice handed to the system at once (its functions take 32-bit lengths); a multiple
// of the block size so CBC slices stay whole blocks.
inline constexpr std::size_t kMaxSlice = std::size_t{1} << 30;

// key is 32 bytes, iv 16; size is at most kMaxSlice and, in CBC, whole blocks.
void AES256Slice(TAESMode mode, TCipherDirection direction, const std::uint8_t* key,
                 const std::uint8_t* iv, const std::uint8_t* in, std::size_t size,
                 std::uint8_t* out);

// size is at most kMaxSlice.
void RandomSlice(std::uint8_t* bytes, std::size_t size);

}  // namespace kavex::platform::windows::crypto_backend
