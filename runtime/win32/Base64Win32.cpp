// The block coding of base64 by Windows' crypt32: CryptBinaryToStringA and CryptStringToBinaryA.
#include <windows.h>
// wincrypt.h needs the types of windows.h first.
#include <wincrypt.h>

#include <string>

#include "runtime/Base64Blocks.h"
#include "runtime/Exceptions.h"

namespace kavex::base64_blocks {

void EncodeSlice(const char* bytes, std::size_t size, char* out) {
  const DWORD expected = static_cast<DWORD>((size + 2) / 3 * 4);
  // In: the room, the terminating zero included; out: the characters written, without it.
  DWORD chars = expected + 1;
  if (!CryptBinaryToStringA(reinterpret_cast<const BYTE*>(bytes), static_cast<DWORD>(size),
                            CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, out, &chars) ||
      chars != expected) {
    throw Exception("The system's base64 encoder failed (error " + std::to_string(GetLastError()) +
                    ")");
  }
}

void DecodeSlice(const char* text, std::size_t size, std::size_t padding, char* out) {
  DWORD written = static_cast<DWORD>(size / 4 * 3);
  if (!CryptStringToBinaryA(text, static_cast<DWORD>(size), CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(out), &written, nullptr, nullptr) ||
      written != size / 4 * 3 - padding) {
    throw EConvertError("Invalid base64 text");
  }
}

}  // namespace kavex::base64_blocks
