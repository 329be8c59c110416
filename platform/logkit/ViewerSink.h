// The live viewer's TCP connection as an spdlog sink (internal to the kit; includes spdlog).
#pragma once

#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/logkit/ViewerSocket.h"

namespace kavex::platform::logkit {

// Sends each formatted record line to the viewer without ever blocking: the socket is non-blocking,
// a line the socket cannot take now waits in a bounded buffer, and lines beyond it are dropped.
//
// Only a viewer of this user gets lines: after connecting, the owner of the listening end is looked
// up, and a listener of another user (or of no known user) is dropped at once.
class ViewerSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // The user owning the other end of a connected loopback TCP socket, or nothing when unknown
  // (viewer_socket::LoopbackPeerOwner by default).
  using PeerOwnerLookup = std::function<std::optional<std::string>(viewer_socket::Handle socket)>;

  static constexpr std::size_t kMaxPendingBytes = 1 << 20;

  ViewerSink();

  // The record line's layout: time, a tab, the record; every line ends in LF on every system (so a
  // trace reads the same from either build).
  static std::unique_ptr<spdlog::formatter> RecordLineFormatter();
  ~ViewerSink() override;

  // Throws std::invalid_argument for an address that is not loopback or port 0.
  bool connect(const std::string& host, std::uint16_t port);
  void disconnect();
  bool connected();
  void setRetryInterval(std::chrono::milliseconds interval);
  void setPeerOwnerLookup(PeerOwnerLookup lookup);
  // Why a listener was refused, once until a viewer of this user is reached; nothing otherwise.
  std::optional<std::string> takeNotice();

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  bool connectLocked();
  void closeLocked();
  void sendPendingLocked();

  std::string host_;
  std::uint16_t port_ = 0;
  viewer_socket::Handle socket_ = viewer_socket::kNoSocket;
  std::string pending_;
  std::chrono::milliseconds retryInterval_{2000};
  std::chrono::steady_clock::time_point lastAttempt_{};
  PeerOwnerLookup peerOwner_ = &viewer_socket::LoopbackPeerOwner;
  std::optional<std::string> notice_;
  bool refusalNoticed_ = false;
};

}  // namespace kavex::platform::logkit
