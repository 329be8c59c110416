// A console program's stop request as something its event loop can wait on: SIGTERM and SIGINT on
// Linux; Ctrl+C, Ctrl+Break, the console's close, logoff and shutdown on Windows.
#pragma once

#include <chrono>
#include <cstdint>

namespace kavex::platform::windows {

// On Linux a descriptor that turns readable when a stop is asked; on Windows a manual-reset event
// handle that turns signalled. It stays so until DrainStopSignals.
using StopWaitable = std::intptr_t;
inline constexpr StopWaitable kNoStopWaitable = -1;

// Installs the handlers (once per process) and returns what to wait on; kNoStopWaitable when they
// cannot be installed (errno set on Linux, GetLastError on Windows). With ignoreBrokenPipe, a
// reader that goes away no longer ends the program (SIGPIPE ignored; Windows has no such signal).
// On Windows the close, logoff and shutdown events hold the system's handler thread, so the program
// gets the time the system grants to stop in order; the process ends when the program exits.
StopWaitable InstallStopSignals(bool ignoreBrokenPipe = false);

// Waits at most timeout for a stop asked and not yet drained; false when none came or the
// handlers are not installed.
bool WaitForStopSignal(std::chrono::milliseconds timeout);

// Forgets the stops asked so far, so the waitable is quiet again.
void DrainStopSignals();

}  // namespace kavex::platform::windows
