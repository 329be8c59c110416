// What travels between the processes of a desktop: fixed-size frame headers (a sent or posted
// message, or the answer to a sent one) followed by WM_COPYDATA's bytes, over Unix-domain stream
// sockets in the desktop folder.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/windows/desktop/DesktopFolder.h"
#include "platform/windows/desktop/UniqueFd.h"
#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows::desktop {

enum class FrameKind : std::uint8_t { Send = 1, Post = 2, Reply = 3 };

struct FrameHeader {
  FrameKind kind = FrameKind::Send;
  bool copyData = false;  // WM_COPYDATA's record travels: dwData here, cbData bytes follow
  HWND hwnd = 0;
  UINT message = 0;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;  // the result in a reply
  std::uint64_t dwData = 0;
  std::uint32_t cbData = 0;
  std::uint32_t status = 0;  // a reply's GetLastError code; 0 when the window answered
};

inline constexpr std::size_t kFrameHeaderSize = 48;
// Larger WM_COPYDATA blocks are refused by the sender and by the receiver.
inline constexpr std::uint32_t kMaxCopyDataBytes = 256u * 1024 * 1024;

using FrameBytes = std::array<std::byte, kFrameHeaderSize>;
FrameBytes EncodeHeader(const FrameHeader& header);
// Empty when the bytes are not a header this side accepts.
std::optional<FrameHeader> DecodeHeader(const FrameBytes& bytes);

// A listening socket for the endpoint name, replacing a leftover of the same name.
UniqueFd ListenEndpoint(const DesktopFolder& folder, std::string_view name);

// Starts a non-blocking connection to the endpoint; error holds errno when it returns no socket.
// EAGAIN means the endpoint's backlog is full for the moment.
UniqueFd ConnectEndpoint(const DesktopFolder& folder, std::string_view name, int& error);

// The user and process at the other end of a connected socket.
struct PeerIdentity {
  uid_t uid = 0;
  pid_t pid = 0;
};
std::optional<PeerIdentity> PeerOf(int fd);

}  // namespace kavex::platform::windows::desktop
