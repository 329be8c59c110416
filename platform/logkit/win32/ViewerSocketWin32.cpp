// The live viewer's connection on Winsock; the listener's owner from the TCP table's owning process
// and that process's user.
#include <winsock2.h>
#include <ws2tcpip.h>
// After the Winsock headers, which must come before <windows.h>.
#include <iphlpapi.h>
#include <sddl.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/logkit/ViewerSocket.h"

namespace kavex::platform::logkit::viewer_socket {
namespace {

// Runs WSAStartup for version 2.2 once per process, however many threads get here. Connect and
// IsLoopback reach it through LoopbackAddress before any other socket call.
void StartWinsock() {
  static std::once_flag started;
  std::call_once(started, [] {
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
}

// The socket address of a loopback host, or false for any other host.
bool LoopbackAddress(const std::string& host, std::uint16_t port, sockaddr_storage& address,
                     int& length) {
  StartWinsock();
  address = {};
  // Only the name "localhost" is mapped to an address. Any other name fails both parses below and
  // counts as not loopback, so no resolver lookup is made.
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
    // IN6_IS_ADDR_LOOPBACK accepts only ::1.
    if (!IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return false;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

// The user SID of a process's token as text ("S-1-5-21-..."), or nothing.
std::optional<std::string> ProcessUser(HANDLE process) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  std::optional<std::string> user;
  LPSTR text = nullptr;
  if (size != 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
      ::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    // ConvertSidToStringSidA allocates the text with LocalAlloc, so it is copied into the string
    // before being freed.
    user = text;
    ::LocalFree(text);
  }
  ::CloseHandle(token);
  return user;
}

// The table rows of TCP connections with their owning processes, for one address family.
std::vector<unsigned char> TcpTable(ULONG family) {
  std::vector<unsigned char> table;
  DWORD size = 0;
  DWORD status = ERROR_INSUFFICIENT_BUFFER;
  // The table may grow between the two calls.
  for (int attempt = 0; attempt < 4 && status == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    table.resize(size);
    status = ::GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size, FALSE, family,
                                   TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
  }
  // A failure that remains leaves an empty vector, which ListenerProcess reads as no owner found.
  if (status != NO_ERROR) table.clear();
  return table;
}

// The process owning the listener's end of the connection: the row whose local end is our peer
// and whose remote end is us.
std::optional<DWORD> ListenerProcess(const sockaddr_storage& own, const sockaddr_storage& peer) {
  // IPv4 sockets read the IPv4 table and IPv6 sockets the IPv6 one; LoopbackPeerOwner has already
  // limited ss_family to these two.
  const std::vector<unsigned char> table = TcpTable(own.ss_family);
  if (table.empty()) return std::nullopt;
  if (own.ss_family == AF_INET) {
    const auto* us = reinterpret_cast<const sockaddr_in*>(&own);
    const auto* them = reinterpret_cast<const sockaddr_in*>(&peer);
    const auto* rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
    for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& row = rows->table[i];
      // Both sides hold network byte order, and the row's port sits in the low 16 bits of its
      // DWORD, so they compare without conversion. The row sought is the listener's end: its local
      // end is our peer and its remote end is us.
      if (row.dwLocalAddr == them->sin_addr.s_addr &&
          static_cast<u_short>(row.dwLocalPort) == them->sin_port &&
          row.dwRemoteAddr == us->sin_addr.s_addr &&
          static_cast<u_short>(row.dwRemotePort) == us->sin_port) {
        return row.dwOwningPid;
      }
    }
    return std::nullopt;
  }
  const auto* us = reinterpret_cast<const sockaddr_in6*>(&own);
  const auto* them = reinterpret_cast<const sockaddr_in6*>(&peer);
  const auto* rows = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(table.data());
  for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
    const MIB_TCP6ROW_OWNER_PID& row = rows->table[i];
    // IPv6 rows hold raw 16-byte addresses, compared byte for byte with sin6_addr; scope ids take
    // no part.
    if (std::memcmp(row.ucLocalAddr, &them->sin6_addr, 16) == 0 &&
        static_cast<u_short>(row.dwLocalPort) == them->sin6_port &&
        std::memcmp(row.ucRemoteAddr, &us->sin6_addr, 16) == 0 &&
        static_cast<u_short>(row.dwRemotePort) == us->sin6_port) {
      return row.dwOwningPid;
    }
  }
  return std::nullopt;
}

}  // namespace

bool IsLoopback(const std::string& host) {
  sockaddr_storage address{};
  int length = 0;
  // The port is arbitrary: only the address check matters, and the filled address is discarded.
  return LoopbackAddress(host, 1, address, length);
}

Handle Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
  sockaddr_storage address{};
  int length = 0;
  if (!LoopbackAddress(host, port, address, length)) return kNoSocket;
  // Not inherited by child processes, as SOCK_CLOEXEC on Linux.
  const SOCKET socket = ::WSASocketW(address.ss_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return kNoSocket;
  u_long nonBlocking = 1;
  // The socket is made non-blocking so the connect can be bounded by the timeout through select.
  bool ok = ::ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
  if (ok && ::connect(socket, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ok = false;
    // WSAEWOULDBLOCK means the connect is still under way. Any other error ends the attempt with
    // kNoSocket.
    if (::WSAGetLastError() == WSAEWOULDBLOCK) {
      fd_set writable;
      fd_set failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(socket, &writable);
      FD_SET(socket, &failed);
      // The timeout is split into seconds and microseconds: 2500 ms gives {2, 500000}.
      const auto milliseconds = timeout.count();
      timeval wait{static_cast<long>(milliseconds / 1000),
                   static_cast<long>((milliseconds % 1000) * 1000)};
      int error = 0;
      int errorLength = sizeof error;
      // Winsock reports a failed non-blocking connect in the failed set, and a timeout makes
      // select return 0. Success therefore needs exactly one ready socket, in the writable set,
      // with SO_ERROR zero.
      ok = ::select(0, nullptr, &writable, &failed, &wait) == 1 && FD_ISSET(socket, &writable) &&
           ::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                        &errorLength) == 0 &&
           error == 0;
    }
  }
  if (!ok) {
    ::closesocket(socket);
    return kNoSocket;
  }
  const BOOL one = TRUE;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  // The socket stays non-blocking, which is why Send turns WSAEWOULDBLOCK into zero bytes sent.
  return static_cast<Handle>(socket);
}

std::ptrdiff_t Send(Handle socket, const char* bytes, std::size_t size) {
  // send takes an int length, so at most 1 GiB is offered per call; the count returned tells how
  // much was taken.
  const int chunk = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
  const int n = ::send(static_cast<SOCKET>(socket), bytes, chunk, 0);
  if (n != SOCKET_ERROR) return n;
  // A full send buffer gives 0 (nothing sent yet) rather than an error; every other failure gives
  // -1.
  return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

void Close(Handle socket) { ::closesocket(static_cast<SOCKET>(socket)); }

std::optional<std::string> LoopbackPeerOwner(Handle socket) {
  sockaddr_storage own{};
  sockaddr_storage peer{};
  int ownLength = sizeof own;
  int peerLength = sizeof peer;
  const auto s = static_cast<SOCKET>(socket);
  // Both ends must share one family, IPv4 or IPv6, for a row of the TCP table to match.
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 ||
      ::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      own.ss_family != peer.ss_family || (own.ss_family != AF_INET && own.ss_family != AF_INET6)) {
    return std::nullopt;
  }
  const std::optional<DWORD> pid = ListenerProcess(own, peer);
  if (!pid) return std::nullopt;
  // Opening fails if the listener has exited or access is refused, and then no owner is reported.
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *pid);
  if (process == nullptr) return std::nullopt;
  const std::optional<std::string> user = ProcessUser(process);
  ::CloseHandle(process);
  return user;
}

// Gives an empty string when the own token cannot be read. A SID string is never empty, so this
// never equals what LoopbackPeerOwner returns.
std::string CurrentUser() { return ProcessUser(::GetCurrentProcess()).value_or(""); }

}  // namespace kavex::platform::logkit::viewer_socket
