/*
 * Implements the TestSocket.h calls with Winsock, holding the SOCKET value cast to TSocket.
 * Winsock is started inside ListenOnLoopback before its first socket call. The other calls work on
 * sockets that come from a listener, so they find Winsock already started.
 */
#include <winsock2.h>

#include <stdexcept>

#include "TestSocket.h"

namespace kavex::remoting_test {

namespace {

SOCKET AsSocket(TSocket socket) { return static_cast<SOCKET>(socket); }

// Winsock is started once for the test program and left to the process's end.
void StartWinsockOnce() {
  // The lambda runs only on the first call, with thread-safe static initialisation. A failed start
  // is remembered as well, so every later call throws again without retrying.
  static const bool started = [] {
    WSADATA data;
    // MAKEWORD(2, 2) asks for Winsock version 2.2.
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("a test server found no Winsock");
}

}  // namespace

TSocket ListenOnLoopback(int& port) {
  StartWinsockOnce();
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Winsock takes the address length as an int, where POSIX uses socklen_t.
  int size = sizeof address;
  if (listener == INVALID_SOCKET ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (listener != INVALID_SOCKET) ::closesocket(listener);
    throw std::runtime_error("a test server could not listen");
  }
  port = ntohs(address.sin_port);
  return static_cast<TSocket>(listener);
}

bool WaitReadable(TSocket socket, int ms) {
  // POLLRDNORM covers both normal data and a pending connection on a listener. WSAPoll gives 0 on
  // timeout and SOCKET_ERROR on failure, and both return false.
  WSAPOLLFD wait{AsSocket(socket), POLLRDNORM, 0};
  return ::WSAPoll(&wait, 1, ms) > 0;
}

TSocket AcceptConnection(TSocket listener, int& peerPort) {
  sockaddr_in peer{};
  int size = sizeof peer;
  const SOCKET accepted = ::accept(AsSocket(listener), reinterpret_cast<sockaddr*>(&peer), &size);
  if (accepted == INVALID_SOCKET) return kNoSocket;
  peerPort = ntohs(peer.sin_port);
  return static_cast<TSocket>(accepted);
}

long ReceiveSome(TSocket socket, char* buffer, std::size_t size) {
  // The size is narrowed to int because Winsock's recv takes an int. Callers pass buffers of 16
  // KiB, which fit easily.
  return ::recv(AsSocket(socket), buffer, static_cast<int>(size), 0);
}

bool SendAll(TSocket socket, std::string_view data) {
  while (!data.empty()) {
    // No flag is passed here, unlike MSG_NOSIGNAL in the POSIX build. SOCKET_ERROR is negative, so
    // a failed send ends the loop with false.
    const int put = ::send(AsSocket(socket), data.data(), static_cast<int>(data.size()), 0);
    if (put <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

void CloseSocket(TSocket socket) { ::closesocket(AsSocket(socket)); }

}  // namespace kavex::remoting_test
