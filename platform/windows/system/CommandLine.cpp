// Command-line parameters and the process-wide override for tests.
#include "platform/windows/system/CommandLine.h"

#include <mutex>
#include <optional>

namespace kavex::platform::windows {
namespace {

// gMutex guards gOverride only. HostCommandLine releases it before reading the process's own
// command line.
std::mutex gMutex;
std::optional<CommandLine> gOverride;

}  // namespace

std::string CommandLine::ParamStr(int index) const {
  if (index == 0) return FProgramName;
  // Negative indexes and indexes past ParamCount give an empty string. With two parameters, index
  // 2 reads FParameters[1] and index 3 gives an empty string.
  if (index < 1 || index > ParamCount()) return {};
  return FParameters[static_cast<std::size_t>(index - 1)];
}

CommandLine HostCommandLine() {
  {
    std::lock_guard lock(gMutex);
    if (gOverride) return *gOverride;
  }
  return ReadProcessCommandLine();
}

void SetHostCommandLine(CommandLine commandLine) {
  std::lock_guard lock(gMutex);
  gOverride = std::move(commandLine);
}

void ResetHostCommandLine() {
  std::lock_guard lock(gMutex);
  gOverride.reset();
}

}  // namespace kavex::platform::windows
