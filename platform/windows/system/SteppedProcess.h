// The wait of a started process both builds share: the system's own wait for at most one step, then
// the caller's pump, until the process has ended or the time is up.
#pragma once

#include "platform/windows/system/Process.h"

namespace kavex::platform::windows {

class SteppedProcess : public IProcess {
 public:
  bool WaitForExit(std::chrono::milliseconds timeout, const std::function<void()>& pump,
                   std::chrono::milliseconds interval) final;

 protected:
  // Blocks until the process ends or the interval has passed, whichever comes first.
  virtual void WaitUpTo(std::chrono::milliseconds interval) = 0;
};

}  // namespace kavex::platform::windows
