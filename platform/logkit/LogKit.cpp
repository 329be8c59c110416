// The kit manager, destinations and loggers on spdlog sinks.
#include "platform/logkit/LogKit.h"

#include <spdlog/common.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/logkit/LogFileAccess.h"
#include "platform/logkit/ViewerSink.h"
#include "platform/windows/files/DataFolder.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::logkit {
namespace {

// Builds the log file's full path and refuses any name that would put the file outside its folder.
// For example, FileName "trace" with an empty FilePath gives
// UserDataFolder()/kavex/logs/trace.csl, "trace.log" keeps its own extension, and "sub/trace"
// fails because the path differs from its own filename part.
std::filesystem::path logFilePath(const LogFileOptions& options) {
  if (options.FileName.empty()) throw std::invalid_argument("the log file name is empty");
  // The filename test alone lets "." and ".." through, since each equals its own filename, so they
  // are refused by name. A NUL would cut the name short when it reaches the system, so it is
  // refused too.
  std::filesystem::path name = PathFromUtf8(options.FileName);
  // The system's own separators and drive names count (a backslash and "C:" on Windows).
  if (options.FileName.find('\0') != std::string::npos || name != name.filename() ||
      name.has_root_path() || options.FileName == "." || options.FileName == "..") {
    throw std::invalid_argument("the log file name \"" + options.FileName +
                                "\" is not a plain file name (its folder goes in FilePath)");
  }
  if (!name.has_extension()) name += ".csl";
  // A relative FilePath stays relative, so the file lands under the working directory.
  const std::filesystem::path folder = options.FilePath.empty()
                                           ? windows::UserDataFolder() / "kavex" / "logs"
                                           : PathFromUtf8(options.FilePath);
  return folder / name;
}

}  // namespace

// Destination
// --------------------------------------------------------------------------------------

class Destination::Impl {
 public:
  // Guards every field below. write holds it for the whole record, so records of one destination
  // reach the file and the viewer in the same order.
  mutable std::mutex mutex;
  LogFileOptions options;
  std::filesystem::path path;  // of the open file
  std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
  bool viewerActive = true;
  // Set by the first failed write to the current file and cleared when SetLogFile opens another,
  // so each file's failure reaches stderr at most once.
  bool reportedWriteFailure = false;

  void write(const spdlog::details::log_msg& msg, ViewerSink& viewer) {
    std::lock_guard lock(mutex);
    if (file) {
      try {
        file->log(msg);
        // Flushed after each record, so the file holds every record up to the last even if the
        // process dies.
        file->flush();
      } catch (const std::exception& e) {
        // A full disk must not take the program down; say so once.
        if (!reportedWriteFailure) {
          std::fprintf(stderr, "The log file %s cannot be written: %s\n",
                       Utf8FromPath(path).c_str(), e.what());
          reportedWriteFailure = true;
        }
      }
    }
    // viewer.log takes the sink's own lock and runs sink_it_, which may try to connect and leave a
    // refusal notice. Taking the notice afterwards puts it right after the record that caused it.
    if (viewerActive) viewer.log(msg);
    if (const auto notice = viewer.takeNotice()) writeNotice(*notice, msg);
  }

  // What the kit says about itself goes into the log file, or to the error output without one.
  void writeNotice(const std::string& notice, const spdlog::details::log_msg& cause) {
    // The notice becomes a message record with no category or colour, the same layout as any other
    // line.
    const std::string record = FormatRecord(RecordKind::Message, "", std::nullopt, notice);
    if (!file) {
      std::fprintf(stderr, "%s\n", notice.c_str());
      return;
    }
    // The cause's time is reused, so the notice carries the same timestamp as the record that led
    // to it.
    const spdlog::details::log_msg msg(cause.time, spdlog::source_loc{}, spdlog::string_view_t{},
                                       spdlog::level::info,
                                       spdlog::string_view_t(record.data(), record.size()));
    try {
      file->log(msg);
      file->flush();
    } catch (const std::exception&) {
      // Reported once by write as the file's failure.
    }
  }
};

Destination::Destination() : impl_(std::make_unique<Impl>()) {}
Destination::~Destination() = default;

void Destination::SetLogFile(const LogFileOptions& options) {
  // The options are stored even when inactive, so LogFile returns what was last set.
  if (!options.Active) {
    std::lock_guard lock(impl_->mutex);
    impl_->file.reset();
    impl_->path.clear();
    impl_->options = options;
    return;
  }
  // The path is worked out before locking, so a bad name throws with the destination untouched.
  const std::filesystem::path path = logFilePath(options);
  std::lock_guard lock(impl_->mutex);
  // The same file is already open: only the options change, so Append false never empties a file
  // in use.
  if (impl_->file && impl_->path == path) {
    impl_->options = options;
    return;
  }
  // PrepareLogFile gives the file owner-only rights and refuses a link before spdlog opens it.
  // When it throws, the previous file stays in place.
  PrepareLogFile(path);
  std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
  try {
    // The path's own form: spdlog takes wide file names in the Windows build.
    file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.native(), !options.Append);
  } catch (const spdlog::spdlog_ex& e) {
    throw std::runtime_error("the log file " + Utf8FromPath(path) +
                             " cannot be opened: " + e.what());
  }
  // The viewer's formatter, so the file and the viewer get identical lines.
  file->set_formatter(ViewerSink::RecordLineFormatter());
  // The old sink is replaced only after the new one opened. Dropping its last reference closes the
  // previous file.
  impl_->file = std::move(file);
  impl_->path = path;
  impl_->options = options;
  // A fresh file gets its own one-time failure report.
  impl_->reportedWriteFailure = false;
}

