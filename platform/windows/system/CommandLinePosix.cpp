// The process's command line from /proc/self/cmdline.
#include <fstream>
#include <iterator>

#include "platform/windows/system/CommandLine.h"
#include "platform/windows/system/ModuleFile.h"
#include "platform/windows/system/SystemError.h"

namespace kavex::platform::windows {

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

}  // namespace kavex::platform::windows
