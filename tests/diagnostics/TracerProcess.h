// A kavex-tracer process of the test's own, its standard output in a file; killed if still running
// at the end.
#pragma once

#include <filesystem>

namespace kavex::testing {

class TracerProcess {
 public:
  TracerProcess(const std::filesystem::path& stdoutFile, const std::filesystem::path& outFile);
  ~TracerProcess();
  TracerProcess(const TracerProcess&) = delete;
  TracerProcess& operator=(const TracerProcess&) = delete;

  bool Started() const { return processId_ > 0; }
  // Stops the viewer as a hung one would be, and lets it go on.
  void Suspend();
  void Resume();
  // Asks the viewer to end as its user would (SIGTERM on Linux, its window closed on Windows) and
  // waits for the end; true when it ended with code 0.
  bool Terminate();

 private:
  int processId_ = 0;
  void* handle_ = nullptr;  // the process handle on Windows
};

// Waits up to 30 seconds, with the caller's messages flowing, for a window titled "Kavex Tracer";
// false when none came.
bool WaitForTracerWindow();

}  // namespace kavex::testing
