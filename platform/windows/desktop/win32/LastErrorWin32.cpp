// The calling thread's last error code: Windows' own, which the system's functions set.
#include "platform/windows/desktop/LastError.h"

#include <windows.h>

#undef GetLastError
#undef SetLastError

namespace kavex::platform::windows {

DWORD GetLastError() { return static_cast<DWORD>(::GetLastError()); }

void SetLastError(DWORD code) { ::SetLastError(code); }

}  // namespace kavex::platform::windows
