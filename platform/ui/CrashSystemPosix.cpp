// The program from /proc, the stack from backtrace and dladdr, the lock on the report's folder.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/ui/CrashSystem.h"

namespace kavex::platform::ui::crash {

// readlink does not null-terminate, so the name is built from the returned length n, and one byte
// of the buffer stays unused. A failed call (-1) or an empty result gives "?", and only the file
// name part of the path is kept.
std::string ProgramName() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "?";
  return std::filesystem::path(std::string(path, static_cast<std::size_t>(n))).filename().string();
}

long ProcessId() { return static_cast<long>(::getpid()); }

std::string StackTrace(int maxFrames, std::size_t maxFrameBytes) {
  void* frames[128];
  // The request is clipped to the 128 slots of the local array, so a maxFrames of 200 still gives
  // at most 128 lines.
  const int count = ::backtrace(frames, maxFrames < 128 ? maxFrames : 128);
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string line = "  #" + std::to_string(i) + " ";
    Dl_info info{};
    const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
    char offset[32];
    if (::dladdr(frames[i], &info) != 0) {
      const std::string module =
          info.dli_fname ? std::filesystem::path(info.dli_fname).filename().string() : "?";
      if (info.dli_sname != nullptr) {
        // With a symbol, the offset is counted from the symbol's start: an address 0x34 past a
        // symbol reads "name + 0x34 (module)".
        std::snprintf(
            offset, sizeof offset, "%#zx",
            static_cast<std::size_t>(address - reinterpret_cast<std::uintptr_t>(info.dli_saddr)));
        line += Demangle(info.dli_sname) + " + " + offset + " (" + module + ")";
      } else {
        // No exported symbol: the module offset lets addr2line find the place.
        std::snprintf(
            offset, sizeof offset, "%#zx",
            static_cast<std::size_t>(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
        line += "?? (" + module + " + " + offset + ")";
      }
    } else {
      // dladdr found nothing, so only the absolute address is printed.
      std::snprintf(offset, sizeof offset, "%#zx", static_cast<std::size_t>(address));
      line += std::string("?? (") + offset + ")";
    }
    // The cut comes before the newline is added, so every frame keeps its line break however long
    // it was.
    out += Cut(std::move(line), maxFrameBytes) + "\n";
  }
  return out;
}

// The folder's lock: the report file itself is replaced by every trimmed write.
ReportLock::ReportLock(const std::filesystem::path& reportFile)
    : handle_(::open(reportFile.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  // flock with LOCK_EX waits until every other holder of the folder's lock, in any process, has
  // let go.
  if (handle_ < 0 || ::flock(static_cast<int>(handle_), LOCK_EX) != 0) {
    // errno is saved first because close could overwrite it.
    const int error = errno;
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    throw std::system_error(error, std::generic_category(),
                            "locking " + reportFile.parent_path().string());
  }
}

// Closing the descriptor releases the flock.
ReportLock::~ReportLock() { ::close(static_cast<int>(handle_)); }

}  // namespace kavex::platform::ui::crash
