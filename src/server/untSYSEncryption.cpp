// The stored-password cipher and the reading of its key from the registry's security key.
#include "src/server/untSYSEncryption.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/windows/registry/Registry.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/system/CommandLine.h"
#include "platform/windows/system/SecureWipe.h"
#include "runtime/AnsiText.h"

namespace kavex {
namespace {

using platform::windows::IRegistryStore;
using platform::windows::RegistryRoot;
using platform::windows::TRegDataType;
using platform::windows::TRegistry;

// kSecurityKeyPath starts with a backslash, so this yields the full key path for error messages;
// it names the place, never the value.
std::string SettingPlace() {
  return "HKEY_LOCAL_MACHINE" + std::string(kSecurityKeyPath) + ", value " +
         std::string(kStoredPasswordKeyName);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const int lower = std::tolower(static_cast<unsigned char>(c));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// Needs exactly 24 digits, two per key byte, high digit first, in either letter case: "0A" gives
// 10 and "ff" gives 255. Any other length or any non-hex character gives nullopt.
std::optional<TStoredPasswordKey> FromHex(std::string_view text) {
  TStoredPasswordKey key{};
  if (text.size() != key.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return key;
}

// Binary data must be exactly 12 bytes; any other size gives nullopt.
std::optional<TStoredPasswordKey> FromBytes(const std::vector<std::uint8_t>& bytes) {
  TStoredPasswordKey key{};
  if (bytes.size() != key.size()) return std::nullopt;
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

TStoredPasswordKey ReadKeyFrom(TRegistry& registry) {
  registry.SetRootKey(RegistryRoot::LocalMachine);
  if (!registry.OpenKeyReadOnly(kSecurityKeyPath) ||
      !registry.ValueExists(kStoredPasswordKeyName)) {
    throw EStoredPasswordKeyError("The stored-password key is missing: set " + SettingPlace() +
                                  " (24 hex digits).");
  }
  std::optional<TStoredPasswordKey> key;
  // Any other registry data type leaves key empty, so it falls through to the malformed-key error
  // below.
  switch (registry.GetDataType(kStoredPasswordKeyName)) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString:
      key = FromHex(registry.ReadString(kStoredPasswordKeyName));
      break;
    case TRegDataType::rdBinary:
      key = FromBytes(registry.ReadBinaryData(kStoredPasswordKeyName));
      break;
    default:
      break;
  }
  if (!key) {
    throw EStoredPasswordKeyError("The stored-password key at " + SettingPlace() +
                                  " is not 24 hex digits or 12 bytes.");
  }
  return *key;
}

}  // namespace

// The registry of the system: Windows' own, or the stand-in's default store on Linux.
TStoredPasswordKey ReadStoredPasswordKey() {
  TRegistry registry;
  return ReadKeyFrom(registry);
}

TStoredPasswordKey ReadStoredPasswordKey(IRegistryStore& store) {
  TRegistry registry(store);
  return ReadKeyFrom(registry);
}

// Worked pair: byte 200 with key byte 100 sums to 300, which becomes 45, and byte 10 with key byte
// 5 gives 15. Since each input byte is 1 to 255, each output byte is also 1 to 255. The key index
// k restarts at 0 on each call.
std::string EncryptStr(std::string_view Text, const TStoredPasswordKey& Key) {
  std::string result(Text.size(), '\0');
  std::size_t k = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const unsigned c = static_cast<unsigned char>(Text[i]);
    if (c == 0) throw Exception("EncryptStr character out of bounds.");
    const unsigned s = c + Key[k];
    result[i] = static_cast<char>(s < 256 ? s : s - 255);
    k = (k + 1) % Key.size();
  }
  return result;
}

std::string DecryptStr(std::string_view Text, const TStoredPasswordKey& Key) {
  // The switch is checked before any key byte is used, so under DONOTDECRYPT the enciphered text
  // itself is returned.
  if (HasDoNotDecryptSwitch(platform::windows::HostCommandLine())) return std::string(Text);
  std::string result(Text.size(), '\0');
  std::size_t k = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // This undoes the carry. For e 45 and key 100, the key is not below e, so the result is 45 -
    // 100 + 255 = 200; e 15 with key 5 gives 10. An e equal to the key byte can only come from
    // plain byte 255, and the formula yields 255.
    const int e = static_cast<unsigned char>(Text[i]);
    const int b = Key[k];
    // Bytes not made by EncryptStr wrap around into the byte range instead of failing.
    result[i] = static_cast<char>(static_cast<std::uint8_t>(b < e ? e - b : e - b + 255));
    k = (k + 1) % Key.size();
  }
  return result;
}

bool HasDoNotDecryptSwitch(const platform::windows::CommandLine& commandLine) {
  constexpr std::string_view kSwitch = "DONOTDECRYPT";
  for (const std::string& parameter : commandLine.Parameters()) {
    // Only parameters that start with '-' or '/' count as switches. "/donotdecrypt:1" is cut to
    // "donotdecrypt", then matches by length and by upper-cased letters, so the function returns
    // true.
    if (parameter.empty() || (parameter[0] != '-' && parameter[0] != '/')) continue;
    std::string_view name = std::string_view(parameter).substr(1);
    name = name.substr(0, name.find_first_of("=|:"));
    if (name.size() != kSwitch.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      same = std::toupper(static_cast<unsigned char>(name[i])) == kSwitch[i];
    }
    if (same) return true;
  }
  return false;
}

std::string EncryptPassword(std::string_view password, const TStoredPasswordKey& Key) {
  return AnsiToUtf8(EncryptStr(Utf8ToAnsi(password), Key));
}

std::string DecryptPassword(std::string_view stored, const TStoredPasswordKey& Key) {
  std::string plain = DecryptStr(Utf8ToAnsi(stored), Key);
  // The return expression is evaluated before wipe's destructor runs, so the UTF-8 copy is made
  // first and the ANSI plaintext buffer is wiped afterwards.
  const platform::windows::TWipeOnExit wipe(plain);
  return AnsiToUtf8(plain);
}

}  // namespace kavex
