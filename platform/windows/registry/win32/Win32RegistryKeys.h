// The registry of Windows itself behind the registry class's seam. Windows build only.
#pragma once

#include <memory>

#include "platform/windows/registry/RegistryKeys.h"

namespace kavex::platform::windows {

// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE through the Reg* functions. Errors other than a missing
// key or value raise ERegistryException naming the key and the Windows error number.
std::shared_ptr<IRegistryKeys> Win32RegistryKeys();

}  // namespace kavex::platform::windows
