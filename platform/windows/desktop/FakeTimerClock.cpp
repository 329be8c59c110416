// A timer clock moved by hand.
#include "platform/windows/desktop/FakeTimerClock.h"

#include "platform/windows/desktop/Session.h"

namespace kavex::platform::windows {

void FakeTimerClock::Advance(std::chrono::milliseconds step) {
  now_ += step.count();
  desktop::Session::Get().TimeMoved();
}

}  // namespace kavex::platform::windows
