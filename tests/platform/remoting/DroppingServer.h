// A loopback HTTP server that closes connections under the client, unanswered, once it has read
// a request. LaterRequests: it answers the first request it reads and drops every later one: the
// server that stored the call and died before it could say so. KeptAliveConnections: it answers
// the first request of each connection and drops a second one on it: the server whose keep-alive
// time ran out just as the client sent. Counts the requests that reached it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestSocket.h"

namespace kavex::remoting_test {

class DroppingServer {
 public:
  enum class TDrop { LaterRequests, KeptAliveConnections };
  // answer: a request's body in, the answer's body out.
  explicit DroppingServer(std::function<std::string(const std::string&)> answer,
                          TDrop drop = TDrop::LaterRequests);
  ~DroppingServer();
  DroppingServer(const DroppingServer&) = delete;
  DroppingServer& operator=(const DroppingServer&) = delete;

  std::string URL() const;
  int Requests() const { return FRequests.load(); }

 private:
  void Serve();
  void ServeConnection(TSocket connection);

  std::function<std::string(const std::string&)> FAnswer;
  TDrop FDrop;
  TSocket FListener = kNoSocket;
  int FPort = 0;
  std::atomic<int> FRequests{0};
  std::atomic<bool> FStopping{false};
  std::thread FThread;
  std::vector<std::thread> FConnections;  // touched by the accepting thread only
};

}  // namespace kavex::remoting_test
