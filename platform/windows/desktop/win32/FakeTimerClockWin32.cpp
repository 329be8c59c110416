// A timer clock moved by hand. Windows' timers run on the system's own clock, so moving this one
// changes the time read through GetTickCount and wakes no thread.
#include "platform/windows/desktop/FakeTimerClock.h"

namespace kavex::platform::windows {

void FakeTimerClock::Advance(std::chrono::milliseconds step) { now_ += step.count(); }

}  // namespace kavex::platform::windows
