// A loopback HTTP server that answers the first request it reads and closes every later
// connection as soon as a request is read, without an answer: the server that stored the call and
// died before it could say so. Counts the requests that reached it.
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
  // answer: the first request's body in, the answer's body out.
  explicit DroppingServer(std::function<std::string(const std::string&)> answer);
  ~DroppingServer();
  DroppingServer(const DroppingServer&) = delete;
  DroppingServer& operator=(const DroppingServer&) = delete;

  std::string URL() const;
  int Requests() const { return FRequests.load(); }

 private:
  void Serve();
  void ServeConnection(TSocket connection);

  std::function<std::string(const std::string&)> FAnswer;
  TSocket FListener = kNoSocket;
  int FPort = 0;
  std::atomic<int> FRequests{0};
  std::atomic<bool> FStopping{false};
  std::thread FThread;
  std::vector<std::thread> FConnections;  // touched by the accepting thread only
};

}  // namespace kavex::remoting_test
