/*
 * Waits in steps: each step blocks in the subclass's WaitUpTo for at most one interval, then
 * checks for the exit and runs the caller's pump.
 */
#include "platform/windows/system/SteppedProcess.h"

#include <algorithm>

namespace kavex::platform::windows {

bool SteppedProcess::WaitForExit(std::chrono::milliseconds timeout,
                                 const std::function<void()>& pump,
                                 std::chrono::milliseconds interval) {
  if (HasExited()) return true;
  interval = std::max(interval, std::chrono::milliseconds(1));
  // The count rounds up, so timeout 250 and interval 100 give 3 steps, and a negative timeout
  // gives 0 steps.
  const auto checks =
      (std::max(timeout.count(), std::chrono::milliseconds::rep{0}) + interval.count() - 1) /
      interval.count();
  for (std::chrono::milliseconds::rep check = 0; check < checks; ++check) {
    WaitUpTo(interval);
    if (HasExited()) return true;
    if (pump) pump();
  }
  return HasExited();
}

}  // namespace kavex::platform::windows
