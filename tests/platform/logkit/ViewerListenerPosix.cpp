// The stand-in viewer on BSD sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "ViewerListener.h"

namespace kavex::platform::logkit {

// Both descriptors start at -1, meaning none is open. Only readLines opens `peer`, by accepting
// the first pending connection; `listen` does not.
struct ViewerListener::Sockets {
  int listener = -1;
  int peer = -1;
  std::uint16_t port = 0;
};

ViewerListener::ViewerListener() : sockets_(std::make_unique<Sockets>()) {
  sockets_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0, so bind picks any free loopback port, and getsockname then reads back which
  // one was taken.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(sockets_->listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(sockets_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a loopback port");
  }
  // sin_port is in network byte order, and ntohs turns it into the host-order number that port()
  // hands out.
  sockets_->port = ntohs(address.sin_port);
}

ViewerListener::~ViewerListener() {
  // A peer exists only if readLines accepted one, so it is closed only when set.
  if (sockets_->peer >= 0) ::close(sockets_->peer);
  ::close(sockets_->listener);
}

std::uint16_t ViewerListener::port() const { return sockets_->port; }

// The backlog holds up to 4 pending connections. Before this call, a connect to the port is
// refused.
void ViewerListener::listen() { ::listen(sockets_->listener, 4); }

void ViewerListener::closePeer() {
  ::close(sockets_->peer);
  // Resetting to -1 makes the next readLines wait for a new connection instead of reading the
  // closed one.
  sockets_->peer = -1;
}

std::vector<std::string> ViewerListener::readLines(std::size_t count) {
  // One 10-second deadline covers the whole call, however many lines are asked for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<std::string> lines;
  while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
    // Whole lines already buffered are served before any waiting. The newline is dropped, so
    // "a\nb" yields "a" and keeps "b" for later.
    const auto newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      lines.push_back(buffer_.substr(0, newline));
      buffer_.erase(0, newline + 1);
      continue;
    }
    // With no peer yet, a readable listener means a connection is waiting to be accepted.
    pollfd p{sockets_->peer >= 0 ? sockets_->peer : sockets_->listener, POLLIN, 0};
    // Polling for 50 ms at a time lets the loop check the deadline often. A timeout or an error
    // just loops again.
    if (::poll(&p, 1, 50) <= 0) continue;
    if (sockets_->peer < 0) {
      sockets_->peer = ::accept4(sockets_->listener, nullptr, nullptr, SOCK_CLOEXEC);
      continue;
    }
    char chunk[4096];
    const ssize_t n = ::read(sockets_->peer, chunk, sizeof chunk);
    // A read of 0 (the peer closed) or an error ends the call with the lines gathered so far,
    // possibly fewer than `count`. A partial line stays in buffer_.
    if (n <= 0) break;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
  return lines;
}

}  // namespace kavex::platform::logkit
