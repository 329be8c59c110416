// Window timers (SetTimer / KillTimer) and the clock they read, which tests replace by a stepped
// one.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows {

// Called by DispatchMessage for a timer made with one, instead of the window procedure.
using TIMERPROC = std::function<void(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD time)>;

// Where timers read the time: milliseconds on a clock that never goes back.
class TimerClock {
 public:
  virtual ~TimerClock() = default;
  virtual std::chrono::milliseconds Now() const = 0;
  // True when the time moves by itself, so a waiting thread is woken by the system when its next
  // timer falls due; a clock that is moved by hand wakes the waiting threads when it is moved.
  virtual bool MovesByItself() const = 0;
};

// The system's monotonic clock; the default.
class SteadyTimerClock final : public TimerClock {
 public:
  std::chrono::milliseconds Now() const override;
  bool MovesByItself() const override { return true; }
};

// Sets the clock of every timer in the process; nullptr restores the steady clock. Set it before
// making timers: a timer keeps the due time it was given on the clock of its time.
void SetTimerClock(std::shared_ptr<TimerClock> clock);
std::shared_ptr<TimerClock> GetTimerClock();

// Milliseconds on the timer clock, cut to 32 bits (the time of MSG records).
DWORD GetTickCount();

// Makes a timer that generates WM_TIMER (wParam = its id) for the window, which must belong to the
// calling thread, or for the thread itself when hWnd is 0. WM_TIMER is generated only when nothing
// else waits in the queue, at most one at a time per timer however many intervals passed; the next
// one falls due an interval after it was taken. A timer with the same window and id is replaced.
// Returns the timer's id (for hWnd 0 a new id unless nIDEvent names an existing thread timer), or
// 0 with GetLastError set.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc = {});
// False (GetLastError set) when there is no such timer of the calling thread.
bool KillTimer(HWND hWnd, UINT_PTR uIDEvent);

}  // namespace kavex::platform::windows
