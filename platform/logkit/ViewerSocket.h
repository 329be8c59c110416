// The live viewer's TCP connection by the system's sockets (internal to the kit): BSD sockets on
// Linux, Winsock on Windows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kavex::platform::logkit::viewer_socket {

// A socket (a file descriptor on Linux, a SOCKET on Windows).
using Handle = std::intptr_t;
inline constexpr Handle kNoSocket = -1;

// Whether host names this machine's loopback: "localhost", 127.0.0.0/8 or ::1.
bool IsLoopback(const std::string& host);

// A connected, non-blocking TCP socket to the loopback host and port, or kNoSocket when nothing
// answers within the time-out.
Handle Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);

// Sends without waiting: the bytes taken, 0 when the socket cannot take more now, -1 when the
// connection is gone.
std::ptrdiff_t Send(Handle socket, const char* bytes, std::size_t size);

void Close(Handle socket);

// The user owning the other end (the listener) of a connected loopback socket, or nothing when
// unknown: the user id on Linux (from the kernel's TCP tables), the user's SID on Windows (from
// the TCP table's owning process).
std::optional<std::string> LoopbackPeerOwner(Handle socket);

// This process's user in the same form.
std::string CurrentUser();

}  // namespace kavex::platform::logkit::viewer_socket
