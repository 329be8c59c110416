// AES-256 of the endpoint settings code: whole blocks in CBC, a final partial block in CFB8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavex {

inline constexpr std::size_t kAESKeySize = 32;
inline constexpr std::size_t kAESBlockSize = 16;

// pData is the 16-byte initialisation vector followed by the ciphertext. Every whole 16-byte
// block is deciphered in CBC mode; a shorter last part in 8-bit cipher feedback continuing from
// the last ciphertext block (from the vector when there is no whole block). No padding is checked
// or removed. A key that is not 32 bytes, or data shorter than the vector, raises an error.
std::string DecryptAESString(std::string_view pData, std::string_view pKey);

// The inverse: the vector followed by the ciphertext of pPlain.
std::string EncryptAESString(std::string_view pPlain, std::string_view pKey, std::string_view pIV);

}  // namespace kavex
