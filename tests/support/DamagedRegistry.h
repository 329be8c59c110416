// A registry whose current user's hive cannot be read: on Linux a hive file of damaged text; on
// Windows, where a test cannot damage the registry, a store that raises what such a file raises.
#pragma once

#include <memory>

#include "platform/windows/registry/RegistryStore.h"

namespace kavex::test {

class DamagedRegistry {
 public:
  DamagedRegistry();
  ~DamagedRegistry();
  DamagedRegistry(const DamagedRegistry&) = delete;
  DamagedRegistry& operator=(const DamagedRegistry&) = delete;

  platform::windows::IRegistryStore& Store();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kavex::test
