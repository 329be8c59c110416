// The calling thread's last error code.
#include "platform/windows/desktop/LastError.h"

namespace kavex::platform::windows {

namespace {
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return tLastError; }

void SetLastError(DWORD code) { tLastError = code; }

}  // namespace kavex::platform::windows
