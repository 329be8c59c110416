// The cipher, digest and random source of OpenSSL (EVP AES-256-CBC and AES-256-CFB8 without
// padding, SHA-256, RAND_bytes).
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

#include "platform/windows/crypto/Crypto.h"
#include "platform/windows/crypto/CryptoBackend.h"
#include "runtime/Exceptions.h"

namespace kavex::platform::windows {

namespace crypto_backend {

namespace {

// Deleter for the unique_ptr below, so the context is freed on every path out of AES256Slice,
// including the throws.
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

void AES256Slice(TAESMode mode, TCipherDirection direction, const std::uint8_t* key,
                 const std::uint8_t* iv, const std::uint8_t* in, std::size_t size,
                 std::uint8_t* out) {
  // Only the two modes of TAESMode exist, so anything other than Cbc takes the CFB8 cipher.
  const EVP_CIPHER* cipher = mode == TAESMode::Cbc ? EVP_aes_256_cbc() : EVP_aes_256_cfb8();
  const int encrypt = direction == TCipherDirection::Encrypt ? 1 : 0;
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
  // Padding is switched off so the output is exactly as long as the input, as AES256 promises;
  // size stays within int because slices are at most kMaxSlice (1 << 30).
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encrypt) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    throw Exception("AES cipher could not be set up");
  }
  // The check below requires written + finalWritten to equal size, so a short output also counts
  // as failure.
  int written = 0;
  int finalWritten = 0;
  // Without padding nothing is held back, so the final call writes nothing.
  if (EVP_CipherUpdate(ctx.get(), out, &written, in, static_cast<int>(size)) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out + written, &finalWritten) != 1 ||
      static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten) != size) {
    throw Exception("AES cipher failed");
  }
}

// size is at most kMaxSlice, so the cast to int cannot overflow; RAND_bytes answers 1 only on
// success.
void RandomSlice(std::uint8_t* bytes, std::size_t size) {
  if (RAND_bytes(bytes, static_cast<int>(size)) != 1) {
    throw Exception("The system has no random bytes to give");
  }
}

}  // namespace crypto_backend

// SHA256 takes a size_t length, so this backend hashes the whole input in one call without
// slicing.
std::array<std::uint8_t, kSHA256Size> SHA256Digest(std::string_view data) {
  std::array<std::uint8_t, kSHA256Size> digest{};
  ::SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
  return digest;
}

}  // namespace kavex::platform::windows
