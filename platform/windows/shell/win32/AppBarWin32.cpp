// SHAppBarMessage of the system's shell: the taskbar answers for itself.
#include <cstddef>

#include "platform/windows/shell/AppBar.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>
// After <windows.h>.
#include <shellapi.h>

namespace kavex::platform::windows {

UINT_PTR SHAppBarMessage(DWORD dwMessage, APPBARDATA* pData) {
  if (dwMessage != ABM_GETTASKBARPOS || pData == nullptr || pData->cbSize < sizeof(APPBARDATA)) {
    return 0;
  }
  ::APPBARDATA system{};
  system.cbSize = sizeof system;
  if (::SHAppBarMessage(ABM_GETTASKBARPOS, &system) == 0) return 0;
  pData->uEdge = system.uEdge;
  pData->rc =
      RECT{static_cast<std::int32_t>(system.rc.left), static_cast<std::int32_t>(system.rc.top),
           static_cast<std::int32_t>(system.rc.right), static_cast<std::int32_t>(system.rc.bottom)};
  return 1;
}

}  // namespace kavex::platform::windows
