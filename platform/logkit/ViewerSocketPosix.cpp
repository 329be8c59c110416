// The live viewer's connection on BSD sockets; the listener's owner from /proc/net/tcp and tcp6.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/logkit/ViewerSocket.h"

namespace kavex::platform::logkit::viewer_socket {
namespace {

// The socket address of a loopback host, or false for any other host.
bool loopbackAddress(const std::string& host, std::uint16_t port, sockaddr_storage& address,
                     socklen_t& length) {
  std::memset(&address, 0, sizeof address);
  const std::string numeric = host == "localhost" ? "127.0.0.1" : host;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  if (::inet_pton(AF_INET, numeric.c_str(), &v4->sin_addr) == 1) {
    if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127) return false;
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    length = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (::inet_pton(AF_INET6, numeric.c_str(), &v6->sin6_addr) == 1) {
    if (!IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return false;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

// An address and port as the kernel's TCP tables print them: the address's 32-bit words in memory
// order as hex, a colon, the port as hex.
std::string tableAddress(const sockaddr_storage& address) {
  char text[64];
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    std::snprintf(text, sizeof text, "%08X:%04X", v4->sin_addr.s_addr, ntohs(v4->sin_port));
    return text;
  }
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
  std::uint32_t words[4];
  // Each 32-bit word keeps its memory order, so ::1 reads "00000000000000000000000001000000" on
  // little-endian.
  std::memcpy(words, &v6->sin6_addr, sizeof words);
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", words[0], words[1], words[2], words[3],
                ntohs(v6->sin6_port));
  return text;
}

}  // namespace

bool IsLoopback(const std::string& host) {
  sockaddr_storage address{};
  socklen_t length = 0;
  // The port plays no part in the answer. Only the address is tested.
  return loopbackAddress(host, 1, address, length);
}

Handle Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
  sockaddr_storage address{};
  socklen_t length = 0;
  if (!loopbackAddress(host, port, address, length)) return kNoSocket;
  // Non-blocking from the start, so connect returns at once and the wait is bounded by poll below.
  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNoSocket;
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    do {
      // An interrupted poll starts again with the full time-out.
      rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    int error = 0;
    socklen_t errorLength = sizeof error;
    // poll returns 0 on time-out. A writable socket can still carry a failed connect, so SO_ERROR
    // decides.
    rc =
        (rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0)
            ? 0
            : -1;
  }
  if (rc != 0) {
    ::close(fd);
    return kNoSocket;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

std::ptrdiff_t Send(Handle socket, const char* bytes, std::size_t size) {
  while (true) {
    // MSG_NOSIGNAL keeps a closed viewer from raising SIGPIPE and ending the process. MSG_DONTWAIT
    // keeps the call from blocking.
    const ssize_t n = ::send(static_cast<int>(socket), bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

void Close(Handle socket) { ::close(static_cast<int>(socket)); }

std::optional<std::string> LoopbackPeerOwner(Handle socket) {
  const int fd = static_cast<int>(socket);
  sockaddr_storage own{};
  sockaddr_storage peer{};
  socklen_t ownLength = sizeof own;
  socklen_t peerLength = sizeof peer;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 ||
      ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      own.ss_family != peer.ss_family || (own.ss_family != AF_INET && own.ss_family != AF_INET6)) {
    return std::nullopt;
  }
  // The listener's end of this connection: its local address is our peer, its remote one is us.
  const std::string local = tableAddress(peer);
  const std::string remote = tableAddress(own);
  std::ifstream table(own.ss_family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, localField, remoteField, state, queues, timer, retransmits;
    unsigned uid = 0;
    // Columns: slot, local, remote, state, queues, timer, retransmits, uid. A row that does not
    // parse is skipped.
    if (!(fields >> slot >> localField >> remoteField >> state >> queues >> timer >> retransmits >>
          uid)) {
      continue;
    }
    if (localField == local && remoteField == remote) return std::to_string(uid);
  }
  // Also reached when the table cannot be opened, since the first getline then fails.
  return std::nullopt;
}

// The effective uid in decimal, the same form as the table's uid column, so the two compare
// directly.
std::string CurrentUser() { return std::to_string(::geteuid()); }

}  // namespace kavex::platform::logkit::viewer_socket
