// A hive file of text that is no registry file, read by the registry stand-in's own store.
#include <fstream>

#include "platform/windows/registry/FileRegistryStore.h"
#include "tests/support/DamagedRegistry.h"
#include "tests/support/ShortTempFolder.h"

namespace kavex::test {

struct DamagedRegistry::Parts {
  ShortTempFolder folder;
  platform::windows::FileRegistryStore store{folder.Path()};
};

DamagedRegistry::DamagedRegistry() : parts_(std::make_unique<Parts>()) {
  std::ofstream(parts_->store.HiveFile(platform::windows::RegistryRoot::CurrentUser))
      << "this is no registry file\n";
}

DamagedRegistry::~DamagedRegistry() = default;

platform::windows::IRegistryStore& DamagedRegistry::Store() { return parts_->store; }

}  // namespace kavex::test
