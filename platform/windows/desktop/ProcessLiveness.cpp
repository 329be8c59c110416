// Process liveness from /proc/<pid>/stat, falling back to kill(pid, 0) without /proc.
#include "platform/windows/desktop/ProcessLiveness.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/windows/desktop/UniqueFd.h"

namespace kavex::platform::windows::desktop {

namespace {

// Checked once and kept in a function-local static, so a later mount or unmount of /proc is not
// seen.
bool ProcMounted() {
  static const bool mounted = ::access("/proc/self/stat", R_OK) == 0;
  return mounted;
}

}  // namespace

std::optional<std::uint64_t> ProcessStartTime(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  if (!ProcMounted()) {
    // Without /proc, signal 0 only probes whether the id exists; EPERM still means a process holds
    // it, only under another user. The returned 0 matches any start time in IsProcessAlive.
    if (::kill(pid, 0) == 0 || errno == EPERM) return 0;
    return std::nullopt;
  }
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) return std::nullopt;
  char buffer[1024];
  ssize_t n;
  do {
    // Retried when a signal interrupts it; the single read is then taken as the whole stat line.
    n = ::read(file.Get(), buffer, sizeof buffer - 1);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  const std::string_view stat(buffer, static_cast<std::size_t>(n));
  // The command name in parentheses may hold anything; the fields after the last ')' do not.
  const std::size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);
  // Field 3 is the state, field 22 the start time.
  std::uint64_t startTime = 0;
  for (int field = 3; field <= 22; ++field) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view value = rest.substr(0, end);
    if (value.empty()) return std::nullopt;
    // State Z is a zombie and X or x a dead task, so such a process counts as not running.
    if (field == 3 && (value == "Z" || value == "X" || value == "x")) return std::nullopt;
    if (field == 22) {
      const auto [ptr, error] =
          std::from_chars(value.data(), value.data() + value.size(), startTime);
      // The whole field must parse as digits; a trailing character or a value beyond 64 bits
      // rejects it.
      if (error != std::errc() || ptr != value.data() + value.size()) return std::nullopt;
    }
    rest.remove_prefix(end);
  }
  return startTime;
}

bool IsProcessAlive(pid_t pid, std::uint64_t startTime) {
  const auto actual = ProcessStartTime(pid);
  // A 0 on either side, from a system without /proc, accepts any process that now runs under the
  // id.
  return actual && (*actual == startTime || *actual == 0 || startTime == 0);
}

}  // namespace kavex::platform::windows::desktop