LogFileOptions Destination::LogFile() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->options;
}

std::filesystem::path Destination::LogFileFullPath() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->path;
}

void Destination::SetViewerActive(bool active) {
  std::lock_guard lock(impl_->mutex);
  impl_->viewerActive = active;
}

bool Destination::ViewerActive() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->viewerActive;
}

// Logger
// -------------------------------------------------------------------------------------------

Logger::Logger(Manager& manager) : manager_(manager) {}
Logger::~Logger() = default;

void Logger::WriteRecord(RecordKind kind, std::string_view text) {
  // Both enable flags are read first without any lock, so a disabled logger costs only two atomic
  // loads.
  if (!manager_.Enabled() || !enabled_.load(std::memory_order_relaxed)) return;
  std::shared_ptr<Destination> destination;
  std::string record;
  {
    std::lock_guard lock(mutex_);
    // A shared_ptr copy keeps the destination alive through the write even if SetDestination
    // replaces it meanwhile. Category and colour are read under the same lock, so a record never
    // mixes an old category with a new colour.
    destination = destination_ ? destination_ : manager_.defaultDestination_;
    record = FormatRecord(kind, category_, colour_, text);
  }
  // Without a time argument, log_msg stamps the record with the current time.
  const spdlog::details::log_msg msg(spdlog::source_loc{}, spdlog::string_view_t{},
                                     spdlog::level::info,
                                     spdlog::string_view_t(record.data(), record.size()));
  // The write runs outside the logger's mutex, so changing its category or destination never waits
  // on file or socket output.
  destination->impl_->write(msg, *manager_.viewer_);
}

void Logger::Send(std::string_view text) { WriteRecord(RecordKind::Message, text); }

void Logger::SendInteger(std::string_view name, std::int64_t value) {
  WriteRecord(RecordKind::Integer, std::string(name) + " = " + std::to_string(value));
}

void Logger::SendString(std::string_view name, std::string_view value) {
  WriteRecord(RecordKind::String, std::string(name) + " = " + std::string(value));
}

void Logger::SendBoolean(std::string_view name, bool value) {
  WriteRecord(RecordKind::Boolean, std::string(name) + " = " + (value ? "True" : "False"));
}

void Logger::SendDouble(std::string_view name, double value) {
  char buffer[64];
  // std::to_chars without a format gives the shortest text that reads back as the same double, for
  // example 0.1 as "0.1" and 1e300 as "1e+300". Its longest output is far below 64 bytes.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  WriteRecord(RecordKind::Double, std::string(name) + " = " + std::string(buffer, result.ptr));
}

void Logger::SendObject(std::string_view name, std::string_view objectName) {
  WriteRecord(RecordKind::Object,
              std::string(name) + " = " + (objectName.empty() ? "nil" : std::string(objectName)));
}

void Logger::EnterMethod(std::string_view methodName) {
  WriteRecord(RecordKind::Enter, methodName);
}

void Logger::ExitMethod(std::string_view methodName) { WriteRecord(RecordKind::Exit, methodName); }

std::string Logger::Category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

void Logger::SetCategory(std::string category) {
  std::lock_guard lock(mutex_);
  category_ = std::move(category);
}

std::optional<std::uint32_t> Logger::CategoryColor() const {
  std::lock_guard lock(mutex_);
  return colour_;
}

void Logger::SetCategoryColor(std::uint32_t bgr) {
  std::lock_guard lock(mutex_);
  colour_ = bgr;
}

bool Logger::Enabled() const { return enabled_.load(std::memory_order_relaxed); }

void Logger::SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }

void Logger::SetDestination(std::shared_ptr<Destination> destination) {
  std::lock_guard lock(mutex_);
  destination_ = std::move(destination);
}

std::shared_ptr<Destination> Logger::GetDestination() const {
  std::lock_guard lock(mutex_);
  return destination_ ? destination_ : manager_.defaultDestination_;
}

// Manager
// ------------------------------------------------------------------------------------------

Manager::Manager()
    : viewer_(std::make_shared<ViewerSink>()),
      defaultDestination_(std::make_shared<Destination>()),
      codeSite_(std::make_unique<Logger>(*this)) {}

Manager::~Manager() = default;

Manager& Manager::Instance() {
  // Created on first call through thread-safe static initialisation and never deleted, so no
  // destructor runs at exit.
  static Manager* const instance = new Manager();
  return *instance;
}

bool Manager::ConnectUsingTcp(const std::string& host, std::uint16_t port) {
  return viewer_->connect(host, port);
}

void Manager::DisconnectViewer() { viewer_->disconnect(); }

bool Manager::ViewerConnected() const { return viewer_->connected(); }

void Manager::SetViewerOwnerLookup(
    std::function<std::optional<std::string>(std::intptr_t socket)> lookup) {
  viewer_->setPeerOwnerLookup(std::move(lookup));
}

void Manager::SetViewerRetryInterval(std::chrono::milliseconds interval) {
  viewer_->setRetryInterval(interval);
}

}  // namespace kavex::platform::logkit
