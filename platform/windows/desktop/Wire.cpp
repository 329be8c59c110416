// Frame headers and the endpoint sockets of the desktop.
#include "platform/windows/desktop/Wire.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/windows/desktop/DesktopError.h"

namespace kavex::platform::windows::desktop {

namespace {

// First four bytes of every header; DecodeHeader refuses bytes that do not start with it.
constexpr std::uint32_t kMagic = 0x4458564B;  // "KVXD"

// Put and Take copy values through memcpy in the host's own byte order, so offsets need no
// alignment and both ends must share that order.
template <typename T>
void Put(FrameBytes& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <typename T>
T Take(const FrameBytes& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// False when the path plus its terminator does not fit in sun_path; the memcpy copies the
// terminator too.
bool Address(const DesktopFolder& folder, std::string_view name, sockaddr_un& address) {
  const std::string path = folder.SocketPath(name);
  if (path.size() >= sizeof address.sun_path) return false;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

// Layout: magic at 0, kind at 4, copy flag at 5, bytes 6 and 7 left zero by value-initialisation,
// hwnd at 8, message at 12, wParam at 16, lParam at 24, dwData at 32, cbData at 40, status at 44,
// filling exactly 48 bytes.
FrameBytes EncodeHeader(const FrameHeader& header) {
  FrameBytes bytes{};
  Put<std::uint32_t>(bytes, 0, kMagic);
  Put<std::uint8_t>(bytes, 4, static_cast<std::uint8_t>(header.kind));
  Put<std::uint8_t>(bytes, 5, header.copyData ? 1 : 0);
  Put<std::uint32_t>(bytes, 8, header.hwnd);
  Put<std::uint32_t>(bytes, 12, header.message);
  Put<std::uint64_t>(bytes, 16, header.wParam);
  Put<std::int64_t>(bytes, 24, header.lParam);
  Put<std::uint64_t>(bytes, 32, header.dwData);
  Put<std::uint32_t>(bytes, 40, header.cbData);
  Put<std::uint32_t>(bytes, 44, header.status);
  return bytes;
}

std::optional<FrameHeader> DecodeHeader(const FrameBytes& bytes) {
  if (Take<std::uint32_t>(bytes, 0) != kMagic) return std::nullopt;
  FrameHeader header;
  const auto kind = Take<std::uint8_t>(bytes, 4);
  // Only the three FrameKind values 1 to 3 are accepted; 0 or 4 makes the header invalid.
  if (kind < 1 || kind > 3) return std::nullopt;
  header.kind = static_cast<FrameKind>(kind);
  const auto copyData = Take<std::uint8_t>(bytes, 5);
  // The flag byte must be exactly 0 or 1.
  if (copyData > 1) return std::nullopt;
  header.copyData = copyData == 1;
  header.hwnd = Take<std::uint32_t>(bytes, 8);
  header.message = Take<std::uint32_t>(bytes, 12);
  header.wParam = Take<std::uint64_t>(bytes, 16);
  header.lParam = Take<std::int64_t>(bytes, 24);
  header.dwData = Take<std::uint64_t>(bytes, 32);
  header.cbData = Take<std::uint32_t>(bytes, 40);
  header.status = Take<std::uint32_t>(bytes, 44);
  // Only a sent WM_COPYDATA carries bytes.
  if (header.copyData && (header.kind != FrameKind::Send || header.message != WM_COPYDATA)) {
    return std::nullopt;
  }
  // Without the copy flag no bytes follow, so any nonzero length is refused.
  if (!header.copyData && header.cbData != 0) return std::nullopt;
  // WM_COPYDATA comes only with its record: without it, lParam would be the peer's number, which
  // the receiving window would take for a pointer.
  if (header.message == WM_COPYDATA && header.kind != FrameKind::Reply && !header.copyData) {
    return std::nullopt;
  }
  // The size cap applies to the receiver as well, so a header cannot announce a block larger than
  // kMaxCopyDataBytes.
  if (header.cbData > kMaxCopyDataBytes) return std::nullopt;
  return header;
}

UniqueFd ListenEndpoint(const DesktopFolder& folder, std::string_view name) {
  sockaddr_un address{};
  if (!Address(folder, name, address)) {
    throw DesktopError("the desktop folder's path is too long for a message endpoint");
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) throw DesktopError(std::string("cannot make a socket: ") + std::strerror(errno));
  // bind fails with EADDRINUSE when a file already exists at the path, so a leftover socket of the
  // same name is removed first.
  folder.Remove(name);
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.Get(), 128) != 0) {
    throw DesktopError("cannot open the message endpoint in " + folder.Path().string() + ": " +
                       std::strerror(errno));
  }
  return fd;
}

UniqueFd ConnectEndpoint(const DesktopFolder& folder, std::string_view name, int& error) {
  sockaddr_un address{};
  if (!Address(folder, name, address)) {
    // The same errno a too-long path would give, reported without making a socket.
    error = ENAMETOOLONG;
    return UniqueFd();
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) {
    error = errno;
    return fd;
  }
  // Only EINTR is retried; on this non-blocking socket any other failure, EAGAIN included, is
  // reported through error and no socket is returned.
  while (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    error = errno;
    return UniqueFd();
  }
  error = 0;
  return fd;
}

std::optional<PeerIdentity> PeerOf(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // SO_PEERCRED gives the peer's credentials as they were when the connection was made; if the
  // query fails, the result is empty.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
  return PeerIdentity{credentials.uid, credentials.pid};
}

}  // namespace kavex::platform::windows::desktop
