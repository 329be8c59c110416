// A timer clock that stands still until a test moves it.
#pragma once

#include <cstdint>

#include "src/addin/untDOTimer.h"

namespace kavex {

class TFakeTimerClock final : public ITimerClock {
 public:
  explicit TFakeTimerClock(TDateTime start = 0) : FNow(start) {}
  TDateTime NowUTC() const override { return FNow; }
  void SetNow(TDateTime value) { FNow = value; }
  void AdvanceMilliSeconds(int64_t ms) { FNow += static_cast<double>(ms) / kMSecsPerDay; }

 private:
  TDateTime FNow;
};

}  // namespace kavex
