// On Windows the registry class runs on Windows' own registry (the test prefix's, under Wine) and
// on the fake, so the fake is checked against the real thing.
#include "platform/windows/registry/RegistryBackends.h"
#include "platform/windows/registry/win32/Win32RegistryKeys.h"

namespace kavex::platform::windows::testsupport {

std::vector<RegistryBackend> RegistryBackendsOfThisBuild() {
  return {{"Windows",
           [](const std::filesystem::path&) {
             std::shared_ptr<IRegistryKeys> keys = Win32RegistryKeys();
             for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
               keys->DeleteKey(root, {"Software", "Kavex"});
             }
             return keys;
           },
           // The test prefix's registry is Wine's.
           false},
          MemoryBackend()};
}

}  // namespace kavex::platform::windows::testsupport
