// Fuzz target for the small readers of settings the add-in takes from the registry and its command
// line: the stored password (value KavexW), the stored-password key, hex secrets and the switch
// that turns deciphering off. Any text either reads or is refused with the system's error; a
// password stored from text reads back as that text (through code page 1252).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/CommandLine.h"
#include "runtime/AnsiText.h"
#include "runtime/Exceptions.h"
#include "src/server/untSYSEncryption.h"
#include "src/server/untServerSecrets.h"

using namespace kavex;
using namespace kavex::platform::windows;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr TStoredPasswordKey kKey = {0x4B, 0x61, 0x76, 0x65, 0x78, 0x20,
                                     0x66, 0x75, 0x7A, 0x7A, 0x21, 0x07};

void CheckStoredPassword(std::string_view text) {
  (void)DecryptPassword(text, kKey);
  const std::string ansi = Utf8ToAnsi(text);
  if (ansi.find('\0') != std::string::npos) return;  // refused when stored
  Check(DecryptPassword(EncryptPassword(text, kKey), kKey) == AnsiToUtf8(ansi));
}

void CheckKeySetting(std::string_view text) {
  MemoryRegistryStore store;
  TRegistry registry(store);
  registry.SetRootKey(RegistryRoot::LocalMachine);
  Check(registry.OpenKey(kSecurityKeyPath, true));
  try {
    // A leading 'b' makes the rest binary data, else the text is a string value.
    if (!text.empty() && text[0] == 'b')
      registry.WriteBinaryData(
          kStoredPasswordKeyName,
          {reinterpret_cast<const std::uint8_t*>(text.data()) + 1, text.size() - 1});
    else
      registry.WriteString(kStoredPasswordKeyName, text);
  } catch (const ERegistryException&) {
    return;  // text the registry does not hold
  }
  try {
    (void)ReadStoredPasswordKey(store);
  } catch (const EStoredPasswordKeyError&) {
  }
}

void CheckHexSecret(std::string_view text) {
  try {
    const std::string bytes = HexDecode(text);
    Check(HexDecode(HexEncode(bytes)) == bytes && bytes.size() * 2 == text.size());
  } catch (const EServerSecretMissing&) {
  }
}

// NUL-separated parameters, as a command line hands them over.
void CheckSwitch(std::string_view text) {
  std::vector<std::string> parameters;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\0', start), text.size());
    parameters.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  (void)HasDoNotDecryptSwitch(CommandLine("kavex-outlook", parameters));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckStoredPassword(text);
  CheckKeySetting(text);
  CheckHexSecret(text);
  CheckSwitch(text);
  return 0;
}
