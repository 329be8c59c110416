// Plain sockets: the behaviour under test (a connection closed with the request read and no answer
// sent) is below what an HTTP server library lets a handler do.
#include "DroppingServer.h"

#include <string>
#include <utility>

#include "TestHttpServer.h"

namespace kavex::remoting_test {

DroppingServer::DroppingServer(std::function<std::string(const std::string&)> answer, TDrop drop)
    : FAnswer(std::move(answer)), FDrop(drop) {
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
  std::string pending;
  TTestRequest request;
  int onThisConnection = 0;
  while (ReadTestRequest(connection, FStopping, pending, request)) {
    const int reached = ++FRequests;
    const int nth = FDrop == TDrop::LaterRequests ? reached : ++onThisConnection;
    if (nth > 1) return;  // read, kept, never answered
    const std::string answer = FAnswer(request.Body);
    SendAll(connection,
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                std::to_string(answer.size()) + "\r\n\r\n" + answer);
  }
}

}  // namespace kavex::remoting_test
