// A timer clock moved by hand, so tests step window timers without waiting.
#pragma once

#include <atomic>
#include <chrono>

#include "platform/windows/desktop/Timers.h"

namespace kavex::platform::windows {

class FakeTimerClock final : public TimerClock {
 public:
  explicit FakeTimerClock(std::chrono::milliseconds start = std::chrono::milliseconds(0))
      : now_(start.count()) {}

  std::chrono::milliseconds Now() const override { return std::chrono::milliseconds(now_.load()); }
  bool MovesByItself() const override { return false; }

  // Moves the time forward and wakes every thread whose timer has fallen due.
  void Advance(std::chrono::milliseconds step);

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace kavex::platform::windows
