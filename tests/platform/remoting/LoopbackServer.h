// A cpp-httplib server on 127.0.0.1 with a free port, serving in its own thread for one test.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace kavex::remoting_test {

class LoopbackServer {
 public:
  // server holds its routes already; listening starts here and stops in the destructor.
  explicit LoopbackServer(std::unique_ptr<httplib::Server> server);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return FPort; }
  // "http://127.0.0.1:<port>" or "https://..." for an SSLServer.
  std::string BaseURL(bool https = false) const;

 private:
  std::unique_ptr<httplib::Server> FServer;
  int FPort = -1;
  std::thread FThread;
};

}  // namespace kavex::remoting_test
