// Writing bug reports: the report text, the stack trace, and the size-capped append.
#include "platform/ui/CrashReporter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>
#include <typeinfo>

#include "platform/windows/files/DataFolder.h"

namespace kavex::platform::ui {
namespace {

// Caps that keep one report far below the file's limit, so the newest report is always kept whole.
constexpr std::size_t kMaxMessageBytes = 8000;
constexpr std::size_t kMaxFrameBytes = 400;
constexpr int kMaxFrames = 64;

std::string demangle(const char* name) {
  if (name == nullptr) return "?";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

std::string cut(std::string text, std::size_t max) {
  if (text.size() > max) {
    text.resize(max);
    text += " ...(cut)";
  }
  return text;
}

std::string localTimeNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&seconds, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(millis));
  return buffer;
}

std::string programName() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "?";
  return std::filesystem::path(std::string(path, static_cast<std::size_t>(n))).filename().string();
}

std::string stackTrace() {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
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
        std::snprintf(
            offset, sizeof offset, "%#zx",
            static_cast<std::size_t>(address - reinterpret_cast<std::uintptr_t>(info.dli_saddr)));
        line += demangle(info.dli_sname) + " + " + offset + " (" + module + ")";
      } else {
        // No exported symbol: the module offset lets addr2line find the place.
        std::snprintf(
            offset, sizeof offset, "%#zx",
            static_cast<std::size_t>(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
        line += "?? (" + module + " + " + offset + ")";
      }
    } else {
      std::snprintf(offset, sizeof offset, "%#zx", static_cast<std::size_t>(address));
      line += std::string("?? (") + offset + ")";
    }
    out += cut(std::move(line), kMaxFrameBytes) + "\n";
  }
  return out;
}

std::string indentContinuationLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '\n') out += "    ";
  }
  return out;
}

std::string buildReport(const std::string& errorClass, const std::string& message) {
  std::string report;
  report += CrashReporter::kReportStart;
  report += "\n";
  report += "date/time         : " + localTimeNow() + "\n";
  report += "process           : " + programName() + " (pid " + std::to_string(::getpid()) + ")\n";
  report += "exception class   : " + cut(errorClass, kMaxFrameBytes) + "\n";
  report += "exception message : " + indentContinuationLines(cut(message, kMaxMessageBytes)) + "\n";
  report += "stack trace (where the error reached the handler):\n";
  report += stackTrace();
  report += "\n";
  return report;
}

// Where the newest text starts once the oldest is dropped so that at most max bytes remain: at a
// report's first line when one starts late enough, else at a line start, else mid-text.
std::size_t keepFrom(const std::string& text, std::size_t max) {
  if (text.size() <= max) return 0;
  const std::size_t drop = text.size() - max;
  const std::string marker = std::string("\n") + CrashReporter::kReportStart + "\n";
  const std::size_t report = text.find(marker, drop - 1);
  if (report != std::string::npos) return report + 1;
  const std::size_t line = text.find('\n', drop - 1);
  if (line != std::string::npos && line + 1 < text.size()) return line + 1;
  return drop;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view data, const std::filesystem::path& file) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::system_error(errno, std::generic_category(), "writing " + file.string());
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

CrashReporter::CrashReporter(std::filesystem::path file, std::size_t maxBytes)
    : file_(std::move(file)), maxBytes_(maxBytes) {}

std::filesystem::path CrashReporter::DefaultFile() {
  return windows::UserDataFolder() / "kavex" / "bugreport.txt";
}

bool CrashReporter::report(std::exception_ptr error) noexcept {
  try {
    std::string errorClass = "(none)";
    std::string message = "no error was given";
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      errorClass = demangle(typeid(e).name());
      message = e.what();
    } catch (...) {
      const std::type_info* type = abi::__cxa_current_exception_type();
      errorClass = type != nullptr ? demangle(type->name()) : "?";
      message = "(an error without a message)";
    }
    return write(errorClass, message);
  } catch (...) {
    return false;
  }
}

bool CrashReporter::report(const std::exception& error) noexcept {
  try {
    return write(demangle(typeid(error).name()), error.what());
  } catch (...) {
    return false;
  }
}

bool CrashReporter::write(const std::string& errorClass, const std::string& message) noexcept {
  std::string report;
  try {
    report = buildReport(errorClass, message);
    const std::filesystem::path folder = file_.parent_path();
    std::filesystem::create_directories(folder);

    // The folder's lock serialises reporters of every process; the file itself may be replaced.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::flock(dir.get(), LOCK_EX) != 0) {
      throw std::system_error(errno, std::generic_category(), "locking " + folder.string());
    }

    std::error_code ec;
    const auto size = std::filesystem::file_size(file_, ec);
    const std::size_t existing = ec ? 0 : static_cast<std::size_t>(size);
    if (existing + report.size() <= maxBytes_) {
      FileDescriptor out(::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
      if (out.get() < 0) {
        throw std::system_error(errno, std::generic_category(), "opening " + file_.string());
      }
      writeAll(out.get(), report, file_);
    } else {
      std::string text = readFile(file_) + report;
      text.erase(0, keepFrom(text, maxBytes_));
      // A new file renamed over the old one: a reader never sees a half-trimmed report.
      const std::filesystem::path temp = file_.string() + ".tmp-" + std::to_string(::getpid());
      try {
        FileDescriptor out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (out.get() < 0) {
          throw std::system_error(errno, std::generic_category(), "opening " + temp.string());
        }
        writeAll(out.get(), text, temp);
        std::filesystem::rename(temp, file_);
      } catch (...) {
        std::filesystem::remove(temp, ec);
        throw;
      }
    }
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The bug report could not be written to %s (%s):\n%s", file_.c_str(),
                 e.what(), report.c_str());
  } catch (...) {
    std::fprintf(stderr, "The bug report could not be written to %s.\n", file_.c_str());
  }
  return false;
}

bool ReportUnhandledError(std::exception_ptr error) noexcept {
  try {
    return CrashReporter().report(std::move(error));
  } catch (...) {
    return false;
  }
}

bool ReportUnhandledError(const std::exception& error) noexcept {
  try {
    return CrashReporter().report(error);
  } catch (...) {
    return false;
  }
}

}  // namespace kavex::platform::ui
