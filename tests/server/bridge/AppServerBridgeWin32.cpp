// On Windows the facade reads Windows' own registry (Wine's, in the build's prefix), into which
// the bridge script copied the secrets.
#include "platform/windows/registry/RegistryStore.h"
#include "tests/server/bridge/AppServerBridge.h"

namespace kavex::bridge_test {

void UseTheBridgedSecrets(const TBridgedServer&) {
  platform::windows::SetDefaultRegistryStore(nullptr);
}

}  // namespace kavex::bridge_test
