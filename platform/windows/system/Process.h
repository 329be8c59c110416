// Starting a program (no shell) in a working folder and waiting for its end with messages flowing.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/system/SystemError.h"

namespace kavex::platform::windows {

struct ProcessStartInfo {
  std::filesystem::path Program;  // the program's file; no search of PATH
  std::vector<std::string> Arguments;
  std::filesystem::path WorkingFolder;  // empty: the caller's current folder
};

// A started process. Destroying the handle leaves a running process running.
class IProcess {
 public:
  virtual ~IProcess() = default;
  virtual int ProcessId() const = 0;
  // Checks without blocking whether the process has ended.
  virtual bool HasExited() = 0;
  // The exit code once the process has ended (on Linux a process ended by signal n gives 128 + n);
  // empty while it runs.
  virtual std::optional<int> ExitCode() const = 0;
  // Waits for the end, checking every interval and calling pump between checks so the caller's
  // messages keep flowing, for at most timeout (timeout / interval checks). True when it ended;
  // false when it is still running.
  virtual bool WaitForExit(std::chrono::milliseconds timeout, const std::function<void()>& pump,
                           std::chrono::milliseconds interval = std::chrono::milliseconds(100)) = 0;
};

class IProcessStarter {
 public:
  virtual ~IProcessStarter() = default;
  // Starts the program; throws ProcessStartError when it cannot (missing program or folder).
  virtual std::unique_ptr<IProcess> Start(const ProcessStartInfo& info) = 0;
};

// The real starter. The child gets the caller's environment and no other open descriptor or handle
// of the caller. On Linux (posix_spawn) it gets the caller's standard streams too; on Windows
// (CreateProcess, arguments quoted as in WindowsArguments.h) it shares the caller's console, but a
// redirected standard stream is not passed on.
class SpawnProcessStarter final : public IProcessStarter {
 public:
  std::unique_ptr<IProcess> Start(const ProcessStartInfo& info) override;
};

// Reaps children whose handles were dropped while they ran and that have ended since. Runs at every
// start too. Returns how many dropped children still run.
int ReapAbandonedProcesses();

}  // namespace kavex::platform::windows
