// The server's view of the shared secrets: the add-in's reader, and the first-time generator.
#pragma once

#include <string>
#include <vector>

#include "src/server/untServerSecrets.h"

namespace kavex::appserver {

inline constexpr const char* kSecurityKey = "\\Software\\Kavex\\KavexOffice\\Security";

using ESecretMissing = EServerSecretMissing;
using TAppServerSecrets = TServerSecrets;
using kavex::HexDecode;
using kavex::HexEncode;

// Reads the secrets the server needs from HKEY_LOCAL_MACHINE (the add-in's own reader).
inline TAppServerSecrets ReadSecrets() { return ReadServerSecrets(); }

// Generates every missing secret with a cryptographic random source; never overwrites one that is
// there. Returns the names of the values it wrote.
std::vector<std::string> InitSecrets();

}  // namespace kavex::appserver
