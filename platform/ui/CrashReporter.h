// The crash reporter: errors that escape to the host's handler are appended to "bugreport.txt".
#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>

namespace kavex::platform::ui {

// Appends one report per error (time, process, error class, message, stack trace) to a bug report
// file and keeps the file at most maxBytes long by dropping its oldest reports. Nothing is sent
// anywhere. Safe to use from several threads and processes at once.
class CrashReporter {
 public:
  static constexpr std::size_t kDefaultMaxBytes = 100000;
  // The first line of every report; the file is trimmed at these lines.
  static constexpr const char* kReportStart = "=== bug report ===";

  explicit CrashReporter(std::filesystem::path file = DefaultFile(),
                         std::size_t maxBytes = kDefaultMaxBytes);

  // Reports the error; never throws. False when the report could not be written (it then goes to
  // standard error instead).
  bool report(std::exception_ptr error) noexcept;
  bool report(const std::exception& error) noexcept;

  const std::filesystem::path& file() const { return file_; }

  // "bugreport.txt" in the user's data folder: $XDG_DATA_HOME/kavex, else ~/.local/share/kavex.
  static std::filesystem::path DefaultFile();

 private:
  bool write(const std::string& errorClass, const std::string& message) noexcept;

  std::filesystem::path file_;
  std::size_t maxBytes_;
};

// The entry point of the host's handler: reports to the default file. Never throws.
bool ReportUnhandledError(std::exception_ptr error) noexcept;
bool ReportUnhandledError(const std::exception& error) noexcept;

}  // namespace kavex::platform::ui
