// A loopback TCP relay in front of a server that counts what clients send through it, so a
// benchmark can show that its timed part made no network call.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace kavex::bench {

class TCountingRelay {
 public:
  // Listens on a free loopback port and relays each connection to 127.0.0.1:targetPort.
  explicit TCountingRelay(int targetPort);
  ~TCountingRelay();
  TCountingRelay(const TCountingRelay&) = delete;
  TCountingRelay& operator=(const TCountingRelay&) = delete;

  int Port() const { return FPort; }
  // Bytes clients have sent towards the server so far.
  std::size_t SentBytes() const { return FSentBytes.load(); }

 private:
  void Accept();
  void Pump(int client, int server);

  int FTargetPort;
  int FListener = -1;
  int FPort = 0;
  std::atomic<bool> FStopping{false};
  std::atomic<std::size_t> FSentBytes{0};
  std::mutex FLock;
  std::vector<std::thread> FThreads;
  std::vector<int> FSockets;
};

}  // namespace kavex::bench
