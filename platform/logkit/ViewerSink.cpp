// The live viewer's connection: loopback only, short connect time-out, never blocking a sender.
#include "platform/logkit/ViewerSink.h"

#include <spdlog/pattern_formatter.h>

#include <stdexcept>
#include <utility>

namespace kavex::platform::logkit {
namespace {

// Bounds how long a record can hold up its sender while a connection is tried from sink_it_.
constexpr std::chrono::milliseconds kConnectTimeout{250};

}  // namespace

std::unique_ptr<spdlog::formatter> ViewerSink::RecordLineFormatter() {
  // %e gives milliseconds. The explicit "\n" replaces spdlog's platform line ending.
  return std::make_unique<spdlog::pattern_formatter>("%Y-%m-%d %H:%M:%S.%e\t%v",
                                                     spdlog::pattern_time_type::local, "\n");
}

ViewerSink::ViewerSink() { set_formatter(RecordLineFormatter()); }

ViewerSink::~ViewerSink() { closeLocked(); }

bool ViewerSink::connect(const std::string& host, std::uint16_t port) {
  // Both checks come before the lock, so a bad argument throws and leaves any current connection
  // in place.
  if (port == 0) throw std::invalid_argument("the live viewer's port cannot be 0");
  if (!viewer_socket::IsLoopback(host)) {
    throw std::invalid_argument("the live viewer is reached on this machine only (loopback), not " +
                                host);
  }
  std::lock_guard lock(mutex_);
  // Any old connection and its unsent bytes go first, so the new viewer starts at a line boundary.
  closeLocked();
  host_ = host;
  port_ = port;
  return connectLocked();
}

void ViewerSink::disconnect() {
  std::lock_guard lock(mutex_);
  closeLocked();
  host_.clear();
  port_ = 0;
}

bool ViewerSink::connected() {
  std::lock_guard lock(mutex_);
  return socket_ != viewer_socket::kNoSocket;
}

void ViewerSink::setRetryInterval(std::chrono::milliseconds interval) {
  std::lock_guard lock(mutex_);
  retryInterval_ = interval;
}

void ViewerSink::setPeerOwnerLookup(PeerOwnerLookup lookup) {
  std::lock_guard lock(mutex_);
  peerOwner_ = std::move(lookup);
}

std::optional<std::string> ViewerSink::takeNotice() {
  std::lock_guard lock(mutex_);
  return std::exchange(notice_, std::nullopt);
}

bool ViewerSink::connectLocked() {
  // The attempt is stamped even when it fails at once, so sink_it_ waits a full retry interval
  // before trying again.
  lastAttempt_ = std::chrono::steady_clock::now();
  if (port_ == 0) return false;
  const viewer_socket::Handle socket = viewer_socket::Connect(host_, port_, kConnectTimeout);
  if (socket == viewer_socket::kNoSocket) return false;
  // Whoever bound the port first would read the trace (subjects, user name, server).
  const std::optional<std::string> owner = peerOwner_ ? peerOwner_(socket) : std::nullopt;
  // An unknown owner (nullopt) never equals the current user, so it is refused like another user's
  // listener.
  if (owner != viewer_socket::CurrentUser()) {
    viewer_socket::Close(socket);
    if (!refusalNoticed_) {
      notice_ = "The live viewer at " + host_ + ":" + std::to_string(port_) +
                (owner ? " belongs to user " + *owner : " has no known owner") +
                ", not to this user: nothing is sent to it.";
      refusalNoticed_ = true;
    }
    return false;
  }
  // Reset on success, so a later refusal is reported again.
  refusalNoticed_ = false;
  socket_ = socket;
  return true;
}

void ViewerSink::closeLocked() {
  if (socket_ != viewer_socket::kNoSocket) viewer_socket::Close(socket_);
  socket_ = viewer_socket::kNoSocket;
  // Cleared with the socket, so the rest of a partly sent line never goes to a later connection.
  pending_.clear();
}

void ViewerSink::sendPendingLocked() {
  while (socket_ != viewer_socket::kNoSocket && !pending_.empty()) {
    const std::ptrdiff_t n = viewer_socket::Send(socket_, pending_.data(), pending_.size());
    if (n > 0) {
      // A partial send leaves the unsent tail at the front, and it goes out first next time.
      pending_.erase(0, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return;  // the viewer is slow: the rest waits for the next line
    } else {
      closeLocked();  // the viewer went away
    }
  }
}

void ViewerSink::sink_it_(const spdlog::details::log_msg& msg) {
  if (socket_ == viewer_socket::kNoSocket) {
    // With the default 2000 ms, lines arriving within two seconds of a failed attempt are dropped
    // without another try.
    if (port_ == 0 || std::chrono::steady_clock::now() - lastAttempt_ < retryInterval_) return;
    if (!connectLocked()) return;
  }
  spdlog::memory_buf_t line;
  formatter_->format(msg, line);
  // A line that does not fit is dropped whole, so the buffer only takes complete lines and stays
  // within kMaxPendingBytes.
  if (pending_.size() + line.size() > kMaxPendingBytes) return;
  pending_.append(line.data(), line.size());
  sendPendingLocked();
}

// Sends what is buffered without adding a line, for example after the viewer was slow.
void ViewerSink::flush_() { sendPendingLocked(); }

}  // namespace kavex::platform::logkit
