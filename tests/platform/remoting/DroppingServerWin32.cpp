// Winsock: the behaviour under test (a connection closed with the request read and no answer sent)
// is below what an HTTP server library lets a handler do. A socket handle fits the header's int,
// as Windows hands out small handle values.
#include <winsock2.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "DroppingServer.h"

namespace kavex::remoting_test {
namespace {

SOCKET AsSocket(int fd) { return static_cast<SOCKET>(fd); }

// Reads one request (head and a Content-Length body); false when the peer closed first or the
// server stops.
bool ReadRequest(SOCKET fd, const std::atomic<bool>& stopping, std::string& pending,
                 std::string& body) {
  char chunk[4096];
  for (;;) {
    const std::size_t head = pending.find("\r\n\r\n");
    if (head != std::string::npos) {
      std::size_t length = 0;
      const std::size_t at = pending.find("Content-Length: ");
      if (at != std::string::npos && at < head)
        length = std::strtoul(&pending[at + 16], nullptr, 10);
      if (pending.size() >= head + 4 + length) {
        body = pending.substr(head + 4, length);
        pending.erase(0, head + 4 + length);
        return true;
      }
    }
    WSAPOLLFD wait{fd, POLLRDNORM, 0};
    if (stopping) return false;
    if (::WSAPoll(&wait, 1, 50) <= 0) continue;
    const int got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(got));
  }
}

void SendAll(SOCKET fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const int put = ::send(fd, text.data() + sent, static_cast<int>(text.size() - sent), 0);
    if (put <= 0) return;
    sent += static_cast<std::size_t>(put);
  }
}

}  // namespace

DroppingServer::DroppingServer(std::function<std::string(const std::string&)> answer)
    : FAnswer(std::move(answer)) {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    throw std::runtime_error("the dropping server found no Winsock");
  }
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  FListener = static_cast<int>(listener);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (listener == INVALID_SOCKET ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 8) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("the dropping server could not listen");
  }
  FPort = ntohs(address.sin_port);
  FThread = std::thread([this] { Serve(); });
}

DroppingServer::~DroppingServer() {
  FStopping = true;
  FThread.join();
  for (std::thread& connection : FConnections) connection.join();
  ::closesocket(AsSocket(FListener));
  ::WSACleanup();
}

std::string DroppingServer::URL() const {
  return "http://127.0.0.1:" + std::to_string(FPort) + "/V7JSON";
}

void DroppingServer::Serve() {
  while (!FStopping) {
    WSAPOLLFD wait{AsSocket(FListener), POLLRDNORM, 0};
    if (::WSAPoll(&wait, 1, 50) <= 0) continue;
    const SOCKET fd = ::accept(AsSocket(FListener), nullptr, nullptr);
    if (fd == INVALID_SOCKET) continue;
    // Each connection on its own: the client's kept-alive one stays open while it opens another.
    FConnections.emplace_back([this, fd] {
      ServeConnection(static_cast<int>(fd));
      ::closesocket(fd);
    });
  }
}

void DroppingServer::ServeConnection(int fd) {
  std::string pending, body;
  while (ReadRequest(AsSocket(fd), FStopping, pending, body)) {
    if (++FRequests > 1) return;  // read, kept, never answered
    const std::string answer = FAnswer(body);
    SendAll(AsSocket(fd),
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                std::to_string(answer.size()) + "\r\n\r\n" + answer);
  }
}

}  // namespace kavex::remoting_test
