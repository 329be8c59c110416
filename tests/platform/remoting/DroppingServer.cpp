// Plain sockets: the behaviour under test (a connection closed with the request read and no answer
// sent) is below what an HTTP server library lets a handler do.
#include "DroppingServer.h"

#include <cstdlib>
#include <utility>

namespace kavex::remoting_test {
namespace {

// Reads one request (head and a Content-Length body); false when the peer closed first or the
// server stops.
bool ReadRequest(TSocket connection, const std::atomic<bool>& stopping, std::string& pending,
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
    if (stopping) return false;
    if (!WaitReadable(connection, 50)) continue;
    const long got = ReceiveSome(connection, chunk, sizeof chunk);
    if (got <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

DroppingServer::DroppingServer(std::function<std::string(const std::string&)> answer)
    : FAnswer(std::move(answer)) {
  FListener = ListenOnLoopback(FPort);
  FThread = std::thread([this] { Serve(); });
}

DroppingServer::~DroppingServer() {
  FStopping = true;
  FThread.join();
  for (std::thread& connection : FConnections) connection.join();
  CloseSocket(FListener);
}

std::string DroppingServer::URL() const {
  return "http://127.0.0.1:" + std::to_string(FPort) + "/V7JSON";
}

void DroppingServer::Serve() {
  while (!FStopping) {
    if (!WaitReadable(FListener, 50)) continue;
    int peerPort = 0;
    const TSocket connection = AcceptConnection(FListener, peerPort);
    if (connection == kNoSocket) continue;
    // Each connection on its own: the client's kept-alive one stays open while it opens another.
    FConnections.emplace_back([this, connection] {
      ServeConnection(connection);
      CloseSocket(connection);
    });
  }
}

void DroppingServer::ServeConnection(TSocket connection) {
  std::string pending, body;
  while (ReadRequest(connection, FStopping, pending, body)) {
    if (++FRequests > 1) return;  // read, kept, never answered
    const std::string answer = FAnswer(body);
    SendAll(connection,
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                std::to_string(answer.size()) + "\r\n\r\n" + answer);
  }
}

}  // namespace kavex::remoting_test
