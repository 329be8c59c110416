// The Linux build's default registry: the registry store the environment names.
#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/registry/RegistryStore.h"

namespace kavex::platform::windows {

std::shared_ptr<IRegistryKeys> DefaultRegistryKeys() {
  return StoreRegistryKeys(DefaultRegistryStore());
}

}  // namespace kavex::platform::windows
