// The few loopback TCP calls the test servers make, on POSIX sockets or Winsock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kavex::remoting_test {

using TSocket = std::intptr_t;
constexpr TSocket kNoSocket = -1;

// A listening socket on 127.0.0.1 with a free port; throws std::runtime_error when none.
TSocket ListenOnLoopback(int& port);
// Whether the socket has something to read (a connection to accept, data or its close) within ms.
bool WaitReadable(TSocket socket, int ms);
// The next connection, and its peer's port; kNoSocket when none came.
TSocket AcceptConnection(TSocket listener, int& peerPort);
// Bytes read, 0 when the peer closed, negative on an error.
long ReceiveSome(TSocket socket, char* buffer, std::size_t size);
bool SendAll(TSocket socket, std::string_view data);
void CloseSocket(TSocket socket);

}  // namespace kavex::remoting_test
