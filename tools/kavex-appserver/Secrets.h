// The shared secrets of the add-in and the server, kept in the machine's Security registry key.
#pragma once

#include <string>
#include <vector>

#include "src/shared/Exceptions.h"

namespace kavex::appserver {

inline constexpr const char* kSecurityKey = "\\Software\\Kavex\\KavexOffice\\Security";

// A secret that is missing or malformed; the message names the value, never its content.
class ESecretMissing : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "ESecretMissing"; }
};

struct TAppServerSecrets {
  std::string EnvelopePassword;
  std::string TrustedLoginPassword;
  std::string TrustedLoginMarkerBegin;  // two non-printing bytes
  std::string TrustedLoginMarkerEnd;
  std::string EndpointSettingsKey;  // 32 bytes
};

// Reads the secrets the server needs from HKEY_LOCAL_MACHINE.
TAppServerSecrets ReadSecrets();

// Generates every missing secret with a cryptographic random source; never overwrites one that is
// there. Returns the names of the values it wrote.
std::vector<std::string> InitSecrets();

// Hex text of bytes and back (the registry holds binary secrets as hex strings).
std::string HexEncode(const std::string& bytes);
std::string HexDecode(const std::string& text);  // raises ESecretMissing on bad text

}  // namespace kavex::appserver
