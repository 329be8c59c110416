// A loopback listener standing in for the live viewer, on the system's own sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kavex::platform::logkit {

class ViewerListener {
 public:
  // Binds a free loopback port; throws std::runtime_error when it cannot.
  ViewerListener();
  ~ViewerListener();
  std::uint16_t port() const;
  // Until listen, the port is bound but refuses connections: a viewer that is not running.
  void listen();
  void closePeer();
  // The next `count` lines, waiting for them up to a deadline.
  std::vector<std::string> readLines(std::size_t count);

 private:
  struct Sockets;
  std::unique_ptr<Sockets> sockets_;
  std::string buffer_;
};

}  // namespace kavex::platform::logkit
