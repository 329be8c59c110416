// A process's message endpoint: a thread that accepts connections from other processes on the
// desktop and reads whole frames from them, so a sender never waits for the receiving thread to
// read its bytes; the frames are then handed to the receiving windows' queues.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/desktop/DesktopFolder.h"
#include "platform/windows/desktop/UniqueFd.h"
#include "platform/windows/desktop/Wire.h"

namespace kavex::platform::windows::desktop {

// The receiving end of one connection, kept by the messages sent over it until they are answered.
class Connection {
 public:
  explicit Connection(UniqueFd fd) : fd_(std::move(fd)) {}
  int Fd() const { return fd_.Get(); }
  // Sends the answer to a sent message; a sender that went away is ignored.
  void Reply(LRESULT result, DWORD status);

 private:
  UniqueFd fd_;
  std::mutex write_;
};

class EndpointServer {
 public:
  using FrameHandler = std::function<void(const std::shared_ptr<Connection>& from,
                                          const FrameHeader& header, std::vector<std::byte> data)>;

  // Listens on the endpoint name in the folder and starts the reading thread.
  EndpointServer(const DesktopFolder& folder, std::string name, FrameHandler handler);
  // Stops the thread, closes every connection and removes the endpoint's socket file.
  ~EndpointServer();
  EndpointServer(const EndpointServer&) = delete;
  EndpointServer& operator=(const EndpointServer&) = delete;

  const std::string& Name() const { return name_; }

 private:
  struct Incoming;
  void Run();
  void Accept();
  // False when the connection is finished (closed, failed or sent something malformed).
  bool ReadFrom(Incoming& incoming);

  const DesktopFolder& folder_;
  std::string name_;
  FrameHandler handler_;
  UniqueFd listener_;
  UniqueFd epoll_;
  UniqueFd stop_;
  std::vector<std::unique_ptr<Incoming>> incoming_;
  std::thread thread_;
};

}  // namespace kavex::platform::windows::desktop
