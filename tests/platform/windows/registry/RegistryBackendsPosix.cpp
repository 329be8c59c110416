// On Linux the registry class runs on the hive files and on the fake.
#include "platform/windows/registry/FileRegistryStore.h"
#include "platform/windows/registry/RegistryBackends.h"

namespace kavex::platform::windows::testsupport {

std::vector<RegistryBackend> RegistryBackendsOfThisBuild() {
  return {{"Files",
           [](const std::filesystem::path& folder) {
             return OwningKeys(std::make_shared<FileRegistryStore>(folder / "registry"));
           }},
          MemoryBackend()};
}

}  // namespace kavex::platform::windows::testsupport
