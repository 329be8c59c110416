// The loopback server's start (bind, serve, wait until running) and stop (stop, join).
#include "LoopbackServer.h"

#include <chrono>
#include <stdexcept>

namespace kavex::remoting_test {

LoopbackServer::LoopbackServer(std::unique_ptr<httplib::Server> server)
    : FServer(std::move(server)) {
  FPort = FServer->bind_to_any_port("127.0.0.1");
  if (FPort <= 0) throw std::runtime_error("loopback server: no port");
  FThread = std::thread([this] { FServer->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!FServer->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      FThread.detach();
      throw std::runtime_error("loopback server: did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LoopbackServer::~LoopbackServer() {
  FServer->stop();
  if (FThread.joinable()) FThread.join();
}

std::string LoopbackServer::BaseURL(bool https) const {
  return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPort);
}

}  // namespace kavex::remoting_test
