// PBKDF2-HMAC-SHA256 through OpenSSL.
#include "tools/kavex-appserver/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace kavex::appserver {
namespace {

// Lengths in bytes; 32 is the size of one SHA-256 output, so PBKDF2 produces a single block.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Throws instead of returning when OpenSSL reports failure, so a caller never gets an all-zero
// hash; lengths are cast to int because the OpenSSL call takes int sizes.
std::string Derive(const std::string& password, const std::string& salt, int iterations) {
  std::string hash(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                        reinterpret_cast<unsigned char*>(hash.data())) != 1)
    throw std::runtime_error("password hashing failed");
  return hash;
}

}  // namespace

TPasswordHash HashPassword(const std::string& password, int iterations) {
  if (password.empty()) throw std::invalid_argument("an empty password is not allowed");
  TPasswordHash result;
  result.Salt.assign(kSaltBytes, '\0');
  // RAND_bytes returns 1 only when it filled the buffer; anything else aborts hashing with an
  // exception.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(result.Salt.data()), kSaltBytes) != 1)
    throw std::runtime_error("no cryptographic random bytes available");
  result.Iterations = iterations;
  result.Hash = Derive(password, result.Salt, iterations);
  return result;
}

bool VerifyPassword(const std::string& password, const TPasswordHash& stored) {
  // Malformed records are refused before any derivation, so a zero iteration count or an empty
  // salt never reaches OpenSSL, and a hash of another length matches nothing.
  if (stored.Hash.size() != kHashBytes || stored.Salt.empty() || stored.Iterations < 1 ||
      password.empty())
    return false;
  const std::string hash = Derive(password, stored.Salt, stored.Iterations);
  // CRYPTO_memcmp's time does not depend on where the bytes differ; both sides are kHashBytes
  // long, as checked above.
  return CRYPTO_memcmp(hash.data(), stored.Hash.data(), kHashBytes) == 0;
}

const TPasswordHash& NobodysPasswordHash() {
  // Random salt and hash bytes: no password derives to them, and nothing is derived up front.
  static const TPasswordHash nobodys = [] {
    TPasswordHash hash;
    hash.Salt.assign(kSaltBytes, '\0');
    hash.Hash.assign(kHashBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(hash.Salt.data()), kSaltBytes) != 1 ||
        RAND_bytes(reinterpret_cast<unsigned char*>(hash.Hash.data()), kHashBytes) != 1)
      throw std::runtime_error("no cryptographic random bytes available");
    // The same count as HashPassword's default, so checking against this record costs as much as
    // against a real one.
    hash.Iterations = kPasswordIterations;
    return hash;
  }();
  return nobodys;
}

}  // namespace kavex::appserver
