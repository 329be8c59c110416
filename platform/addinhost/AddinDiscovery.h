// The host's view of the registered add-ins: Outlook's add-in keys and the class keys behind them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/registry/RegistryStore.h"

namespace kavex::platform::addinhost {

struct TRegisteredAddin {
  std::string ProgID;
  std::string FriendlyName;
  std::string Description;
  std::int32_t LoadBehavior = 0;                                    // 0 when absent or not a number
  windows::RegistryRoot Hive = windows::RegistryRoot::CurrentUser;  // where the add-in key is
  std::string ClassID;                // empty when the programmatic id has no class
  std::filesystem::path LibraryFile;  // InprocServer32 of the class; empty when not registered

  // LoadBehavior's bit 2: Outlook loads it when it starts.
  bool LoadsAtStartup() const { return (LoadBehavior & 2) != 0; }
};

// The add-ins under Outlook's add-in keys of HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE (an id
// under both is listed once, from the user's key), each in key order. The class is found through
// the programmatic id as Windows' merged classes view does: the user's classes before the
// machine's. Damaged entries (a value of the wrong type, a class id that is not a GUID) leave the
// fields they concern empty rather than failing the whole list.
std::vector<TRegisteredAddin> ListRegisteredAddins(
    const std::shared_ptr<windows::IRegistryKeys>& keys);
inline std::vector<TRegisteredAddin> ListRegisteredAddins(windows::IRegistryStore& store) {
  return ListRegisteredAddins(windows::StoreRegistryKeys(store));
}

}  // namespace kavex::platform::addinhost
