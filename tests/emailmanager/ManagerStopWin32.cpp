// The stand-in Email Manager asked to stop by closing its window, as Windows asks a program with a
// window; killed with TerminateProcess.
#include "ManagerStop.h"
#include "platform/windows/desktop/Desktop.h"

#include <windows.h>

#undef FindWindow
#undef PostMessage

namespace kavex::testing {

namespace win = platform::windows;

void AskManagerToStop(int processId) {
  const win::HWND window = win::FindWindow(nullptr, "Vimbo Ze Software CopyData: #22");
  win::DWORD owner = 0;
  win::GetWindowThreadProcessId(window, &owner);
  if (window != 0 && owner == static_cast<win::DWORD>(processId)) {
    win::PostMessage(window, WM_CLOSE, 0, 0);
  }
}

void KillManager(int processId) {
  if (const HANDLE process =
          ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId))) {
    ::TerminateProcess(process, 1);
    ::CloseHandle(process);
  }
}

}  // namespace kavex::testing
