// Sending and posting to windows of other processes.
#include "platform/windows/desktop/PeerLinks.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/windows/desktop/Session.h"
#include "platform/windows/desktop/ThreadQueue.h"
#include "platform/windows/desktop/Wire.h"

namespace kavex::platform::windows::desktop {

namespace {

// At most 4 finished send connections are kept per endpoint for reuse; any more are closed.
constexpr std::size_t kMaxIdleLinks = 4;
// Bounds both connecting a post connection and finishing a post frame that has begun.
constexpr auto kPostPatience = std::chrono::seconds(1);

// Milliseconds left until the deadline (-1: none; 0: passed).
int MsLeft(const PeerLinks::Deadline& deadline) {
  // Rounding up makes 0.4 ms left count as 1, not 0. Negative counts clamp to 0 (passed), and the
  // cap keeps the value within int.
  if (!deadline) return -1;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
}

}  // namespace

// Retries while the endpoint's backlog is full (EAGAIN), sleeping 2 ms each time through the queue
// until the deadline. Any other connect error is an invalid handle. The peer must share our user
// and the record's pid.
DWORD PeerLinks::Connect(const WindowRecord& target, bool answerSent, Deadline deadline,
                         UniqueFd& out) {
  const DesktopFolder& folder = Session::Get().Folder();
  for (;;) {
    int error = 0;
    UniqueFd fd = ConnectEndpoint(folder, target.endpoint, error);
    if (fd.Valid()) {
      // The endpoint must be the announcing process's own, not something left in its place.
      const auto peer = PeerOf(fd.Get());
      // A socket at the endpoint path owned by another process is refused, and the caller may then
      // drop the record.
      if (!peer || peer->uid != ::geteuid() || peer->pid != target.pid) {
        return ERROR_INVALID_WINDOW_HANDLE;
      }
      out = std::move(fd);
      return ERROR_SUCCESS;
    }
    if (error != EAGAIN) return ERROR_INVALID_WINDOW_HANDLE;
    // The endpoint's backlog is full for the moment: its reading thread is catching up.
    if (MsLeft(deadline) == 0) return ERROR_TIMEOUT;
    queue_.PrepareWait(answerSent);
    queue_.Sleep(-1, 0, 2);
  }
}

// Takes an idle link or connects, writes header and body without blocking, then reads a reply of
// header size. While blocked it sleeps on the socket through the queue, answering sent messages
// unless SMTO_BLOCK.
DWORD PeerLinks::Send(const WindowRecord& target, UINT message, WPARAM wParam, LPARAM lParam,
                      const COPYDATASTRUCT* copyData, UINT flags, Deadline deadline,
                      LRESULT& result) {
  const bool answerSent = (flags & SMTO_BLOCK) == 0;
  FrameHeader header;
  header.kind = FrameKind::Send;
  header.hwnd = target.hwnd;
  header.message = message;
  header.wParam = wParam;
  header.lParam = lParam;
  if (copyData) {
    header.copyData = true;
    header.lParam = 0;  // the receiver points lParam at its own copy
    header.dwData = copyData->dwData;
    header.cbData = copyData->cbData;
  }
  const FrameBytes head = EncodeHeader(header);
  const auto* body = copyData ? static_cast<const std::byte*>(copyData->lpData) : nullptr;
  // A header of H bytes and cbData 10 makes H+10 bytes to write.
  const std::size_t total = head.size() + header.cbData;

  UniqueFd fd;
  {
    // The map entry is made on first use, and the most recently returned idle connection is taken.
    Link& link = links_[target.endpoint];
    if (!link.idle.empty()) {
      fd = std::move(link.idle.back());
      link.idle.pop_back();
    }
  }
  if (!fd.Valid()) {
    if (const DWORD status = Connect(target, answerSent, deadline, fd); status != ERROR_SUCCESS) {
      return status;
    }
  }

  std::size_t written = 0;
  FrameBytes answer{};
  std::size_t answerFill = 0;
  for (;;) {
    queue_.PrepareWait(answerSent);
    while (written < total) {
      iovec parts[2];
      int count = 0;
      if (written < head.size()) {
        parts[count++] = {const_cast<std::byte*>(head.data() + written), head.size() - written};
      }
      if (header.cbData > 0) {
        // With written = H+3, bodyDone is 3 and only the body from offset 3 is sent. With written
        // below H, the head's rest and the whole body go in one sendmsg.
        const std::size_t bodyDone = written > head.size() ? written - head.size() : 0;
        parts[count++] = {const_cast<std::byte*>(body + bodyDone), header.cbData - bodyDone};
      }
      msghdr frame{};
      frame.msg_iov = parts;
      frame.msg_iovlen = static_cast<std::size_t>(count);
      const ssize_t n = ::sendmsg(fd.Get(), &frame, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        return ERROR_INVALID_WINDOW_HANDLE;  // the receiving process went away
      }
      written += static_cast<std::size_t>(n);
    }
    // The answer is read only once every request byte is written.
    if (written == total) {
      while (answerFill < answer.size()) {
        const ssize_t n =
            ::recv(fd.Get(), answer.data() + answerFill, answer.size() - answerFill, MSG_DONTWAIT);
        if (n == 0) return ERROR_INVALID_WINDOW_HANDLE;
        if (n < 0) {
          if (errno == EINTR) continue;
          if (errno == EAGAIN) break;
          return ERROR_INVALID_WINDOW_HANDLE;
        }
        answerFill += static_cast<std::size_t>(n);
      }
      if (answerFill == answer.size()) {
        const auto reply = DecodeHeader(answer);
        if (!reply || reply->kind != FrameKind::Reply) return ERROR_INVALID_WINDOW_HANDLE;
        Link& link = links_[target.endpoint];
        // A connection is reused only after a whole reply, when no stray bytes remain on it. Every
        // earlier return closes fd as it leaves scope.
        if (link.idle.size() < kMaxIdleLinks) link.idle.push_back(std::move(fd));
        result = static_cast<LRESULT>(reply->lParam);
        return reply->status;
      }
    }
    const int left = MsLeft(deadline);
    if (left == 0) return ERROR_TIMEOUT;  // the connection closes: a late answer reaches no one
    // Watches for room while still writing and for the answer after, limited by the time left.
    queue_.Sleep(fd.Get(), written < total ? POLLOUT : POLLIN, left);
  }
}

// Posts a header-only frame over one cached connection per endpoint, kept apart from the send
// links. There are two attempts: a cached connection that breaks is replaced once by a fresh one.
DWORD PeerLinks::Post(const WindowRecord& target, UINT message, WPARAM wParam, LPARAM lParam) {
  FrameHeader header;
  header.kind = FrameKind::Post;
  header.hwnd = target.hwnd;
  header.message = message;
  header.wParam = wParam;
  header.lParam = lParam;
  const FrameBytes frame = EncodeHeader(header);
  Link& link = links_[target.endpoint];
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool cached = link.post.Valid();
    if (!cached) {
      // Each fresh connection gets kPostPatience to connect, without answering messages sent to
      // this thread.
      const Deadline deadline = std::chrono::steady_clock::now() + kPostPatience;
      if (const DWORD status = Connect(target, false, deadline, link.post);
          status != ERROR_SUCCESS) {
        return status;
      }
    }
    std::size_t written = 0;
    bool broken = false;
    while (written < frame.size() && !broken) {
      const ssize_t n = ::send(link.post.Get(), frame.data() + written, frame.size() - written,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) {
        written += static_cast<std::size_t>(n);
      } else if (errno == EINTR) {
        continue;
      } else if (errno == EAGAIN) {
        // The receiver does not keep up: as Windows' full queue, the post fails. A frame begun is
        // finished, or the connection is dropped so no torn frame stays on it.
        if (written == 0) return ERROR_NOT_ENOUGH_QUOTA;
        pollfd writable{link.post.Get(), POLLOUT, 0};
        if (::poll(&writable, 1,
                   static_cast<int>(std::chrono::milliseconds(kPostPatience).count())) <= 0) {
          // The connection is dropped if a frame stalls midway, so no torn frame is left on it.
          link.post.Reset();
          return ERROR_NOT_ENOUGH_QUOTA;
        }
      } else {
        broken = true;
      }
    }
    if (!broken) return ERROR_SUCCESS;
    // A broken cached connection is dropped, then retried once with a fresh connection.
    link.post.Reset();
    if (!cached) break;  // a fresh connection that breaks at once: the process is going away
  }
  return ERROR_INVALID_WINDOW_HANDLE;
}

}  // namespace kavex::platform::windows::desktop
