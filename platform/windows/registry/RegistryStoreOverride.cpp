// The store a test puts in place of the default registry.
#include <atomic>

#include "platform/windows/registry/RegistryStore.h"

namespace kavex::platform::windows {
namespace {

std::atomic<IRegistryStore*> gDefaultOverride{nullptr};

}  // namespace

void SetDefaultRegistryStore(IRegistryStore* store) { gDefaultOverride.store(store); }

IRegistryStore* DefaultRegistryStoreOverride() { return gDefaultOverride.load(); }

}  // namespace kavex::platform::windows
