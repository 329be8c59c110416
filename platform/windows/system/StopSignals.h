// A program's stop request (SIGTERM, SIGINT) as a descriptor its event loop can watch. Linux only:
// the programs that watch it are Linux tools.
#pragma once

namespace kavex::platform::windows {

// Installs the handlers (once per process) and returns the descriptor that turns readable when a
// stop is asked; -1 with errno set when they cannot be installed. With ignoreBrokenPipe, a reader
// that goes away no longer ends the program (SIGPIPE ignored).
int InstallStopSignals(bool ignoreBrokenPipe = false);

// Reads away what the handlers wrote, so the descriptor is quiet again.
void DrainStopSignals();

}  // namespace kavex::platform::windows
