// The message loop of a desktop tool (the tracer viewer, the console mail client): it serves the
// thread's windows and timers until the tool is asked to stop (Ctrl+C, SIGTERM, the console's
// close), until WM_QUIT, or until the time given is up.
#pragma once

#include <chrono>
#include <optional>

namespace kavex::tools {

enum class TLoopEnd { Stopped, Quit, TimeUp };

// Stop handlers must be installed first (InstallStopSignals). Raises std::runtime_error when the
// loop's timer cannot be set.
TLoopEnd RunMessageLoop(std::optional<std::chrono::milliseconds> limit = std::nullopt);

}  // namespace kavex::tools
