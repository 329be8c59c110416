// What the crash reporter asks of the system, one implementation per build: the program, its
// stack, and a lock that serialises the reporters of every process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kavex::platform::ui::crash {

std::string ProgramName();  // the running program's file name, "?" when unknown
long ProcessId();

// The calling thread's stack, one line per frame ("  #<n> <where>\n"), at most maxFrames lines of
// at most maxFrameBytes each.
std::string StackTrace(int maxFrames, std::size_t maxFrameBytes);

// Held while a report is added to reportFile, by any process. Raises std::system_error when the
// lock cannot be taken.
class ReportLock {
 public:
  explicit ReportLock(const std::filesystem::path& reportFile);
  ~ReportLock();
  ReportLock(const ReportLock&) = delete;
  ReportLock& operator=(const ReportLock&) = delete;

 private:
  std::intptr_t handle_;
};

// Shared by both builds (CrashReporter.cpp).
std::string Demangle(const char* name);
std::string Cut(std::string text, std::size_t max);

}  // namespace kavex::platform::ui::crash
