// The relay: one accepting thread, one pumping thread per connection, poll with a short wake-up
// so the destructor can end them.
#include "bench/support/CountingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kavex::bench {

namespace {

// The longest a poll waits before its loop rechecks FStopping, which bounds how long the
// destructor's joins wait for an idle thread.
constexpr int kWakeMs = 100;

// Port 0 lets bind pick a free port; address and port are put in network byte order.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

}  // namespace

TCountingRelay::TCountingRelay(int targetPort) : FTargetPort(targetPort) {
  FListener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  // Binding port 0 and then reading getsockname is how the port the kernel chose is learnt.
  socklen_t length = sizeof address;
  if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(FListener, 16) != 0 ||
      ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Closed here because a constructor that throws never runs the destructor.
    if (FListener >= 0) ::close(FListener);
    throw std::runtime_error("the relay cannot listen");
  }
  FPort = ntohs(address.sin_port);
  // Started last, once FPort and FListener are set.
  FThreads.emplace_back([this] { Accept(); });
}

TCountingRelay::~TCountingRelay() {
  // Set before joining so that Accept and each Pump leave their loops at the next wake-up.
  FStopping = true;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Swapping under the lock lets Accept still add pumps while these threads are joined.
    threads.swap(FThreads);
  }
  for (std::thread& thread : threads) thread.join();
  // Pumps started while the first ones were joined.
  for (std::thread& thread : FThreads) thread.join();
  // Sockets are closed only after every thread has been joined, so no pump uses a closed
  // descriptor.
  for (int socket : FSockets) ::close(socket);
  ::close(FListener);
}

void TCountingRelay::Accept() {
  while (!FStopping) {
    pollfd waiting{FListener, POLLIN, 0};
    if (::poll(&waiting, 1, kWakeMs) <= 0) continue;
    const int client = ::accept(FListener, nullptr, nullptr);
    if (client < 0) continue;
    // Each accepted client gets its own connection to the target; if that connection fails, the
    // client is closed at once.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in target = Loopback(FTargetPort);
    if (server < 0 ||
        ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
      ::close(client);
      if (server >= 0) ::close(server);
      continue;
    }
    std::lock_guard<std::mutex> guard(FLock);
    FSockets.push_back(client);
    FSockets.push_back(server);
    FThreads.emplace_back([this, client, server] { Pump(client, server); });
  }
}

void TCountingRelay::Pump(int client, int server) {
  char buffer[64 * 1024];
  // Index 0 is the client and index 1 is the server, so 1 - from is always the opposite end.
  pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  while (!FStopping) {
    if (::poll(ends, 2, kWakeMs) <= 0) continue;
    for (int from = 0; from < 2; ++from) {
      // POLLHUP and POLLERR are handled as well, so a closed end yields a read of at most 0 and
      // ends the pump.
      if ((ends[from].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = ::read(ends[from].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ::shutdown(ends[1 - from].fd, SHUT_WR);
        return;
      }
      // Only bytes going from client to server are counted.
      if (from == 0) FSentBytes += static_cast<std::size_t>(got);
      // A write can take fewer bytes than asked for, so the loop continues until all bytes read
      // are forwarded.
      for (ssize_t written = 0; written < got;) {
        const ssize_t put =
            ::write(ends[1 - from].fd, buffer + written, static_cast<std::size_t>(got - written));
        if (put <= 0) return;
        written += put;
      }
    }
  }
}

}  // namespace kavex::bench
