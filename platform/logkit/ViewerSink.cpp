// The live viewer's connection: loopback only, short connect time-out, never blocking a sender.
#include "platform/logkit/ViewerSink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace kavex::platform::logkit {
namespace {

constexpr int kConnectTimeoutMs = 250;

// The socket address of a loopback host, or nothing for any other host.
bool loopbackAddress(const std::string& host, std::uint16_t port, sockaddr_storage& address,
                     socklen_t& length) {
  std::memset(&address, 0, sizeof address);
  const std::string numeric = host == "localhost" ? "127.0.0.1" : host;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  if (::inet_pton(AF_INET, numeric.c_str(), &v4->sin_addr) == 1) {
    if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127) return false;
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    length = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (::inet_pton(AF_INET6, numeric.c_str(), &v6->sin6_addr) == 1) {
    if (!IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return false;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

// An address and port as the kernel's TCP tables print them: the address's 32-bit words in memory
// order as hex, a colon, the port as hex.
std::string TableAddress(const sockaddr_storage& address) {
  char text[64];
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    std::snprintf(text, sizeof text, "%08X:%04X", v4->sin_addr.s_addr, ntohs(v4->sin_port));
    return text;
  }
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
  std::uint32_t words[4];
  std::memcpy(words, &v6->sin6_addr, sizeof words);
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", words[0], words[1], words[2], words[3],
                ntohs(v6->sin6_port));
  return text;
}

}  // namespace

std::optional<unsigned> ViewerSink::LoopbackPeerOwner(int socketFd) {
  sockaddr_storage own{};
  sockaddr_storage peer{};
  socklen_t ownLength = sizeof own;
  socklen_t peerLength = sizeof peer;
  if (::getsockname(socketFd, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 ||
      ::getpeername(socketFd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      own.ss_family != peer.ss_family || (own.ss_family != AF_INET && own.ss_family != AF_INET6)) {
    return std::nullopt;
  }
  // The listener's end of this connection: its local address is our peer, its remote one is us.
  const std::string local = TableAddress(peer);
  const std::string remote = TableAddress(own);
  std::ifstream table(own.ss_family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, localField, remoteField, state, queues, timer, retransmits;
    unsigned uid = 0;
    if (!(fields >> slot >> localField >> remoteField >> state >> queues >> timer >> retransmits >>
          uid)) {
      continue;
    }
    if (localField == local && remoteField == remote) return uid;
  }
  return std::nullopt;
}

ViewerSink::ViewerSink() { set_pattern("%Y-%m-%d %H:%M:%S.%e\t%v"); }

ViewerSink::~ViewerSink() { closeLocked(); }

bool ViewerSink::connect(const std::string& host, std::uint16_t port) {
  sockaddr_storage address{};
  socklen_t length = 0;
  if (port == 0) throw std::invalid_argument("the live viewer's port cannot be 0");
  if (!loopbackAddress(host, port, address, length)) {
    throw std::invalid_argument("the live viewer is reached on this machine only (loopback), not " +
                                host);
  }
  std::lock_guard lock(mutex_);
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
  return fd_ >= 0;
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
  lastAttempt_ = std::chrono::steady_clock::now();
  sockaddr_storage address{};
  socklen_t length = 0;
  if (port_ == 0 || !loopbackAddress(host_, port_, address, length)) return false;

  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    do {
      rc = ::poll(&p, 1, kConnectTimeoutMs);
    } while (rc < 0 && errno == EINTR);
    int error = 0;
    socklen_t errorLength = sizeof error;
    rc =
        (rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0)
            ? 0
            : -1;
  }
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  // Whoever bound the port first would read the trace (subjects, user name, server).
  const std::optional<unsigned> owner = peerOwner_ ? peerOwner_(fd) : std::nullopt;
  if (owner != ::geteuid()) {
    ::close(fd);
    if (!refusalNoticed_) {
      notice_ = "The live viewer at " + host_ + ":" + std::to_string(port_) +
                (owner ? " belongs to user " + std::to_string(*owner) : " has no known owner") +
                ", not to this user: nothing is sent to it.";
      refusalNoticed_ = true;
    }
    return false;
  }
  refusalNoticed_ = false;
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fd_ = fd;
  return true;
}

void ViewerSink::closeLocked() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
}

void ViewerSink::sendPendingLocked() {
  while (fd_ >= 0 && !pending_.empty()) {
    const ssize_t n = ::send(fd_, pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      pending_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;  // the viewer is slow: the rest waits for the next line
    } else {
      closeLocked();  // the viewer went away
    }
  }
}

void ViewerSink::sink_it_(const spdlog::details::log_msg& msg) {
  if (fd_ < 0) {
    if (port_ == 0 || std::chrono::steady_clock::now() - lastAttempt_ < retryInterval_) return;
    if (!connectLocked()) return;
  }
  spdlog::memory_buf_t line;
  formatter_->format(msg, line);
  if (pending_.size() + line.size() > kMaxPendingBytes) return;
  pending_.append(line.data(), line.size());
  sendPendingLocked();
}

void ViewerSink::flush_() { sendPendingLocked(); }

}  // namespace kavex::platform::logkit
