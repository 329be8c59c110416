// The checks and the slicing common to both systems: a long input goes to the system's cipher in
// slices, each continuing the chain of the one before.
#include "platform/windows/crypto/Crypto.h"

#include <algorithm>
#include <string>

#include "platform/windows/crypto/CryptoBackend.h"
#include "runtime/Exceptions.h"

namespace kavex::platform::windows {

namespace {

using crypto_backend::kMaxSlice;
static_assert(kMaxSlice % kAESBlockSize == 0);

}  // namespace

void AES256(TAESMode mode, TCipherDirection direction, std::span<const std::uint8_t> key,
            std::span<const std::uint8_t> iv, const std::uint8_t* in, std::size_t size,
            std::uint8_t* out) {
  if (key.size() != kAES256KeySize) {
    throw Exception("AES key must be 32 bytes, not " + std::to_string(key.size()));
  }
  if (iv.size() != kAESBlockSize) {
    throw Exception("AES initialisation vector must be 16 bytes, not " + std::to_string(iv.size()));
  }
  if (mode == TAESMode::Cbc && size % kAESBlockSize != 0) {
    throw Exception("AES in CBC mode takes whole 16-byte blocks, not " + std::to_string(size) +
                    " bytes");
  }
  // In both modes the chain goes on from the last 16 bytes of ciphertext; a slice is never
  // shorter than that when another follows it.
  std::array<std::uint8_t, kAESBlockSize> chain;
  std::copy(iv.begin(), iv.end(), chain.begin());
  for (std::size_t done = 0; done < size;) {
    const std::size_t slice = std::min(kMaxSlice, size - done);
    const bool more = done + slice < size;
    std::array<std::uint8_t, kAESBlockSize> next{};
    // Deciphering in place overwrites the ciphertext the next slice chains from.
    if (more && direction == TCipherDirection::Decrypt) {
      std::copy_n(in + done + slice - kAESBlockSize, kAESBlockSize, next.begin());
    }
    crypto_backend::AES256Slice(mode, direction, key.data(), chain.data(), in + done, slice,
                                out + done);
    if (more && direction == TCipherDirection::Encrypt) {
      std::copy_n(out + done + slice - kAESBlockSize, kAESBlockSize, next.begin());
    }
    chain = next;
    done += slice;
  }
}

void FillRandomBytes(std::span<std::uint8_t> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t slice = std::min(kMaxSlice, bytes.size() - done);
    crypto_backend::RandomSlice(bytes.data() + done, slice);
    done += slice;
  }
}

}  // namespace kavex::platform::windows
