// The stand-in viewer on Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <stdexcept>

#include "ViewerListener.h"

namespace kavex::platform::logkit {

// INVALID_SOCKET marks a socket that is not open. `peer` is set only when readLines accepts a
// connection.
struct ViewerListener::Sockets {
  SOCKET listener = INVALID_SOCKET;
  SOCKET peer = INVALID_SOCKET;
  std::uint16_t port = 0;
};

// Each listener starts Winsock 2.2 before it makes a socket. The WSACleanup in the destructor
// balances that start, one pair per object.
ViewerListener::ViewerListener() : sockets_(std::make_unique<Sockets>()) {
  WSADATA data{};
  ::WSAStartup(MAKEWORD(2, 2), &data);
  sockets_->listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  // Binding port 0 lets the system pick a free loopback port, and getsockname reads back the one
  // it chose.
  if (::bind(sockets_->listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(sockets_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a loopback port");
  }
  sockets_->port = ntohs(address.sin_port);
}

ViewerListener::~ViewerListener() {
  // The peer is closed only if readLines accepted one.
  if (sockets_->peer != INVALID_SOCKET) ::closesocket(sockets_->peer);
  ::closesocket(sockets_->listener);
  ::WSACleanup();
}

std::uint16_t ViewerListener::port() const { return sockets_->port; }

void ViewerListener::listen() { ::listen(sockets_->listener, 4); }

void ViewerListener::closePeer() {
  ::closesocket(sockets_->peer);
  // Resetting the handle makes the next readLines accept a fresh connection.
  sockets_->peer = INVALID_SOCKET;
}

std::vector<std::string> ViewerListener::readLines(std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<std::string> lines;
  while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
    // Buffered complete lines are returned first, without their newline, and the rest stays
    // buffered for the next call.
    const auto newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      lines.push_back(buffer_.substr(0, newline));
      buffer_.erase(0, newline + 1);
      continue;
    }
    const SOCKET waited = sockets_->peer != INVALID_SOCKET ? sockets_->peer : sockets_->listener;
    // POLLRDNORM on the listener means a connection is pending. On the peer it means data or end
    // of stream.
    WSAPOLLFD p{waited, POLLRDNORM, 0};
    // A 50 ms wait keeps the 10-second deadline checked. A timeout or an error loops again.
    if (::WSAPoll(&p, 1, 50) <= 0) continue;
    if (sockets_->peer == INVALID_SOCKET) {
      sockets_->peer = ::accept(sockets_->listener, nullptr, nullptr);
      continue;
    }
    char chunk[4096];
    const int n = ::recv(sockets_->peer, chunk, sizeof chunk, 0);
    // recv gives 0 when the peer closes and a negative value on error. Either ends the call early
    // with the lines so far.
    if (n <= 0) break;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
  return lines;
}

}  // namespace kavex::platform::logkit
