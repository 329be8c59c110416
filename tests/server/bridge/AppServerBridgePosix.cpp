// On Linux the add-in and the server share one machine's registry: the server's own folder.
#include "platform/windows/registry/FileRegistryStore.h"
#include "platform/windows/registry/RegistryStore.h"
#include "tests/server/bridge/AppServerBridge.h"

namespace kavex::bridge_test {

void UseTheBridgedSecrets(const TBridgedServer& server) {
  static platform::windows::FileRegistryStore store(server.Folder / "registry");
  platform::windows::SetDefaultRegistryStore(&store);
}

}  // namespace kavex::bridge_test
