// Window timers on Windows' own (SetTimer / KillTimer), and the clock GetTickCount reads. The
// system's timers run on its own clock: a clock set with SetTimerClock moves GetTickCount only.
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/windows/desktop/LastError.h"
#include "platform/windows/desktop/Timers.h"
#include "platform/windows/desktop/win32/NativeDesktop.h"

#include <windows.h>

#undef GetTickCount

namespace kavex::platform::windows {

using desktop::HandleOf;
using desktop::NativeHandle;

namespace {

std::mutex gClockMutex;
std::shared_ptr<TimerClock> gClock;

// A thread's timers that have a procedure, by window and id; WM_TIMER reaches them through the
// system, which calls TimerTrampoline from DispatchMessage.
using TimerKey = std::pair<HWND, UINT_PTR>;
thread_local std::map<TimerKey, std::shared_ptr<TIMERPROC>> tProcedures;

void CALLBACK TimerTrampoline(::HWND native, UINT message, UINT_PTR id, ::DWORD time) {
  const auto found = tProcedures.find({HandleOf(native), id});
  if (found == tProcedures.end()) return;
  const std::shared_ptr<TIMERPROC> procedure = found->second;  // it may kill its own timer
  try {
    (*procedure)(HandleOf(native), message, id, static_cast<DWORD>(time));
  } catch (...) {
    desktop::KeepProcedureError();
  }
}

}  // namespace

namespace desktop {

void ForgetWindowTimers(HWND hwnd) {
  std::erase_if(tProcedures, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
}

}  // namespace desktop

std::chrono::milliseconds SteadyTimerClock::Now() const {
  return std::chrono::milliseconds(::GetTickCount64());
}

void SetTimerClock(std::shared_ptr<TimerClock> clock) {
  const std::lock_guard lock(gClockMutex);
  gClock = std::move(clock);
}

std::shared_ptr<TimerClock> GetTimerClock() {
  const std::lock_guard lock(gClockMutex);
  if (!gClock) gClock = std::make_shared<SteadyTimerClock>();
  return gClock;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTimerClock()->Now().count()); }

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  if (hWnd != 0 && ::GetWindowThreadProcessId(static_cast<::HWND>(NativeHandle(hWnd)), nullptr) !=
                       ::GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // only the owner thread's windows get timers
    return 0;
  }
  const UINT_PTR id = ::SetTimer(static_cast<::HWND>(NativeHandle(hWnd)), nIDEvent, uElapse,
                                 lpTimerFunc ? TimerTrampoline : nullptr);
  if (id == 0) return 0;
  if (lpTimerFunc) {
    tProcedures[{hWnd, id}] = std::make_shared<TIMERPROC>(std::move(lpTimerFunc));
  } else {
    tProcedures.erase({hWnd, id});
  }
  return id;
}

bool KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  if (!::KillTimer(static_cast<::HWND>(NativeHandle(hWnd)), uIDEvent)) return false;
  tProcedures.erase({hWnd, uIDEvent});
  return true;
}

}  // namespace kavex::platform::windows
