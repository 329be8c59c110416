/*
 * Implements the TestSocket.h calls with POSIX sockets, holding the file descriptor in TSocket.
 * The servers call WaitReadable before each accept or recv, so those calls run only when a
 * connection or data is waiting.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "TestSocket.h"

namespace kavex::remoting_test {

TSocket ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // sin_port stays 0 from the zeroing braces, so bind picks a free port, which getsockname then
  // reads back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The short-circuit stops at the first failing step. The descriptor is then closed if it was
  // opened, and the function throws.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("a test server could not listen");
  }
  port = ntohs(address.sin_port);
  return fd;
}

bool WaitReadable(TSocket socket, int ms) {
  pollfd wait{static_cast<int>(socket), POLLIN, 0};
  // Only the count of ready descriptors is checked, so a hang-up or an error counts as readable,
  // and the following recv reports it. A timeout gives 0, and an error gives -1; both return
  // false.
  return ::poll(&wait, 1, ms) > 0;
}

TSocket AcceptConnection(TSocket listener, int& peerPort) {
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  const int fd = ::accept(static_cast<int>(listener), reinterpret_cast<sockaddr*>(&peer), &size);
  if (fd < 0) return kNoSocket;
  peerPort = ntohs(peer.sin_port);
  return fd;
}

long ReceiveSome(TSocket socket, char* buffer, std::size_t size) {
  return static_cast<long>(::recv(static_cast<int>(socket), buffer, size, 0));
}

bool SendAll(TSocket socket, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE,
    // which would end the test process.
    const ssize_t put = ::send(static_cast<int>(socket), data.data(), data.size(), MSG_NOSIGNAL);
    if (put <= 0) return false;
    // After a partial send, the remainder goes out on the next round.
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

void CloseSocket(TSocket socket) { ::close(static_cast<int>(socket)); }

}  // namespace kavex::remoting_test
