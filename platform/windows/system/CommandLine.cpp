// Command-line parameters from /proc/self/cmdline, with a process-wide override for tests.
#include "platform/windows/system/CommandLine.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "platform/windows/system/ModuleFile.h"
#include "platform/windows/system/SystemError.h"

namespace kavex::platform::windows {
namespace {

std::mutex gMutex;
std::optional<CommandLine> gOverride;

}  // namespace

std::string CommandLine::ParamStr(int index) const {
  if (index == 0) return FProgramName;
  if (index < 1 || index > ParamCount()) return {};
  return FParameters[static_cast<std::size_t>(index - 1)];
}

CommandLine ReadProcessCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) throw SystemError("Cannot read the process's command line");
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Arguments are NUL-terminated; an empty argument is a NUL of its own.
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    arguments.emplace_back(raw, start, end - start);
    start = end + 1;
  }
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return CommandLine(ProgramFileName().string(), std::move(arguments));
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
