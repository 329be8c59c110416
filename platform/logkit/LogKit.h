// The logging kit: the kit manager with its global enable flag, destinations and loggers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/logkit/RecordFormat.h"

namespace kavex::platform::logkit {

class Manager;
class ViewerSink;

// The log file of a destination.
struct LogFileOptions {
  bool Active = false;
  std::string FilePath;  // the folder; empty: "logs" in the user's data folder (.../kavex/logs)
  std::string FileName;  // ".csl" is appended when the name has no extension
  bool Append = true;    // false: an existing file is emptied when the log file becomes active
};

// Where records go: a log file and the live viewer. Shared by every logger assigned to it.
class Destination {
 public:
  Destination();
  ~Destination();
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  // Activates, moves or closes the log file. Switching to another file (or from inactive) opens it
  // per Append; the same active file again changes nothing. A bad name throws
  // std::invalid_argument and a file that cannot be opened std::runtime_error; either way the
  // destination keeps what it had.
  void SetLogFile(const LogFileOptions& options);
  LogFileOptions LogFile() const;
  // The file written to, empty while the log file is inactive.
  std::filesystem::path LogFileFullPath() const;

  // Whether records also go to the live viewer (the kit manager's TCP connection). On by default.
  void SetViewerActive(bool active);
  bool ViewerActive() const;

 private:
  friend class Logger;
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// A logger of the kit. Records are dropped while the manager's Enabled or the logger's own Enabled
// is off. Thread-safe.
class Logger {
 public:
  explicit Logger(Manager& manager);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void Send(std::string_view text);
  void SendInteger(std::string_view name, std::int64_t value);
  void SendString(std::string_view name, std::string_view value);
  void SendBoolean(std::string_view name, bool value);  // "True" or "False"
  void SendDouble(std::string_view name, double value);
  // An object described by its name (its class or identity); an empty name is written "nil".
  void SendObject(std::string_view name, std::string_view objectName);
  void EnterMethod(std::string_view methodName);
  void ExitMethod(std::string_view methodName);

  std::string Category() const;
  void SetCategory(std::string category);
  // Windows' BGR colour value (0x00BBGGRR); none until set.
  std::optional<std::uint32_t> CategoryColor() const;
  void SetCategoryColor(std::uint32_t bgr);
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // The destination records go to; without one, the manager's default destination.
  void SetDestination(std::shared_ptr<Destination> destination);
  std::shared_ptr<Destination> GetDestination() const;

 private:
  void WriteRecord(RecordKind kind, std::string_view text);

  Manager& manager_;
  mutable std::mutex mutex_;
  std::string category_;
  std::optional<std::uint32_t> colour_;
  std::atomic<bool> enabled_{true};
  std::shared_ptr<Destination> destination_;
};

// The kit manager: the global enable flag, the default destination, the default logger and the
// connection to the live viewer. Thread-safe.
class Manager {
 public:
  static constexpr std::uint16_t kDefaultViewerPort = 3434;

  Manager();
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // The process's kit manager. Never destroyed, so records sent while the process ends are safe.
  static Manager& Instance();

  // The global enable flag (off by default): while off, every logger drops everything.
  bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
  void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }

  Destination& DefaultDestination() { return *defaultDestination_; }
  std::shared_ptr<Destination> SharedDefaultDestination() const { return defaultDestination_; }
  // The default logger (the kit's "CodeSite").
  Logger& CodeSite() { return *codeSite_; }

  // Connects to the live viewer listening on this loopback address (127.0.0.0/8, ::1 or
  // "localhost"; anything else throws std::invalid_argument, so records never leave the machine).
  // Waits at most a short time; false when no viewer answered. While not connected, lines for the
  // viewer are dropped and the connection is tried again now and then as lines arrive.
  bool ConnectUsingTcp(const std::string& host = "127.0.0.1",
                       std::uint16_t port = kDefaultViewerPort);
  void DisconnectViewer();
  bool ViewerConnected() const;
  // The least time between two connection attempts made for arriving lines (2 seconds by default).
  void SetViewerRetryInterval(std::chrono::milliseconds interval);
  // Who owns the listening end of a viewer connection, given the connected socket (a file
  // descriptor on Linux, a SOCKET on Windows): by default the system's TCP tables, answering the
  // user id on Linux and the user's SID on Windows. Only a viewer of this user gets lines; the log
  // file says once when another was refused.
  void SetViewerOwnerLookup(std::function<std::optional<std::string>(std::intptr_t socket)> lookup);

 private:
  friend class Logger;
  std::atomic<bool> enabled_{false};
  std::shared_ptr<ViewerSink> viewer_;
  std::shared_ptr<Destination> defaultDestination_;
  std::unique_ptr<Logger> codeSite_;
};

// The process's kit manager and default logger, by the kit's names.
inline Manager& CodeSiteManager() { return Manager::Instance(); }
inline Logger& CodeSite() { return Manager::Instance().CodeSite(); }

}  // namespace kavex::platform::logkit
