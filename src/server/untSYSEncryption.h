// The stored-password cipher: the text kept in the registry value KavexW, and its key setting.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Exceptions.h"

namespace kavex {

namespace platform::windows {
class CommandLine;
class IRegistryStore;
}  // namespace platform::windows

// The stored-password key: the same twelve bytes for both directions and every caller.
using TStoredPasswordKey = std::array<std::uint8_t, 12>;

// Where the key is kept: HKEY_LOCAL_MACHINE\<kSecurityKeyPath>, value kStoredPasswordKeyName.
inline constexpr std::string_view kSecurityKeyPath = "\\Software\\Kavex\\KavexOffice\\Security";
inline constexpr std::string_view kStoredPasswordKeyName = "StoredPasswordKey";

// The key setting is missing or unusable. The message names where it belongs, never its value.
class EStoredPasswordKeyError : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "EStoredPasswordKeyError"; }
};

// Reads the key from the security key of the registry: a string of 24 hex digits or 12 bytes of
// binary data. Raises EStoredPasswordKeyError when it is missing or malformed.
TStoredPasswordKey ReadStoredPasswordKey();
TStoredPasswordKey ReadStoredPasswordKey(platform::windows::IRegistryStore& store);

// Enciphers 8-bit Text: each byte plus the key byte at its position (the key repeating), with an
// end-around carry so no output byte is 0. A 0 byte in Text raises "EncryptStr character out of
// bounds.".
std::string EncryptStr(std::string_view Text, const TStoredPasswordKey& Key);

// Reverses EncryptStr; never fails. When the host was started with the switch DONOTDECRYPT the
// text comes back unchanged.
std::string DecryptStr(std::string_view Text, const TStoredPasswordKey& Key);

// Whether the command line holds "-DONOTDECRYPT" or "/DONOTDECRYPT" in any letter case, a value
// attached after "=", "|" or ":" ignored.
bool HasDoNotDecryptSwitch(const platform::windows::CommandLine& commandLine);

// What callers store and read back: the UTF-8 password through code page 1252, enciphered, and the
// enciphered bytes back to UTF-8 through the same code page (characters 1252 lacks become "?").
std::string EncryptPassword(std::string_view password, const TStoredPasswordKey& Key);
std::string DecryptPassword(std::string_view stored, const TStoredPasswordKey& Key);

}  // namespace kavex
