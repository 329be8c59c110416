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

// A hash of the cost HashPassword gives, that no password matches: a login under a user name nobody
// has is checked against it, so it takes as long as a wrong password.
const TPasswordHash& NobodysPasswordHash();

}  // namespace kavex::appserver
