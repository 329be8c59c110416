// TWindowTimer over the desktop's thread timers.
#include "src/addin/untWindowTimer.h"

#include <stdexcept>
#include <string>

#include "platform/windows/desktop/LastError.h"
#include "platform/windows/desktop/Timers.h"

namespace kavex {

namespace windows = platform::windows;

// Kills any live timer first, because its callback captures this and must not run after
// destruction.
TWindowTimer::~TWindowTimer() { Stop(); }

void TWindowTimer::SetInterval(unsigned aInterval) {
  FInterval = aInterval;
  // The running timer keeps its old period, so it is recreated to take the new interval.
  if (FEnabled) {
    Stop();
    Start();
  }
}

void TWindowTimer::SetEnabled(bool aEnabled) {
  // Setting the same value again does nothing, so no second timer is made.
  if (aEnabled == FEnabled) return;
  if (aEnabled) {
    Start();
  } else {
    Stop();
  }
  // Set only after Start returns. If Start throws, FEnabled keeps its old value of false.
  FEnabled = aEnabled;
}

void TWindowTimer::Start() {
  // An interval of 0 makes no timer. Enabled can still read true while OnTimer never runs.
  if (FInterval == 0) return;
  const windows::UINT_PTR id = windows::SetTimer(
      0, 0, FInterval, [this](windows::HWND, windows::UINT, windows::UINT_PTR, windows::DWORD) {
        if (OnTimer) OnTimer();
      });
  if (id == 0) {
    throw std::runtime_error("no window timer could be made (error " +
                             std::to_string(windows::GetLastError()) + ")");
  }
  FTimerID = id;
}

void TWindowTimer::Stop() noexcept {
  // Resets the id even when there was no timer, so a second Stop is harmless.
  if (FTimerID != 0) windows::KillTimer(0, FTimerID);
  FTimerID = 0;
}

}  // namespace kavex
