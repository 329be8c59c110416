// Writing bug reports: the report text and the size-capped file; the system's part is CrashSystem.
#include "platform/ui/CrashReporter.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <typeinfo>

#include "platform/ui/CrashSystem.h"
#include "platform/windows/files/DataFolder.h"
#include "platform/windows/files/FileText.h"
#include "runtime/CalendarTime.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::ui {

// The demangler's buffer is allocated with malloc and freed here through std::free. If demangling
// fails (nonzero status or null result), the raw name is returned; a null name gives "?".
std::string crash::Demangle(const char* name) {
  if (name == nullptr) return "?";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// Text longer than max is cut to max bytes and then gets " ...(cut)" added, so the result can be 9
// bytes over max. For example, "abcdefghij" with max 4 becomes "abcd ...(cut)".
std::string crash::Cut(std::string text, std::size_t max) {
  if (text.size() > max) {
    text.resize(max);
    text += " ...(cut)";
  }
  return text;
}

namespace {

using crash::Cut;
using crash::Demangle;

// Caps that keep one report far below the file's limit, so the newest report is always kept whole.
constexpr std::size_t kMaxMessageBytes = 8000;
constexpr std::size_t kMaxFrameBytes = 400;
// These bound the stack trace and each of its lines, and also cap the exception-class line.
constexpr int kMaxFrames = 64;

std::string localTimeNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds come from the same instant as the seconds, so the two agree. For example,
  // 1234567 ms since the epoch gives ".567".
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::tm tm = LocalCalendarTime(seconds);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(millis));
  return buffer;
}

// Four spaces follow each newline, so a message's later lines stay indented under its field.
// "a\nb" becomes "a\n    b", and a trailing newline also gets the four spaces.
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
  // kReportStart stands on a line of its own so that keepFrom can find report boundaries as "\n" +
  // kReportStart + "\n".
  report += CrashReporter::kReportStart;
  report += "\n";
  report += "date/time         : " + localTimeNow() + "\n";
  report += "process           : " + crash::ProgramName() + " (pid " +
            std::to_string(crash::ProcessId()) + ")\n";
  report += "exception class   : " + Cut(errorClass, kMaxFrameBytes) + "\n";
  report += "exception message : " + indentContinuationLines(Cut(message, kMaxMessageBytes)) + "\n";
  report += "stack trace (where the error reached the handler):\n";
  report += crash::StackTrace(kMaxFrames, kMaxFrameBytes);
  report += "\n";
  return report;
}

// Where the newest text starts once the oldest is dropped so that at most max bytes remain: at a
// report's first line when one starts late enough, else at a line start, else mid-text.
std::size_t keepFrom(const std::string& text, std::size_t max) {
  // Example: a size of 1000 with max 600 gives drop 400. The search starts at 399, so a marker
  // whose leading newline sits exactly at 399 still counts. Every return is at least drop, so at
  // most max bytes remain. The line+1 check keeps a final newline from emptying the text.
  if (text.size() <= max) return 0;
  const std::size_t drop = text.size() - max;
  const std::string marker = std::string("\n") + CrashReporter::kReportStart + "\n";
  const std::size_t report = text.find(marker, drop - 1);
  if (report != std::string::npos) return report + 1;
  const std::size_t line = text.find('\n', drop - 1);
  if (line != std::string::npos && line + 1 < text.size()) return line + 1;
  return drop;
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
      // A null pointer skips the rethrow and keeps the "(none)" defaults.
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      errorClass = Demangle(typeid(e).name());
      message = e.what();
    } catch (...) {
      // This is valid only inside the catch, where the exception is still current; it names thrown
      // values that are not std::exception.
      const std::type_info* type = abi::__cxa_current_exception_type();
      errorClass = type != nullptr ? Demangle(type->name()) : "?";
      message = "(an error without a message)";
    }
    // The outer try turns any allocation failure into false, so noexcept holds.
    return write(errorClass, message);
  } catch (...) {
    return false;
  }
}

bool CrashReporter::report(const std::exception& error) noexcept {
  try {
    return write(Demangle(typeid(error).name()), error.what());
  } catch (...) {
    return false;
  }
}

bool CrashReporter::write(const std::string& errorClass, const std::string& message) noexcept {
  std::string report;
  try {
    // The report is built before any file work so that the stderr fallback can still print it if
    // writing fails.
    report = buildReport(errorClass, message);
    std::filesystem::create_directories(file_.parent_path());
    // The lock is taken before the read, so two writers cannot interleave their read, append and
    // replace. A missing file reads as empty.
    const crash::ReportLock lock(file_);
    std::string text = windows::ReadFileText(file_).value_or("") + report;
    text.erase(0, keepFrom(text, maxBytes_));
    // Replaced whole: a reader never sees a half-trimmed report, and the file is the user's alone.
    windows::ReplaceFileText(file_, text, windows::ReplaceMode{0600, false});
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The bug report could not be written to %s (%s):\n%s",
                 Utf8FromPath(file_).c_str(), e.what(), report.c_str());
  } catch (...) {
    std::fprintf(stderr, "The bug report could not be written to %s.\n",
                 Utf8FromPath(file_).c_str());
  }
  return false;
}

bool ReportUnhandledError(std::exception_ptr error) noexcept {
  try {
    // Constructing the reporter or its path may throw; that is caught here so noexcept holds.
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
