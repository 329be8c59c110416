// First-time generation of the Security key's values (reading is the add-in's reader).
#include "tools/kavex-appserver/Secrets.h"

#include <openssl/rand.h>

#include <functional>
#include <stdexcept>

#include "platform/windows/registry/Registry.h"

namespace kavex::appserver {
namespace {

using platform::windows::RegistryRoot;
using platform::windows::TRegistry;

std::string RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  // Throws when OpenSSL cannot supply random bytes, so InitSecrets stops before writing a value
  // from this call.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("no cryptographic random bytes available");
  return bytes;
}

// Random text from an alphabet, without modulo bias.
std::string RandomText(std::size_t count, std::string_view alphabet) {
  std::string text;
  // Rejected bytes leave text short, so another batch of count bytes is drawn until the text is
  // full.
  while (text.size() < count) {
    for (unsigned char b : RandomBytes(count)) {
      // limit is the largest multiple of the alphabet size not above 256. For the 62-letter
      // kAlphaNum, 256 % 62 = 8 and limit = 248: bytes 248..255 are dropped and each letter is hit
      // by exactly 4 byte values.
      const unsigned limit = 256 - 256 % alphabet.size();
      if (b < limit && text.size() < count) text += alphabet[b % alphabet.size()];
    }
  }
  return text;
}

// Two distinct bytes of 0x01..0x1F: the markers must not be printable, so they never occur in a
// Windows login name.
std::string RandomMarker() {
  std::string marker;
  // Four random bytes may all give the same value, so the loop draws again until two distinct
  // bytes are found.
  while (marker.size() < 2) {
    for (unsigned char b : RandomBytes(4)) {
      // 1 + b % 31 lies in 1..31, that is 0x01..0x1F; find rejects a second copy of the first
      // marker byte.
      const char c = static_cast<char>(1 + b % 31);
      if (marker.size() < 2 && marker.find(c) == std::string::npos) marker += c;
    }
  }
  return marker;
}

constexpr std::string_view kAlphaNum =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct SecretDefinition {
  const char* Name;
  std::function<std::string()> Make;
};

// Built once; this order decides the order of the names InitSecrets returns.
const std::vector<SecretDefinition>& Definitions() {
  static const std::vector<SecretDefinition> definitions = {
      {"EnvelopePassword", [] { return RandomText(32, kAlphaNum); }},
      {"TrustedLoginPassword", [] { return RandomText(14, kAlphaNum); }},
      {"TrustedLoginMarkerBegin", [] { return HexEncode(RandomMarker()); }},
      {"TrustedLoginMarkerEnd", [] { return HexEncode(RandomMarker()); }},
      {"EndpointSettingsKey", [] { return HexEncode(RandomBytes(32)); }},
      {"StoredPasswordKey", [] { return HexEncode(RandomBytes(12)); }},
  };
  return definitions;
}

}  // namespace

std::vector<std::string> InitSecrets() {
  TRegistry reg;
  reg.SetRootKey(RegistryRoot::LocalMachine);
  // The true argument asks OpenKey to create the key when it is missing; failure throws before
  // anything is written.
  if (!reg.OpenKey(kSecurityKey, true))
    throw ESecretMissing(std::string("cannot create HKEY_LOCAL_MACHINE") + kSecurityKey);
  std::vector<std::string> written;
  for (const SecretDefinition& secret : Definitions()) {
    // A value that reads back non-empty is kept as it is; Make runs only for values that read back
    // empty.
    if (!reg.ReadString(secret.Name).empty()) continue;
    reg.WriteString(secret.Name, secret.Make());
    written.emplace_back(secret.Name);
  }
  return written;
}

}  // namespace kavex::appserver
