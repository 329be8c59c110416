// A small HTTP/1.1 server on 127.0.0.1 for the channel tests of both builds: exact routes,
// kept-alive connections each served in a thread of its own, and answers that trickle one byte at a
// time.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSocket.h"

namespace kavex::remoting_test {

struct TTestRequest {
  std::string Method;
  std::string Path;
  std::string Body;
  int RemotePort = 0;
  std::map<std::string, std::string> Headers;  // names in lower case
  std::string Header(const std::string& lowerCaseName) const;
};

// Reads one request (head and a Content-Length body) from a connection, keeping what follows in
// pending; false when the peer closed first or the server stops.
bool ReadTestRequest(TSocket connection, const std::atomic<bool>& stopping, std::string& pending,
                     TTestRequest& request);

struct TTestResponse {
  // An answer that goes on one byte every 20 ms: chunked without end, or under a Content-Length
  // it never reaches.
  enum class TTrickle { None, Endless, Announced };

  int Status = 200;
  std::string ContentType = "text/plain";
  std::string Body;
  std::string Location;  // sent with a redirect status
  TTrickle Trickle = TTrickle::None;
  std::size_t AnnouncedBytes = 0;
};

class TestHttpServer {
 public:
  using Handler = std::function<void(const TTestRequest&, TTestResponse&)>;

  TestHttpServer();  // listens and serves from here on; unrouted paths answer 404
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  void Route(const std::string& method, const std::string& path, Handler handler);
  int Port() const { return FPort; }
  std::string BaseURL() const;  // "http://127.0.0.1:<port>"

 private:
  void Serve();
  void ServeConnection(TSocket connection, int peerPort);
  bool Answer(TSocket connection, const TTestResponse& response);

  std::mutex FMutex;
  std::map<std::string, Handler> FRoutes;  // "METHOD path"
  TSocket FListener = kNoSocket;
  int FPort = 0;
  std::atomic<bool> FStopping{false};
  std::thread FThread;
  std::vector<std::thread> FConnections;  // touched by the accepting thread only
};

}  // namespace kavex::remoting_test
