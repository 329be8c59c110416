// The desktop's table of registered window message names, shared by every process on the desktop.
#pragma once

#include <string_view>

#include "platform/windows/desktop/DesktopFolder.h"
#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows::desktop {

// The number of the message name (0xC000..0xFFFF), adding it to the folder's table when new. Names
// are compared without case. Throws std::invalid_argument for an empty or unusable name and
// DesktopError when the table is damaged (naming the file and line; the file is left as it was) or
// full.
UINT RegisterMessageName(const DesktopFolder& folder, std::string_view name);

}  // namespace kavex::platform::windows::desktop
