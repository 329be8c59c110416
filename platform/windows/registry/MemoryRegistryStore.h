// The in-memory registry for unit tests: both hives live in the object, nothing touches a file.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/windows/registry/RegistryStore.h"

namespace kavex::platform::windows {

class MemoryRegistryStore final : public IRegistryStore {
 public:
  MemoryRegistryStore();

  void Read(RegistryRoot root, const std::function<void(const RegistryKeyNode&)>& reader) override;
  void Modify(RegistryRoot root, const std::function<bool(RegistryKeyNode&)>& change) override;

  // The hive as .reg text, and the hive replaced by a .reg text (for seeding and checking tests).
  std::string Export(RegistryRoot root);
  void Import(RegistryRoot root, std::string_view regText);

 private:
  RegistryKeyNode& Hive(RegistryRoot root);

  std::mutex mutex_;
  RegistryKeyNode currentUser_;
  RegistryKeyNode localMachine_;
};

}  // namespace kavex::platform::windows
