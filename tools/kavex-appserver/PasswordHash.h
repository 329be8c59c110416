// Salted PBKDF2 hashes of the persons' passwords; the server never keeps a password itself.
#pragma once

#include <string>

namespace kavex::appserver {

struct TPasswordHash {
  std::string Salt;  // bytes
  std::string Hash;  // bytes
  int Iterations = 0;
};

inline constexpr int kPasswordIterations = 100'000;

// PBKDF2-HMAC-SHA256 with a fresh random salt. An empty password is refused.
TPasswordHash HashPassword(const std::string& password, int iterations = kPasswordIterations);

// Compares in constant time; a record without hash matches nothing.
bool VerifyPassword(const std::string& password, const TPasswordHash& stored);

}  // namespace kavex::appserver
