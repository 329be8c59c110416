// The registries the registry class is tested on; the build chooses them (the .reg files on
// Linux, Windows' own registry on Windows, the in-memory fake on both).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/RegistryKeys.h"

namespace kavex::platform::windows::testsupport {

struct RegistryBackend {
  std::string name;
  // A registry with neither HKEY_CURRENT_USER\Software\Kavex nor HKEY_LOCAL_MACHINE\Software\Kavex;
  // folder is the test's own.
  std::function<std::shared_ptr<IRegistryKeys>(const std::filesystem::path& folder)> make;
  // Windows lists a key's values in the order they were first written; Wine lists them by name.
  bool valuesInWrittenOrder = true;

  friend void PrintTo(const RegistryBackend& backend, std::ostream* out) { *out << backend.name; }
};

// Keys that own their store.
inline std::shared_ptr<IRegistryKeys> OwningKeys(std::shared_ptr<IRegistryStore> store) {
  std::shared_ptr<IRegistryKeys> keys = StoreRegistryKeys(*store);
  IRegistryKeys* raw = keys.get();
  return std::shared_ptr<IRegistryKeys>(raw, [store, keys](IRegistryKeys*) {});
}

inline RegistryBackend MemoryBackend() {
  return {"Memory", [](const std::filesystem::path&) {
            return OwningKeys(std::make_shared<MemoryRegistryStore>());
          }};
}

std::vector<RegistryBackend> RegistryBackendsOfThisBuild();

}  // namespace kavex::platform::windows::testsupport
