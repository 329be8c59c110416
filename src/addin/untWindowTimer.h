// A window timer without owner: OnTimer runs every Interval milliseconds while enabled, when the
// thread's messages are pumped.
#pragma once

#include <functional>

#include "platform/windows/desktop/WinTypes.h"

namespace kavex {

class TWindowTimer {
 public:
  TWindowTimer() = default;
  ~TWindowTimer();
  TWindowTimer(const TWindowTimer&) = delete;
  TWindowTimer& operator=(const TWindowTimer&) = delete;

  unsigned Interval() const { return FInterval; }
  // Restarts the count when enabled. An interval of 0 stops the timer, as Windows' does.
  void SetInterval(unsigned aInterval);
  bool Enabled() const { return FEnabled; }
  // Raises std::runtime_error when the desktop refuses a timer; the timer stays disabled then.
  void SetEnabled(bool aEnabled);

  std::function<void()> OnTimer;

 private:
  void Start();
  void Stop() noexcept;

  unsigned FInterval = 1000;
  bool FEnabled = false;
  platform::windows::UINT_PTR FTimerID = 0;
};

}  // namespace kavex
