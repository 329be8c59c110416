// The HTTP(S) front of the stand-in server: POST /V7JSON through envelope and dispatcher, GET /.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/kavex-appserver/LoginThrottle.h"
#include "tools/kavex-appserver/Secrets.h"

namespace kavex::appserver {

// A fault mode that tests turn on to see how the add-in copes with a misbehaving server.
struct TFault {
  enum class TKind { None, Delay, Http500, Garbage, WrongEnvelope, DropSessions };
  TKind Kind = TKind::None;
  std::chrono::milliseconds Delay{0};
};

// "delay:MS", "http500", "garbage", "wrong-envelope", "drop-sessions" or empty; other text raises
// std::invalid_argument.
TFault ParseFault(const std::string& text);

// The fault of one request taken from a file: when the file exists it is removed and its text (a
// mode as ParseFault reads it) holds for the request that took it; otherwise the run's fault.
// Lets a test break exactly the next call, and see that the call arrived (the file is gone).
TFault TakeFaultFile(const std::filesystem::path& file, const TFault& otherwise);

struct TServeOptions {
  int Port = 0;  // 0 picks a free port
  std::filesystem::path Database;
  std::filesystem::path DataDir;            // email data; empty: beside the database
  std::filesystem::path CertFile, KeyFile;  // both set: HTTPS
  std::chrono::milliseconds SessionIdle{std::chrono::minutes(30)};
  int APIVersion = 7;
  TFault Fault;
  std::filesystem::path FaultFile;  // empty: none
  TLoginPolicy LoginPolicy;
};

class TAppHttpServer {
 public:
  // Opens the store and binds 127.0.0.1; raises when the store, the certificate or the port fails.
  TAppHttpServer(const TServeOptions& options, const TAppServerSecrets& secrets);
  ~TAppHttpServer();
  TAppHttpServer(const TAppHttpServer&) = delete;
  TAppHttpServer& operator=(const TAppHttpServer&) = delete;

  int Port() const;
  std::string BaseURL() const;  // "http://127.0.0.1:PORT" or "https://..."
  // Serves until Stop (from another thread or a signal watcher).
  void Listen();
  void Stop();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace kavex::appserver
