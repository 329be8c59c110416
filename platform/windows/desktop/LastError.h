// The calling thread's last error code (GetLastError / SetLastError).
#pragma once

#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows {

DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace kavex::platform::windows
