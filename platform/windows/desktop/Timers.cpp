// Window timers and the clock they read.
#include "platform/windows/desktop/Timers.h"

#include "platform/windows/desktop/LastError.h"
#include "platform/windows/desktop/Session.h"
#include "platform/windows/desktop/ThreadQueue.h"

namespace kavex::platform::windows {

using desktop::Session;
using desktop::ThreadQueue;

// Milliseconds since the steady clock's own epoch, with any fraction of a millisecond dropped by
// duration_cast.
std::chrono::milliseconds SteadyTimerClock::Now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SetTimerClock(std::shared_ptr<TimerClock> clock) { Session::Get().SetClock(std::move(clock)); }

std::shared_ptr<TimerClock> GetTimerClock() { return Session::Get().Clock(); }

// The cast keeps only the low 32 bits, so the tick count wraps: 4294967396 ms reads as 100.
DWORD GetTickCount() { return static_cast<DWORD>(Session::Get().Clock()->Now().count()); }

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  const auto self = ThreadQueue::Current();
  // A 0 handle makes a thread timer, so no window lookup is needed.
  if (hWnd != 0) {
    const auto window = Session::Get().FindWindowObject(hWnd);
    // The owner is recognised by its queue's address, so a window of another thread of this
    // process is refused just like a missing window.
    if (!window || window->ownerKey != self.get()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // only the owner thread's windows get timers
      return 0;
    }
  }
  return self->SetTimer(hWnd, nIDEvent, uElapse, std::move(lpTimerFunc));
}

bool KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  // Only the calling thread's queue is searched, so another thread's timer counts as missing.
  if (ThreadQueue::Current()->KillTimer(hWnd, uIDEvent)) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace kavex::platform::windows
