// Plain sockets: the behaviour under test (a connection closed with the request read and no answer
// sent) is below what an HTTP server library lets a handler do.
#include "DroppingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace kavex::remoting_test {
namespace {

// Reads one request (head and a Content-Length body); false when the peer closed first or the
// server stops.
bool ReadRequest(int fd, const std::atomic<bool>& stopping, std::string& pending,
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
    pollfd wait{fd, POLLIN, 0};
    if (stopping) return false;
    if (::poll(&wait, 1, 50) <= 0) continue;
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(got));
  }
}

void SendAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t put = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) return;
    sent += static_cast<std::size_t>(put);
  }
}

}  // namespace

DroppingServer::DroppingServer(std::function<std::string(const std::string&)> answer)
    : FAnswer(std::move(answer)) {
  FListener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(FListener, 8) != 0 ||
      ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("the dropping server could not listen");
  }
  FPort = ntohs(address.sin_port);
  FThread = std::thread([this] { Serve(); });
}

DroppingServer::~DroppingServer() {
  FStopping = true;
  FThread.join();
  for (std::thread& connection : FConnections) connection.join();
  ::close(FListener);
}

std::string DroppingServer::URL() const {
  return "http://127.0.0.1:" + std::to_string(FPort) + "/V7JSON";
}

void DroppingServer::Serve() {
  while (!FStopping) {
    pollfd wait{FListener, POLLIN, 0};
    if (::poll(&wait, 1, 50) <= 0) continue;
    const int fd = ::accept(FListener, nullptr, nullptr);
    if (fd < 0) continue;
    // Each connection on its own: the client's kept-alive one stays open while it opens another.
    FConnections.emplace_back([this, fd] {
      ServeConnection(fd);
      ::close(fd);
    });
  }
}

void DroppingServer::ServeConnection(int fd) {
  std::string pending, body;
  while (ReadRequest(fd, FStopping, pending, body)) {
    if (++FRequests > 1) return;  // read, kept, never answered
    const std::string answer = FAnswer(body);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    std::to_string(answer.size()) + "\r\n\r\n" + answer);
  }
}

}  // namespace kavex::remoting_test
