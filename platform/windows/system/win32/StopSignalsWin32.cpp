// Stop requests through the console's control handler, which the system runs on a thread of its
// own; a manual-reset event carries them to the program's loop.
#include <windows.h>

#include <algorithm>
#include <mutex>

#include "platform/windows/system/StopSignals.h"

namespace kavex::platform::windows {

namespace {

HANDLE gStopEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ::SetEvent(gStopEvent);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ::SetEvent(gStopEvent);
      // The system ends the process as soon as this returns: holding on lets the program stop in
      // order until it exits or the system's grace time runs out.
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

StopWaitable InstallStopSignals(bool /*ignoreBrokenPipe*/) {
  static std::once_flag once;
  static bool installed = false;
  static DWORD failure = ERROR_SUCCESS;
  std::call_once(once, [] {
    gStopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A program started in a new process group begins with Ctrl+C ignored; it is a stop here too.
    installed = gStopEvent != nullptr && ::SetConsoleCtrlHandler(nullptr, FALSE) &&
                ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    if (!installed) failure = ::GetLastError();
  });
  if (!installed) {
    ::SetLastError(failure);
    return kNoStopWaitable;
  }
  return reinterpret_cast<StopWaitable>(gStopEvent);
}

bool WaitForStopSignal(std::chrono::milliseconds timeout) {
  if (gStopEvent == nullptr) return false;
  const auto milliseconds =
      timeout.count() <= 0 ? 0 : std::min<long long>(timeout.count(), INFINITE - 1);
  return ::WaitForSingleObject(gStopEvent, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
}

void DrainStopSignals() {
  if (gStopEvent != nullptr) ::ResetEvent(gStopEvent);
}

}  // namespace kavex::platform::windows
