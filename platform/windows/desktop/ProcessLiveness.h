// Whether the process that announced a window still runs (a reused process id does not count).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace kavex::platform::windows::desktop {

// The process's start time (clock ticks since boot); empty when it does not run or has ended and
// waits to be reaped. 0 when the system does not tell start times.
std::optional<std::uint64_t> ProcessStartTime(pid_t pid);

// True when the process runs and started at startTime (the same process, not a later one that was
// given the same id).
bool IsProcessAlive(pid_t pid, std::uint64_t startTime);

}  // namespace kavex::platform::windows::desktop
