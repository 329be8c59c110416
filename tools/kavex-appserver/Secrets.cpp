// Reading and first-time generation of the Security key's values.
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
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("no cryptographic random bytes available");
  return bytes;
}

// Random text from an alphabet, without modulo bias.
std::string RandomText(std::size_t count, std::string_view alphabet) {
  std::string text;
  while (text.size() < count) {
    for (unsigned char b : RandomBytes(count)) {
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
  while (marker.size() < 2) {
    for (unsigned char b : RandomBytes(4)) {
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

std::string ReadRequired(TRegistry& reg, const char* name) {
  const std::string value = reg.ReadString(name);
  if (value.empty())
    throw ESecretMissing(std::string("secret '") + name + "' is missing under HKEY_LOCAL_MACHINE" +
                         kSecurityKey + " (run 'kavex-appserver secrets init')");
  return value;
}

std::string ReadHex(TRegistry& reg, const char* name, std::size_t bytes) {
  const std::string value = HexDecode(ReadRequired(reg, name));
  if (value.size() != bytes)
    throw ESecretMissing(std::string("secret '") + name + "' must be " + std::to_string(bytes * 2) +
                         " hex digits");
  return value;
}

}  // namespace

std::string HexEncode(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::string HexDecode(const std::string& text) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.size() % 2 != 0) throw ESecretMissing("hex text of odd length");
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) throw ESecretMissing("text is not hex digits");
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return bytes;
}

TAppServerSecrets ReadSecrets() {
  TRegistry reg;
  reg.SetRootKey(RegistryRoot::LocalMachine);
  if (!reg.OpenKeyReadOnly(kSecurityKey))
    throw ESecretMissing(std::string("the key HKEY_LOCAL_MACHINE") + kSecurityKey +
                         " is missing (run 'kavex-appserver secrets init')");
  TAppServerSecrets secrets;
  secrets.EnvelopePassword = ReadRequired(reg, "EnvelopePassword");
  secrets.TrustedLoginPassword = ReadRequired(reg, "TrustedLoginPassword");
  secrets.TrustedLoginMarkerBegin = ReadHex(reg, "TrustedLoginMarkerBegin", 2);
  secrets.TrustedLoginMarkerEnd = ReadHex(reg, "TrustedLoginMarkerEnd", 2);
  secrets.EndpointSettingsKey = ReadHex(reg, "EndpointSettingsKey", 32);
  return secrets;
}

std::vector<std::string> InitSecrets() {
  TRegistry reg;
  reg.SetRootKey(RegistryRoot::LocalMachine);
  if (!reg.OpenKey(kSecurityKey, true))
    throw ESecretMissing(std::string("cannot create HKEY_LOCAL_MACHINE") + kSecurityKey);
  std::vector<std::string> written;
  for (const SecretDefinition& secret : Definitions()) {
    if (!reg.ReadString(secret.Name).empty()) continue;
    reg.WriteString(secret.Name, secret.Make());
    written.emplace_back(secret.Name);
  }
  return written;
}

}  // namespace kavex::appserver
