// The live viewer's TCP connection as an spdlog sink (internal to the kit; includes spdlog).
#pragma once

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace kavex::platform::logkit {

// Sends each formatted record line to the viewer without ever blocking: the socket is non-blocking,
// a line the socket cannot take now waits in a bounded buffer, and lines beyond it are dropped.
class ViewerSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  static constexpr std::size_t kMaxPendingBytes = 1 << 20;

  ViewerSink();
  ~ViewerSink() override;

  // Throws std::invalid_argument for an address that is not loopback or port 0.
  bool connect(const std::string& host, std::uint16_t port);
  void disconnect();
  bool connected();
  void setRetryInterval(std::chrono::milliseconds interval);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  bool connectLocked();
  void closeLocked();
  void sendPendingLocked();

  std::string host_;
  std::uint16_t port_ = 0;
  int fd_ = -1;
  std::string pending_;
  std::chrono::milliseconds retryInterval_{2000};
  std::chrono::steady_clock::time_point lastAttempt_{};
};

}  // namespace kavex::platform::logkit
