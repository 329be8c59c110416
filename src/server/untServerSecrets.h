// The secrets the add-in and the application server share, read from the machine's Security key.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Exceptions.h"

namespace kavex {

// HKEY_LOCAL_MACHINE\<kServerSecretsKeyPath> holds every shared secret (the installer puts them
// there; "kavex-appserver secrets init" generates a set for a stand-in server).
inline constexpr std::string_view kServerSecretsKeyPath =
    "\\Software\\Kavex\\KavexOffice\\Security";

// A secret that is missing or malformed; the message names the value, never its content.
class EServerSecretMissing : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "EServerSecretMissing"; }
};

struct TServerSecrets {
  std::string EnvelopePassword;         // the AES envelope's password
  std::string TrustedLoginPassword;     // the password of the trusted (Windows identity) login
  std::string TrustedLoginMarkerBegin;  // two non-printing bytes
  std::string TrustedLoginMarkerEnd;    // two non-printing bytes
  std::string EndpointSettingsKey;      // 32 bytes: the key of endpoint settings codes
};

// Reads and checks every secret; raises EServerSecretMissing naming the first that is missing or
// malformed.
TServerSecrets ReadServerSecrets();
// What the trusted login sends besides the Windows names.
struct TTrustedLoginSecrets {
  std::string Password;
  std::string MarkerBegin;  // two non-printing bytes
  std::string MarkerEnd;    // two non-printing bytes
};
// Only what one use needs, so a missing other secret does not stop it.
TTrustedLoginSecrets ReadTrustedLoginSecrets();
std::string ReadEnvelopePassword();
std::string ReadEndpointSettingsKey();

// Hex text of bytes and back (the registry holds binary secrets as hex strings). HexDecode raises
// EServerSecretMissing on text that is not an even number of hex digits.
std::string HexEncode(std::string_view bytes);
std::string HexDecode(std::string_view text);

}  // namespace kavex
