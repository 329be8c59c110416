// Reading the shared secrets; errors name the value and where it belongs, never what it holds.
#include "src/server/untServerSecrets.h"

#include "platform/windows/registry/Registry.h"

namespace kavex {
namespace {

using platform::windows::RegistryRoot;
using platform::windows::TRegistry;

// kServerSecretsKeyPath begins with a backslash, so this gives the full key path used in every
// message.
std::string Where() { return "HKEY_LOCAL_MACHINE" + std::string(kServerSecretsKeyPath); }

// Opens the Security key read-only; raises when it is not there.
void OpenSecurityKey(TRegistry& reg) {
  reg.SetRootKey(RegistryRoot::LocalMachine);
  if (!reg.OpenKeyReadOnly(kServerSecretsKeyPath))
    throw EServerSecretMissing("the key " + Where() +
                               " is missing (run 'kavex-appserver secrets init')");
}

// Any Exception from ReadString is reported as the value not being a string. An empty result,
// whether the value is absent or present but empty, is reported as missing with the init hint.
std::string ReadRequired(TRegistry& reg, const char* name) {
  std::string value;
  try {
    value = reg.ReadString(name);
  } catch (const Exception&) {
    throw EServerSecretMissing(std::string("secret '") + name + "' under " + Where() +
                               " is not a string value");
  }
  if (value.empty())
    throw EServerSecretMissing(std::string("secret '") + name + "' is missing under " + Where() +
                               " (run 'kavex-appserver secrets init')");
  return value;
}

// A caught message that contains name can only come from ReadRequired, so it is rethrown as is.
// HexDecode's own messages do not name the value, so they are dropped, and the cleared value then
// fails the size check, which does name it.
std::string ReadHex(TRegistry& reg, const char* name, std::size_t bytes) {
  std::string value;
  try {
    value = HexDecode(ReadRequired(reg, name));
  } catch (const EServerSecretMissing& e) {
    if (std::string(e.what()).find(name) != std::string::npos) throw;
    value.clear();  // not hex: reported below with the value's name
  }
  // bytes is the decoded length: a 2-byte marker needs 4 hex digits, and the 32-byte endpoint key
  // needs 64.
  if (value.size() != bytes)
    throw EServerSecretMissing(std::string("secret '") + name + "' under " + Where() + " must be " +
                               std::to_string(bytes * 2) + " hex digits");
  return value;
}

}  // namespace

// Digits are upper case, high nibble first: byte 0x3C gives "3C", which HexDecode turns back into
// the same byte.
std::string HexEncode(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::string HexDecode(std::string_view text) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Checking the length first keeps text[i + 1] inside the text in the loop below.
  if (text.size() % 2 != 0) throw EServerSecretMissing("hex text of odd length");
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) throw EServerSecretMissing("text is not hex digits");
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return bytes;
}

// Values are read in field order and reading stops at the first failure, so the error names only
// the earliest bad secret.
TServerSecrets ReadServerSecrets() {
  TRegistry reg;
  OpenSecurityKey(reg);
  TServerSecrets secrets;
  secrets.EnvelopePassword = ReadRequired(reg, "EnvelopePassword");
  secrets.TrustedLoginPassword = ReadRequired(reg, "TrustedLoginPassword");
  secrets.TrustedLoginMarkerBegin = ReadHex(reg, "TrustedLoginMarkerBegin", 2);
  secrets.TrustedLoginMarkerEnd = ReadHex(reg, "TrustedLoginMarkerEnd", 2);
  secrets.EndpointSettingsKey = ReadHex(reg, "EndpointSettingsKey", 32);
  return secrets;
}

// Only the three trusted-login values are read; the envelope password and the endpoint key are not
// touched.
TTrustedLoginSecrets ReadTrustedLoginSecrets() {
  TRegistry reg;
  OpenSecurityKey(reg);
  TTrustedLoginSecrets secrets;
  secrets.Password = ReadRequired(reg, "TrustedLoginPassword");
  secrets.MarkerBegin = ReadHex(reg, "TrustedLoginMarkerBegin", 2);
  secrets.MarkerEnd = ReadHex(reg, "TrustedLoginMarkerEnd", 2);
  return secrets;
}

std::string ReadEnvelopePassword() {
  TRegistry reg;
  OpenSecurityKey(reg);
  return ReadRequired(reg, "EnvelopePassword");
}

std::string ReadEndpointSettingsKey() {
  TRegistry reg;
  OpenSecurityKey(reg);
  return ReadHex(reg, "EndpointSettingsKey", 32);
}

}  // namespace kavex
